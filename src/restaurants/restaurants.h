#pragma once

#include <QString>

// The campus restaurants. Every part of the menus identifies a restaurant by its index in
// these parallel tables, so their order is fixed.
inline constexpr int RESTO_COUNT = 12;
extern const char* const RESTO_NAMES[RESTO_COUNT];      // UTF-8
extern const char* const RESTO_FEED_NAMES[RESTO_COUNT];  // as the feed service knows them

// The feed service's address up to the restaurant's feed name, built from "hosts/restaurants"
// when asked for, so that the host setting is read after main has named the settings store.
QString RESTO_FEED_URL();
