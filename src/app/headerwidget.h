#pragma once

#include <QFrame>

class QDateTime;
class QLabel;
class Schedule;

// Home card telling which timetable event is going on now.
class HeaderWidget : public QFrame
{
    Q_OBJECT

public:
    HeaderWidget(QWidget* parent, Schedule* schedule);

public slots:
    void refresh();
    void refresh(const QDateTime& now);

private:
    QLabel* eventLabel;
    QLabel* timeLabel;
    QLabel* statusLabel;
    Schedule* schedule;
};
