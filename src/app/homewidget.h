#pragma once

#include <QRect>
#include <QWidget>

class CamiproWidget;
class CourseWidget;
class HeaderWidget;
class Schedule;

// The home screen: creates the cards, places them, and carries requests between the cards
// and the main window.
class HomeWidget : public QWidget
{
    Q_OBJECT

public:
    enum Card { Header, Tsol, Course, Camipro, Resto };

    HomeWidget(Schedule* schedule, QWidget* parent);

    // The card's rectangle on a dashboard of the given size: 65 columns by 34 rows.
    static QRect cardGeometry(Card card, const QSize& size);

public slots:
    void setCourse();
    void setCamipro();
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
    HeaderWidget* header;
    CourseWidget* course;
    CamiproWidget* camipro;
};
