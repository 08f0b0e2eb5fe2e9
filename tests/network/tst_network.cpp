/*
 * Runs the program's NetworkAccess against a simulated server inside the test process and checks
 * what a caller sees of time limits, redirects, body size limits and the certificate rule.
 * DoorPages supplies answers whose size, pace and redirect count are set by the URL. The request
 * tests fetch them through a fresh NetworkAccess, mostly by way of getAndWait, which turns a reply
 * into an error and a body. The certificate tests open no connection: they write PEM files, name
 * them in the settings and question TrustedCertificates directly. The simulator and the settings
 * are shared by the tests, so init() puts back what an earlier test changed.
 */
#include "campussim.h"
#include "request.h"
#include "response.h"
#include "service.h"
#include "testsupport.h"

#include "platform/networkaccess.h"
#include "platform/trustedcertificates.h"
#include "platform/webpage.h"

#include <QFile>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets a Fault be kept as a meta type, which the "fault" column of boundedWait_data() and its
// QFETCH need.
Q_DECLARE_METATYPE(CampusSim::Fault)

namespace {

const int ReplyWait = 20000;

// Pages of our own on the simulator:
//   /door/redirect/<n>        n redirects, then a page saying "arrived"
//   /door/body?size=<n>       n bytes
//   /door/deflated?size=<n>   n bytes once inflated, sent compressed (a few hundred bytes)
//   /door/trickle             a page of 64 KiB sent 1 KiB every 50 ms
class DoorPages : public CampusSim::Service
{
public:
    QString name() const override { return QStringLiteral("door"); }

    bool handles(const CampusSim::Request& request) const override
    {
        return request.path.startsWith("/door/");
    }

    CampusSim::Response respond(const CampusSim::Request& request) override
    {
        using CampusSim::Response;
        if (request.path.startsWith("/door/redirect/")) {
            // The prefix is 15 characters long, so the rest is the count. /door/redirect/2 leads
            // to /1, then to /0, which answers with the page: two redirects in all. Text that is
            // not a number converts to 0 and gets the page at once.
            const int left = request.path.mid(15).toInt();
            if (left == 0)
                return Response::html(QStringLiteral("<p>arrived</p>"));
            return Response::redirect("/door/redirect/" + QByteArray::number(left - 1));
        }
        if (request.path == "/door/trickle") {
            // 64 pieces of 1024 bytes, 50 ms apart, take about 3.2 s: several times the 400 ms
            // that boundedWait() allows, yet with no long pause between two pieces.
            Response r = Response::bytes(QByteArray(64 * 1024, 'x'), "text/plain");
            r.trickleBytes = 1024;
            r.trickleIntervalMs = 50;
            return r;
        }
        // Any path under /door/ not matched above comes here. A size that does not parse counts as
        // 0 and gives an empty body.
        const QByteArray body(request.queryValue(QStringLiteral("size")).toLongLong(), 'x');
        if (request.path == "/door/deflated") {
            // qCompress gives zlib's format, which is what "deflate" means, after a length of its own.
            Response r = Response::bytes(qCompress(body, 9).mid(4), "application/octet-stream");
            // Without this header the client would take the compressed bytes for the body itself
            // and have nothing to inflate, so the deflated rows of bodySizeCap() would no longer
            // test the inflated size.
            r.headers.append({QByteArray("Content-Encoding"), QByteArray("deflate")});
            return r;
        }
        return Response::bytes(body, "application/octet-stream");
    }
};

// What is left of a reply once it has been deleted: getAndWait() copies both values out before its
// reply goes out of scope.
struct Result
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

// Sends a GET and runs the event loop until the reply finishes or ReplyWait is over. The reply
// belongs to this function and is deleted on return, also when it is still running.
Result getAndWait(QNetworkAccessManager* manager, const QUrl& url)
{
    std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    Result result;
    // A reply that has already finished will not emit the signal again, so waiting for it would
    // use up the whole ReplyWait; hence the question to the reply first.
    if (!reply->isFinished() && !finished.wait(ReplyWait)) {
        // The helper's own verdict, with an empty body. It differs from the OperationCanceledError
        // the tests expect when NetworkAccess ends a request, so a limit that did not work cannot
        // pass for one that did.
        result.error = QNetworkReply::TimeoutError;
        return result;
    }
    result.error = reply->error();
    result.body = reply->readAll();
    qDebug() << url << result.error << result.body.size() << "bytes";
    return result;
}

} // namespace

class TestNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void plainRequestsAnswer();
    void boundedWait_data();
    void boundedWait();
    void redirects_data();
    void redirects();
    void bodySizeCap_data();
    void bodySizeCap();
    void trustRule_data();
    void trustRule();
    void trustedFileReadAgainWhenChanged();

private:
    QTemporaryDir dataDir;
    CampusSim::Server sim;
    // Written by trustRule_data() and read by trustRule(). Qt Test calls the data function before
    // init(), and init() removes the setting, so the path is kept here and each row sets it anew.
    QString ruleTrustedFile;
};

void TestNetwork::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    sim.addService(new DoorPages);
    QVERIFY(sim.start());
}

// Runs before each data row as well as before each plain test. The reset stands here and not at
// the end of the tests because a failing check returns early and would skip it; a leftover Hang or
// 400 ms limit would then fail the tests that follow.
void TestNetwork::init()
{
    sim.setFault(CampusSim::Fault::None);
    QSettings().remove(QStringLiteral("network/timeout_ms"));
    QSettings().remove(QStringLiteral("tls/trusted_certificates"));
}

// Checked after the last test, so it covers the requests of the whole run.
void TestNetwork::cleanupTestCase()
{
    QVERIFY2(!WebPage::engineCreated(), "a plain request started the web engine");
}

void TestNetwork::plainRequestsAnswer()
{
    NetworkAccess door;
    const Result plain = getAndWait(&door, sim.httpUrl(QStringLiteral("/door/body?size=10")));
    QCOMPARE(plain.error, QNetworkReply::NoError);
    QCOMPARE(plain.body, QByteArray(10, 'x'));

    std::unique_ptr<QNetworkReply> posted(door.post(QNetworkRequest(sim.httpUrl(QStringLiteral("/door/body?size=3"))),
                                                    QByteArray("a=1")));
    QSignalSpy finished(posted.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(ReplyWait));
    QCOMPARE(posted->error(), QNetworkReply::NoError);
    QCOMPARE(posted->readAll(), QByteArray("xxx"));
}

void TestNetwork::boundedWait_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<CampusSim::Fault>("fault");
    QTest::newRow("no answer") << QStringLiteral("/door/body?size=10") << CampusSim::Fault::Hang;
    // Bytes keep coming, so a transfer timeout alone would never end it.
    QTest::newRow("body trickled for longer") << QStringLiteral("/door/trickle") << CampusSim::Fault::None;
}

// Holds the wait between two bounds: at least the 400 ms configured, and less than ReplyWait,
// after which getAndWait() would report TimeoutError instead.
void TestNetwork::boundedWait()
{
    QFETCH(QString, path);
    QFETCH(CampusSim::Fault, fault);
    // Stored before the NetworkAccess is built, so the limit is in place whether it is read at
    // construction or at the request.
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 400);
    sim.setFault(fault);
    NetworkAccess door;
    QElapsedTimer clock;
    clock.start();
    const Result result = getAndWait(&door, sim.httpUrl(path));
    QCOMPARE(result.error, QNetworkReply::OperationCanceledError);
    // The clock started before the request was sent, so a smaller value means that it was
    // cancelled too early or for another reason than the limit.
    QVERIFY(clock.elapsed() >= 400);
}

// The counts derive from MaxRedirects, so the rows stay on both sides of the limit when it
// changes.
void TestNetwork::redirects_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::newRow("none") << 0 << QNetworkReply::NoError;
    QTest::newRow("as many as allowed") << NetworkAccess::MaxRedirects << QNetworkReply::NoError;
    QTest::newRow("one too many") << NetworkAccess::MaxRedirects + 1 << QNetworkReply::TooManyRedirectsError;
}

void TestNetwork::redirects()
{
    QFETCH(int, count);
    QFETCH(QNetworkReply::NetworkError, error);
    NetworkAccess door;
    const Result result = getAndWait(&door, sim.httpUrl(QStringLiteral("/door/redirect/%1").arg(count)));
    QCOMPARE(result.error, error);
    // Compares two truths: the last page must be there on success and must not be there after too
    // many redirects.
    QCOMPARE(result.body.contains("arrived"), error == QNetworkReply::NoError);
}

void TestNetwork::bodySizeCap_data()
{
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    // 65536 bytes. The plain rows ask for 65536 and 65537, one on each side of the limit.
    const qint64 cap = 64 * 1024;
    QTest::newRow("exactly the cap") << cap << QStringLiteral("/door/body?size=%1").arg(cap) << QNetworkReply::NoError;
    QTest::newRow("announced above the cap")
        << cap << QStringLiteral("/door/body?size=%1").arg(cap + 1) << QNetworkReply::OperationCanceledError;
    QTest::newRow("compressed, within the cap once inflated")
        << cap << QStringLiteral("/door/deflated?size=%1").arg(cap) << QNetworkReply::NoError;
    // 40 times the cap is 2621440 bytes inflated, but equal bytes compress to a small fraction of
    // the cap. Counting only the bytes transferred would let this one through.
    QTest::newRow("compressed, above the cap once inflated")
        << cap << QStringLiteral("/door/deflated?size=%1").arg(40 * cap) << QNetworkReply::OperationCanceledError;
    QTest::newRow("default cap")
        << NetworkAccess::DefaultMaxBodySize
        << QStringLiteral("/door/body?size=%1").arg(NetworkAccess::DefaultMaxBodySize + 1)
        << QNetworkReply::OperationCanceledError;
}

// A body within the cap must arrive whole. For one above it the number of bytes already received
// is not fixed, so only the upper bound is checked.
void TestNetwork::bodySizeCap()
{
    QFETCH(qint64, cap);
    QFETCH(QString, path);
    QFETCH(QNetworkReply::NetworkError, error);
    NetworkAccess door;
    // Looked at before the setter, as the "default cap" row then sets the same value again.
    QCOMPARE(door.maxBodySize(), NetworkAccess::DefaultMaxBodySize);
    door.setMaxBodySize(cap);
    const Result result = getAndWait(&door, sim.httpUrl(path));
    QCOMPARE(result.error, error);
    if (error == QNetworkReply::NoError)
        QCOMPARE(result.body, QByteArray(cap, 'x'));
    else
        QVERIFY(result.body.size() <= cap);
}

void TestNetwork::trustRule_data()
{
    QTest::addColumn<QStringList>("chainFiles");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("secondsFromNow");
    QTest::addColumn<bool>("accepted");

    // The certificates are valid from one day before to one day after this moment. The "expired"
    // and "not yet valid" rows move the time asked about by two days, which puts it a day outside
    // either end.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString folder = dataDir.path();
    const QString good = TestSupport::makeCertificate(folder, QStringLiteral("rule-good"),
                                                      QStringLiteral("IP:127.0.0.1,DNS:campus.test"),
                                                      now.addDays(-1), now.addDays(1));
    const QString stranger = TestSupport::makeCertificate(folder, QStringLiteral("rule-stranger"),
                                                          QStringLiteral("IP:127.0.0.1,DNS:campus.test"),
                                                          now.addDays(-1), now.addDays(1));
    const QString byName = TestSupport::makeCertificate(folder, QStringLiteral("campus.test"),
                                                        QStringLiteral("DNS:elsewhere.test"), now.addDays(-1),
                                                        now.addDays(1));
    QVERIFY(!good.isEmpty() && !stranger.isEmpty() && !byName.isEmpty());
    // The trusted file holds the good one and the one that names another host only in its
    // common name; the stranger is not trusted.
    QFile trusted(folder + QStringLiteral("/rule-trusted.pem"));
    QVERIFY(trusted.open(QIODevice::WriteOnly));
    trusted.write(TestSupport::readAll(good) + TestSupport::readAll(byName));
    // The content is flushed when the QFile goes out of scope at the end of this function, which
    // is before the first row reads it.
    ruleTrustedFile = trusted.fileName();

    const int day = 24 * 3600;
    QTest::newRow("trusted, IP address") << QStringList{good} << QStringLiteral("127.0.0.1") << 0 << true;
    QTest::newRow("trusted, DNS name") << QStringList{good} << QStringLiteral("campus.test") << 0 << true;
    QTest::newRow("DNS name in other case, final dot") << QStringList{good} << QStringLiteral("CAMPUS.Test.") << 0 << true;
    QTest::newRow("another DNS name") << QStringList{good} << QStringLiteral("other.test") << 0 << false;
    QTest::newRow("a name below the listed one") << QStringList{good} << QStringLiteral("www.campus.test") << 0 << false;
    QTest::newRow("another IP address") << QStringList{good} << QStringLiteral("127.0.0.2") << 0 << false;
    // This certificate is in the trusted file, so the refusal can only come from the host name.
    QTest::newRow("host only in the common name") << QStringList{byName} << QStringLiteral("campus.test") << 0 << false;
    QTest::newRow("expired") << QStringList{good} << QStringLiteral("127.0.0.1") << 2 * day << false;
    QTest::newRow("not yet valid") << QStringList{good} << QStringLiteral("127.0.0.1") << -2 * day << false;
    QTest::newRow("not trusted") << QStringList{stranger} << QStringLiteral("127.0.0.1") << 0 << false;
    // The same two certificates as in the next row, in the other order: the first in the chain is
    // the one that has to be trusted, and a trusted one further back does not help.
    QTest::newRow("trusted one appended after the server's own")
        << QStringList{stranger, good} << QStringLiteral("127.0.0.1") << 0 << false;
    QTest::newRow("trusted one first, anything after") << QStringList{good, stranger} << QStringLiteral("127.0.0.1")
                                                       << 0 << true;
    QTest::newRow("no certificate") << QStringList{} << QStringLiteral("127.0.0.1") << 0 << false;
}

void TestNetwork::trustRule()
{
    QFETCH(QStringList, chainFiles);
    QFETCH(QString, host);
    QFETCH(int, secondsFromNow);
    QFETCH(bool, accepted);
    QSettings().setValue(QStringLiteral("tls/trusted_certificates"), ruleTrustedFile);
    QList<QSslCertificate> chain;
    for (const QString& file : chainFiles)
        chain += QSslCertificate::fromPath(file);
    // An unreadable file gives no certificate, and an empty chain is refused as well. Without this
    // check the rows that expect a refusal could pass for the wrong reason.
    QCOMPARE(chain.size(), chainFiles.size());
    const QUrl url(QStringLiteral("https://%1:4443/client/").arg(host));
    // The time is an argument, so one certificate serves for the valid, expired and not yet valid
    // rows.
    QCOMPARE(TrustedCertificates::accepts(chain, url, QDateTime::currentDateTimeUtc().addSecs(secondsFromNow)), accepted);
}

// Goes through the changes after which the file must be read again, one at a time: modification
// time, size, removal, return and another path. Each step builds on the state the one before left,
// so their order matters.
void TestNetwork::trustedFileReadAgainWhenChanged()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QSslCertificate> made;
    for (const QString& name : {QStringLiteral("reread-a"), QStringLiteral("reread-b"), QStringLiteral("reread-c")}) {
        const QString file = TestSupport::makeCertificate(dataDir.path(), name, QStringLiteral("IP:127.0.0.1"),
                                                          now.addDays(-1), now.addDays(1));
        QVERIFY(!file.isEmpty());
        made += QSslCertificate::fromPath(file);
    }
    QCOMPARE(made.size(), 3);
    const QString trustedFile = dataDir.filePath(QStringLiteral("reread.pem"));
    // Replaces the trusted file and gives it a chosen modification time, so that time and size can
    // be changed independently of each other.
    const auto write = [&](const QList<QSslCertificate>& certificates, const QDateTime& modified) {
        QFile file(trustedFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QSslCertificate& certificate : certificates)
            file.write(certificate.toPem());
        // Closed before the time is set, because buffered bytes written later would move the
        // modification time again. It is reopened for reading only, as setFileTime() needs an open
        // file.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    // A fixed time in the past, which the overwriting below can restore exactly; the time of
    // writing could not be relied on to stay the same.
    const QDateTime first = QDateTime::currentDateTime().addSecs(-100);

    // init() has removed the setting, so no file is named and the list is empty.
    QCOMPARE(TrustedCertificates::certificates(), QList<QSslCertificate>());
    write({made[0]}, first);
    QSettings().setValue(QStringLiteral("tls/trusted_certificates"), trustedFile);
    QCOMPARE(TrustedCertificates::certificates(), QList<QSslCertificate>{made[0]});

    // Overwritten with as many other bytes, at the same time: still what was read before, which
    // shows that the file is not read for every question.
    {
        QFile file(trustedFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Dashes alone are no certificate, so reading the file again would give an empty list, not
        // made[0].
        file.write(QByteArray(made[0].toPem().size(), '-'));
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(first, QFileDevice::FileModificationTime));
    }
    QCOMPARE(TrustedCertificates::certificates(), QList<QSslCertificate>{made[0]});
    // A new modification time is noticed,
    write({made[1]}, first.addSecs(10));
    QCOMPARE(TrustedCertificates::certificates(), QList<QSslCertificate>{made[1]});
    // so is a new size,
    write({made[1], made[2]}, first.addSecs(10));
    // The time is still first plus 10 s, as in the step before; only the second certificate makes
    // the file longer.
    QCOMPARE(TrustedCertificates::certificates(), (QList<QSslCertificate>{made[1], made[2]}));
    // a file removed, and another file named.
    QVERIFY(QFile::remove(trustedFile));
    QCOMPARE(TrustedCertificates::certificates(), QList<QSslCertificate>());
    // The file comes back with an older time than it had before its removal, and is still taken
    // up: a change need not be towards a later time.
    write({made[2]}, first);
    QCOMPARE(TrustedCertificates::certificates(), QList<QSslCertificate>{made[2]});
    QSettings().setValue(QStringLiteral("tls/trusted_certificates"), sim.certificateFile());
    QCOMPARE(TrustedCertificates::certificates(), QSslCertificate::fromPath(sim.certificateFile()));
}

VELMORA_GUILESS_TEST_MAIN(TestNetwork)

#include "tst_network.moc"
