#include "app/homewidget.h"

#include "app/headerwidget.h"
#include "app/timetableupdater.h"
#include "campuscard/camiprowidget.h"
#include "metro/tsolwidget.h"
#include "platform/networkwatcher.h"
#include "platform/reachability.h"
#include "platform/settings.h"
#include "restaurants/restobutton.h"
#include "schedule/schedule.h"
#include "views/coursewidget.h"
#include "widgets/fingerscroll.h"

#include <QDateTime>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QtMath>

namespace {
const HomeWidget::Card ColumnOrder[] = {HomeWidget::Header, HomeWidget::Course, HomeWidget::Tsol,
                                        HomeWidget::Camipro, HomeWidget::Resto};
} // namespace

HomeWidget::HomeWidget(Schedule* schedule, RestoDownloader* restoDownloader, QWidget* parent,
                       NetworkWatcher* network)
    : QWidget(parent)
    , schedule(schedule)
    , network(network ? network : new NetworkWatcher(Reachability::system(), this))
    , board(new QWidget(this))
{
    const bool autoUpdate = Settings::value(Settings::AutoUpdate);
    header = new HeaderWidget(board, schedule);
    tsol = new TsolWidget(board, startsAtCampus(schedule, QDateTime::currentDateTime()), autoUpdate, this->network);
    course = new CourseWidget(board, schedule);
    camipro = new CamiproWidget(board, StatusIcon::ErrorDisplayMs, autoUpdate, this->network);
    connect(course, &CourseWidget::mapViewRequested, this, &HomeWidget::displayRoomMap);
    connect(course, &CourseWidget::weekViewRequested, this, &HomeWidget::displaySchedule);
    resto = new RestoButton(restoDownloader, board, autoUpdate, this->network);
    updater = new TimetableUpdater(schedule, course->internetLoader(), this->network, autoUpdate, this);
    updater->start();
    board->setObjectName(QStringLiteral("board"));
    board->installEventFilter(this);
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

bool HomeWidget::isUpright(const QSize& size)
{
    if (size.height() > size.width())
        return true;
    // Narrower than drawn, the cards side by side cut their texts. A dashboard that is also less
    // wide for its height than drawn (a square screen or tile) has the height to show the column's
    // cards whole, each across the whole width; one as wide for its height as drawn or wider (a
    // phone held sideways) would show hardly one card of the column at a time.
    return size.width() < DesignedSize.width()
        && size.width() * DesignedSize.height() < size.height() * DesignedSize.width();
}

qreal HomeWidget::cardScale(const QSize& size)
{
    if (isUpright(size))
        return 1.0;
    const qreal grown = qMin(qreal(size.width()) / DesignedSize.width(), qreal(size.height()) / DesignedSize.height());
    // By eighths: each new scale sets the cards' style sheets again, which a live resize must
    // not do at every pixel.
    return qBound(1.0, qFloor(grown * 8) / 8.0, 2.0);
}

QList<QWidget*> HomeWidget::cards() const
{
    QList<QWidget*> widgets;
    for (Card card : ColumnOrder)
        widgets.append(cardWidget(card));
    return widgets;
}

QWidget* HomeWidget::cardWidget(Card card) const
{
    switch (card) {
    case Header:
        return header;
    case Tsol:
        return tsol;
    case Course:
        return course;
    case Camipro:
        return camipro;
    case Resto:
        return resto;
    }
    return nullptr;
}

QScrollArea* HomeWidget::column() const
{
    return scrollColumn;
}

bool HomeWidget::startsAtCampus(const Schedule* schedule, const QDateTime& now)
{
    Event next;
    return !schedule->getNextEvent(next, now) || next.start.date() != now.date();
}

void HomeWidget::setAutoUpdate(bool on)
{
    tsol->setAutoUpdate(on);
    camipro->setAutoUpdate(on);
    resto->setAutoUpdate(on);
    updater->setAutoUpdate(on);
}

TimetableUpdater* HomeWidget::timetableUpdater() const
{
    return updater;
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
    arrange();
}

void HomeWidget::arrange()
{
    const bool upright = isUpright(size());
    if (upright && !scrollColumn) {
        // Built the first time it is needed: a dashboard that is never upright does without it.
        // Named before it joins the window: the window's style sheet picks its slim scroll bar
        // by that name when it takes the column in.
        scrollColumn = new QScrollArea;
        scrollColumn->setObjectName(QStringLiteral("homecolumn"));
        scrollColumn->setParent(this);
        scrollColumn->setFrameShape(QFrame::NoFrame);
        scrollColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollColumn->setWidgetResizable(true);
        // The dashboard's own background shows through.
        scrollColumn->viewport()->setAutoFillBackground(false);
        FingerScroll::enable(scrollColumn);
    }
    if (upright && scrollColumn->widget() != board) {
        scrollColumn->setWidget(board);
    } else if (!upright && scrollColumn && scrollColumn->widget() == board) {
        scrollColumn->takeWidget();
        board->setParent(this);
        // The column's height for its stack no longer holds.
        board->setMinimumSize(0, 0);
        board->show();
    }
    if (scrollColumn) {
        scrollColumn->setVisible(upright);
        scrollColumn->setGeometry(rect());
    }
    setCardScale(cardScale(size()));
    if (upright) {
        stackCards();
        return;
    }
    board->setGeometry(rect());
    for (Card card : ColumnOrder)
        cardWidget(card)->setGeometry(cardGeometry(card, size()));
}

void HomeWidget::setCardScale(qreal newScale)
{
    if (qFuzzyCompare(newScale, scale))
        return;
    scale = newScale;
    header->setScale(scale);
    tsol->setScale(scale);
    course->setScale(scale);
    camipro->setScale(scale);
    resto->setScale(scale);
}

void HomeWidget::stackCards()
{
    const int width = board->width();
    // The designed gap between two cards, and the card's designed height as the least it gets:
    // a card that shows less now keeps room for what it shows at other times.
    const int gap = DesignedSize.height() / 34;
    int y = gap;
    for (Card card : ColumnOrder) {
        QWidget* widget = cardWidget(card);
        QLayout* layout = widget->layout();
        int needed = layout->totalSizeHint().height();
        if (layout->hasHeightForWidth())
            needed = qMax(needed, layout->totalHeightForWidth(width));
        const int height = qMax(needed, cardGeometry(card, DesignedSize).height());
        widget->setGeometry(0, y, width, height);
        y += height + gap;
    }
    // The column scrolls over the whole stack; the scroll area then gives the board this height.
    if (board->minimumHeight() != y)
        board->setMinimumHeight(y);
}

bool HomeWidget::eventFilter(QObject* watched, QEvent* event)
{
    // In the column the board takes the viewport's width, which the scroll bar changes.
    if (watched == board && event->type() == QEvent::Resize && scrollColumn && scrollColumn->widget() == board)
        stackCards();
    return QWidget::eventFilter(watched, event);
}
