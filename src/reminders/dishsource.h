#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Where the favourite-dish notice learns which restaurant serves the user's favourite dishes
// today. The restaurants' own classes stand behind it (their folder is out of this one's reach).
class DishSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DishSource() override;

    // Searches today's menus, fetching those of today first when they are missing; found()
    // brings the answer.
    virtual void find() = 0;

signals:
    // The restaurant with the most favourite dishes today, its name and the dishes found; -1,
    // no name and no dish when none serves any.
    void found(int restaurant, const QString& name, const QStringList& dishes);
};
