#include "testsupport.h"

#include "app/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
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

namespace {
bool runOpenssl(const QStringList& arguments, const QString& workingFolder)
{
    QProcess openssl;
    openssl.setWorkingDirectory(workingFolder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStandardPaths::findExecutable(QStringLiteral("openssl")), arguments);
    if (openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0)
        return true;
    qWarning().noquote() << "openssl" << arguments.join(QLatin1Char(' ')) << openssl.readAll();
    return false;
}
} // namespace

QString makeCertificate(const QString& folder, const QString& name, const QString& altNames,
                        const QDateTime& notBefore, const QDateTime& notAfter)
{
    // "req -x509" only counts days from now; "ca -selfsign" takes any start and end.
    const QString work = folder + QLatin1Char('/') + name + QStringLiteral(".ca");
    if (!QDir().mkpath(work))
        return QString();
    QFile config(work + QStringLiteral("/ca.cnf"));
    QFile index(work + QStringLiteral("/index.txt"));
    QFile serial(work + QStringLiteral("/serial"));
    if (!config.open(QIODevice::WriteOnly) || !index.open(QIODevice::WriteOnly) || !serial.open(QIODevice::WriteOnly))
        return QString();
    config.write("[ca]\ndefault_ca = test\n"
                 "[test]\ndatabase = index.txt\nnew_certs_dir = .\nserial = serial\ndefault_md = sha256\n"
                 "policy = any\ncopy_extensions = copy\nunique_subject = no\n"
                 "[any]\ncommonName = supplied\n");
    // Distinct serials, so that no client takes two of these certificates for one.
    static int serials = 0;
    const qulonglong number = qulonglong(QDateTime::currentMSecsSinceEpoch()) * 256 + qulonglong(++serials % 256);
    serial.write(QString::asprintf("%016llx\n", number).toLatin1());
    config.close();
    index.close();
    serial.close();

    const QString key = folder + QLatin1Char('/') + name + QStringLiteral(".key");
    const QString certificate = folder + QLatin1Char('/') + name + QStringLiteral(".pem");
    const auto stamp = [](const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('Z'); };
    const bool made =
        runOpenssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-subj"), QStringLiteral("/O=Velmora tests/CN=") + name, QStringLiteral("-addext"),
                    QStringLiteral("subjectAltName=") + altNames, QStringLiteral("-keyout"), key, QStringLiteral("-out"),
                    QStringLiteral("request.csr")},
                   work)
        && runOpenssl({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"), QStringLiteral("ca.cnf"),
                       QStringLiteral("-selfsign"), QStringLiteral("-keyfile"), key, QStringLiteral("-in"),
                       QStringLiteral("request.csr"), QStringLiteral("-startdate"), stamp(notBefore),
                       QStringLiteral("-enddate"), stamp(notAfter), QStringLiteral("-notext"), QStringLiteral("-out"),
                       certificate},
                      work);
    return made ? certificate : QString();
}

} // namespace TestSupport
