/*
 * Lists each course of the timetable, by name and type, as a check box and removes the ticked ones
 * when the user validates. listCourses() fills two parallel lists, so that the box at an index
 * stands for the course at that index; deleteSelected() relies on this. A removal goes both to the
 * store and to its record of removals, each is saved, and the list is then rebuilt from what is
 * left.
 */
#include "views/eventremover.h"

#include "schedule/schedule.h"
#include "views/checkboxeslist.h"
#include "views/savewarning.h"
#include "widgets/fingerscroll.h"
#include "widgets/wrappingcheckbox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

EventRemover::EventRemover(Schedule* schedule, QWidget* parent)
    : QWidget(parent)
    , schedule(schedule)
    , list(nullptr)
{
    setObjectName(QStringLiteral("eventremover"));
    auto* layout = new QVBoxLayout(this);

    auto* label = new QLabel(tr("Select the courses you don't go to, then validate."), this);
    // Shared rule of the main window's style: white text on its dark background.
    label->setObjectName(QStringLiteral("white"));
    label->setWordWrap(true);
    layout->addWidget(label);

    list = new CheckBoxesList(this);
    // Needs the list widget, which becomes the parent of the boxes.
    listCourses();

    auto* scrollArea = new QScrollArea(this);
    scrollArea->setWidget(list);
    scrollArea->setWidgetResizable(true);
    FingerScroll::enable(scrollArea);
    layout->addWidget(scrollArea);

    auto* validate = new QPushButton(tr("Validate"), this);
    validate->setObjectName(QStringLiteral("custom"));
    layout->addWidget(validate);
    connect(validate, &QPushButton::clicked, this, &EventRemover::deleteSelected);
}

void EventRemover::listCourses()
{
    courses.clear();
    // Name and type together make a course: a name that occurs with two types gets two boxes, in
    // the order of first appearance.
    QSet<QPair<QString, int>> seen;
    for (const Event& event : *schedule->getEvents()) {
        const QPair<QString, int> course(event.name, int(event.type));
        if (!seen.contains(course)) {
            seen.insert(course);
            courses.append(course);
        }
    }
    for (const auto& course : qAsConst(courses)) {
        const QString text = QStringLiteral("[") + Event::typeName(Event::Type(course.second), true)
            + QStringLiteral("] ") + course.first;
        // A button takes "&" for a shortcut marker and hides it; doubled, it shows as written.
        // A long name wraps rather than widen the list beyond a phone's screen.
        auto* box = new WrappingCheckBox(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), list);
        list->addCheckBox(box);
        checkBoxes.append(box);
    }
}

void EventRemover::deleteSelected()
{
    bool removed = false;
    for (int i = 0; i < checkBoxes.size(); ++i) {
        if (!checkBoxes.at(i)->isChecked())
            continue;
        const QString name = courses.at(i).first;
        const auto type = Event::Type(courses.at(i).second);
        // Kept for the imports to come, which would bring the course back.
        schedule->removals()->addCourse(name, type);
        schedule->removeCourse(name, type);
        removed = true;
    }
    // The timetable is saved below even when nothing was ticked, the removals only when one was
    // added.
    if (removed)
        schedule->removals()->save();
    // Saving may show a warning, and this view may be gone when the call returns; its members must
    // not be touched then.
    QPointer<EventRemover> alive(this);
    SaveWarning::saveOrWarn(schedule, this);
    if (!alive)
        return;

    for (QCheckBox* box : qAsConst(checkBoxes)) {
        list->removeCheckBox(box);
        delete box;
    }
    // listCourses() empties the courses but only appends boxes, so deleted boxes left here would
    // shift the indexes and dangle.
    checkBoxes.clear();
    listCourses();
}
