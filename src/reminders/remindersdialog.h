#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;

// The stations the leave-now reminders may start from, as the metro's own classes know them.
struct HomeStations
{
    QStringList names;  // in line order
    int mostPicked = -1;  // the metro card's favourite
    // Opens the station picker over `parent`; the station picked, or -1 when it was closed.
    std::function<int(QWidget* parent)> pick;
};

// The reminders' settings: when to leave for the next course and from which station, the
// favourite-dish notice, the notices of what an import changed in the timetable, and the start
// at login. OK stores them (and writes or removes the autostart entry).
class RemindersDialog : public QDialog
{
    Q_OBJECT

public:
    // Without `stations`, the home station is not shown, and stays as it is.
    explicit RemindersDialog(QWidget* parent, const HomeStations& stations = HomeStations());

    void accept() override;
    // No wider than the screen, so that the dialog opens as tall as its wrapped texts need there.
    QSize sizeHint() const override;

    // The home station OK would store: a name, or empty for the most picked.
    QString homeStation() const;

private:
    void updateEnabled();
    void pickHomeStation();
    void showHomeStation();

    QCheckBox* leaveNowBox;
    QSpinBox* minutesBeforeBox;
    QSpinBox* minutesPerStopBox;
    QSpinBox* walkMinutesBox;
    QCheckBox* dishNoticeBox;
    QTimeEdit* dishTimeEdit;
    QCheckBox* timetableChangesBox;
    QCheckBox* startAtLoginBox;
    HomeStations stations;
    QString home;
    QLabel* homeLabel = nullptr;
    QPushButton* homeButton = nullptr;
};
