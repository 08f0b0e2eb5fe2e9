#include "views/checkboxeslist.h"

#include <QCheckBox>
#include <QVBoxLayout>

CheckBoxesList::CheckBoxesList(QWidget* parent)
    : QWidget(parent)
    , boxLayout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("checkboxeslist"));
    // A short list stays at the top instead of being spread over the scroll area's height. A
    // stretch below it rather than a top alignment: aligned, the boxes would get the height of
    // one line each even where their names wrap.
    boxLayout->addStretch();
}

void CheckBoxesList::addCheckBox(QCheckBox* box)
{
    boxLayout->insertWidget(boxLayout->count() - 1, box);
}

void CheckBoxesList::removeCheckBox(QCheckBox* box)
{
    boxLayout->removeWidget(box);
}
