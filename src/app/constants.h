#pragma once

#include <QString>
#include <QUrl>

// Values shared across the program. The restaurants are identified everywhere
// by their index in these tables, so their order is fixed.

inline constexpr int RESTO_COUNT = 12;
extern const char* const RESTO_NAMES[RESTO_COUNT];      // UTF-8
extern const char* const RESTO_FEED_NAMES[RESTO_COUNT];

// Addresses built from the host settings, so they are read when needed, not before main.
QUrl CAMIPRO_URL();
QString RESTO_FEED_URL();
