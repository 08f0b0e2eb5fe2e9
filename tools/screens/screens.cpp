// Renders the home screen at 800 x 480 with a sample timetable, in English and in French:
//   velmora-screens OUTPUT_FOLDER
#include "app/constants.h"
#include "app/startup.h"
#include "app/window.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

Event sampleEvent(const QString& name, Event::Type type, int dayOffset, QTime start, QTime end,
                  const QStringList& rooms)
{
    Event e;
    e.name = name;
    e.type = type;
    const QDate day = QDate::currentDate().addDays(dayOffset);
    e.start = QDateTime(day, start);
    e.end = QDateTime(day, end);
    e.locations = rooms;
    e.notes << QStringLiteral("Professor : A. Keller");
    return e;
}

void writeSampleTimetable()
{
    const QTime now = QTime::currentTime();
    const QTime from = QTime(now.hour(), 0);
    QVector<Event> events;
    events << sampleEvent(QStringLiteral("Analyse II"), Event::Course, 0, from, from.addSecs(7200),
                          {QStringLiteral("CO 1")})
           << sampleEvent(QStringLiteral("Physique g\u00e9n\u00e9rale"), Event::Exercice, 1, QTime(10, 15),
                          QTime(12, 0), {QStringLiteral("CE 1 4"), QStringLiteral("CE 1 5")});
    Schedule schedule(events, nullptr);
    schedule.setFileName(DATA_DIR() + QStringLiteral("schedule.xml"));
    schedule.save();
}

void render(const QString& path)
{
    Window window;
    window.resize(800, 480);
    window.show();
    QCoreApplication::processEvents();
    window.grab().save(path);
}

} // namespace

int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Startup::setApplicationNames();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    QTemporaryDir data;
    qputenv("VELMORA_DATA_DIR", data.path().toUtf8() + '/');
    QSettings().clear();
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    writeSampleTimetable();

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    render(out + QStringLiteral("/home-en.png"));

    QTranslator french;
    if (!french.load(QStringLiteral(":/translations/Velmora_fr.qm")))
        qWarning("French translation missing");
    QCoreApplication::installTranslator(&french);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Switzerland));
    render(out + QStringLiteral("/home-fr.png"));

    QSettings().clear();
    return 0;
}
