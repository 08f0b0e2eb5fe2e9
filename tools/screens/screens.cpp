// Renders Velmora's screens at 800 x 480 with a sample timetable, in English and in French:
//   velmora-screens OUTPUT_FOLDER
// writes home-en.png, week-en.png, event-en.png, remove-en.png, savewarning-en.png and the same
// with -fr. Also camipro-<state>-en.png (the home screen with the campus card in each of its
// states) and gaspar-en.png, gaspar-warning-en.png (the credentials dialog over it), and the
// same with -fr.
#include "app/homewidget.h"
#include "app/startup.h"
#include "app/window.h"
#include "campuscard/camiprowidget.h"
#include "campuscard/gaspardialog.h"
#include "platform/locations.h"
#include "schedule/schedule.h"
#include "views/eventremover.h"
#include "views/scheduleeventwidget.h"
#include "views/schedulewidget.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

namespace {

const QDate MONDAY = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());

Event sampleEvent(const QString& name, Event::Type type, QDate day, QTime start, QTime end,
                  const QStringList& rooms, const QStringList& notes = {})
{
    Event e;
    e.name = name;
    e.type = type;
    e.start = QDateTime(day, start);
    e.end = QDateTime(day, end);
    e.locations = rooms;
    e.notes = notes;
    return e;
}

void writeSampleTimetable()
{
    const QDate today = QDate::currentDate();
    const QTime now = QTime::currentTime();
    const QTime from = QTime(now.hour(), 0);
    QVector<Event> events;
    for (int d = 0; d < 5; ++d) {
        const QDate day = MONDAY.addDays(d);
        events << sampleEvent(QStringLiteral("Analyse II"), Event::Course, day, QTime(8, 15), QTime(10, 0),
                              {QStringLiteral("CO 1")}, {QStringLiteral("Compulsory."), QStringLiteral("Professor : A. Keller")});
        if (day == today && from > QTime(10, 0) && from < QTime(20, 0))
            events << sampleEvent(QStringLiteral("Projet de semestre"), Event::Other, day, from, from.addSecs(5400), {});
        events << sampleEvent(QStringLiteral("Physique g\u00e9n\u00e9rale"), Event::Exercice, day, QTime(10, 15),
                              QTime(12, 0), {QStringLiteral("CE 1 4"), QStringLiteral("CE 1 5")});
        if (d == 2)
            events << sampleEvent(QStringLiteral("Histoire de l'architecture"), Event::Course, day, QTime(11, 15),
                                  QTime(13, 0), {QStringLiteral("CM 2")}, {QStringLiteral("Optional.")});
        if (d == 1 || d == 3)
            events << sampleEvent(QStringLiteral("Chimie"), Event::Practical, day, QTime(13, 15), QTime(17, 0),
                                  {QStringLiteral("BCH 2101")});
    }
    events << sampleEvent(QStringLiteral("Algorithmique"), Event::Course, today.addDays(1), QTime(10, 15),
                          QTime(12, 0), {QStringLiteral("INM 200"), QStringLiteral("INM 202"), QStringLiteral("INF 1")});
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.start < b.start; });
    Schedule schedule(events, nullptr);
    schedule.setFileName(DATA_DIR() + QStringLiteral("schedule.xml"));
    schedule.save();
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QAction* action(QMainWindow* window, const QString& text)
{
    for (QAction* a : window->menuBar()->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

void render(const QString& folder, const QString& suffix)
{
    Window window;
    window.resize(800, 480);
    window.show();
    settle();
    window.grab().save(folder + QStringLiteral("/home-") + suffix + QStringLiteral(".png"));

    window.dashboard()->displaySchedule();
    ScheduleWidget* week = window.currentWeekView();
    auto* weekWindow = qobject_cast<QMainWindow*>(week->parentWidget());
    weekWindow->resize(800, 480);
    settle();
    weekWindow->grab().save(folder + QStringLiteral("/week-") + suffix + QStringLiteral(".png"));

    const QVector<Event>* events = window.timetable()->getEvents();
    week->goEvent(&events->at(events->size() > 2 ? 2 : 0));
    auto* eventView = window.findChild<ScheduleEventWidget*>();
    auto* eventWindow = qobject_cast<QMainWindow*>(eventView->parentWidget());
    eventWindow->resize(800, 480);
    settle();
    eventWindow->grab().save(folder + QStringLiteral("/event-") + suffix + QStringLiteral(".png"));

    if (QAction* remove = action(weekWindow, QCoreApplication::translate("Window", "Remove events")))
        remove->trigger();
    auto* remover = window.findChild<EventRemover*>();
    auto* removeWindow = qobject_cast<QMainWindow*>(remover->parentWidget());
    removeWindow->resize(800, 480);
    settle();
    removeWindow->grab().save(folder + QStringLiteral("/remove-") + suffix + QStringLiteral(".png"));

    // A save that fails, drawn where the box opens over the removal screen.
    Schedule* timetable = window.timetable();
    const QString fileName = timetable->fileName();
    timetable->setFileName(DATA_DIR() + QStringLiteral("unwritable/schedule.xml"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        settle();
        QPixmap shot = removeWindow->grab();
        QPainter painter(&shot);
        const QPixmap boxShot = box->grab();
        painter.drawPixmap((shot.width() - boxShot.width()) / 2, (shot.height() - boxShot.height()) / 2, boxShot);
        painter.end();
        shot.save(folder + QStringLiteral("/savewarning-") + suffix + QStringLiteral(".png"));
        box->accept();
    });
    poll.start(20);
    QMetaObject::invokeMethod(remover, "deleteSelected");
    timetable->setFileName(fileName);
}

// The window with a dialog drawn where it sits over it (offscreen, each is a window of its own).
QPixmap withDialog(QWidget* window, QDialog* dialog)
{
    QPixmap shot = window->grab();
    QPainter painter(&shot);
    QPoint at = dialog->geometry().topLeft() - window->geometry().topLeft();
    if (!QRect(QPoint(0, 0), window->size()).contains(QRect(at, dialog->size())))
        at = QPoint((window->width() - dialog->width()) / 2, (window->height() - dialog->height()) / 2);
    painter.drawPixmap(at, dialog->grab());
    return shot;
}

void renderCampusCard(const QString& folder, const QString& suffix)
{
    Window window;
    window.resize(800, 480);
    window.show();
    settle();
    auto* card = window.dashboard()->findChild<CamiproWidget*>();
    const auto save = [&](const QString& name) {
        settle();
        window.grab().save(folder + QStringLiteral("/camipro-") + name + QLatin1Char('-') + suffix + QStringLiteral(".png"));
    };
    card->goNormal();
    save(QStringLiteral("normal"));
    card->goUpdating();
    save(QStringLiteral("updating"));
    card->goError();
    save(QStringLiteral("error"));
    card->goPressToConfig();
    save(QStringLiteral("press"));

    QString username;
    QString password;
    bool validated = false;
    GasparDialog dialog(&username, &password, &validated, card);
    dialog.show();
    settle();
    const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
    if (fields.size() == 2) {
        fields.at(0)->setText(QStringLiteral("student"));
        fields.at(1)->setText(QStringLiteral("sample"));
        fields.at(1)->setModified(true);
    }
    settle();
    withDialog(&window, &dialog).save(folder + QStringLiteral("/gaspar-") + suffix + QStringLiteral(".png"));
    if (auto* remember = dialog.findChild<QCheckBox*>())
        remember->setChecked(true);
    settle();
    withDialog(&window, &dialog).save(folder + QStringLiteral("/gaspar-warning-") + suffix + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    Startup::installStyle();
    QStandardPaths::setTestModeEnabled(true);
    Startup::setApplicationNames();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    QTemporaryDir data;
    qputenv("VELMORA_DATA_DIR", data.path().toUtf8() + '/');
    QSettings().clear();
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    writeSampleTimetable();
    QSettings().setValue(QStringLiteral("camipro_balance"), 2345);
    QSettings().setValue(QStringLiteral("camipro_date"), QDateTime(QDate::currentDate(), QTime(8, 42)));

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    render(out, QStringLiteral("en"));
    renderCampusCard(out, QStringLiteral("en"));

    QTranslator french;
    if (!french.load(QStringLiteral(":/translations/Velmora_fr.qm")))
        qWarning("French translation missing");
    QCoreApplication::installTranslator(&french);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Switzerland));
    render(out, QStringLiteral("fr"));
    renderCampusCard(out, QStringLiteral("fr"));

    QSettings().clear();
    return 0;
}
