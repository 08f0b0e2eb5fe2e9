#include "testsupport.h"

#include "app/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>

namespace TestSupport {

void pinEnvironment(QTemporaryDir* dataDir)
{
    // Central European time, as on the campus: winter dates are UTC+1, summer dates UTC+2.
    qputenv("TZ", "Europe/Zurich");
    tzset();
    QStandardPaths::setTestModeEnabled(true);
    Startup::setApplicationNames();
    // Test programs run side by side: each keeps its settings in its own folder and starts
    // from a clean store.
    static QTemporaryDir ownFolder;
    const QString folder = dataDir ? dataDir->path() : ownFolder.path();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/settings"));
    QSettings().clear();
    QSettings().sync();
    qputenv("VELMORA_DATA_DIR", folder.toUtf8() + '/');
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void whenModal(std::function<void(QWidget*)> answer, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            answer(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start();
}

void answerMessageBox(int standardButton)
{
    whenModal([standardButton](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        if (standardButton < 0) {
            box->reject();
            return;
        }
        if (QAbstractButton* button = box->button(QMessageBox::StandardButton(standardButton)))
            button->click();
        else
            box->reject();
    });
}

void answerInputDialog(const QString& text)
{
    whenModal([text](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (!dialog) {
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            return;
        }
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

void answerIntDialog(int value)
{
    whenModal([value](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (!dialog) {
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            return;
        }
        dialog->setIntValue(value);
        dialog->accept();
    });
}

Event makeEvent(const QString& name, const QDateTime& start, const QDateTime& end, Event::Type type,
                const QStringList& locations, const QStringList& notes)
{
    Event event;
    event.name = name;
    event.start = start;
    event.end = end;
    event.type = type;
    event.locations = locations;
    event.notes = notes;
    return event;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace TestSupport
