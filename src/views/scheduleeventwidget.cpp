#include "views/scheduleeventwidget.h"

#include "schedule/schedule.h"
#include "views/savewarning.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {
bool sameEvent(const Event& a, const Event& b)
{
    return a.name == b.name && a.type == b.type && a.start == b.start && a.end == b.end
        && a.locations == b.locations && a.notes == b.notes;
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Shared rule of the main window's style: white text on its dark background.
    label->setObjectName(QStringLiteral("white"));
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

QLabel* valueLabel(const QString& text, QWidget* parent, Qt::TextFormat format = Qt::PlainText)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(format);
    label->setText(text);
    label->setObjectName(QStringLiteral("white"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A long date, room or note goes on to the next line on a narrow screen.
QLabel* wrappedValueLabel(const QString& text, QWidget* parent, Qt::TextFormat format = Qt::PlainText)
{
    QLabel* label = valueLabel(text, parent, format);
    label->setWordWrap(true);
    return label;
}

// Rooms and notes are outside text, one per line: each is escaped, so that the lines are the
// only markup the label reads.
QString linesOf(const QStringList& items)
{
    QStringList escaped;
    escaped.reserve(items.size());
    for (const QString& item : items)
        escaped.append(item.toHtmlEscaped());
    return escaped.join(QStringLiteral("<br>"));
}

// Word wrap never breaks a word, so a label would otherwise ask for the width of its longest
// word: one very long name or room would widen the window far beyond the screen. It is cut
// at the page's edge instead.
void fitPageWidth(QLabel* label)
{
    label->setMinimumWidth(1);
}
} // namespace

ScheduleEventWidget::ScheduleEventWidget(const Event* event, Schedule* schedule, QWidget* window)
    : QWidget(window)
    , event(event)
    , schedule(schedule)
    , window(window)
    , shown(event ? *event : Event())
    , index(-1)
    , closePending(false)
{
    const QVector<Event>& events = *schedule->getEvents();
    for (int i = 0; i < events.size(); ++i) {
        if (&events.at(i) == event) {
            index = i;
            break;
        }
    }
    findEvent();

    auto* layout = new QGridLayout(this);

    auto* title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    title->setText(shown.titleString());
    title->setObjectName(QStringLiteral("white"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(30);
    // Qt 4's weight 75 is Qt 6's Bold (700); a literal 75 would now be nearly hairline.
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    title->setWordWrap(true);
    fitPageWidth(title);
    layout->addWidget(title, 0, 0, 1, 2);

    layout->addWidget(captionLabel(tr("<b>Time :</b> "), this), 1, 0);
    layout->addWidget(valueLabel(shown.timeString(), this), 1, 1);
    layout->addWidget(captionLabel(tr("<b>Date :</b> "), this), 2, 0);
    layout->addWidget(wrappedValueLabel(shown.dateString(), this), 2, 1);
    layout->addWidget(captionLabel(tr("<b>Location(s) :</b> "), this), 3, 0);
    QLabel* locations = wrappedValueLabel(linesOf(shown.locations), this, Qt::RichText);
    fitPageWidth(locations);
    layout->addWidget(locations, 3, 1);
    layout->addWidget(captionLabel(tr("<b>Notes :</b> "), this), 4, 0);
    QLabel* notes = wrappedValueLabel(linesOf(shown.notes), this, Qt::RichText);
    fitPageWidth(notes);
    layout->addWidget(notes, 4, 1);

    layout->setColumnStretch(0, 0);
    layout->setColumnStretch(1, 10);
    // The rows keep their height at the top of the page instead of spreading over it.
    layout->setRowStretch(5, 1);

    connect(schedule, &Schedule::modified, this, &ScheduleEventWidget::onScheduleModified);
}

const Event* ScheduleEventWidget::shownEvent() const
{
    return event;
}

bool ScheduleEventWidget::findEvent()
{
    const QVector<Event>& events = *schedule->getEvents();
    if (index >= 0 && index < events.size() && sameEvent(events.at(index), shown)) {
        event = &events.at(index);
        return true;
    }
    for (int i = 0; i < events.size(); ++i) {
        if (sameEvent(events.at(i), shown)) {
            index = i;
            event = &events.at(i);
            return true;
        }
    }
    index = -1;
    event = nullptr;
    return false;
}

void ScheduleEventWidget::onScheduleModified()
{
    if (findEvent() || closePending)
        return;
    // An import clears the store and then refills it, each with its own modified(): the page
    // only closes when its event is still missing once the changes in progress are done.
    closePending = true;
    QTimer::singleShot(0, this, [this] {
        closePending = false;
        if (!findEvent())
            closeWindow();
    });
}

void ScheduleEventWidget::closeWindow()
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->close();
}

void ScheduleEventWidget::removeEvent()
{
    // On the heap: the box runs its own event loop, during which the store may change and this
    // page may be closed and deleted, taking the box with it.
    auto* box = new QMessageBox(QMessageBox::Question, tr("Confirmation"),
                                tr("Do you really want to remove this event ?"),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setDefaultButton(QMessageBox::NoButton);
    QPointer<ScheduleEventWidget> alive(this);
    QPointer<QMessageBox> boxAlive(box);
    const int answer = box->exec();
    if (boxAlive)
        delete box;
    if (!alive || answer != QMessageBox::Yes)
        return;
    if (!findEvent()) {
        closeWindow();
        return;
    }

    disconnect(schedule, &Schedule::modified, this, &ScheduleEventWidget::onScheduleModified);
    // Kept for the imports to come, which would bring the event back.
    schedule->removals()->addEvent(*event);
    schedule->removals()->save();
    schedule->removeEvent(event);
    event = nullptr;
    SaveWarning::saveOrWarn(schedule, this);
    if (alive)
        closeWindow();
}
