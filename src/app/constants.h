#pragma once

#include <QString>
#include <QUrl>

// Values shared across the program. The stations and restaurants are identified everywhere
// by their index in these tables, so their order is fixed.

inline constexpr int STATION_COUNT = 15;
extern const char* const STATIONS[STATION_COUNT];

inline constexpr int RESTO_COUNT = 12;
extern const char* const RESTO_NAMES[RESTO_COUNT];      // UTF-8
extern const char* const RESTO_FEED_NAMES[RESTO_COUNT];

// Addresses built from the host settings, so they are read when needed, not before main.
QString RESTO_FEED_URL();
