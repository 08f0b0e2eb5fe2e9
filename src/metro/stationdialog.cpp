#include "metro/stationdialog.h"

#include "metro/stations.h"
#include "metro/tsolinternetloader.h"
#include "platform/style.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPushButton>

namespace {
constexpr int Columns = 4;
// Wide enough on a phone screen for the longest names and for a finger on every button.
constexpr int MinimumWidth = 640;
constexpr int MinimumButtonHeight = 48;
}

StationDialog::StationDialog(int* station, QWidget* parent, int favorite)
    : QDialog(parent)
    , station(station)
    , stationGrid(nullptr)
{
    setWindowTitle(tr("Choose your station"));
    Style::apply(this, QStringLiteral(":/style/commons.css"));

    setMinimumWidth(MinimumWidth);
    stationGrid = new QGridLayout(this);
    for (int column = 0; column < Columns; ++column)
        stationGrid->setColumnStretch(column, 1);
    auto* group = new QButtonGroup(this);
    const QStringList names = TsolInternetLoader::stationList();
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QPushButton(names.at(i), this);
        button->setObjectName(QStringLiteral("custom"));
        stationGrid->addWidget(button, i / Columns, i % Columns);
        group->addButton(button, i);
    }
    if (favorite >= 0) {
        if (QAbstractButton* button = group->button(favorite))
            button->setObjectName(QStringLiteral("favorite"));
    }
    group->button(CAMPUS_STATION)->setObjectName(QStringLiteral("favorite"));
    // After the style sheet, whose minimum height is meant for a mouse.
    for (QAbstractButton* button : group->buttons()) {
        button->ensurePolished();
        button->setMinimumHeight(qMax(button->minimumHeight(), MinimumButtonHeight));
    }

    connect(group, &QButtonGroup::idClicked, this, &StationDialog::onButtonClicked);
}

void StationDialog::onButtonClicked(int id)
{
    if (id < 0)
        return;
    *station = TsolInternetLoader::stationIndex(TsolInternetLoader::stationList().value(id));
    close();
}
