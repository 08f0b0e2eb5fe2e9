#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class CheckBoxesList;
class QCheckBox;
class Schedule;

// Lists every course of the timetable as a check box and removes the ticked ones whole.
class EventRemover : public QWidget
{
    Q_OBJECT

public:
    EventRemover(Schedule* schedule, QWidget* parent);

private slots:
    void deleteSelected();

private:
    void listCourses();

    Schedule* schedule;
    // A course is its name and its type: a lecture and its exercise classes are two courses.
    QList<QPair<QString, int>> courses;
    QList<QCheckBox*> checkBoxes;
    CheckBoxesList* list;
};
