/*
 * Shows the timetable's current event and keeps it up to date from two triggers: a one-minute
 * timer and the schedule's own change signal. Both reach the refresh without arguments, which
 * supplies the clock time to the one that queries the schedule and fills the labels. The schedule
 * is only pointed to and is read at every refresh, so it has to outlive the card.
 */
#include "app/headerwidget.h"

#include "schedule/schedule.h"
#include "widgets/images.h"
#include "widgets/style.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

HeaderWidget::HeaderWidget(QWidget* parent, Schedule* schedule)
    : QFrame(parent)
    , eventLabel(new QLabel(this))
    , timeLabel(new QLabel(this))
    , statusLabel(new QLabel(this))
    , logo(new QLabel(this))
    , schedule(schedule)
{
    eventLabel->setObjectName(QStringLiteral("event"));
    // Event names come from report pages and from the timetable file: as rich text a name
    // could make the label load any local file as a picture.
    eventLabel->setTextFormat(Qt::PlainText);
    eventLabel->setWordWrap(true);
    timeLabel->setObjectName(QStringLiteral("time"));
    statusLabel->setWordWrap(true);

    logo->setPixmap(Images::pixmap(QStringLiteral(":/images/logo.png")));

    auto* layout = new QGridLayout(this);
    layout->addWidget(logo, 1, 1, 2, 1, Qt::AlignLeft);
    layout->addWidget(statusLabel, 1, 2, 1, 1);
    layout->addWidget(eventLabel, 2, 2, 2, 1);
    layout->addWidget(timeLabel, 3, 1, 1, 1, Qt::AlignHCenter);

    if (Style::apply(this, QStringLiteral(":/style/headerwidget.css")))
        setObjectName(QStringLiteral("headerwidget"));
    setAccessibleName(tr("Current event"));

    // Without this the card would stay blank until the first tick, a minute later.
    refresh();

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, qOverload<>(&HeaderWidget::refresh));
    // Ticks count from construction, not from the full minute: with ticks at 40 seconds past, an
    // event starting at 10:15:00 appears at 10:15:40.
    timer->start(60000);
    connect(schedule, &Schedule::modified, this, qOverload<>(&HeaderWidget::refresh));
}

void HeaderWidget::setScale(qreal scale)
{
    // The scale is relative to the designed size, not to the previous scale, so repeated calls do
    // not add up: 1.5 and then 1 restores the original look.
    Style::apply(this, QStringLiteral(":/style/headerwidget.css"), scale);
    logo->setPixmap(Images::pixmap(QStringLiteral(":/images/logo.png"), devicePixelRatioF(), scale));
}

void HeaderWidget::refresh()
{
    refresh(QDateTime::currentDateTime());
}

void HeaderWidget::refresh(const QDateTime& now)
{
    Event current;
    if (schedule->getCurrentEvent(current, now)) {
        statusLabel->setText(tr("Current Event: "));
        eventLabel->setText(current.name);
        eventLabel->setVisible(true);
        // Puts start and end on separate lines, as the label sits in the narrow column under the
        // logo.
        timeLabel->setText(current.timeString().replace(QStringLiteral(" - "), QStringLiteral("\n")));
        timeLabel->setVisible(true);
        // One arg() call with three values substitutes them in a single pass, so a "%2" inside an
        // event name stays as it is.
        setAccessibleDescription(tr("%1, from %2 to %3")
                                         .arg(current.name, current.start.time().toString(QStringLiteral("hh:mm")),
                                              current.end.time().toString(QStringLiteral("hh:mm"))));
    } else {
        statusLabel->setText(tr("No current event."));
        // The old texts stay in the hidden labels; the next event overwrites them before they are
        // shown again.
        eventLabel->setVisible(false);
        timeLabel->setVisible(false);
        setAccessibleDescription(statusLabel->text());
    }
}
