/*
 * Runs the program's timetable import with nobody at the screen. One timer polls for dialogs and
 * accepts them, another bounds the whole run, and the loader's signal leads to merging and saving
 * the events. Success, failure and timeout all end in finish(), which reports once.
 */
#include "demoimport.h"

#include "import/importchoices.h"
#include "import/scheduleinternetloader.h"
#include "schedule/schedule.h"

#include <QApplication>
#include <QInputDialog>

DemoImport::DemoImport(QObject* parent)
    : QObject(parent)
    , loader(new ScheduleInternetLoader(nullptr))
{
    // Polling also works while a dialog runs its own event loop, as timers go on firing there.
    answerer.setInterval(50);
    connect(&answerer, &QTimer::timeout, this, &DemoImport::answerDialog);
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] { finish(false, QStringLiteral("the import took too long")); });
    connect(loader, &ScheduleInternetLoader::loadFinished, this, &DemoImport::onLoadFinished);
}

DemoImport::~DemoImport()
{
    delete loader;
}

void DemoImport::start(int timeoutMs)
{
    answerer.start();
    deadline.start(timeoutMs);
    // Deferred to the event loop, so start() returns before the download begins, with both timers
    // already running.
    QTimer::singleShot(0, loader, &ScheduleInternetLoader::startDownload);
}

int DemoImport::eventCount() const
{
    return events;
}

QString DemoImport::fileName() const
{
    return file;
}

void DemoImport::answerDialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    if (!dialog) {
        finish(false, QStringLiteral("unexpected window \"%1\"").arg(modal->windowTitle()));
        return;
    }
    // Reported before accept(), while the dialog still holds the proposed value.
    emit answered(dialog->labelText(), dialog->inputMode() == QInputDialog::IntInput
                                           ? QString::number(dialog->intValue())
                                           : dialog->textValue());
    dialog->accept();
}

void DemoImport::onLoadFinished(bool ok)
{
    if (!ok) {
        finish(false, QStringLiteral("the timetable import failed"));
        return;
    }
    Schedule schedule;
    Schedule* downloaded = loader->createSchedule(nullptr);
    schedule.append(*downloaded);
    delete downloaded;
    // Checked before saving, so an import without events does not replace the file.
    if (schedule.size() == 0) {
        finish(false, QStringLiteral("the import gave no events"));
    } else if (!schedule.save()) {
        finish(false, QStringLiteral("cannot write %1").arg(schedule.fileName()));
    } else {
        // As the program's own import does, so that the demo's timetable is imported again by
        // itself a day later.
        loader->choices().remember();
        ImportChoices::setLastImport(QDateTime::currentDateTimeUtc());
        // Set before finish(), because a slot on finished() may already read eventCount() and
        // fileName().
        events = schedule.size();
        file = schedule.fileName();
        finish(true, QStringLiteral("%1 events imported into %2").arg(events).arg(file));
    }
}

void DemoImport::finish(bool ok, const QString& message)
{
    if (done)
        return;
    // Set ahead of the calls below: should one of them lead back here, that second ending is
    // ignored.
    done = true;
    answerer.stop();
    deadline.stop();
    loader->stopDownload();
    // A question still open ends with the import: the caller must not be left behind it.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
    // Comes last, when the timers are stopped and the outcome is settled.
    emit finished(ok, message);
}
