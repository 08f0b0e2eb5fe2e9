#pragma once

// The M1 stations in line order, from the Renens end (0) to the Lausanne-Flon end (14). The
// metro code names a station by its index here, so the order is fixed.
inline constexpr int STATION_COUNT = 15;
extern const char* const STATIONS[STATION_COUNT];

// The campus station, where the card starts when no course is due today.
inline constexpr int CAMPUS_STATION = 5;

// How many stops the metro makes from `station` to the campus station.
int stopsToCampus(int station);
// The direction of the departure pages (a TsolInternetLoader::Direction) that leads from
// `station` towards the campus station.
int directionTowardsCampus(int station);
