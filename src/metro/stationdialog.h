#pragma once

#include <QDialog>

class QGridLayout;

// The station picker: one button per M1 station, four to a row in line order. A press writes
// the station's index through the caller's pointer and closes the picker; closing it
// otherwise writes nothing. The favourite station and the campus station stand out.
class StationDialog : public QDialog
{
    Q_OBJECT

public:
    // `favorite` is the station to mark, or a negative number for none.
    StationDialog(int* station, QWidget* parent, int favorite);

private slots:
    void onButtonClicked(int id);

private:
    int* station;
    QGridLayout* stationGrid;
};
