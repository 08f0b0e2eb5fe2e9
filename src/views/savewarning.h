#pragma once

class QWidget;
class Schedule;

// Tells the user that the timetable could not be written to its file, after a change that is
// then kept for this run only. Returns once the box is closed.
namespace SaveWarning {

// Saves the store; when that fails, says so in a warning box over `parent`. Returns whether the
// save succeeded. `parent` may be deleted while the box waits.
bool saveOrWarn(Schedule* schedule, QWidget* parent);

} // namespace SaveWarning
