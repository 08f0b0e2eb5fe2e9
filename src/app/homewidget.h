#pragma once

#include <QRect>
#include <QWidget>

class CamiproWidget;
class CourseWidget;
class QScrollArea;
class QDateTime;
class HeaderWidget;
class NetworkWatcher;
class RestoButton;
class RestoDownloader;
class Schedule;
class TimetableUpdater;
class TsolWidget;

// The home screen: creates the cards, places them, and carries requests between the cards
// and the main window.
class HomeWidget : public QWidget
{
    Q_OBJECT

public:
    enum Card { Header, Tsol, Course, Camipro, Resto };

    // The cards pause their automatic refreshes while `network` (one over the system's
    // reachability when none is given) says their service is out of reach, and refresh when it
    // is back. Whether they refresh by themselves is read from the settings here, once.
    HomeWidget(Schedule* schedule, RestoDownloader* restoDownloader, QWidget* parent,
               NetworkWatcher* network = nullptr);

    // The dashboard's size in an 800 x 480 window, which its arrangement was drawn for.
    static constexpr QSize DesignedSize = QSize(800, 424);

    // The card's rectangle on a dashboard of the given size: 65 columns by 34 rows.
    static QRect cardGeometry(Card card, const QSize& size);

    // Whether a dashboard of this size stacks its cards in one scrolling column: a phone held
    // upright has no room for the cards side by side, nor has a dashboard narrower than designed
    // and of a squarer shape (a square screen or tile).
    static bool isUpright(const QSize& size);
    // How much larger than designed the cards draw their type and pictures on a landscape
    // dashboard of this size: 1 up to the designed size, then growing with the window, by
    // eighths, up to 2.
    static qreal cardScale(const QSize& size);

    // The cards in the order of the upright column: header, course, metro, campus card, menus.
    QList<QWidget*> cards() const;
    // The scrolling column the cards stand in while the dashboard is upright; null before the
    // dashboard has first been upright.
    QScrollArea* column() const;

    // Whether the metro card starts at the campus station. When the next event starts later
    // today the student is likely still away from the campus, at the station they choose most.
    static bool startsAtCampus(const Schedule* schedule, const QDateTime& now);

    // Tells each card whether it refreshes by itself, and the timetable whether it is imported
    // again by itself.
    void setAutoUpdate(bool on);

    // Imports the timetable again by itself through the course card's import; started with the
    // dashboard.
    TimetableUpdater* timetableUpdater() const;

public slots:
    void setCourse();
    void setCamipro();
    void reloadTSOL();
    void displaySchedule();
    void displayRoomMap(QString room);
    void displayResto();

signals:
    void weekViewRequested();
    void mapViewRequested(QString room);
    void restoViewRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* cardWidget(Card card) const;
    void arrange();
    void setCardScale(qreal scale);
    // Places the cards one under the other across the column's width, each as tall as its
    // content needs at that width and never less than its designed height.
    void stackCards();

    Schedule* schedule;
    NetworkWatcher* network;
    HeaderWidget* header;
    TsolWidget* tsol;
    CourseWidget* course;
    CamiproWidget* camipro;
    RestoButton* resto;
    TimetableUpdater* updater;
    // Holds the cards; the dashboard itself in landscape, the column's contents when upright.
    QWidget* board;
    QScrollArea* scrollColumn = nullptr;
    qreal scale = 1.0;
};
