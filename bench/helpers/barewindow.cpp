// The lower bound of a start: a bare Qt Widgets program that shows a QMainWindow with a label at
// 800 x 480 and quits right after its first paint, as the program does when the start-up
// benchmark asks it to; with --stay it stays open, as the program does for a user.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

namespace {

class QuitAfterPaint : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* label = new QLabel(QStringLiteral("Velmora"));
    window.setCentralWidget(label);
    QuitAfterPaint quitter;
    if (!app.arguments().contains(QStringLiteral("--stay")))
        label->installEventFilter(&quitter);
    window.resize(800, 480);
    window.show();
    return app.exec();
}
