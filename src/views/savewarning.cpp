#include "views/savewarning.h"

#include "schedule/schedule.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>

namespace SaveWarning {

bool saveOrWarn(Schedule* schedule, QWidget* parent)
{
    if (schedule->save())
        return true;
    // On the heap: closing the window under the box deletes it along with its parent.
    auto* box = new QMessageBox(
        QMessageBox::Warning, QCoreApplication::translate("SaveWarning", "Timetable not saved"),
        QCoreApplication::translate("SaveWarning",
                                    "The timetable could not be written to %1: the disk may be full or the "
                                    "folder not writable. The change is kept until Velmora is closed.")
            .arg(QDir::toNativeSeparators(schedule->fileName())),
        QMessageBox::Ok, parent);
    // The file name comes from the environment: shown as written, never read as markup.
    box->setTextFormat(Qt::PlainText);
    QPointer<QMessageBox> alive(box);
    box->exec();
    delete alive.data();
    return false;
}

} // namespace SaveWarning
