// Renders Velmora's screens at 800 x 480 with a sample timetable, in English, French and German:
//   velmora-screens OUTPUT_FOLDER
// writes home-en.png, week-en.png, event-en.png, remove-en.png, savewarning-en.png and the same
// with -fr and -de.
// Restaurants: home-compare, menus, menus-wait and favdishes, from the simulator's feeds.
// The metro card fetches from an in-process campus simulator: metro-loading, metro-times,
// metro-error, metro-aged (the departures of a refresh that a later one could not replace),
// stations (the picker) and metro-slide-1 to -4 (the strip on its way to Malley).
// The room map: map-known, map-unknown and map-unreachable, from the simulator's map service.
// Campus card: camipro-<state> (the home screen with the card in each of its states), gaspar and
// gaspar-warning (the credentials dialog over it).
// Reminders: reminders (the dialog over the home screen) and reminder (a leave-now reminder as
// a desktop shows it, over the home screen).
//
//   velmora-screens --docs OUTPUT_FOLDER
// writes the README's pictures from the demo's data instead: home.png, home-fr.png, home-de.png,
// week.png, menus.png and reminder.png. The timetable is imported from the simulator's report
// pages as the demo imports it, the campus card logs in with the simulator's first account
// through its credentials dialog, and the metro and the menus come from the simulator as the
// program fetches them.
#include "app/homewidget.h"
#include "app/metrodepartures.h"
#include "app/startup.h"
#include "app/window.h"
#include "campuscard/camiprowidget.h"
#include "campuscard/gaspardialog.h"
#include "campuscardservice.h"
#include "campussim.h"
#include "demoimport.h"
#include "map/mapwidget.h"
#include "metro/stationdialog.h"
#include "metro/tsolinternetloader.h"
#include "metro/tsolwidget.h"
#include "platform/images.h"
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
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <functional>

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

void fetchAndWait(TsolWidget* tsol)
{
    QEventLoop loop;
    QObject::connect(tsol->internetLoader(), &TsolInternetLoader::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    tsol->reloadData();
    loop.exec();
    settle();
}

void renderMetro(Window& window, CampusSim::Server& sim, const QString& folder, const QString& suffix)
{
    const auto save = [&](const QString& name) {
        window.grab().save(folder + QLatin1Char('/') + name + QLatin1Char('-') + suffix + QStringLiteral(".png"));
    };
    auto* tsol = window.dashboard()->findChild<TsolWidget*>();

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

    // The picker, answered from the event loop once it shows: Malley.
    QTimer::singleShot(300, [&] {
        auto* picker = qobject_cast<StationDialog*>(QApplication::activeModalWidget());
        if (!picker)
            return;
        picker->grab().save(folder + QStringLiteral("/stations-") + suffix + QStringLiteral(".png"));
        const auto buttons = picker->findChildren<QPushButton*>();
        for (QPushButton* button : buttons) {
            if (button->text() == QLatin1String("Malley"))
                button->click();
        }
        if (picker->isVisible())
            picker->reject();
    });
    tsol->changeStation();
    for (int frame = 1; frame <= 4; ++frame) {
        save(QStringLiteral("metro-slide-") + QString::number(frame));
        runFor(frame < 3 ? 300 : 1200);
    }
    // Back to the campus for the next language.
    QTimer::singleShot(300, [] {
        if (auto* picker = qobject_cast<StationDialog*>(QApplication::activeModalWidget())) {
            for (QPushButton* button : picker->findChildren<QPushButton*>()) {
                if (button->text() == QLatin1String("ZIDE"))
                    button->click();
            }
            if (picker->isVisible())
                picker->reject();
        }
    });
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

// Opens the room map the way the next-course card does, waits for its answer or its error line
// and for the engine to paint, and saves the window.
void renderMap(Window* window, CampusSim::Server* sim, const QString& room, const QString& file)
{
    sim->clearRequestLog();
    window->dashboard()->displayRoomMap(room);
    MapWidget* map = window->findChild<MapWidget*>();
    auto* mapWindow = qobject_cast<QMainWindow*>(map->parentWidget());
    mapWindow->resize(800, 480);
    auto* status = map->findChild<QLabel*>();
    const auto answered = [status] {
        return status->isHidden() || status->text() != QCoreApplication::translate("MapWidget", "Please wait...");
    };
    if (!waitUntil(answered, 40000))
        qWarning("the map view did not answer in time");
    // The engine paints, and fetches the picture, after the answer is in.
    waitUntil([] { return false; }, 2500);
    mapWindow->grab().save(file);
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

void render(CampusSim::Server& sim, const QString& folder, const QString& suffix)
{
    Window window;
    window.resize(800, 480);
    window.show();
    settle();
    // The metro strip slides to its station first.
    runFor(1200);
    window.grab().save(folder + QStringLiteral("/home-") + suffix + QStringLiteral(".png"));
    renderMetro(window, sim, folder, suffix);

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
    removeWindow->close();
    weekWindow->close();
    settle();

    window.dashboard()->displayResto();
    auto* menus = window.findChild<RestoWidget*>();
    auto* menusWindow = qobject_cast<QMainWindow*>(menus->parentWidget());
    menusWindow->resize(800, 480);
    settle();
    menusWindow->grab().save(folder + QStringLiteral("/menus-") + suffix + QStringLiteral(".png"));

    auto* dialog = new FavDishesDialog(window.restaurants(), menus);
    dialog->resize(800, 480);
    dialog->show();
    settle();
    dialog->grab().save(folder + QStringLiteral("/favdishes-") + suffix + QStringLiteral(".png"));
    delete dialog;

    // The last restaurant's feed is taken for yesterday's: the page asks for it and waits.
    const QVariant written = QSettings().value(RestoDownloader::updateKey(RESTO_COUNT - 1));
    QSettings().remove(RestoDownloader::updateKey(RESTO_COUNT - 1));
    menus->findChild<QListWidget*>(QStringLiteral("restoList"))->setCurrentRow(RESTO_COUNT - 1);
    menusWindow->grab().save(folder + QStringLiteral("/menus-wait-") + suffix + QStringLiteral(".png"));
    menusWindow->close();
    settle();
    QSettings().setValue(RestoDownloader::updateKey(RESTO_COUNT - 1), written);

    const QStringList favourites = window.restaurants()->getFavDishes();
    // The card's search runs aside: its text changes when the result comes back.
    bool searched = false;
    const QMetaObject::Connection found = QObject::connect(window.restaurants(), &RestoDownloader::bestRestoFound,
                                                           [&searched] { searched = true; });
    window.restaurants()->storeFavDishes({});
    if (!waitUntil([&searched] { return searched; }, 10000))
        qWarning("the restaurant card did not answer in time");
    QObject::disconnect(found);
    settle();
    window.grab().save(folder + QStringLiteral("/home-compare-") + suffix + QStringLiteral(".png"));
    window.restaurants()->storeFavDishes(favourites);

    renderMap(&window, &sim, QStringLiteral("CO 1"), folder + QStringLiteral("/map-known-") + suffix + QStringLiteral(".png"));
    renderMap(&window, &sim, QStringLiteral("Salle 404"), folder + QStringLiteral("/map-unknown-") + suffix + QStringLiteral(".png"));
    sim.setFault(QStringLiteral("map"), CampusSim::Fault::Refuse);
    renderMap(&window, &sim, QStringLiteral("CO 1"), folder + QStringLiteral("/map-unreachable-") + suffix + QStringLiteral(".png"));
    sim.setFault(QStringLiteral("map"), CampusSim::Fault::None);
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

void renderRemindersDialog(const QString& folder, const QString& suffix)
{
    Window window;
    window.resize(800, 480);
    window.show();
    settle();
    // The dialog as a user first sees it; the window behind it made no reminder.
    QSettings().setValue(QStringLiteral("reminders/leave_now"), true);
    RemindersDialog dialog(&window);
    QSettings().setValue(QStringLiteral("reminders/leave_now"), false);
    dialog.show();
    settle();
    withDialog(&window, &dialog).save(folder + QStringLiteral("/reminders-") + suffix + QStringLiteral(".png"));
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
    const LeaveNow::Commute commute = MetroDepartures::commuteFrom(mouline);
    const QVector<LeaveNow::Reminder> due =
        LeaveNow::due(LeaveNow::plan({course}, {}, LeaveNow::Settings(), commute, now), now);
    if (due.isEmpty())
        return shot;
    const LeaveNow::Text text = LeaveNow::text(
        due.first(), commute,
        CampusSim::TransitService::departures(mouline, CampusSim::TransitService::TowardsRenens, now.time(), 2), now);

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

void renderReminder(const QString& folder, const QString& suffix)
{
    Window window;
    window.resize(800, 480);
    window.show();
    settle();
    withReminder(window.grab()).save(folder + QStringLiteral("/reminder-") + suffix + QStringLiteral(".png"));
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

} // namespace

int main(int argc, char** argv)
{
    const bool docs = argc > 2 && qstrcmp(argv[1], "--docs") == 0;
    QTemporaryDir data;
    // The credentials dialog erases the remembered password when "remember" is off: the docs run
    // must never reach the user's own keyring, so it gets a session bus that does not exist, from
    // before anything could connect to the real one, and the password stays in this process.
    if (docs)
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + data.path().toUtf8() + "/no-bus");
    Startup::prepareProcess();
    QApplication app(argc, argv);
    Startup::installStyle();
    QStandardPaths::setTestModeEnabled(true);
    Startup::setApplicationNames();
    const QString out = docs ? QString::fromLocal8Bit(argv[2])
                             : argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    qputenv("VELMORA_DATA_DIR", data.path().toUtf8() + '/');
    // A settings store of this run alone: the simulator's hosts must not reach, nor be cleared
    // by, other programs running in test mode.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, data.path() + QStringLiteral("/settings"));
    QSettings().clear();
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    // The pictures remind nobody: the sample timetable's courses are this week's.
    QSettings().setValue(QStringLiteral("reminders/leave_now"), false);
    if (docs) {
        const bool written = renderDocs(out);
        QSettings().clear();
        return written ? 0 : 1;
    }
    writeSampleTimetable();
    writeSampleFeeds();
    QSettings().setValue(QStringLiteral("camipro_balance"), 2345);
    QSettings().setValue(QStringLiteral("camipro_date"), QDateTime(QDate::currentDate(), QTime(8, 42)));
    CampusSim::Server sim;
    if (!sim.start())
        qWarning("campus simulator not started");
    sim.applyToSettings();
    // A fixed time of day, so that the departures look alike from one run to the next.
    sim.setOption(QStringLiteral("transit"), QStringLiteral("time"), QStringLiteral("08:12"));

    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedKingdom),
                                  QLocale(QLocale::French, QLocale::Switzerland),
                                  QLocale(QLocale::German, QLocale::Switzerland)}) {
        const Speaking speaking(locale);
        if (!speaking.translated)
            qWarning().noquote() << "translation missing:" << locale.name();
        render(sim, out, speaking.language);
        renderCampusCard(out, speaking.language);
        renderRemindersDialog(out, speaking.language);
        renderReminder(out, speaking.language);
    }

    QSettings().clear();
    return 0;
}
