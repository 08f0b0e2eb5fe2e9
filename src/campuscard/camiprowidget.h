#pragma once

#include "platform/refreshspacing.h"
#include "widgets/statusicon.h"

#include <QFrame>
#include <QString>
#include <QTimer>

class NetworkWatcher;
class QGridLayout;
class QLabel;
class SecureStore;
class WebPage;

// Home card with the campus card's balance and the time it was read. An update logs in to the
// campus card service's mobile pages by script, reads the balance and logs out. With automatic
// updating it updates once at start, or as soon as the service is in reach when it was not, and
// when the service comes back while the password of the run is known, at most once in
// ReturnIntervalMs.
class CamiproWidget : public QFrame
{
    Q_OBJECT

public:
    enum State { PressToConfig = 0, Updating = 1, Normal = 2, Error = 3 };
    enum Step { EntryPage = 0, AfterLogin = 1, LogoutPage = 2 };

    // Each update is a scripted login: one at every return of a flapping network could lock the
    // student's account.
    static constexpr int ReturnIntervalMs = 10 * 60 * 1000;

    // `errorDisplayMs`: how long the error text stays before the last balance is shown again.
    // With `autoUpdate` the card updates at start. Without `network` the service is taken as
    // always in reach.
    explicit CamiproWidget(QWidget* parent, int errorDisplayMs = StatusIcon::ErrorDisplayMs,
                           bool autoUpdate = false, NetworkWatcher* network = nullptr);

    // Draws the card's type and pictures `scale` times their designed size, for a dashboard
    // grown with a large window; 1 is the card as designed.
    void setScale(qreal scale);
    ~CamiproWidget() override;

    // Whether the card updates when the service comes back; does not update at once.
    void setAutoUpdate(bool on);
    bool autoUpdate() const;
    // The least time from one update to the next that a return of the service brings,
    // ReturnIntervalMs unless a test shortens it.
    void setReturnInterval(int ms);

    int currentState() const;
    // The page the update is at: the logout page from the logout on, the entry page while no
    // update has reached further.
    int currentStep() const;

    // Forgets the password of this run and the remembered one; the user name stays.
    void clearPassword();

public slots:
    // An update at once; while the service is out of reach, the card says so instead.
    void onReload();
    void goPressToConfig();
    void goUpdating();
    void goNormal();
    void goError();

private slots:
    void onPageLoaded(bool ok, const QString& html);
    void readCamiproStatus(const QString& html);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Where the update stands:
    //
    //   Idle, LoggedOut  -> EntryPage   on an update: the entry page loads
    //   AwaitingService  -> (update)    when the service comes back: the update of the start,
    //                                   which waits while the service is out of reach
    //   EntryPage        -> LoginForm   on the login page from the campus hosts: its form is
    //                                   checked, then the password asked for when none is known
    //   EntryPage        -> LoggingOut  on the status page itself (a session still open)
    //   LoginForm        -> AfterLogin  on the form filled in and sent
    //   AfterLogin       -> LoggingOut  on the page the login brings, read or not
    //   LoggingOut       -> LoggedOut   on the logout page's end
    //   LoggingOut       -> UpdateAfterLogout  on an update asked for meanwhile
    //   UpdateAfterLogout -> EntryPage  on the logout page's end
    //   LoginForm, AfterLogin -> LoggingOut  when the login gets no answer in time
    //   any              -> Idle        on a failed load, a login page from elsewhere, a form
    //                                   unfit for the password, the dialog closed, an abort
    //
    // Only EntryPage, AfterLogin, LoggingOut and UpdateAfterLogout wait for a page; a page
    // that comes in another stage is not the card's.
    enum class Stage {
        Idle,
        AwaitingService,
        EntryPage,
        LoginForm,
        AfterLogin,
        LoggingOut,
        UpdateAfterLogout,
        LoggedOut
    };

    bool inReach() const;
    void onCameBack(const QString& host);
    bool awaitingPage() const;
    // The update that automatic updating makes: when a password is known, in this run, left in
    // the settings or remembered by the secure store.
    void updateAutomatically();
    void showFailure(const QString& text);
    void fillLoginForm(const QString& html);
    void checkLoginForm(quint64 run);
    void onLoginFormChecked(bool ready);
    void readPageAfterLogin(const QString& html);
    void logOut();
    void abort();
    void onLoginTimeout();
    // Tells assistive technology what the card shows: the balance, then the line under it.
    void describe();

    int balance;  // hundredths of a franc; negative when none is known
    Stage stage;
    int state;
    QGridLayout* grid;
    QLabel* caption;
    QLabel* balanceLabel;
    StatusIcon* statusIcon;
    QLabel* infoLabel;
    WebPage* webView;
    QString username;
    // The only copy of its buffer (the dialog hands over one of its own), wiped when dropped.
    QString password;
    SecureStore* store;
    NetworkWatcher* network;
    bool autoUpdating;
    RefreshSpacing returns{ReturnIntervalMs};
    // Bounds the wait for the check of the login form, and then for the page its submission
    // loads: a page that stops answering scripts, or a form that leads nowhere, ends the update.
    QTimer loginTimer;
    // Every update, and every abort, changes it; a script answer or dialog of an earlier update
    // that comes back afterwards is dropped.
    quint64 updateCount = 0;
};
