#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What the report filter page offers: its options by visible text, the two texts that name the
// semesters (the page lists them last), and the sections left to choose from.
struct SectionOptions
{
    QMap<QString, int> options;
    QString secondToLastText;
    QString lastText;
    QStringList sections;
};
