#include "views/weekeventstablewidget.h"

#include "schedule/event.h"
#include "widgets/style.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

// The hour column at the left and the day row at the top, in pixels.
constexpr int HOUR_COLUMN = 30;
constexpr int DAY_ROW = 15;

QString buttonName(Event::Type type)
{
    switch (type) {
    case Event::Course:
        return QStringLiteral("course");
    case Event::Exercice:
        return QStringLiteral("exercice");
    case Event::Practical:
        return QStringLiteral("practical");
    default:
        return QStringLiteral("other");
    }
}

void setPixelFont(QWidget* widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

// Wide fonts do not fit "22:00" at 12 pixels into the hour column; they are narrowed just enough.
void fitHourFont(QLabel* label)
{
    QFont font = label->font();
    const int advance = QFontMetrics(font).horizontalAdvance(QStringLiteral("22:00"));
    if (advance > HOUR_COLUMN - 1) {
        font.setStretch(100 * (HOUR_COLUMN - 1) / advance);
        label->setFont(font);
    }
}

// A column too narrow for a day's full name gets its short name, so that no header is cut.
void fitDayNames(QLabel* const (&labels)[7], int width)
{
    const QLocale locale;
    for (int i = 0; i < 7; ++i) {
        const QString name = locale.dayName(i + 1, QLocale::LongFormat);
        const bool fits = QFontMetrics(labels[i]->font()).horizontalAdvance(name) <= width;
        labels[i]->setText(fits ? name : locale.dayName(i + 1, QLocale::ShortFormat));
    }
}

} // namespace

const QTime MIDNIGHT(0, 0, 0, 0);

WeekEventsTableWidget::WeekEventsTableWidget(const QVector<const Event*>* events, QWidget* weekView)
    : QWidget(weekView)
    , events(events)
    , days(0)
    , firstDay(1)
    , rangeLength(0)
    , rangeStart(0)
    , shownDays(0)
    , shownFrom(1)
    , nowLine(nullptr)
    , rotationTimer(new QTimer(this))
{
    // A plain QWidget subclass paints no style sheet background without this.
    setAttribute(Qt::WA_StyledBackground);
    const QString sheet = Style::read(QStringLiteral(":/style/schedulewidget.css"));
    if (!sheet.isEmpty())
        setStyleSheet(sheet);
    setObjectName(QStringLiteral("table"));

    rotationTimer->setSingleShot(false);
    connect(rotationTimer, &QTimer::timeout, this, &WeekEventsTableWidget::moveOverlappedEvents);

    const QLocale locale;
    for (int i = 0; i < 7; ++i) {
        dayLabels[i] = new QLabel(locale.dayName(i + 1, QLocale::LongFormat), this);
        dayLabels[i]->setAlignment(Qt::AlignCenter);
        dayLabels[i]->setStyleSheet(QStringLiteral("color : white"));
        setPixelFont(dayLabels[i], 14);
    }
    for (int i = 0; i < 23; ++i) {
        hourLabels[i] = new QLabel(QString::number(i) + QStringLiteral(":00"), this);
        hourLabels[i]->setStyleSheet(QStringLiteral("color : white"));
        setPixelFont(hourLabels[i], 12);
        fitHourFont(hourLabels[i]);
    }
    for (int i = 0; i < 23; ++i) {
        hourLines[i] = new QFrame(this);
        hourLines[i]->setFrameStyle(QFrame::HLine);
        hourLines[i]->setStyleSheet(QStringLiteral("color : #555555"));
        setPixelFont(hourLines[i], 12);
    }
    nowLine = new QFrame(this);
    nowLine->setFrameStyle(QFrame::HLine);
    nowLine->setStyleSheet(QStringLiteral("color : #ff0000"));
    nowLine->raise();

    for (QLabel* label : dayLabels)
        label->show();
    for (QLabel* label : hourLabels)
        label->show();
    for (QFrame* line : hourLines)
        line->show();
    nowLine->show();
    placeChildren();
}

void WeekEventsTableWidget::setupGrid(int days, int firstDay, int rangeLength, int rangeStart)
{
    this->days = days;
    this->firstDay = firstDay;
    this->rangeLength = rangeLength;
    this->rangeStart = rangeStart;

    qDeleteAll(buttons);
    buttons.clear();
    labels.clear();
    overlapGroups.clear();
    buttons.reserve(events->size());
    labels.reserve(events->size());

    bool inGroup = false;
    for (int i = 0; i < events->size(); ++i) {
        const Event* event = events->at(i);
        auto* button = new QPushButton(this);
        button->setObjectName(buttonName(event->type));
        auto* label = new QLabel(button);
        // A name is outside text: shown as written, never as markup that could load a file.
        label->setTextFormat(Qt::PlainText);
        label->setText(event->name);
        label->setContentsMargins(4, 0, 4, 0);
        label->setObjectName(QStringLiteral("eventlabel"));
        label->setWordWrap(true);
        // The label covers the whole button and must not take the tap.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(button, &QPushButton::clicked, this, &WeekEventsTableWidget::onClickedEvent);
        buttons.append(button);
        labels.append(label);

        if (i > 0 && event->start < events->at(i - 1)->end) {
            if (!inGroup) {
                overlapGroups.append(OverlapGroup{{buttons.at(i - 1), button}, 0});
                inGroup = true;
            } else {
                overlapGroups.last().buttons.append(button);
            }
        } else {
            inGroup = false;
        }
    }

    placeChildren();
    // Shown once placed: a child shown before it has a size is first fitted to its contents,
    // which for a long wrapped name is needless work.
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->setVisible(inView(events->at(i)->start.date().dayOfWeek()));
    nowLine->raise();

    if (overlapGroups.isEmpty())
        rotationTimer->stop();
    else
        rotationTimer->start(2000);
}

void WeekEventsTableWidget::setNow(const QDateTime& now)
{
    this->now = now;
    placeChildren();
}

void WeekEventsTableWidget::setShownDays(int count)
{
    count = qMax(0, count);
    // Asked at every resize of the view, mostly with the count it already has.
    if (count == shownDays)
        return;
    shownDays = count;
    placeChildren();
}

void WeekEventsTableWidget::showFromDay(int day)
{
    shownFrom = day;
    placeChildren();
}

void WeekEventsTableWidget::showEarlierDays()
{
    showFromDay(qMax(firstDay, getFirstShownDay() - shownColumns()));
}

void WeekEventsTableWidget::showLaterDays()
{
    showFromDay(getFirstShownDay() + shownColumns());
}

bool WeekEventsTableWidget::hasEarlierDays() const
{
    return firstShownColumn() > 0;
}

bool WeekEventsTableWidget::hasLaterDays() const
{
    return firstShownColumn() + shownColumns() < days;
}

int WeekEventsTableWidget::getFirstDay() const
{
    return firstDay;
}

int WeekEventsTableWidget::getShownDays() const
{
    return shownColumns();
}

int WeekEventsTableWidget::getFirstShownDay() const
{
    return firstDay + firstShownColumn();
}

int WeekEventsTableWidget::shownColumns() const
{
    if (shownDays > 0 && shownDays < days)
        return shownDays;
    return days;
}

// Whether `day` has a column in view. Without paging every day counts, even one placed
// outside the widget, as the grid always has.
bool WeekEventsTableWidget::inView(int day) const
{
    if (shownColumns() >= days)
        return true;
    const int leftDay = getFirstShownDay();
    return day >= leftDay && day < leftDay + shownColumns();
}

// The column of the day asked to be in view, moved back as far as needed to fill every column.
int WeekEventsTableWidget::firstShownColumn() const
{
    const int last = days - shownColumns();
    return qBound(0, shownFrom - firstDay, qMax(0, last));
}

const QList<QPushButton*>& WeekEventsTableWidget::getButtons() const
{
    return buttons;
}

QList<QList<QPushButton*>> WeekEventsTableWidget::getOverlapGroups() const
{
    QList<QList<QPushButton*>> groups;
    for (const OverlapGroup& group : overlapGroups)
        groups.append(group.buttons);
    return groups;
}

void WeekEventsTableWidget::resizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event)
    placeChildren();
}

void WeekEventsTableWidget::placeChildren()
{
    if (days == 0 || rangeLength < 3600)
        return;

    const int W = width();
    const int H = height();
    const float area = float(H - DAY_ROW);
    const float col = float(W - HOUR_COLUMN) / float(shownColumns());
    const int colWidth = int(col);
    // Days paged out of view are hidden; their places lie left or right of the widget.
    const int leftDay = firstDay + firstShownColumn();

    for (int i = 0; i < buttons.size() && i < events->size(); ++i) {
        const Event* event = events->at(i);
        const int s = MIDNIGHT.secsTo(event->start.time());
        const int e = MIDNIGHT.secsTo(event->end.time());
        const int d = event->start.date().dayOfWeek();
        const int x = int(HOUR_COLUMN + float(d - leftDay) * col);
        const int y = int(DAY_ROW + float(s - rangeStart) * area / float(rangeLength));
        const int h = int(area * float(e - s) / float(rangeLength));
        buttons.at(i)->setGeometry(x, y, colWidth, h);
        buttons.at(i)->setVisible(inView(d));
        buttons.at(i)->setObjectName(buttonName(event->type));
        labels.at(i)->setGeometry(0, 0, colWidth, h);
    }

    fitDayNames(dayLabels, colWidth);
    for (int i = 0; i < 7; ++i) {
        dayLabels[i]->setGeometry(int(HOUR_COLUMN + float(i + 1 - leftDay) * col), 0, colWidth, DAY_ROW);
        dayLabels[i]->setVisible(inView(i + 1));
    }

    const float r = area / float(rangeLength / 3600);
    for (int i = 0; i < 23; ++i) {
        const int y = int(DAY_ROW + float(i - rangeStart / 3600) * r - 0.5f * r);
        hourLabels[i]->setGeometry(0, y, HOUR_COLUMN, int(r));
        hourLines[i]->setGeometry(HOUR_COLUMN, y, W - HOUR_COLUMN, int(r));
    }

    const QDateTime moment = now.isValid() ? now : QDateTime::currentDateTime();
    const int n = MIDNIGHT.secsTo(moment.time());
    const int d = moment.date().dayOfWeek();
    nowLine->setGeometry(int(HOUR_COLUMN + float(d - leftDay) * col),
                         int(DAY_ROW + float(n - rangeStart) * area / float(rangeLength)), colWidth, int(r));
    // The frame draws across the middle of its frame rectangle; kept at the top edge, the line
    // marks the time itself rather than half an hour later.
    nowLine->setFrameRect(QRect(0, 0, colWidth, 1));
    nowLine->setVisible(inView(d));
}

void WeekEventsTableWidget::onClickedEvent()
{
    const int index = buttons.indexOf(qobject_cast<QPushButton*>(sender()));
    if (index < 0 || index >= events->size())
        return;
    emit eventClicked(events->at(index));
}

void WeekEventsTableWidget::moveOverlappedEvents()
{
    for (OverlapGroup& group : overlapGroups) {
        group.index = group.index + 1;
        if (group.index >= group.buttons.size())
            group.index = 0;
        group.buttons.at(group.index)->raise();
    }
    nowLine->raise();
}
