/*
 * Draws the next timetable event on a card and runs the import that fills the timetable, as a
 * machine of four states. A press or download() enters Updating and starts the loader; its
 * loadFinished leads to onDownloadFinished(), which shows the error or replaces the stored events
 * and returns to Normal. The store's modified() and replaced() lead back to refresh() and
 * onReplaced(), the latter collecting the day's room changes for the marks. refresh() draws in
 * Normal alone, so the texts of the other states stay until a go method changes them.
 */
#include "views/coursewidget.h"

#include "import/importchoices.h"
#include "import/scheduleinternetloader.h"
#include "schedule/schedule.h"
#include "views/savewarning.h"
#include "widgets/style.h"

#include <QDateTime>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace {

// Blank entries are dropped but order and spelling stay, since the names are compared with those
// of the event and shown to the user.
QStringList named(const QStringList& rooms)
{
    QStringList kept;
    for (const QString& room : rooms) {
        if (!room.trimmed().isEmpty())
            kept.append(room);
    }
    return kept;
}

// The rooms of a changed event that it did not have before; when it only lost some, each of
// those it kept.
QStringList markedRooms(const TimetableChange& change)
{
    // With rooms A and B before and B and C after, C is marked. With A and B before and A after,
    // nothing was added, so A is marked to show that something changed.
    const QStringList was = named(change.before.locations);
    QStringList added;
    for (const QString& room : named(change.after.locations)) {
        if (!was.contains(room))
            added.append(room);
    }
    return added.isEmpty() ? named(change.after.locations) : added;
}

// The rooms count too, in their order: once a later import gives the event other rooms, an earlier
// change no longer matches it and its mark goes.
bool sameEvent(const Event& a, const Event& b)
{
    return a.name == b.name && a.type == b.type && a.start == b.start && a.end == b.end
        && a.locations == b.locations;
}

} // namespace

CourseWidget::CourseWidget(QWidget* parent, Schedule* schedule, int errorDisplayMs)
    : QFrame(parent)
    , schedule(schedule)
    , loader(nullptr)
    , state(PressToConfig)
    , captionLabel(nullptr)
    , mainLabel(nullptr)
    , timeLabel(nullptr)
    , roomButton(nullptr)
    , weekButton(nullptr)
    , statusIcon(nullptr)
    , updateTimer(nullptr)
{
    setObjectName(QStringLiteral("coursewidget"));
    Style::apply(this, QStringLiteral(":/style/coursewidget.css"));

    captionLabel = new QLabel(tr("Agenda"), this);
    captionLabel->setObjectName(QStringLiteral("caption"));

    mainLabel = new QLabel(this);
    mainLabel->setObjectName(QStringLiteral("white"));
    mainLabel->setWordWrap(true);
    mainLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    timeLabel = new QLabel(this);
    timeLabel->setObjectName(QStringLiteral("white"));

    roomButton = new QPushButton(this);
    roomButton->setObjectName(QStringLiteral("redButton"));
    roomButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    weekButton = new QPushButton(tr("Week"), this);
    weekButton->setObjectName(QStringLiteral("redButton"));
    roomButton->setAccessibleName(tr("Show the room on the map"));
    weekButton->setAccessibleName(tr("Open the week view"));
    setAccessibleName(tr("Next course"));

    statusIcon = new StatusIcon(this, errorDisplayMs);
    connect(statusIcon, &StatusIcon::errorDisplayEnded, this, &CourseWidget::goNormal);

    auto* layout = new QGridLayout(this);
    layout->setColumnStretch(0, 0);
    layout->setColumnStretch(1, 10);
    layout->setColumnStretch(2, 10);
    layout->setColumnStretch(3, 0);
    layout->addWidget(captionLabel, 0, 0, 1, 3);
    layout->addWidget(mainLabel, 1, 1, 1, 2);
    layout->addWidget(timeLabel, 2, 0, 1, 2);
    // The room button spans rows 2 and 3, beside the time label and the week button below it.
    layout->addWidget(roomButton, 2, 2, 2, 1);
    layout->addWidget(weekButton, 3, 0, 1, 2);

    connect(roomButton, &QPushButton::pressed, this, &CourseWidget::openRoomMap);
    connect(weekButton, &QPushButton::clicked, this, &CourseWidget::openWeekView);

    // Both calls write to the labels, buttons and status icon, so they come after all of these are
    // built. Neither needs the loader.
    if (schedule->size() == 0)
        goPressToConfig();
    else
        goNormal();

    loader = new ScheduleInternetLoader(this);
    connect(loader, &ScheduleInternetLoader::loadFinished, this, &CourseWidget::onDownloadFinished);
    connect(schedule, &Schedule::modified, this, qOverload<>(&CourseWidget::refresh));
    connect(schedule, &Schedule::replaced, this, &CourseWidget::onReplaced);

    updateTimer = new QTimer(this);
    updateTimer->setSingleShot(false);
    // Once a minute, in every state: the card moves on to the following event, and marks of a past
    // day go, without any change in the store.
    updateTimer->start(60000);
    connect(updateTimer, &QTimer::timeout, this, qOverload<>(&CourseWidget::refresh));
}

void CourseWidget::setScale(qreal scale)
{
    Style::apply(this, QStringLiteral(":/style/coursewidget.css"), scale);
    statusIcon->setScale(scale);
}

int CourseWidget::currentState() const
{
    return state;
}

QString CourseWidget::changedRoomMark()
{
    // A dot in the button's own colour: it needs no colour of its own on the card's red.
    return QStringLiteral(" \u25CF");
}

void CourseWidget::download()
{
    // The state changes before the loader starts, so that a result sent during the start would not
    // be overwritten by Updating.
    goUpdating();
    loader->startDownload();
}

void CourseWidget::onDownloadFinished(bool ok)
{
    // A failed download leaves the stored timetable and the remembered choices as they were.
    if (!ok) {
        goError();
        return;
    }
    // Taken before the save, so that the time recorded below does not depend on how long saving or
    // its warning takes.
    const QDateTime importedAt = QDateTime::currentDateTimeUtc();
    const ImportChoices choices = loader->choices();
    // The user's removals belong to the class they were made in: another class's timetable
    // comes whole.
    const ImportChoices before = ImportChoices::remembered();
    // Without a remembered class there is nothing to compare, and the removals stay. This must run
    // before applyTo() below, which would otherwise filter the new class's events by the old
    // class's removals, and before remember(), after which both choices would be the same.
    if (!before.className.isEmpty() && !before.sameClass(choices) && !schedule->removals()->isEmpty()) {
        schedule->removals()->clear();
        schedule->removals()->save();
    }
    // The store sends its signals from inside this call. While the card is Updating, the refreshes
    // they cause draw nothing, so the moment when the store is empty is not shown; onReplaced()
    // still collects the room changes, which goNormal() then draws.
    schedule->replaceAll(schedule->removals()->applyTo(loader->downloadedEvents()));
    choices.remember();
    goNormal();
    refresh();
    // A timetable that did not reach its file is imported again by itself at the next start.
    if (SaveWarning::saveOrWarn(schedule, this))
        ImportChoices::setLastImport(importedAt);
}

ScheduleInternetLoader* CourseWidget::internetLoader() const
{
    return loader;
}

void CourseWidget::openWeekView()
{
    emit weekViewRequested();
}

void CourseWidget::openRoomMap()
{
    // refresh() empties this text when no event is to come.
    if (roomButton->text().isEmpty())
        return;
    Event next;
    if (!schedule->getNextEvent(next) || next.locations.isEmpty())
        return;

    // The name comes from the event and not from the button, whose text may hold a mark and
    // doubled ampersands that the map would not know.
    QString room;
    if (next.locations.size() == 1) {
        room = next.locations.first();
    } else {
        // The list is not editable, so the answer is one of the event's rooms; cancelling opens no
        // map.
        bool ok = false;
        room = QInputDialog::getItem(this, tr("Select room"), tr("Please select your room"),
                                     next.locations, 0, false, &ok);
        if (!ok)
            return;
    }
    emit mapViewRequested(room);
}

void CourseWidget::refresh()
{
    refresh(QDateTime::currentDateTime());
}

void CourseWidget::onReplaced(const QVector<Event>& before)
{
    // An import made by itself fills the card that had none to show, or whose last import failed.
    if (state == PressToConfig || state == Error)
        goNormal();
    const QDateTime now = QDateTime::currentDateTime();
    // The list covers one day: a second import on the same day adds to it, the first of another
    // day starts it anew.
    if (changesDay != now.date()) {
        roomChanges.clear();
        changesDay = now.date();
    }
    // The store already holds the new events here, so the old ones come with the signal. A move
    // counts only if its rooms differ too: from 8:00 to 10:00 in the same room leaves no mark.
    for (const TimetableChange& change : TimetableChange::find(before, *schedule->getEvents(), now)) {
        if ((change.kind == TimetableChange::RoomChanged || change.kind == TimetableChange::Moved)
            && change.roomsChanged())
            roomChanges.append(change);
    }
    refresh();
}

// The result points into roomChanges and holds only until that list is next changed.
const TimetableChange* CourseWidget::roomChangeOf(const Event& event) const
{
    // The latest import's word on the event comes last.
    for (auto it = roomChanges.crbegin(); it != roomChanges.crend(); ++it) {
        // If the day's imports took a room from A to B, then to C and back to B, both the first
        // and the last change end in B; the last is found, and the note names C as the room
        // before.
        if (sameEvent(it->after, event))
            return &*it;
    }
    return nullptr;
}

void CourseWidget::refresh(const QDateTime& now)
{
    // Comes before the state check, so that old marks are dropped even while the card shows
    // something else. The null date then skips this until an import sets a day again.
    if (changesDay.isValid() && now.date() > changesDay) {
        roomChanges.clear();
        changesDay = QDate();
    }
    if (state != Normal)
        return;

    Event next;
    if (!schedule->getNextEvent(next, now)) {
        mainLabel->setTextFormat(Qt::PlainText);
        mainLabel->setText(tr("No next events."));
        timeLabel->setText(QString());
        timeLabel->hide();
        roomButton->setText(QString());
        roomButton->hide();
        roomButton->setAccessibleDescription(QString());
        roomButton->setToolTip(QString());
        describe(mainLabel->text());
        return;
    }

    // The title is bold; the name inside it is outside text and is shown as written, so that
    // no markup in it can make the label load anything.
    mainLabel->setTextFormat(Qt::RichText);
    mainLabel->setText(QStringLiteral("<b>") + next.titleString().toHtmlEscaped() + QStringLiteral("</b>"));

    const TimetableChange* change = roomChangeOf(next);
    const QStringList marked = change ? markedRooms(*change) : QStringList();
    const QString rooms = next.locationsString(QStringLiteral("\n"));
    // An event that lost its rooms still gets the mark, here on the text that replaces them, and
    // the disabled button cannot ask for a map.
    if (rooms.isEmpty()) {
        roomButton->setText(tr("No specified\nroom.") + (change ? changedRoomMark() : QString()));
        roomButton->setEnabled(false);
    } else {
        // One line for each room, so that each can carry its own mark. The marked names are as
        // imported, so the lookup uses the room before its ampersands are doubled.
        QStringList lines;
        for (const QString& room : next.locations) {
            // A button reads "&" as a shortcut marker; doubled, it shows as written.
            lines.append(QString(room).replace(QLatin1Char('&'), QStringLiteral("&&"))
                         + (marked.contains(room) ? changedRoomMark() : QString()));
        }
        roomButton->setText(lines.join(QLatin1Char('\n')));
        roomButton->setEnabled(true);
    }
    QString changeNote;
    if (change) {
        const QString was = named(change->before.locations).join(QStringLiteral(", "));
        changeNote = was.isEmpty() ? tr("Room changed today: none was given before.")
                                   : tr("Room changed today: it was %1.").arg(was);
    }
    // Set even when empty, which clears the note of an event shown earlier.
    roomButton->setToolTip(changeNote);

    // Shown again after a moment with nothing to come had hidden them.
    timeLabel->show();
    roomButton->show();

    // Days are compared by calendar date, not by hours: at 23:00 on the 31st, an event at 8:00 on
    // the 1st is tomorrow.
    const QDate day = next.start.date();
    if (day == now.date())
        timeLabel->setText(next.timeString());
    else if (day == now.date().addDays(1))
        timeLabel->setText(tr("Tomorrow\n%1").arg(next.timeString()));
    else
        timeLabel->setText(next.dateString() + QLatin1Char('\n') + next.timeString());

    const QString from = next.start.time().toString(QStringLiteral("hh:mm"));
    const QString to = next.end.time().toString(QStringLiteral("hh:mm"));
    QString text;
    if (day == now.date())
        text = tr("%1, today from %2 to %3.").arg(next.titleString(), from, to);
    else if (day == now.date().addDays(1))
        text = tr("%1, tomorrow from %2 to %3.").arg(next.titleString(), from, to);
    else
        text = tr("%1, %2, from %3 to %4.").arg(next.titleString(), next.dateString(), from, to);
    // Assistive technology gets the rooms without dots or doubled ampersands; the change is told
    // in words instead.
    const QString roomList = next.locationsString(QStringLiteral(", "));
    if (changeNote.isEmpty())
        roomButton->setAccessibleDescription(roomList);
    else
        roomButton->setAccessibleDescription(roomList.isEmpty() ? changeNote : roomList + QLatin1Char(' ') + changeNote);
    // The button's text is used again with its line break, which describe() turns into a space.
    if (rooms.isEmpty())
        text += QLatin1Char(' ') + tr("No specified\nroom.");
    else
        text += QLatin1Char(' ') + (next.locations.size() == 1 ? tr("Room: %1.") : tr("Rooms: %1.")).arg(roomList);
    if (!changeNote.isEmpty())
        text += QLatin1Char(' ') + changeNote;
    describe(text);
}

void CourseWidget::describe(const QString& text)
{
    // Said in one go, the lines of the card's labels are one sentence after another.
    setAccessibleDescription(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void CourseWidget::goPressToConfig()
{
    state = PressToConfig;
    statusIcon->hideStatus();
    mainLabel->setTextFormat(Qt::PlainText);
    mainLabel->setText(tr("Press to download schedule."));
    describe(mainLabel->text());
    timeLabel->hide();
    roomButton->hide();
    weekButton->hide();
}

void CourseWidget::goUpdating()
{
    // The return from an error display belongs to that display only (the loading animation ends
    // it): a download started from it keeps this state until it ends, and a press can still
    // abort it.
    state = Updating;
    statusIcon->showLoading();
    mainLabel->setTextFormat(Qt::PlainText);
    mainLabel->setText(tr("Please wait...\nPush to abort."));
    describe(mainLabel->text());
    timeLabel->hide();
    roomButton->hide();
    weekButton->hide();
}

void CourseWidget::goNormal()
{
    state = Normal;
    statusIcon->hideStatus();
    mainLabel->show();
    timeLabel->show();
    roomButton->show();
    weekButton->show();
    // Last, because refresh() draws only once the state is Normal, and because it may hide the
    // time and room again when no event is to come.
    refresh();
}

void CourseWidget::goError()
{
    state = Error;
    // Without a timetable there is no next event to go back to.
    if (schedule->size() > 0)
        statusIcon->showError();
    else
        statusIcon->showWarning();
    mainLabel->setTextFormat(Qt::PlainText);
    mainLabel->setText(tr("Internet schedule download failed.\nPress to retry."));
    describe(mainLabel->text());
    timeLabel->hide();
    roomButton->hide();
    weekButton->hide();
}

void CourseWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    switch (state) {
    case PressToConfig:
    case Error:
        goUpdating();
        loader->startDownload();
        break;
    case Updating:
        loader->stopDownload();
        // After an abort the card goes back to what the store allows, by the same choice as in the
        // constructor.
        if (schedule->size() > 0)
            goNormal();
        else
            goPressToConfig();
        break;
    default:
        break;
    }
}

void CourseWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The week button keeps a quarter of the card's height, rounded down: 50 pixels for a card of
    // 203.
    weekButton->setFixedHeight(height() / 4);
}
