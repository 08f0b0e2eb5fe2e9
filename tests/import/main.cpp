#include "app/startup.h"

#include <QApplication>

int runReportPagesTests(int argc, char** argv);

// The navigation tests drive the real web engine, which must be prepared before the
// application object exists.
int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    int failures = runReportPagesTests(argc, argv);
    return failures;
}
