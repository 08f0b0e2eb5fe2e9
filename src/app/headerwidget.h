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

    // Draws the card's type and pictures `scale` times their designed size, for a dashboard
    // grown with a large window; 1 is the card as designed.
    void setScale(qreal scale);

public slots:
    void refresh();
    void refresh(const QDateTime& now);

private:
    QLabel* eventLabel;
    QLabel* timeLabel;
    QLabel* statusLabel;
    QLabel* logo;
    Schedule* schedule;
};
