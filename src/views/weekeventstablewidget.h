#pragma once

#include <QDateTime>
#include <QTime>
#include <QList>
#include <QVector>
#include <QWidget>

class Event;
class QFrame;
class QLabel;
class QPushButton;
class QResizeEvent;
class QTimer;

// The start of a day, from which the grid measures the times of events.
extern const QTime MIDNIGHT;

// The week view's grid: day columns, hour rows, a line at the current time and one button
// per event; buttons of overlapping events take the front in turn.
class WeekEventsTableWidget : public QWidget
{
    Q_OBJECT

public:
    // `weekView` is the parent; the grid shows `events`, which its owner keeps up to date.
    WeekEventsTableWidget(const QVector<const Event*>* events, QWidget* weekView);

    void setupGrid(int days, int firstDay, int rangeLength, int rangeStart);

    // The moment the red line marks; an invalid one, the default, stands for the current time.
    void setNow(const QDateTime& now);

    // How many day columns fit at once; 0, the default, shows every day of the week. With fewer
    // columns than days the grid pages through the days, keeping `day` (1 = Monday) in view.
    void setShownDays(int count);
    void showFromDay(int day);
    void showEarlierDays();
    void showLaterDays();
    bool hasEarlierDays() const;
    bool hasLaterDays() const;

    int getFirstDay() const;
    int getShownDays() const;
    int getFirstShownDay() const;
    const QList<QPushButton*>& getButtons() const;
    QList<QList<QPushButton*>> getOverlapGroups() const;

signals:
    // One of the event buttons was tapped.
    void eventClicked(const Event* event);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onClickedEvent();
    void moveOverlappedEvents();

private:
    struct OverlapGroup
    {
        QList<QPushButton*> buttons;
        int index = 0;
    };

    void placeChildren();
    int shownColumns() const;
    int firstShownColumn() const;
    bool inView(int day) const;

    const QVector<const Event*>* events;
    QList<QPushButton*> buttons;
    QList<QLabel*> labels;
    QList<OverlapGroup> overlapGroups;
    int days;
    int firstDay;
    int rangeLength;
    int rangeStart;
    int shownDays;
    int shownFrom;
    QLabel* dayLabels[7];
    QLabel* hourLabels[23];
    QFrame* hourLines[23];
    QFrame* nowLine;
    QTimer* rotationTimer;
    QDateTime now;
};
