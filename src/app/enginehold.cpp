#include "app/enginehold.h"

#include "platform/settings.h"
#include "platform/webpage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// A window that is never painted (started minimised) must not keep the cards waiting.
constexpr int UnpaintedReleaseMs = 3000;

class FirstPaintWatcher : public QObject
{
public:
    explicit FirstPaintWatcher(QWidget* home)
        : QObject(home)
    {
        home->installEventFilter(this);
        QTimer::singleShot(UnpaintedReleaseMs, this, &FirstPaintWatcher::release);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the paint before the widget does: the release waits until the event
        // loop is back, when the painted window has been handed to the screen.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &FirstPaintWatcher::release);
        }
        return false;
    }

private:
    void release()
    {
        if (released)
            return;
        released = true;
        WebPage::releaseEngine();
        if (Settings::value(Settings::AutoUpdate))
            WebPage::startEngine();
        if (!qEnvironmentVariableIsEmpty("VELMORA_QUIT_AFTER_FIRST_PAINT"))
            QCoreApplication::quit();
        deleteLater();
    }

    bool released = false;
};

} // namespace

namespace Startup {

void holdWebEngine()
{
    WebPage::holdEngine();
}

void releaseWebEngineAfterFirstPaint(QWidget* home)
{
    new FirstPaintWatcher(home);
}

} // namespace Startup
