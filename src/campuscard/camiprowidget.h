#pragma once

#include "platform/statusicon.h"

#include <QFrame>
#include <QString>
#include <QTimer>

class QGridLayout;
class QLabel;
class Reachability;
class SecureStore;
class WebPage;

// Home card with the campus card's balance and the time it was read. An update logs in to the
// campus card service's mobile pages by script, reads the balance and logs out. With automatic
// updating it updates once at start, or as soon as the service is in reach when it was not.
class CamiproWidget : public QFrame
{
    Q_OBJECT

public:
    enum State { PressToConfig = 0, Updating = 1, Normal = 2, Error = 3 };
    enum Step { EntryPage = 0, AfterLogin = 1, LogoutPage = 2 };

    // `errorDisplayMs`: how long the error text stays before the last balance is shown again.
    // Without `reachability` the service is taken as always in reach.
    explicit CamiproWidget(QWidget* parent, int errorDisplayMs = StatusIcon::ErrorDisplayMs,
                           Reachability* reachability = nullptr);

    // Draws the card's type and pictures `scale` times their designed size, for a dashboard
    // grown with a large window; 1 is the card as designed.
    void setScale(qreal scale);
    ~CamiproWidget() override;

    int currentState() const;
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
    bool inReach() const;
    void onReachabilityChanged();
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
    int step;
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
    Reachability* reachability;
    bool online = true;
    // The update at start waits for the service to come in reach.
    bool startUpdatePending = false;
    // Bounds the wait for the check of the login form, and then for the page its submission
    // loads: a page that stops answering scripts, or a form that leads nowhere, ends the update.
    QTimer loginTimer;
    // Every update, and every abort, changes it; a script answer or dialog of an earlier update
    // that comes back afterwards is dropped.
    quint64 updateCount = 0;
    bool awaitingPage = false;
    // An update asked for while the logout page still loads; it starts once that load ends.
    bool reloadAfterLogout = false;
};
