#include "metro/stationdialog.h"

#include "metro/stations.h"
#include "metro/tsolinternetloader.h"

#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QPushButton>

namespace {
constexpr int Columns = 4;
}

StationDialog::StationDialog(int* station, QWidget* parent, int favorite)
    : QDialog(parent)
    , station(station)
    , layout(nullptr)
{
    setWindowTitle(tr("Choose your station"));
    QFile style(QStringLiteral(":/style/commons.css"));
    if (style.open(QIODevice::ReadOnly | QIODevice::Text))
        setStyleSheet(QString::fromUtf8(style.readAll()));

    layout = new QGridLayout(this);
    auto* group = new QButtonGroup(this);
    const QStringList names = TsolInternetLoader::stationList();
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QPushButton(names.at(i), this);
        button->setObjectName(QStringLiteral("custom"));
        layout->addWidget(button, i / Columns, i % Columns);
        group->addButton(button, i);
    }
    if (favorite >= 0) {
        if (QAbstractButton* button = group->button(favorite))
            button->setObjectName(QStringLiteral("favorite"));
    }
    group->button(CAMPUS_STATION)->setObjectName(QStringLiteral("favorite"));

    connect(group, &QButtonGroup::idClicked, this, &StationDialog::onButtonClicked);
}

void StationDialog::onButtonClicked(int id)
{
    if (id < 0)
        return;
    *station = TsolInternetLoader::stationIndex(TsolInternetLoader::stationList().value(id));
    close();
}
