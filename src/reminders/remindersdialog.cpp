/*
 * Builds the form from the stored settings, keeps its fields in step while the student edits, and
 * writes everything back on OK; Cancel stores nothing. The widgets themselves hold the edited
 * values, except for the home station, which lives in `home` and after construction changes only
 * through the picker. The station rows exist only when a picker function was given. accept() also
 * applies the autostart choice, and what it stores for it is the outcome, not the state of the
 * check box.
 */
#include "reminders/remindersdialog.h"

#include "platform/autostart.h"
#include "reminders/remindersettings.h"
#include "widgets/screenfit.h"
#include "widgets/wrappingcheckbox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace {

QSpinBox* minutesBox(QWidget* parent, int minimum, int value)
{
    auto* box = new QSpinBox(parent);
    // The range comes before the value: a new QSpinBox goes from 0 to 99, so a stored 150 would be
    // cut to 99 if setValue() ran first. A value below `minimum` is raised to it: a stored 0
    // minutes per stop shows as 1, and OK then stores 1.
    box->setRange(minimum, ReminderSettings::MaxMinutes);
    box->setValue(value);
    box->setSuffix(RemindersDialog::tr(" min"));
    return box;
}

} // namespace

RemindersDialog::RemindersDialog(QWidget* parent, const HomeStations& homeStations)
    : QDialog(parent)
    , stations(homeStations)
{
    setWindowTitle(tr("Reminders"));
    const ReminderSettings settings = ReminderSettings::read();
    // A name no station has, written by hand, counts as none.
    home = stations.names.contains(settings.homeStation) ? settings.homeStation : QString();

    leaveNowBox = new WrappingCheckBox(tr("Tell me when to leave for the next course"), this);
    leaveNowBox->setChecked(settings.leaveNow);
    minutesBeforeBox = minutesBox(this, 0, settings.minutesBefore);
    minutesPerStopBox = minutesBox(this, 1, settings.minutesPerStop);
    walkMinutesBox = minutesBox(this, 0, settings.walkMinutes);
    dishNoticeBox = new WrappingCheckBox(tr("Tell me when a favourite dish is on today's menu"), this);
    dishNoticeBox->setChecked(settings.dishNotice);
    dishTimeEdit = new QTimeEdit(settings.dishTime, this);
    dishTimeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    timetableChangesBox = new WrappingCheckBox(tr("Tell me when my timetable changes in the coming two weeks"), this);
    timetableChangesBox->setChecked(settings.timetableChanges);
    startAtLoginBox = new WrappingCheckBox(tr("Start at login, in the background"), this);
    // What the desktop will do, which an entry removed by hand may have changed.
    startAtLoginBox->setChecked(settings.startAtLogin && Autostart::isEnabled());

    // The names say which setting each field holds.
    leaveNowBox->setObjectName(QStringLiteral("leaveNow"));
    minutesBeforeBox->setObjectName(QStringLiteral("minutesBefore"));
    minutesPerStopBox->setObjectName(QStringLiteral("minutesPerStop"));
    walkMinutesBox->setObjectName(QStringLiteral("walkMinutes"));
    dishNoticeBox->setObjectName(QStringLiteral("dishNotice"));
    dishTimeEdit->setObjectName(QStringLiteral("dishTime"));
    timetableChangesBox->setObjectName(QStringLiteral("timetableChanges"));
    startAtLoginBox->setObjectName(QStringLiteral("startAtLogin"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RemindersDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RemindersDialog::reject);

    auto* layout = new QFormLayout(this);
    layout->addRow(leaveNowBox);
    // Without a picker, the label and the button stay null, and accept() keeps the stored name
    // instead of `home`.
    if (stations.pick) {
        homeLabel = new QLabel(this);
        homeLabel->setObjectName(QStringLiteral("homeStation"));
        // A station's name is shown as it is, never read as markup.
        homeLabel->setTextFormat(Qt::PlainText);
        homeLabel->setWordWrap(true);
        homeButton = new QPushButton(tr("Pick another station"), this);
        homeButton->setObjectName(QStringLiteral("pickHomeStation"));
        connect(homeButton, &QPushButton::clicked, this, &RemindersDialog::pickHomeStation);
        // Each on a row of its own: side by side, the two do not fit a phone's width in French.
        layout->addRow(homeLabel);
        layout->addRow(homeButton);
        showHomeStation();
    }
    layout->addRow(tr("Remind me before leaving"), minutesBeforeBox);
    layout->addRow(tr("Metro ride, per stop"), minutesPerStopBox);
    layout->addRow(tr("Walk from ZIDE to the room"), walkMinutesBox);
    layout->addRow(dishNoticeBox);
    layout->addRow(tr("Look at the menus at"), dishTimeEdit);
    layout->addRow(timetableChangesBox);
    layout->addRow(startAtLoginBox);
    layout->addRow(buttons);

    // The check boxes' sentences wrap on a phone rather than widen the dialog beyond it.
    ScreenFit::fitToScreen(this);

    connect(leaveNowBox, &QCheckBox::toggled, this, &RemindersDialog::updateEnabled);
    connect(dishNoticeBox, &QCheckBox::toggled, this, &RemindersDialog::updateEnabled);
    // The boxes were checked before their signals were connected, so the first state has to be set
    // by hand.
    updateEnabled();
}

QSize RemindersDialog::sizeHint() const
{
    return ScreenFit::bounded(this, QDialog::sizeHint());
}

QString RemindersDialog::homeStation() const
{
    return home;
}

// With mostPicked at 2, a pick of 2 empties `home`, and a pick of 5 sets it to the sixth name.
void RemindersDialog::pickHomeStation()
{
    const int picked = stations.pick(this);
    // Covers the -1 of a closed picker as well as an index past the list; `home` then stays as it
    // was.
    if (picked < 0 || picked >= stations.names.size())
        return;
    // The most picked station is followed wherever the student's choices take it.
    home = picked == stations.mostPicked ? QString() : stations.names.at(picked);
    showHomeStation();
}

void RemindersDialog::showHomeStation()
{
    if (home.isEmpty())
        homeLabel->setText(tr("Home station: %1, your most picked").arg(stations.names.value(stations.mostPicked)));
    else
        homeLabel->setText(tr("Home station: %1").arg(home));
    // The label takes no keyboard focus, so a screen reader on the button gets the current station
    // from here.
    homeButton->setAccessibleDescription(homeLabel->text());
}

void RemindersDialog::updateEnabled()
{
    // A disabled field keeps its value, and accept() stores it all the same: turning the reminder
    // off and on again loses no minutes.
    for (QSpinBox* field : {minutesBeforeBox, minutesPerStopBox, walkMinutesBox})
        field->setEnabled(leaveNowBox->isChecked());
    // The label is made together with the button, so one check covers both.
    if (homeButton) {
        homeLabel->setEnabled(leaveNowBox->isChecked());
        homeButton->setEnabled(leaveNowBox->isChecked());
    }
    dishTimeEdit->setEnabled(dishNoticeBox->isChecked());
}

void RemindersDialog::accept()
{
    ReminderSettings settings;
    settings.leaveNow = leaveNowBox->isChecked();
    settings.minutesBefore = minutesBeforeBox->value();
    settings.minutesPerStop = minutesPerStopBox->value();
    settings.walkMinutes = walkMinutesBox->value();
    settings.dishNotice = dishNoticeBox->isChecked();
    settings.dishTime = dishTimeEdit->time();
    settings.timetableChanges = timetableChangesBox->isChecked();
    // Without a picker, `home` may be empty merely because no names were given, and storing that
    // would erase the student's station.
    settings.homeStation = stations.pick ? home : ReminderSettings::read().homeStation;
    // Both branches tell whether the start at login is in place afterwards. Should the removal
    // fail, disable() gives false and the value is true, which differs from the unchecked box and
    // brings the warning below.
    settings.startAtLogin = startAtLoginBox->isChecked() ? Autostart::enable() : !Autostart::disable();
    // Stored before the warning opens: its exec() runs the event loop, and a leave-now reminder
    // that falls due meanwhile reads the stored settings.
    settings.write();
    if (settings.startAtLogin != startAtLoginBox->isChecked()) {
        QMessageBox box(QMessageBox::Warning, tr("Reminders"),
                        startAtLoginBox->isChecked() ? tr("The start at login could not be set up.")
                                                     : tr("The start at login could not be removed."),
                        QMessageBox::Ok, this);
        box.exec();
    }
    // The dialog closes last, so the warning still has it as a visible parent.
    QDialog::accept();
}
