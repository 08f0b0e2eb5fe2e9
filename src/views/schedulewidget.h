#pragma once

#include <QDate>
#include <QList>
#include <QVector>
#include <QWidget>

class Event;
class QLabel;
class QMouseEvent;
class QPushButton;
class QResizeEvent;
class Schedule;
class WeekEventsTableWidget;

// The week view: one calendar week of the timetable as a grid, moved by menu commands, a
// horizontal swipe or the week chooser; a tapped event is handed on to the main window.
class ScheduleWidget : public QWidget
{
    Q_OBJECT

public:
    ScheduleWidget(Schedule* schedule, QWidget* window);

    // The phrase naming the week from start to end, seen from today.
    QString weekTitle(QDate start, QDate end) const;
    static QString weekTitle(QDate start, QDate end, QDate today);

    // How many days of a week a view this wide shows at once; 0 stands for all of them.
    static int daysThatFit(int width);

    QDate getWeekStart() const;
    QDate getWeekEnd() const;
    const QVector<const Event*>& getWeekEvents() const;
    int getRangeStart() const;
    int getRangeLength() const;
    int getDays() const;
    const QList<QDate>& getKnownWeeks() const;

signals:
    void eventViewRequested(const Event* event);

public slots:
    void previous();
    void next();
    void goEvent(const Event* event);
    // Shows the week that holds `day`, from that day on when not all of its days fit.
    void showWeekOf(const QDate& day);
    void chooseWeek();
    void setupWeek();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void showEarlierDays();
    void showLaterDays();

private:
    void updateDayPager();

    Schedule* schedule;
    // The window whose title names the week shown.
    QWidget* titledWindow;
    QDate weekStart;
    QDate weekEnd;
    QVector<const Event*> weekEvents;
    int rangeStart;
    int rangeLength;
    int days;
    QList<QDate> knownWeeks;
    bool pressed;
    int pressX;

    QDate pagedWeek;

    WeekEventsTableWidget* table;
    QLabel* emptyLabel;
    QWidget* dayPager;
    QPushButton* earlierDays;
    QPushButton* laterDays;
};
