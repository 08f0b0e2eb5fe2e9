#include "views/checkboxeslist.h"

#include <QCheckBox>
#include <QVBoxLayout>

CheckBoxesList::CheckBoxesList(QWidget* parent)
    : QWidget(parent)
    , boxLayout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("checkboxeslist"));
    // A short list stays at the top instead of being spread over the scroll area's height.
    boxLayout->setAlignment(Qt::AlignTop);
}

void CheckBoxesList::addCheckBox(QCheckBox* box)
{
    boxLayout->addWidget(box);
}

void CheckBoxesList::removeCheckBox(QCheckBox* box)
{
    boxLayout->removeWidget(box);
}
