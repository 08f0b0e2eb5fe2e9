#pragma once

#include "schedule/event.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;
class QTemporaryDir;

namespace TestSupport {

// Pins what every test relies on: offscreen, test-mode standard paths, a fresh data folder
// in a temporary directory, the time zone and the locale. Call from initTestCase().
void pinEnvironment(QTemporaryDir* dataDir);

// Answers the next modal widget from the event loop: the function gets it once it shows.
void whenModal(std::function<void(QWidget*)> answer, int timeoutMs = 10000);

// Clicks the button of the next QMessageBox (a QMessageBox::StandardButton), or rejects it
// with -1; answers a QInputDialog with the given text (or cancels with a null string).
void answerMessageBox(int standardButton);
void answerInputDialog(const QString& text);
void answerIntDialog(int value);

// An event of the timetable with the fields tests care about.
Event makeEvent(const QString& name, const QDateTime& start, const QDateTime& end,
                Event::Type type = Event::Course, const QStringList& locations = {},
                const QStringList& notes = {});

// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString& path);

// A self-signed certificate made now with openssl, valid from `notBefore` to `notAfter`, with
// the subject alternative names given in openssl's form ("IP:127.0.0.1,DNS:localhost"). Writes
// `folder`/`name`.pem and `folder`/`name`.key; returns the certificate's file, empty on failure
// (with openssl's words in the test log).
QString makeCertificate(const QString& folder, const QString& name, const QString& altNames,
                        const QDateTime& notBefore, const QDateTime& notAfter);

} // namespace TestSupport
