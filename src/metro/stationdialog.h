#pragma once

#include <QDialog>

class QButtonGroup;
class QGridLayout;
class QResizeEvent;

// The station picker: one button per M1 station in line order, four to a row, or as many as
// a narrower width holds. A press writes the station's index through the
// caller's pointer and closes the picker; closing it otherwise writes nothing. The favourite
// station and the campus station stand out.
class StationDialog : public QDialog
{
    Q_OBJECT

public:
    // `favorite` is the station to mark, or a negative number for none.
    StationDialog(int* station, QWidget* parent, int favorite);

    int columnCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onButtonClicked(int id);

private:
    int columnWidth() const;
    int columnsFor(int width) const;
    void arrange(int columns);

    int* station;
    QGridLayout* stationGrid;
    QButtonGroup* group;
    int columns;
};
