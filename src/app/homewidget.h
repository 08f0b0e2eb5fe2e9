#pragma once

#include <QRect>
#include <QWidget>

class CamiproWidget;
class CourseWidget;
class QDateTime;
class HeaderWidget;
class Reachability;
class RestoButton;
class RestoDownloader;
class Schedule;
class TsolWidget;

// The home screen: creates the cards, places them, and carries requests between the cards
// and the main window.
class HomeWidget : public QWidget
{
    Q_OBJECT

public:
    enum Card { Header, Tsol, Course, Camipro, Resto };

    // The cards pause their automatic refreshes while `reachability` (the system's when none is
    // given) says their service is out of reach, and refresh at once when it is back.
    HomeWidget(Schedule* schedule, RestoDownloader* restoDownloader, QWidget* parent,
               Reachability* reachability = nullptr);

    // The card's rectangle on a dashboard of the given size: 65 columns by 34 rows.
    static QRect cardGeometry(Card card, const QSize& size);

    // Whether the metro card starts at the campus station. When the next event starts later
    // today the student is likely still away from the campus, at the station they choose most.
    static bool startsAtCampus(const Schedule* schedule, const QDateTime& now);

    void setAutoUpdate(bool on);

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

private:
    Schedule* schedule;
    Reachability* reachability;
    HeaderWidget* header;
    TsolWidget* tsol;
    CourseWidget* course;
    CamiproWidget* camipro;
    RestoButton* resto;
};
