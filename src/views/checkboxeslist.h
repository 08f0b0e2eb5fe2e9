#pragma once

#include <QWidget>

class QCheckBox;
class QVBoxLayout;

// The plain column of check boxes that the course removal view puts in its scroll area.
class CheckBoxesList : public QWidget
{
    Q_OBJECT

public:
    explicit CheckBoxesList(QWidget* parent);

    void addCheckBox(QCheckBox* box);
    void removeCheckBox(QCheckBox* box);

private:
    QVBoxLayout* boxLayout;
};
