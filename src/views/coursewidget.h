#pragma once

#include "schedule/timetablechange.h"
#include "widgets/statusicon.h"

#include <QDate>
#include <QFrame>
#include <QVector>

class QDateTime;
class QLabel;
class QPushButton;
class QTimer;
class Schedule;
class ScheduleInternetLoader;

// Home card showing the next timetable event with its rooms and time; it also runs the
// timetable import that replaces the stored timetable. A room that an import of the day changed
// carries a mark until the day is over.
class CourseWidget : public QFrame
{
    Q_OBJECT

public:
    enum State { PressToConfig = 0, Updating = 1, Normal = 2, Error = 3 };

    // `errorDisplayMs`: how long the error text stays before the next event is shown again.
    CourseWidget(QWidget* parent, Schedule* schedule, int errorDisplayMs = StatusIcon::ErrorDisplayMs);

    // Draws the card's type and pictures `scale` times their designed size, for a dashboard
    // grown with a large window; 1 is the card as designed.
    void setScale(qreal scale);

    int currentState() const;
    // The card's import: the one walk of the report pages, also for the imports made by
    // themselves.
    ScheduleInternetLoader* internetLoader() const;

    // What follows a room that an import of the day changed.
    static QString changedRoomMark();

signals:
    void mapViewRequested(QString room);
    void weekViewRequested();

public slots:
    void download();
    void onDownloadFinished(bool ok);
    void openWeekView();
    void openRoomMap();
    void refresh();
    void refresh(const QDateTime& now);
    void goPressToConfig();
    void goUpdating();
    void goNormal();
    void goError();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tells assistive technology what the card shows, as one line.
    void describe(const QString& text);
    void onReplaced(const QVector<Event>& before);
    // The room change an import of the day found for `event` as it is now; null when none did.
    const TimetableChange* roomChangeOf(const Event& event) const;

    Schedule* schedule;
    ScheduleInternetLoader* loader;
    int state;
    QLabel* captionLabel;
    QLabel* mainLabel;
    QLabel* timeLabel;
    QPushButton* roomButton;
    QPushButton* weekButton;
    StatusIcon* statusIcon;
    QTimer* updateTimer;
    // The room changes the imports of `changesDay` found.
    QVector<TimetableChange> roomChanges;
    QDate changesDay;
};
