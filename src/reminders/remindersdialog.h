#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;
class QTimeEdit;

// The reminders' settings: when to leave for the next course, the favourite-dish notice, and
// the start at login. OK stores them (and writes or removes the autostart entry).
class RemindersDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RemindersDialog(QWidget* parent);

    void accept() override;
    // No wider than the screen, so that the dialog opens as tall as its wrapped texts need there.
    QSize sizeHint() const override;

private:
    void updateEnabled();

    QCheckBox* leaveNowBox;
    QSpinBox* minutesBeforeBox;
    QSpinBox* minutesPerStopBox;
    QSpinBox* walkMinutesBox;
    QCheckBox* dishNoticeBox;
    QTimeEdit* dishTimeEdit;
    QCheckBox* startAtLoginBox;
};
