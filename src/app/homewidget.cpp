#include "app/homewidget.h"

#include "app/headerwidget.h"
#include "campuscard/camiprowidget.h"
#include "metro/tsolwidget.h"
#include "platform/reachability.h"
#include "restaurants/restobutton.h"
#include "schedule/schedule.h"
#include "views/coursewidget.h"

#include <QDateTime>

HomeWidget::HomeWidget(Schedule* schedule, RestoDownloader* restoDownloader, QWidget* parent,
                       Reachability* reachability)
    : QWidget(parent)
    , schedule(schedule)
    , reachability(reachability ? reachability : Reachability::system())
    , header(new HeaderWidget(this, schedule))
    , tsol(new TsolWidget(this, startsAtCampus(schedule, QDateTime::currentDateTime()), this->reachability))
    , course(new CourseWidget(this, schedule))
    , camipro(new CamiproWidget(this, StatusIcon::ErrorDisplayMs, this->reachability))
    , resto(nullptr)
{
    connect(course, &CourseWidget::mapViewRequested, this, &HomeWidget::displayRoomMap);
    connect(course, &CourseWidget::weekViewRequested, this, &HomeWidget::displaySchedule);
    resto = new RestoButton(restoDownloader, this, this->reachability);
    connect(resto, &RestoButton::restoViewRequested, this, &HomeWidget::displayResto);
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

bool HomeWidget::startsAtCampus(const Schedule* schedule, const QDateTime& now)
{
    Event next;
    return !schedule->getNextEvent(next, now) || next.start.date() != now.date();
}

void HomeWidget::setAutoUpdate(bool on)
{
    tsol->setAutoUpdate(on);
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

void HomeWidget::reloadTSOL()
{
    tsol->reloadData();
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
    tsol->setGeometry(cardGeometry(Tsol, size()));
    course->setGeometry(cardGeometry(Course, size()));
    camipro->setGeometry(cardGeometry(Camipro, size()));
    resto->setGeometry(cardGeometry(Resto, size()));
}
