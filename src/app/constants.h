#pragma once

#include <QString>
#include <QUrl>

// Addresses built from the host settings, so they are read when needed, not before main.
QUrl CAMIPRO_URL();
