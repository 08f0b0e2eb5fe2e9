#pragma once

// Values shared across the program. The stations are identified everywhere by their index in
// this table, so its order is fixed. The restaurants' tables live in restaurants/.

inline constexpr int STATION_COUNT = 15;
extern const char* const STATIONS[STATION_COUNT];
