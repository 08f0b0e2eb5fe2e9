#include "app/homewidget.h"

#include "app/headerwidget.h"
#include "campuscard/camiprowidget.h"
#include "schedule/schedule.h"
#include "views/coursewidget.h"

HomeWidget::HomeWidget(Schedule* schedule, QWidget* parent)
    : QWidget(parent)
    , schedule(schedule)
    , header(new HeaderWidget(this, schedule))
    , course(new CourseWidget(this, schedule))
    , camipro(new CamiproWidget(this))
{
    connect(course, &CourseWidget::mapViewRequested, this, &HomeWidget::displayRoomMap);
    connect(course, &CourseWidget::weekViewRequested, this, &HomeWidget::displaySchedule);
    setObjectName(QStringLiteral("home"));
    setWindowTitle(tr("Velmora"));
}

QRect HomeWidget::cardGeometry(Card card, const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    switch (card) {
    case Header:
        return QRect(0, h / 34, (24 * w) / 65, (11 * h) / 34);
    case Course:
        return QRect(0, (13 * h) / 34, (24 * w) / 65, (20 * h) / 34);
    case Tsol:
        return QRect((25 * w) / 65, h / 34, (40 * w) / 65, (19 * h) / 34);
    case Resto:
        return QRect((25 * w) / 65, (21 * h) / 34, (21 * w) / 65, (12 * h) / 34);
    case Camipro:
        return QRect((47 * w) / 65, (21 * h) / 34, (18 * w) / 65, (12 * h) / 34);
    }
    return QRect();
}

void HomeWidget::setCourse()
{
    course->download();
}

void HomeWidget::setCamipro()
{
    camipro->clearPassword();
    camipro->onReload();
}

void HomeWidget::displaySchedule()
{
    emit weekViewRequested();
}

void HomeWidget::displayRoomMap(QString room)
{
    emit mapViewRequested(room);
}

void HomeWidget::displayResto()
{
    emit restoViewRequested();
}

void HomeWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    header->setGeometry(cardGeometry(Header, size()));
    course->setGeometry(cardGeometry(Course, size()));
    camipro->setGeometry(cardGeometry(Camipro, size()));
}
