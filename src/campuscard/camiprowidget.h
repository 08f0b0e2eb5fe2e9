#pragma once

#include "platform/statusicon.h"

#include <QFrame>
#include <QString>
#include <QTimer>

class QGridLayout;
class QLabel;
class SecureStore;
class WebPage;

// Home card with the campus card's balance and the time it was read. An update logs in to the
// campus card service's mobile pages by script, reads the balance and logs out.
class CamiproWidget : public QFrame
{
    Q_OBJECT

public:
    enum State { PressToConfig = 0, Updating = 1, Normal = 2, Error = 3 };
    enum Step { EntryPage = 0, AfterLogin = 1, LogoutPage = 2 };

    // `errorDisplayMs`: how long the error text stays before the last balance is shown again.
    explicit CamiproWidget(QWidget* parent, int errorDisplayMs = StatusIcon::ErrorDisplayMs);
    ~CamiproWidget() override;

    int currentState() const;
    int currentStep() const;

    // Forgets the password of this run and the remembered one; the user name stays.
    void clearPassword();

public slots:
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
