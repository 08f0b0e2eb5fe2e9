#include "campuscard/camiprowidget.h"

#include "campuscard/camipropages.h"
#include "campuscard/gaspardialog.h"
#include "campuscard/logging.h"
#include "campuscard/loginscript.h"
#include "platform/locations.h"
#include "platform/networkwatcher.h"
#include "platform/securestore.h"
#include "platform/settings.h"
#include "platform/webpage.h"
#include "widgets/style.h"

#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QSslSocket>
#include <QVariant>

namespace {
} // namespace

CamiproWidget::CamiproWidget(QWidget* parent, int errorDisplayMs, bool autoUpdate, NetworkWatcher* network)
    : QFrame(parent)
    , balance(-1)
    , stage(Stage::Idle)
    , state(PressToConfig)
    , grid(nullptr)
    , caption(nullptr)
    , balanceLabel(nullptr)
    , statusIcon(nullptr)
    , infoLabel(nullptr)
    , webView(nullptr)
    , store(new SecureStore(SecureStore::campusLoginKey(), this))
    , network(network)
    , autoUpdating(autoUpdate)
{
    setObjectName(QStringLiteral("camiprowidget"));
    Style::apply(this, QStringLiteral(":/style/camiprowidget.css"));

    const int stored = Settings::value(Settings::CampusCardBalance);
    balance = stored >= 0 ? stored : -1;

    webView = new WebPage(this);
    // The campus login may be served from the institution's host.
    webView->allowHosts(CamiproPages::loginHosts());
    grid = new QGridLayout(this);

    caption = new QLabel(tr("Camipro"), this);
    caption->setObjectName(QStringLiteral("caption"));
    grid->addWidget(caption, 0, 0, 1, 2);

    balanceLabel = new QLabel(this);
    balanceLabel->setObjectName(QStringLiteral("balance"));
    balanceLabel->setTextFormat(Qt::PlainText);
    grid->addWidget(balanceLabel, 1, 0, 1, 2, Qt::AlignCenter);

    statusIcon = new StatusIcon(this, errorDisplayMs);
    connect(statusIcon, &StatusIcon::errorDisplayEnded, this, &CamiproWidget::goNormal);

    infoLabel = new QLabel(this);
    infoLabel->setObjectName(QStringLiteral("info"));
    infoLabel->setTextFormat(Qt::PlainText);
    infoLabel->setWordWrap(true);
    infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(infoLabel, 2, 1);
    setAccessibleName(tr("Campus card balance"));

    connect(webView, &WebPage::loadFinished, this, &CamiproWidget::onPageLoaded);

    loginTimer.setSingleShot(true);
    connect(&loginTimer, &QTimer::timeout, this, &CamiproWidget::onLoginTimeout);

    if (network)
        connect(network, &NetworkWatcher::cameBack, this, &CamiproWidget::onCameBack);

    goNormal();
    if (!autoUpdating)
        return;
    // Asked only for an update at start: the first question loads the system's reachability
    // backend, which a start without automatic updates does without.
    if (!inReach()) {
        stage = Stage::AwaitingService;
        return;
    }
    updateAutomatically();
}

CamiproWidget::~CamiproWidget()
{
    SecureStore::wipe(password);
}

void CamiproWidget::setScale(qreal scale)
{
    Style::apply(this, QStringLiteral(":/style/camiprowidget.css"), scale);
    statusIcon->setScale(scale);
}

int CamiproWidget::currentState() const
{
    return state;
}

void CamiproWidget::setAutoUpdate(bool on)
{
    autoUpdating = on;
    // From now on the service's returns are told to the card.
    if (on)
        inReach();
}

bool CamiproWidget::autoUpdate() const
{
    return autoUpdating;
}

void CamiproWidget::setReturnInterval(int ms)
{
    returns.setInterval(ms);
}

int CamiproWidget::currentStep() const
{
    switch (stage) {
    case Stage::AfterLogin:
        return AfterLogin;
    case Stage::LoggingOut:
    case Stage::UpdateAfterLogout:
    case Stage::LoggedOut:
        return LogoutPage;
    default:
        return EntryPage;
    }
}

bool CamiproWidget::awaitingPage() const
{
    return stage == Stage::EntryPage || stage == Stage::AfterLogin || stage == Stage::LoggingOut
            || stage == Stage::UpdateAfterLogout;
}

void CamiproWidget::clearPassword()
{
    SecureStore::wipe(password);
    GasparDialog::eraseRememberedPassword(store);
}

bool CamiproWidget::inReach() const
{
    return !network || network->reaches(Locations::host(Settings::CampusCardHost));
}

void CamiproWidget::onCameBack(const QString& host)
{
    if (host != Locations::host(Settings::CampusCardHost) || !autoUpdating)
        return;
    // Back in reach: the update that start-up could not make, or one with the password of this
    // run. A password that the user did not give in this run is not asked for at every return
    // of the network.
    if (stage == Stage::AwaitingService) {
        stage = Stage::Idle;
        updateAutomatically();
        return;
    }
    if (returns.due() && !password.isEmpty() && state != Updating)
        onReload();
}

void CamiproWidget::updateAutomatically()
{
    if (!password.isEmpty() || !Settings::value(Settings::LegacyPassword).isEmpty()) {
        onReload();
        return;
    }
    // The secure store answers later: the card shows what it knows meanwhile, and updates once
    // the answer tells that a password is remembered, unless the user has started one since.
    QPointer<CamiproWidget> self(this);
    const quint64 asked = updateCount;
    GasparDialog::readRememberedPassword(store, [self, asked](const QString& remembered) {
        if (self && !remembered.isEmpty() && self->updateCount == asked && self->inReach())
            self->onReload();
    });
}

void CamiproWidget::onReload()
{
    if (!inReach()) {
        showFailure(tr("Offline"));
        return;
    }
    // Asked when the card first goes to its HTTPS service rather than when it is built: the
    // question loads the TLS library, which a start that never reaches the service does without.
    static const bool sslChecked = [] {
        if (!QSslSocket::supportsSsl())
            qCWarning(campusCardLog, "Warning, SSL not supported !");
        return true;
    }();
    Q_UNUSED(sslChecked);
    ++updateCount;
    returns.refreshed();
    loginTimer.stop();
    goUpdating();
    // The new update waits for the logout to end (within the bounded wait): a logout cut short
    // may never reach the service, and the session would stay open there.
    if ((stage == Stage::LoggingOut || stage == Stage::UpdateAfterLogout) && webView->isLoading()) {
        stage = Stage::UpdateAfterLogout;
        return;
    }
    stage = Stage::EntryPage;
    webView->load(CAMIPRO_URL());
}

void CamiproWidget::goPressToConfig()
{
    state = PressToConfig;
    statusIcon->hideStatus();
    balanceLabel->hide();
    infoLabel->setText(tr("Press to configure."));
    describe();
}

void CamiproWidget::goUpdating()
{
    state = Updating;
    statusIcon->showLoading();
    balanceLabel->hide();
    infoLabel->setText(tr("Updating...\nPress to abort."));
    describe();
}

void CamiproWidget::goNormal()
{
    if (balance < 0) {
        goPressToConfig();
        return;
    }
    state = Normal;
    statusIcon->hideStatus();
    balanceLabel->setText(QString::number(balance / 100.0, 'f', 2) + QStringLiteral(" CHF"));
    balanceLabel->show();
    if (Settings::contains(Settings::CampusCardDate)) {
        const QDateTime date = Settings::value(Settings::CampusCardDate);
        //: When the balance was read (QLocale's date pattern): "7 March, 08:42" in English.
        const QString when = QLocale().toString(date, tr("d MMMM, hh:mm"));
        infoLabel->setText(tr("Last updated %1.\nPress to update.").arg(when));
    } else {
        qCDebug(campusCardLog, "goNormal() called, but no camipro_date !");
        infoLabel->clear();
    }
    describe();
}

void CamiproWidget::goError()
{
    showFailure(tr("Loading failed !"));
}

void CamiproWidget::showFailure(const QString& text)
{
    state = Error;
    statusIcon->showError();
    balanceLabel->hide();
    infoLabel->setText(text);
    describe();
}

void CamiproWidget::describe()
{
    QStringList shown;
    if (!balanceLabel->isHidden())
        shown << balanceLabel->text();
    if (!infoLabel->text().isEmpty())
        shown << infoLabel->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
    setAccessibleDescription(shown.join(QStringLiteral(". ")));
}

void CamiproWidget::onPageLoaded(bool ok, const QString& html)
{
    // Pages the card did not ask for (one that the page opens by itself while the credentials
    // dialog is up, or after the logout) are not read.
    if (!awaitingPage())
        return;
    if (stage == Stage::UpdateAfterLogout) {
        stage = Stage::Idle;
        onReload();
        return;
    }
    loginTimer.stop();
    if (!ok) {
        qCDebug(campusCardLog, "onPageLoaded(false)");
        stage = Stage::Idle;
        webView->close();
        goError();
        return;
    }
    switch (stage) {
    case Stage::EntryPage:
        fillLoginForm(html);
        break;
    case Stage::AfterLogin:
        readPageAfterLogin(html);
        break;
    default:
        // The logout ends the session's pages: the last one's scripts stop with it.
        stage = Stage::LoggedOut;
        webView->close();
        break;
    }
}

void CamiproWidget::fillLoginForm(const QString& html)
{
    if (!CamiproPages::isLoginPage(html)) {
        qCDebug(campusCardLog, "Already on the right page !");
        readCamiproStatus(html);
        return;
    }
    stage = Stage::LoginForm;
    // A login page that came from anywhere but the campus hosts over HTTPS gets nothing, and
    // the user is not asked for a password for it.
    if (!CamiproPages::mayReceiveCredentials(webView->url(), CamiproPages::loginHosts())) {
        qCDebug(campusCardLog, "Login page not on the campus card service.");
        stage = Stage::Idle;
        webView->close();
        goError();
        return;
    }

    checkLoginForm(updateCount);
}

void CamiproWidget::checkLoginForm(quint64 run)
{
    loginTimer.start(Locations::networkTimeoutMs());
    QPointer<CamiproWidget> self(this);
    webView->runJavaScript(LoginScript::formReady(QStringLiteral("username"), QStringLiteral("password"),
                                                  QStringLiteral("submit"),
                                                  CamiproPages::origins(CamiproPages::loginHosts())),
                           [self, run](const QVariant& ready) {
                               if (self && run == self->updateCount)
                                   self->onLoginFormChecked(ready.toBool());
                           });
}

void CamiproWidget::onLoginFormChecked(bool ready)
{
    loginTimer.stop();
    // Nobody is asked for a password that the page could not take.
    if (!ready) {
        qCDebug(campusCardLog, "Login form not found.");
        stage = Stage::Idle;
        webView->close();
        goError();
        return;
    }
    const quint64 run = updateCount;
    if (password.isEmpty()) {
        QPointer<CamiproWidget> self(this);
        bool validated = false;
        {
            GasparDialog dialog(&username, &password, &validated, this);
            dialog.exec();
        }
        if (!self || run != updateCount)
            return;
        if (!validated) {
            stage = Stage::Idle;
            webView->close();
            goNormal();
            return;
        }
    }
    // Scripts run in the order sent, in the document shown when each arrives; each one checks
    // again where it runs, in case the page moved on while the dialog was up.
    const QStringList origins = CamiproPages::origins(CamiproPages::loginHosts());
    const QString submit = QStringLiteral("submit");
    setElementValue(webView, QStringLiteral("username"), username, submit, origins);
    setElementValue(webView, QStringLiteral("password"), password, submit, origins);
    clickElement(webView, submit, origins);
    stage = Stage::AfterLogin;
    loginTimer.start(Locations::networkTimeoutMs());
}

void CamiproWidget::readPageAfterLogin(const QString& html)
{
    if (CamiproPages::isStatusPage(html)) {
        readCamiproStatus(html);
        return;
    }
    qCDebug(campusCardLog, "Bad page.");
    // The login page again: the service refused the credentials. They are not sent a second
    // time; the next update asks for the password (a remembered one fills the dialog).
    if (CamiproPages::isLoginPage(html))
        SecureStore::wipe(password);
    goError();
    logOut();
}

void CamiproWidget::readCamiproStatus(const QString& html)
{
    if (!CamiproPages::isStatusPage(html)) {
        qCDebug(campusCardLog, "Bad page.");
        goError();
        logOut();
        return;
    }
    const int cents = CamiproPages::balanceCents(html);
    if (cents < 0) {
        qCDebug(campusCardLog, "regexp not found !");
        goError();
    } else {
        balance = cents;
        Settings::setValue(Settings::CampusCardBalance, cents);
        Settings::setValue(Settings::CampusCardDate, QDateTime::currentDateTime());
        goNormal();
    }
    logOut();
}

void CamiproWidget::logOut()
{
    stage = Stage::LoggingOut;
    webView->load(CamiproPages::logoutUrl());
}

void CamiproWidget::abort()
{
    ++updateCount;
    stage = Stage::Idle;
    loginTimer.stop();
    webView->close();
    goNormal();
}

void CamiproWidget::onLoginTimeout()
{
    qCDebug(campusCardLog, "No answer to the login.");
    ++updateCount;
    stage = Stage::Idle;
    webView->stop();
    goError();
    logOut();
}

void CamiproWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (state == Updating)
        abort();
    else
        onReload();
}
