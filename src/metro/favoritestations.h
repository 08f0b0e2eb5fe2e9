#pragma once

#include <QByteArray>

// How often each station was chosen in the picker, one byte per station, kept in the setting
// "favoriteList". The campus station is never counted: it is the favourite until another
// station has been chosen.
class FavoriteStations
{
public:
    FavoriteStations();

    // The first station with the highest count; the campus station when nothing was counted.
    int favorite() const;
    // Counts one choice (the campus station excepted) and saves all counts.
    void increment(int station);

    QByteArray counts() const;

private:
    QByteArray stationCounts;
};
