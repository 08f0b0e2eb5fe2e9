// Which folder may include which headers: includerules.cmake over the program's sources, and over
// small trees that each hold one planted include.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the rules over `sources`; returns whether they hold, with what they printed in `output`.
bool rulesHold(const QString& sources, QByteArray* output)
{
    // Merged so that whatever cmake writes to stderr, where its error messages go, lands in the
    // same readAll as its normal output.
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    // The -D definition has to stand before -P, since cmake runs the script with only the
    // variables defined ahead of it. Arguments go as a list with no shell between, so a path with
    // spaces needs no quoting.
    cmake.start(QStringLiteral(CMAKE_COMMAND),
                {QStringLiteral("-DSOURCE_DIR=") + sources, QStringLiteral("-P"), QStringLiteral(INCLUDE_RULES)});
    // Also false when cmake could not be started, so a missing executable ends here too and not
    // just a run longer than 60 seconds.
    if (!cmake.waitForFinished(60000)) {
        *output = "cmake did not finish";
        return false;
    }
    *output = cmake.readAll();
    // The exit code means something only after a normal exit, so a crashed cmake counts as rules
    // that do not hold.
    return cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

bool writeFile(const QString& path, const QByteArray& text)
{
    // The result is not checked here: if the folder is missing, the open below fails and the
    // caller sees false.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The file is closed when it goes out of scope on return, so its text is on disk before cmake
    // reads the tree.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// Qt Test runs each private slot as a test, and plantedInclude once per row of
// plantedInclude_data, matched by the _data suffix. Because the class is declared in a .cpp file,
// its moc output is included at the end.
class TestIncludes : public QObject
{
    Q_OBJECT

private slots:
    void sourcesKeepToTheirFolders();
    void plantedInclude_data();
    void plantedInclude();
};

void TestIncludes::sourcesKeepToTheirFolders()
{
    QByteArray output;
    QVERIFY2(rulesHold(QStringLiteral(SOURCES_DIR), &output), output.constData());
}

void TestIncludes::plantedInclude_data()
{
    // Each row must stream its values in this order and with these types. A bare literal is stored
    // as QString, which suits the file column, while the include text has to be wrapped in
    // QByteArray.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("include");
    QTest::addColumn<bool>("holds");

    QTest::newRow("libical in metro") << "metro/stations.cpp" << QByteArray("#include <libical/ical.h>") << false;
    QTest::newRow("bare ical.h") << "app/window.cpp" << QByteArray("#include <ical.h>") << false;
    QTest::newRow("ical.h in quotes") << "views/weekview.h" << QByteArray("#include \"ical.h\"") << false;
    // Blanks around the # and none before the bracket are still a valid directive, which a plain
    // search for "#include <" would miss.
    QTest::newRow("spaced directive") << "export/exporter.cpp" << QByteArray("  #  include<libical/icalss.h>")
                                      << false;
    QTest::newRow("keychain module") << "campuscard/login.cpp" << QByteArray("#include <qt6keychain/keychain.h>")
                                     << false;
    QTest::newRow("bare keychain.h") << "campuscard/login.cpp" << QByteArray("#include <keychain.h>") << false;
    QTest::newRow("engine class") << "map/mapwidget.cpp" << QByteArray("#include <QWebEnginePage>") << false;
    QTest::newRow("engine module path") << "import/loader.cpp"
                                        << QByteArray("#include <QtWebEngineCore/qwebenginepage.h>") << false;
    QTest::newRow("engine lower-case header") << "views/view.cpp" << QByteArray("#include <qwebengineview.h>")
                                              << false;
    // A file at the root, in no folder, is held to the engine rule as well.
    QTest::newRow("engine in main") << "main.cpp" << QByteArray("#include <QtWebEngineWidgets>") << false;
    QTest::newRow("web module from a card") << "metro/tsolwidget.cpp"
                                            << QByteArray("#include \"platform/webengine/enginepage.h\"") << false;
    // From metro/ this resolves to platform/webengine/enginepage.h, the same header as in the row
    // above, so the spelling must not change the verdict.
    QTest::newRow("web module by a relative path") << "metro/tsolwidget.cpp"
                                                   << QByteArray("#include \"../platform/webengine/enginepage.h\"")
                                                   << false;
    QTest::newRow("schedule includes a view") << "schedule/schedule.cpp"
                                              << QByteArray("#include \"views/coursewidget.h\"") << false;
    QTest::newRow("platform includes app") << "platform/style.cpp" << QByteArray("#include <app/window.h>") << false;
    QTest::newRow("platform includes app by a relative path") << "platform/style.cpp"
                                                              << QByteArray("#include \"../app/window.h\"") << false;

    // The same include as in the first row, now allowed: only the including folder differs.
    QTest::newRow("libical in platform") << "platform/calendar.cpp" << QByteArray("#include <libical/ical.h>")
                                         << true;
    QTest::newRow("keychain in platform") << "platform/securestore.cpp"
                                          << QByteArray("#include <qt6keychain/keychain.h>") << true;
    QTest::newRow("engine in the web module") << "platform/webengine/enginepage.cpp"
                                              << QByteArray("#include <QWebEnginePage>") << true;
    // Resolved against the including file's own folder, this is platform/webengine/enginepage.h,
    // allowed here though refused to metro/.
    QTest::newRow("web module from platform") << "platform/webmodule.cpp"
                                              << QByteArray("#include \"webengine/enginepage.h\"") << true;
    QTest::newRow("schedule includes platform") << "schedule/schedule.cpp"
                                                << QByteArray("#include \"platform/locations.h\"") << true;
    // With the row above, this lets schedule and platform include each other, whereas the next two
    // rows keep widgets and platform apart in both directions.
    QTest::newRow("platform includes schedule") << "platform/calendar.cpp"
                                                << QByteArray("#include \"schedule/event.h\"") << true;
    QTest::newRow("widgets includes platform") << "widgets/style.cpp"
                                               << QByteArray("#include \"platform/locations.h\"") << false;
    QTest::newRow("platform includes widgets") << "platform/notifications.cpp"
                                               << QByteArray("#include \"widgets/images.h\"") << false;
    QTest::newRow("widgets includes a card") << "widgets/statusicon.cpp"
                                             << QByteArray("#include \"metro/tsolwidget.h\"") << false;
    QTest::newRow("widgets includes its own") << "widgets/statusicon.cpp"
                                              << QByteArray("#include \"widgets/images.h\"") << true;
    // Two directives in one row, so the file passes only if both are allowed.
    QTest::newRow("a card includes the kit and schedule")
        << "views/coursewidget.cpp" << QByteArray("#include \"widgets/images.h\"\n#include \"schedule/event.h\"")
        << true;
    // The name starts with "ical" but is not libical's header, so matching on that prefix alone
    // would wrongly refuse it.
    QTest::newRow("own header named like libical") << "export/exporter.cpp"
                                                   << QByteArray("#include \"export/icalnames.h\"") << true;
    QTest::newRow("commented out") << "metro/stations.cpp" << QByteArray("// #include <libical/ical.h>") << true;
}

void TestIncludes::plantedInclude()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, include);
    QFETCH(bool, holds);

    // A fresh tree for each row, deleted at the end of the call, so no planted file carries over
    // into the next row.
    QTemporaryDir sources;
    QVERIFY(sources.isValid());
    // The folders of the program, with the headers the rows include.
    for (const char* header : {"app/window.h", "views/coursewidget.h", "schedule/event.h", "platform/locations.h",
                               "widgets/images.h", "platform/webengine/enginepage.h", "export/icalnames.h"})
        QVERIFY(writeFile(sources.filePath(QLatin1String(header)), "#pragma once\n"));
    for (const char* folder : {"campuscard", "import", "map", "metro", "restaurants"})
        QVERIFY(QDir(sources.path()).mkpath(QLatin1String(folder)));
    // The planted text starts on the second line, after an include that breaks no rule, so a check
    // that looked only at the first directive would fail the refused rows.
    QVERIFY(writeFile(sources.filePath(file), "#include <QString>\n" + include + "\n\nint x;\n"));

    QByteArray output;
    const bool held = rulesHold(sources.path(), &output);
    // Compared both ways: a script that accepts everything fails the false rows, and one that
    // refuses everything fails the true ones.
    QVERIFY2(held == holds, output.constData());
    // A broken rule is told with the file that breaks it.
    if (!holds)
        QVERIFY2(output.contains(file.toUtf8() + ": "), output.constData());
}

VELMORA_GUILESS_TEST_MAIN(TestIncludes)
#include "tst_includes.moc"
