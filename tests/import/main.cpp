#include "app/startup.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int runReportPagesTests(int argc, char** argv);
int runNavigationTests(int argc, char** argv);

// The navigation tests drive the real web engine, which must be prepared before the
// application object exists.
int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    // A settings file of this run alone: the test executables run in parallel, and the others
    // clear and rewrite the shared test-mode store (hosts, timeouts) while pages load here.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    int failures = runReportPagesTests(argc, argv);
    failures += runNavigationTests(argc, argv);
    return failures;
}
