// Renders Velmora's screens offscreen with a sample timetable.
//
//   velmora-screens [OUTPUT_FOLDER]
// renders them at 800 x 480 in English, French and German into OUTPUT_FOLDER (default: the
// current folder): home-en.png, week-en.png, event-en.png, remove-en.png, savewarning-en.png and
// the same with -fr and -de.
// Restaurants: home-compare, menus, menus-wait and favdishes (the dialog over the menus), from the
// simulator's feeds.
// The metro card fetches from an in-process campus simulator: metro-loading, metro-times,
// metro-error, metro-aged (the departures of a refresh that a later one could not replace),
// stations (the picker over the home screen) and metro-slide-1 to -4 (the strip on its way to
// Malley).
// The room map: map-known, map-unknown and map-unreachable, from the simulator's map service.
// Campus card: camipro-<state> (the home screen with the card in each of its states), gaspar and
// gaspar-warning (the credentials dialog over it).
// Reminders: reminders (the dialog over the home screen) and reminder (a leave-now reminder as
// a desktop shows it, over the home screen).
//
//   velmora-screens --sizes OUTPUT_FOLDER
// renders each screen once (home, week, event, remove, savewarning, menus, favdishes, stations,
// map, gaspar, reminders) at 360 x 720 (upright), 800 x 480 and 1280 x 800, at device pixel
// ratios 1 and 2, in English and French: OUTPUT_FOLDER/360x720@2x/home-fr.png and so on. The
// pixel ratio is fixed when the application starts, so each ratio is rendered by a child run of
// this program.
//
//   velmora-screens --docs OUTPUT_FOLDER
// writes the README's pictures from the demo's data instead: home.png, home-fr.png, home-de.png,
// home-phone.png (the home screen at 360 x 720), week.png, menus.png and reminder.png. The
// timetable is imported from the simulator's report pages as the demo imports it, the campus card
// logs in with the simulator's first account through its credentials dialog, and the metro and
// the menus come from the simulator as the program fetches them.
#include "app/homewidget.h"
#include "app/identity.h"
#include "app/language.h"
#include "app/metrodepartures.h"
#include "app/process.h"
#include "app/window.h"
#include "campuscard/camiprowidget.h"
#include "campuscard/gaspardialog.h"
#include "campuscardservice.h"
#include "campussim.h"
#include "demoimport.h"
#include "map/mapwidget.h"
#include "metro/stationdialog.h"
#include "metro/stations.h"
#include "metro/tsolinternetloader.h"
#include "metro/tsolwidget.h"
#include "widgets/images.h"
#include "platform/locations.h"
#include "platform/securestore.h"
#include "reminders/leavenow.h"
#include "reminders/remindersdialog.h"
#include "restaurants/favdishesdialog.h"
#include "restaurants/restaurants.h"
#include "restaurants/restodownloader.h"
#include "restaurants/restowidget.h"
#include "restaurantservice.h"
#include "schedule/schedule.h"
#include "transitservice.h"
#include "views/eventremover.h"
#include "views/scheduleeventwidget.h"
#include "views/schedulewidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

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

// Favourite dishes that the restaurant with the longest menu serves today, so that the card
// suggests it and the browser opens on it.
void storeSampleFavourites(RestoDownloader* downloader)
{
    const auto menus = CampusSim::RestaurantService::menus(8, QDate::currentDate());
    downloader->storeFavDishes({menus.at(0).dishes.at(1), menus.at(1).dishes.at(1), menus.at(3).dishes.at(1)});
}

// Today's feeds as the downloader stores them, and the favourite dishes.
void writeSampleFeeds()
{
    RestoDownloader downloader;
    for (int n = 0; n < RESTO_COUNT; ++n) {
        QFile file(downloader.restoFilePath(n));
        if (file.open(QIODevice::WriteOnly))
            file.write(QString::fromLatin1(CampusSim::RestaurantService::feed(n, QDate::currentDate())).toUtf8());
        QSettings().setValue(RestoDownloader::updateKey(n), QDate::currentDate());
    }
    storeSampleFavourites(&downloader);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Runs the event loop for a while, so that animations move on.
void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// True when every pixel of `shot` has the colour of the first: a window that painted nothing.
bool isBlank(const QPixmap& shot)
{
    const QImage image = shot.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}

// Where the shots of one pass go, at which window size, and which of them it takes.
class Shots
{
public:
    // Every shot, at 800 x 480, as NAME-LANGUAGE.png in `folder`.
    Shots(const QString& folder, const QString& language)
        : Shots(folder, language, QSize(800, 480), {})
    {
    }
    // Only the shots named in `names`, each saved under the name it maps to.
    Shots(const QString& folder, const QString& language, QSize size, const QMap<QString, QString>& names)
        : folder(folder)
        , language(language)
        , windowSize(size)
        , names(names)
    {
    }

    QSize size() const { return windowSize; }
    bool wants(const QString& name) const { return names.isEmpty() || names.contains(name); }

    // Saves `shot` as `name` when this pass takes it. A shot that is not of the window's size is
    // kept with a warning: the screen would not shrink to it, which is what the shot is there to
    // show. An empty one, one of another pixel ratio than the application's, or one that could
    // not be written is a failure.
    void save(const QPixmap& shot, const QString& name)
    {
        if (!wants(name))
            return;
        const QString file = folder + QLatin1Char('/') + names.value(name, name) + QLatin1Char('-') + language
            + QStringLiteral(".png");
        const auto fail = [&](const char* why) {
            qWarning().noquote() << file + QStringLiteral(":") << why;
            ++failed;
        };
        if (shot.isNull() || isBlank(shot))
            return fail("nothing painted");
        if (!qFuzzyCompare(shot.devicePixelRatio(), qApp->devicePixelRatio()))
            return fail("not at the application's pixel ratio");
        if (shot.deviceIndependentSize().toSize() != windowSize) {
            qWarning().noquote() << file + QStringLiteral(":") << shot.deviceIndependentSize().toSize()
                                 << "instead of" << windowSize;
        }
        if (!shot.save(file))
            fail("not written");
    }

    int failures() const { return failed; }

private:
    const QString folder;
    const QString language;
    const QSize windowSize;
    const QMap<QString, QString> names;
    int failed = 0;
};

void fetchAndWait(TsolWidget* tsol)
{
    QEventLoop loop;
    QObject::connect(tsol->internetLoader(), &TsolInternetLoader::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    tsol->reloadData();
    loop.exec();
    settle();
}

// Answers the first modal dialog of type T that shows while this lives, from the event loop:
// `answer` takes its shot and may press one of its buttons; one still open after it is rejected.
// For the dialogs the program runs with exec(), which returns only once they close.
template<typename T>
class Answer
{
public:
    explicit Answer(const std::function<void(T*)>& answer)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, answer] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            settle();
            answer(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start(20);
    }

private:
    QTimer poll;
};

void pressButton(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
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

void renderMetro(Window& window, CampusSim::Server& sim, Shots& shots)
{
    const auto save = [&](const QString& name) { shots.save(window.grab(), name); };
    auto* tsol = window.dashboard()->findChild<TsolWidget*>();

    // The card's states, taken together: each leaves the departures the next one starts from.
    if (shots.wants(QStringLiteral("metro-times"))) {
        sim.setFault(QStringLiteral("transit"), CampusSim::Fault::Hang);
        tsol->reloadData();
        runFor(300);
        save(QStringLiteral("metro-loading"));

        sim.setFault(QStringLiteral("transit"), CampusSim::Fault::Http500);
        fetchAndWait(tsol);
        save(QStringLiteral("metro-error"));

        sim.setFault(QStringLiteral("transit"), CampusSim::Fault::None);
        fetchAndWait(tsol);
        save(QStringLiteral("metro-times"));

        // The next refresh refused: the departures stay up, with the time they were fetched, and
        // count down; "now" a few minutes on shows them as the card does then.
        sim.setFault(QStringLiteral("transit"), CampusSim::Fault::Refuse);
        fetchAndWait(tsol);
        sim.setFault(QStringLiteral("transit"), CampusSim::Fault::None);
        tsol->showAt(tsol->departures().fetched.addSecs(3 * 60));
        save(QStringLiteral("metro-aged"));
    }

    // The picker over the home screen; for the slides it is answered with Malley.
    const bool slides = shots.wants(QStringLiteral("metro-slide-1"));
    {
        const Answer<StationDialog> answer([&](StationDialog* picker) {
            shots.save(withDialog(&window, picker), QStringLiteral("stations"));
            if (slides)
                pressButton(picker, QStringLiteral("Malley"));
        });
        tsol->changeStation();
    }
    if (!slides)
        return;
    for (int frame = 1; frame <= 4; ++frame) {
        save(QStringLiteral("metro-slide-") + QString::number(frame));
        runFor(frame < 3 ? 300 : 1200);
    }
    // Back to the campus for the next language.
    const Answer<StationDialog> answer([](StationDialog* picker) { pressButton(picker, QStringLiteral("ZIDE")); });
    tsol->changeStation();
}

// Runs the event loop until `done` holds or the time is out.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        // Windows closed from here were deleted later, which no nested loop does by itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Shows the home screen at `size`, once the metro strip has slid to its station. A sizes run has a
// screen of each size (see writeScreenConfig()): the window goes to the one of its size, so that
// its dialogs keep within that screen as they would on a phone's.
void showHome(Window& window, QSize size)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().size() == size) {
            window.setScreen(screen);
            window.move(screen->geometry().topLeft());
            break;
        }
    }
    window.resize(size);
    window.show();
    settle();
    runFor(1200);
}

// The view window holding `view`. A view opens over the main window with its size and place; one
// that did not would be shot at a size nobody sees it at, so it is named and given that size.
QMainWindow* viewWindow(QWidget* view, const QWidget* mainWindow)
{
    auto* window = qobject_cast<QMainWindow*>(view->parentWidget());
    if (window->size() != mainWindow->size()) {
        qWarning().noquote() << view->metaObject()->className() << "opened at" << window->size() << "over"
                             << mainWindow->size();
        window->resize(mainWindow->size());
    }
    return window;
}

// Opens the room map the way the next-course card does, waits for its answer or its error line
// and for the engine to paint, and saves the window.
void renderMap(Window* window, CampusSim::Server* sim, const QString& room, Shots& shots, const QString& name)
{
    if (!shots.wants(name))
        return;
    sim->clearRequestLog();
    window->dashboard()->displayRoomMap(room);
    MapWidget* map = window->findChild<MapWidget*>();
    QMainWindow* mapWindow = viewWindow(map, window);
    auto* status = map->findChild<QLabel*>();
    const auto answered = [status] {
        return status->isHidden() || status->text() != QCoreApplication::translate("MapWidget", "Please wait...");
    };
    if (!waitUntil(answered, 40000))
        qWarning("the map view did not answer in time");
    // The engine paints, and fetches the picture, after the answer is in.
    waitUntil([] { return false; }, 2500);
    shots.save(mapWindow->grab(), name);
    mapWindow->close();
    waitUntil([window] { return !window->findChild<MapWidget*>(); }, 5000);
}

QAction* action(QMainWindow* window, const QString& text)
{
    for (QAction* a : window->menuBar()->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

void render(CampusSim::Server& sim, Shots& shots)
{
    Window window;
    showHome(window, shots.size());
    shots.save(window.grab(), QStringLiteral("home"));
    renderMetro(window, sim, shots);

    window.dashboard()->displaySchedule();
    ScheduleWidget* week = window.currentWeekView();
    QMainWindow* weekWindow = viewWindow(week, &window);
    settle();
    shots.save(weekWindow->grab(), QStringLiteral("week"));

    const QVector<Event>* events = window.timetable()->getEvents();
    week->goEvent(&events->at(events->size() > 2 ? 2 : 0));
    QMainWindow* eventWindow = viewWindow(window.findChild<ScheduleEventWidget*>(), &window);
    settle();
    shots.save(eventWindow->grab(), QStringLiteral("event"));

    if (QAction* remove = action(weekWindow, QCoreApplication::translate("Window", "Remove events")))
        remove->trigger();
    auto* remover = window.findChild<EventRemover*>();
    QMainWindow* removeWindow = viewWindow(remover, &window);
    settle();
    shots.save(removeWindow->grab(), QStringLiteral("remove"));

    // A save that fails, drawn where the box opens over the removal screen.
    Schedule* timetable = window.timetable();
    const QString fileName = timetable->fileName();
    timetable->setFileName(DATA_DIR() + QStringLiteral("unwritable/schedule.xml"));
    {
        const Answer<QMessageBox> answer(
            [&](QMessageBox* box) { shots.save(withDialog(removeWindow, box), QStringLiteral("savewarning")); });
        QMetaObject::invokeMethod(remover, "deleteSelected");
    }
    timetable->setFileName(fileName);
    removeWindow->close();
    weekWindow->close();
    settle();

    window.dashboard()->displayResto();
    auto* menus = window.findChild<RestoWidget*>();
    QMainWindow* menusWindow = viewWindow(menus, &window);
    settle();
    shots.save(menusWindow->grab(), QStringLiteral("menus"));

    {
        const Answer<FavDishesDialog> answer(
            [&](FavDishesDialog* dialog) { shots.save(withDialog(menusWindow, dialog), QStringLiteral("favdishes")); });
        QMetaObject::invokeMethod(menus, "setFavDishes");
    }

    // The last restaurant's feed is taken for yesterday's: the page asks for it and waits.
    if (shots.wants(QStringLiteral("menus-wait"))) {
        const QVariant written = QSettings().value(RestoDownloader::updateKey(RESTO_COUNT - 1));
        QSettings().remove(RestoDownloader::updateKey(RESTO_COUNT - 1));
        menus->findChild<QListWidget*>(QStringLiteral("restoList"))->setCurrentRow(RESTO_COUNT - 1);
        shots.save(menusWindow->grab(), QStringLiteral("menus-wait"));
        QSettings().setValue(RestoDownloader::updateKey(RESTO_COUNT - 1), written);
    }
    menusWindow->close();
    settle();

    if (shots.wants(QStringLiteral("home-compare"))) {
        const QStringList favourites = window.restaurants()->getFavDishes();
        // The card's search runs aside: its text changes when the result comes back.
        bool searched = false;
        const QMetaObject::Connection found = QObject::connect(
            window.restaurants(), &RestoDownloader::bestRestoFound, [&searched] { searched = true; });
        window.restaurants()->storeFavDishes({});
        if (!waitUntil([&searched] { return searched; }, 10000))
            qWarning("the restaurant card did not answer in time");
        QObject::disconnect(found);
        settle();
        shots.save(window.grab(), QStringLiteral("home-compare"));
        window.restaurants()->storeFavDishes(favourites);
    }

    renderMap(&window, &sim, QStringLiteral("CO 1"), shots, QStringLiteral("map-known"));
    renderMap(&window, &sim, QStringLiteral("Salle 404"), shots, QStringLiteral("map-unknown"));
    sim.setFault(QStringLiteral("map"), CampusSim::Fault::Refuse);
    renderMap(&window, &sim, QStringLiteral("CO 1"), shots, QStringLiteral("map-unreachable"));
    sim.setFault(QStringLiteral("map"), CampusSim::Fault::None);
}

void renderCampusCard(Shots& shots)
{
    Window window;
    showHome(window, shots.size());
    auto* card = window.dashboard()->findChild<CamiproWidget*>();
    const auto save = [&](const QString& state) {
        settle();
        shots.save(window.grab(), QStringLiteral("camipro-") + state);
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
    shots.save(withDialog(&window, &dialog), QStringLiteral("gaspar"));
    if (auto* remember = dialog.findChild<QCheckBox*>())
        remember->setChecked(true);
    settle();
    shots.save(withDialog(&window, &dialog), QStringLiteral("gaspar-warning"));
}

void renderRemindersDialog(Shots& shots)
{
    Window window;
    showHome(window, shots.size());
    // The dialog as a user first sees it; the window behind it made no reminder.
    QSettings().setValue(QStringLiteral("reminders/leave_now"), true);
    RemindersDialog dialog(&window, MetroDepartures::homeStations());
    QSettings().setValue(QStringLiteral("reminders/leave_now"), false);
    dialog.show();
    settle();
    shots.save(withDialog(&window, &dialog), QStringLiteral("reminders"));
}

// A leave-now reminder drawn over a shot of the window, in the corner where desktops show their
// notifications: the program's own texts for a course at 10:15 in CO 1, seen from Mouline at
// 09:56 with the simulator's departures.
QPixmap withReminder(QPixmap shot)
{
    const QDate today = QDate::currentDate();
    const QDateTime now(today, QTime(9, 56));
    Event course = sampleEvent(QStringLiteral("Analyse II"), Event::Course, today, QTime(10, 15), QTime(12, 0),
                               {QStringLiteral("CO 1")});
    const int mouline = TsolInternetLoader::stationIndex(QStringLiteral("Mouline"));
    const LeaveNow::Commute commute{TsolInternetLoader::stationName(mouline), stopsToCampus(mouline)};
    const QVector<LeaveNow::Reminder> due =
        LeaveNow::due(LeaveNow::plan({course}, {}, LeaveNow::Settings(), commute, now), now);
    if (due.isEmpty())
        return shot;
    const QVector<QTime> next =
        CampusSim::TransitService::departures(mouline, CampusSim::TransitService::TowardsRenens, now.time(), 2);
    const LeaveNow::Text text =
        LeaveNow::text(due.first(), commute, MetroDepartures::boardOf(Departures{mouline, now, next, next}, now), now);

    QPainter painter(&shot);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect card(shot.width() / shot.devicePixelRatio() - 392, 12, 380, 118);
    painter.setPen(QColor(0x55, 0x55, 0x55));
    painter.setBrush(QColor(0xf6, 0xf6, 0xf6));
    painter.drawRoundedRect(card, 10, 10);
    const QRect icon(card.left() + 14, card.top() + 14, 32, 32);
    painter.drawPixmap(icon, Images::pixmap(QStringLiteral(":/images/appicon/32.png")));
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(0x44, 0x44, 0x44));
    painter.drawText(QRect(icon.right() + 10, card.top() + 12, 200, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Velmora"));
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRect words(icon.right() + 10, card.top() + 32, card.right() - icon.right() - 24, card.height() - 40);
    painter.drawText(QRect(words.topLeft(), QSize(words.width(), 20)), Qt::AlignLeft | Qt::AlignVCenter, text.summary);
    font.setBold(false);
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(words.adjusted(0, 24, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text.body);
    return shot;
}

void renderReminder(Shots& shots)
{
    if (!shots.wants(QStringLiteral("reminder")))
        return;
    Window window;
    showHome(window, shots.size());
    shots.save(withReminder(window.grab()), QStringLiteral("reminder"));
}

// While it lives, the screens speak as the program does when started in `locale`: its texts,
// Qt's own and its dates.
struct Speaking
{
    explicit Speaking(const QLocale& locale)
        : language(Startup::languageOf(locale.name()))
        , translated(Startup::speak(locale, &texts, &qtTexts))
    {
    }
    ~Speaking()
    {
        QCoreApplication::removeTranslator(&texts);
        QCoreApplication::removeTranslator(&qtTexts);
    }

    QTranslator texts;
    QTranslator qtTexts;
    const QString language;
    const bool translated;
};

// The README's pictures, from the demo's data.

constexpr QSize PhoneSize(360, 720);

constexpr int ImportTimeoutMs = 180000;
constexpr int CardTimeoutMs = 60000;

// The demo's timetable, imported from the simulator's report pages into the data folder.
bool importDemoTimetable()
{
    DemoImport import;
    bool finished = false;
    bool imported = false;
    QObject::connect(&import, &DemoImport::finished, [&](bool ok, const QString& message) {
        finished = true;
        imported = ok;
        qInfo().noquote() << "timetable:" << message;
    });
    import.start(ImportTimeoutMs);
    // The import bounds its own wait; this one only stands behind it.
    waitUntil([&] { return finished; }, ImportTimeoutMs + 10000);
    return imported;
}

// A press on the campus card, and its credentials dialog answered with the simulator's first
// account, "remember" left off. True once the card shows the balance that login read.
bool logInCampusCard(CamiproWidget* card)
{
    const CampusSim::CampusCardService::Account account = CampusSim::CampusCardService::firstAccount();
    QString failure;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        auto* dialog = qobject_cast<GasparDialog*>(modal);
        const QList<QLineEdit*> fields = dialog ? dialog->findChildren<QLineEdit*>() : QList<QLineEdit*>();
        auto* remember = dialog ? dialog->findChild<QCheckBox*>() : nullptr;
        auto* validate = dialog ? dialog->findChild<QPushButton*>() : nullptr;
        if (fields.size() != 2 || !remember || !validate) {
            failure = QStringLiteral("unexpected window \"%1\"").arg(modal->windowTitle());
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            else
                modal->close();
            return;
        }
        fields.at(0)->setText(account.username);
        fields.at(1)->setText(account.password);
        // Typed, as far as the dialog knows: a late answer of the secure store must not empty it.
        fields.at(1)->setModified(true);
        remember->setChecked(false);
        validate->click();
    });
    answerer.start(50);
    card->onReload();
    const bool ended = waitUntil(
        [&] { return !failure.isEmpty() || card->currentState() != CamiproWidget::Updating; }, CardTimeoutMs);
    answerer.stop();
    if (!failure.isEmpty()) {
        qWarning().noquote() << "campus card:" << failure;
        return false;
    }
    const QVariant balance = QSettings().value(QStringLiteral("camipro_balance"));
    if (!ended || card->currentState() != CamiproWidget::Normal || balance.toInt() != account.balanceCents) {
        qWarning("campus card: the login did not give the account's balance");
        return false;
    }
    if (!SecureStore::isAbsent()) {
        qWarning("campus card: a keyring answered, which this run must never reach");
        return false;
    }
    return true;
}

// Shows the home screen once every card has what it fetched: the metro's departures, every
// restaurant's menus of today (the card then suggests one) and the balance of a login.
bool showLiveHome(Window& window)
{
    // Disconnects the waits below when they are over; the metro goes on refreshing.
    QObject waits;
    auto* tsol = window.dashboard()->findChild<TsolWidget*>();
    bool metroDone = false;
    bool metroOk = false;
    // The card fetches from the event loop once the window is built, with auto update on.
    QObject::connect(tsol->internetLoader(), &TsolInternetLoader::loadFinished, &waits, [&](bool ok) {
        metroDone = true;
        metroOk = ok;
    });
    window.resize(800, 480);
    window.show();
    RestoDownloader* restaurants = window.restaurants();
    const auto menusFetched = [restaurants] {
        if (restaurants->state() != RestoDownloader::Finished)
            return false;
        for (int n = 0; n < RESTO_COUNT; ++n) {
            if (!restaurants->isFresh(n, QDate::currentDate()))
                return false;
        }
        return true;
    };
    if (!waitUntil([&] { return metroDone && menusFetched(); }, CardTimeoutMs) || !metroOk) {
        qWarning("the departures or the menus did not come");
        return false;
    }
    QString suggested;
    QStringList dishes;
    if (!restaurants->findBestResto(suggested, dishes)) {
        qWarning("no restaurant serves a favourite dish today");
        return false;
    }
    if (!logInCampusCard(window.dashboard()->findChild<CamiproWidget*>()))
        return false;
    // The metro strip slides to its station.
    runFor(1200);
    return true;
}

bool renderDocs(const QString& folder)
{
    CampusSim::Server sim;
    if (!sim.start()) {
        qWarning("campus simulator not started");
        return false;
    }
    sim.applyToSettings();
    // As in the demo: every card fetches when the window opens.
    QSettings().setValue(QStringLiteral("auto_update"), true);
    if (!importDemoTimetable())
        return false;
    {
        RestoDownloader downloader;
        storeSampleFavourites(&downloader);
    }
    const auto save = [&folder](QWidget* widget, const QString& name) {
        settle();
        return widget->grab().save(folder + QLatin1Char('/') + name);
    };

    {
        const Speaking english(QLocale(QLocale::English, QLocale::UnitedKingdom));
        Window window;
        if (!showLiveHome(window) || !save(&window, QStringLiteral("home.png")))
            return false;
        if (!withReminder(window.grab()).save(folder + QStringLiteral("/reminder.png")))
            return false;

        // The week of today's report, or the next imported one with events during holidays.
        window.dashboard()->displaySchedule();
        ScheduleWidget* week = window.currentWeekView();
        for (int n = 0; n < 7 && week->getWeekEvents().isEmpty(); ++n)
            week->next();
        if (week->getWeekEvents().isEmpty()) {
            qWarning("no imported week has events");
            return false;
        }
        auto* weekWindow = qobject_cast<QMainWindow*>(week->parentWidget());
        weekWindow->resize(800, 480);
        if (!save(weekWindow, QStringLiteral("week.png")))
            return false;
        weekWindow->close();

        window.dashboard()->displayResto();
        auto* menusWindow = qobject_cast<QMainWindow*>(window.findChild<RestoWidget*>()->parentWidget());
        menusWindow->resize(800, 480);
        if (!save(menusWindow, QStringLiteral("menus.png")))
            return false;
        menusWindow->close();
        settle();

        // The same home screen upright, at a phone's size; the metro strip slides again after the
        // resize.
        window.resize(PhoneSize);
        runFor(1200);
        if (window.size() != PhoneSize)
            qWarning() << "home-phone.png:" << window.size() << "instead of" << PhoneSize;
        if (!save(&window, QStringLiteral("home-phone.png")))
            return false;
    }

    for (const QLocale& locale : {QLocale(QLocale::French, QLocale::Switzerland),
                                  QLocale(QLocale::German, QLocale::Switzerland)}) {
        const Speaking speaking(locale);
        if (!speaking.translated) {
            qWarning().noquote() << "translation missing:" << locale.name();
            return false;
        }
        // The balance shown must be this login's too.
        QSettings().remove(QStringLiteral("camipro_balance"));
        QSettings().remove(QStringLiteral("camipro_date"));
        Window window;
        if (!showLiveHome(window) || !save(&window, QStringLiteral("home-%1.png").arg(speaking.language)))
            return false;
    }
    return true;
}

// The sample timetable, menus and balance, and the simulator's hosts, for the review and sizes
// runs; the departures at a fixed time of day, so that they look alike from one run to the next.
void prepareSamples(CampusSim::Server& sim)
{
    writeSampleTimetable();
    writeSampleFeeds();
    QSettings().setValue(QStringLiteral("camipro_balance"), 2345);
    QSettings().setValue(QStringLiteral("camipro_date"), QDateTime(QDate::currentDate(), QTime(8, 42)));
    if (!sim.start())
        qWarning("campus simulator not started");
    sim.applyToSettings();
    sim.setOption(QStringLiteral("transit"), QStringLiteral("time"), QStringLiteral("08:12"));
}

// Every screen of `shots`, each from a window of its own.
int renderPass(CampusSim::Server& sim, Shots&& shots)
{
    render(sim, shots);
    renderCampusCard(shots);
    renderRemindersDialog(shots);
    renderReminder(shots);
    return shots.failures();
}

// The window sizes and pixel ratios of a sizes run, and its shots: each screen once, by the name
// of the review's shot it is taken as and the name it is saved under.
const QVector<QSize> Sizes = {PhoneSize, QSize(800, 480), QSize(1280, 800)};
const QVector<int> Ratios = {1, 2};
const QMap<QString, QString> SizedShots = {
    {QStringLiteral("home"), QStringLiteral("home")},
    {QStringLiteral("week"), QStringLiteral("week")},
    {QStringLiteral("event"), QStringLiteral("event")},
    {QStringLiteral("remove"), QStringLiteral("remove")},
    {QStringLiteral("savewarning"), QStringLiteral("savewarning")},
    {QStringLiteral("menus"), QStringLiteral("menus")},
    {QStringLiteral("favdishes"), QStringLiteral("favdishes")},
    {QStringLiteral("stations"), QStringLiteral("stations")},
    {QStringLiteral("map-known"), QStringLiteral("map")},
    {QStringLiteral("gaspar"), QStringLiteral("gaspar")},
    {QStringLiteral("reminders"), QStringLiteral("reminders")},
};
const QStringList SizedLanguages = {QStringLiteral("en"), QStringLiteral("fr")};

// Tells a child run which pixel ratio it renders; the parent sets QT_SCALE_FACTOR with it.
constexpr char RatioVariable[] = "VELMORA_SCREENS_RATIO";
// The children render in about a minute; one held by a load that hangs beyond every bounded wait
// must not hold the whole run.
constexpr int RunTimeoutMs = 5 * 60 * 1000;

QString sizeFolder(const QString& out, QSize size, int ratio)
{
    return QStringLiteral("%1/%2x%3@%4x").arg(out).arg(size.width()).arg(size.height()).arg(ratio);
}

// One ratio of a sizes run, in this process, whose pixel ratio the parent set: every size, in
// English and French. The number of shots that failed.
int renderSizes(const QString& out, int ratio)
{
    if (!qFuzzyCompare(qApp->devicePixelRatio(), qreal(ratio))) {
        qWarning() << "pixel ratio" << qApp->devicePixelRatio() << "instead of" << ratio;
        return 1;
    }
    CampusSim::Server sim;
    prepareSamples(sim);
    int failures = 0;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedKingdom),
                                  QLocale(QLocale::French, QLocale::Switzerland)}) {
        const Speaking speaking(locale);
        if (!speaking.translated) {
            qWarning().noquote() << "translation missing:" << locale.name();
            ++failures;
        }
        for (const QSize& size : Sizes) {
            const QString folder = sizeFolder(out, size, ratio);
            QDir().mkpath(folder);
            failures += renderPass(sim, Shots(folder, speaking.language, size, SizedShots));
        }
    }
    return failures;
}

// The offscreen platform's screen is 800 x 600 device pixels unless told otherwise: at ratio 2 it
// would be smaller than the windows, and dialogs, which open centred over their window but within
// the screen, would be pushed aside or sized for a screen nobody has. A screen of each window size
// at `ratio` instead, side by side.
bool writeScreenConfig(const QString& file, int ratio)
{
    QJsonArray screens;
    int x = 0;
    for (const QSize& size : Sizes) {
        screens.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())},
                                   {QStringLiteral("x"), x},
                                   {QStringLiteral("y"), 0},
                                   {QStringLiteral("width"), size.width() * ratio},
                                   {QStringLiteral("height"), size.height() * ratio},
                                   {QStringLiteral("logicalDpi"), 96},
                                   {QStringLiteral("logicalBaseDpi"), 96},
                                   {QStringLiteral("dpr"), 1}});
        x += size.width() * ratio;
    }
    QFile config(file);
    return config.open(QIODevice::WriteOnly)
        && config.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), screens}}).toJson()) > 0;
}

// A sizes run: each ratio is rendered by a child run of this program, as the scale factor must be
// set before the application exists. A child still running when the time is out is stopped. True when every
// child ended well and every file is there.
bool runSizes(const QString& program, const QString& out)
{
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir configs;
    // The children run side by side: most of their time goes to waiting for animations and pages.
    std::vector<std::unique_ptr<QProcess>> children;
    for (int ratio : Ratios) {
        // Files of an earlier run would pass for this one's.
        for (const QSize& size : Sizes)
            QDir(sizeFolder(out, size, ratio)).removeRecursively();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
        if (platform.isEmpty() || platform == QLatin1String("offscreen")) {
            const QString config = configs.filePath(QStringLiteral("screen@%1x.json").arg(ratio));
            if (!writeScreenConfig(config, ratio)) {
                qWarning().noquote() << "not written:" << config;
                return false;
            }
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        }
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
        environment.insert(QString::fromLatin1(RatioVariable), QString::number(ratio));
        auto child = std::make_unique<QProcess>();
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        child->start(program, {QStringLiteral("--sizes"), out});
        children.push_back(std::move(child));
    }
    bool ok = true;
    for (std::size_t n = 0; n < children.size(); ++n) {
        QProcess& child = *children[n];
        const int ratio = Ratios.at(int(n));
        if (!child.waitForStarted()) {
            qWarning("ratio %d: not started", ratio);
            ok = false;
        } else if (!child.waitForFinished(int(qMax<qint64>(RunTimeoutMs - clock.elapsed(), 1)))) {
            qWarning("ratio %d: stopped after %d s", ratio, RunTimeoutMs / 1000);
            child.kill();
            child.waitForFinished();
            ok = false;
        } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            qWarning("ratio %d: the run failed", ratio);
            ok = false;
        }
    }
    int written = 0;
    for (int ratio : Ratios) {
        for (const QSize& size : Sizes) {
            for (const QString& name : SizedShots) {
                for (const QString& language : SizedLanguages) {
                    const QString file = sizeFolder(out, size, ratio) + QStringLiteral("/%1-%2.png").arg(name, language);
                    if (QFile::exists(file)) {
                        ++written;
                    } else {
                        qWarning().noquote() << "missing:" << file;
                        ok = false;
                    }
                }
            }
        }
    }
    qInfo("%d files in %s, in %lld s", written, qPrintable(out), clock.elapsed() / 1000);
    return ok;
}

enum class Mode { Review, Docs, Sizes };

} // namespace

const char Usage[] = "usage: velmora-screens [OUTPUT_FOLDER]\n"
                     "       velmora-screens --sizes OUTPUT_FOLDER\n"
                     "       velmora-screens --docs OUTPUT_FOLDER\n";

int main(int argc, char** argv)
{
    Mode mode = Mode::Review;
    QString out = QDir::currentPath();
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (first == QLatin1String("--help")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (first == QLatin1String("--docs") || first == QLatin1String("--sizes")) {
        if (argc != 3) {
            std::fputs(Usage, stderr);
            return 2;
        }
        mode = first == QLatin1String("--docs") ? Mode::Docs : Mode::Sizes;
        out = QString::fromLocal8Bit(argv[2]);
    } else if (first.startsWith(QLatin1String("--")) || argc > 2) {
        std::fputs(Usage, stderr);
        return 2;
    } else if (argc == 2) {
        out = first;
    }
    QDir().mkpath(out);

    const int ratio = qEnvironmentVariableIntValue(RatioVariable);
    if (mode == Mode::Sizes && ratio == 0) {
        QCoreApplication app(argc, argv);
        return runSizes(QCoreApplication::applicationFilePath(), out) ? 0 : 1;
    }

    QTemporaryDir data;
    // The credentials dialog erases the remembered password when "remember" is off: the docs run
    // must never reach the user's own keyring, so it gets a session bus that does not exist, from
    // before anything could connect to the real one, and the password stays in this process.
    if (mode == Mode::Docs)
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + data.path().toUtf8() + "/no-bus");
    Startup::prepareProcess();
    QApplication app(argc, argv);
    Startup::installStyle();
    QStandardPaths::setTestModeEnabled(true);
    Startup::setApplicationNames();

    qputenv("VELMORA_DATA_DIR", data.path().toUtf8() + '/');
    // A settings store of this run alone: the simulator's hosts must not reach, nor be cleared
    // by, other programs running in test mode.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, data.path() + QStringLiteral("/settings"));
    QSettings().clear();
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    // The pictures remind nobody: the sample timetable's courses are this week's.
    QSettings().setValue(QStringLiteral("reminders/leave_now"), false);
    int failures = 0;
    if (mode == Mode::Docs) {
        failures = renderDocs(out) ? 0 : 1;
    } else if (mode == Mode::Sizes) {
        failures = renderSizes(out, ratio);
    } else {
        CampusSim::Server sim;
        prepareSamples(sim);
        for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedKingdom),
                                      QLocale(QLocale::French, QLocale::Switzerland),
                                      QLocale(QLocale::German, QLocale::Switzerland)}) {
            const Speaking speaking(locale);
            if (!speaking.translated)
                qWarning().noquote() << "translation missing:" << locale.name();
            failures += renderPass(sim, Shots(out, speaking.language));
        }
    }
    QSettings().clear();
    return failures == 0 ? 0 : 1;
}
