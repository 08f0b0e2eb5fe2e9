#pragma once

#include <QFrame>
#include <QMovie>
#include <QPixmap>

class QDateTime;
class QLabel;
class QPushButton;
class QTimer;
class Schedule;
class ScheduleInternetLoader;

// Home card showing the next timetable event with its rooms and time; it also runs the
// timetable import that replaces the stored timetable.
class CourseWidget : public QFrame
{
    Q_OBJECT

public:
    enum State { PressToConfig = 0, Updating = 1, Normal = 2, Error = 3 };

    // How long the error text stays before the next event is shown again.
    static constexpr int ErrorDisplayMs = 5000;

    CourseWidget(QWidget* parent, Schedule* schedule);

    int currentState() const;

signals:
    void mapViewRequested(QString room);
    void weekViewRequested();

public slots:
    void download();
    void onDownloadFinished(bool ok);
    void openWeekView();
    void openRoomMap();
    void update();
    void update(const QDateTime& now);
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

    Schedule* schedule;
    ScheduleInternetLoader* loader;
    int state;
    QLabel* captionLabel;
    QLabel* mainLabel;
    QLabel* timeLabel;
    QPushButton* roomButton;
    QPushButton* weekButton;
    QLabel* iconLabel;
    QPixmap warningPixmap;
    QMovie loadingMovie;
    QTimer* updateTimer;
    QTimer* errorTimer;  // back from the error display to the next event
};
