#pragma once

#include "service.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace CampusSim {

// The campus card service's mobile pages under "/client/iphone" (HTTPS). Without a session the
// entry page is the campus login page; a correct login sets a session cookie and shows the
// status page with the balance; "/client/iphone/?logout" ends the session. The same login page
// is mirrored on the plain HTTP port, where nobody can log in.
//
// Switches (setOption):
//   whole_francs   true/false: the balance without decimals ("CHF 12")
//   login_redirect a URL: the login page answers with a redirect there instead (empty: off)
//   login_ids      standard/other: the login form's fields carry other ids
//   form_method    post/get: how the login form is sent
//   refuse_logins  true/false: every login, right or wrong, gets the login page again
//   dead_form      true/false: the login form's page script keeps it from being sent
//   second_form    true/false: the user name and password fields sit in a second form, which
//                  posts to another origin; the form posted back holds the submit button alone
//   status_bytes   a size: the status page is padded to about that many bytes (0: off)
class CampusCardService : public Service
{
public:
    struct Account
    {
        QString username;
        QString password;
        int balanceCents;
    };

    // The two accounts campus-sim offers: an ordinary one, and one whose password holds the
    // characters a script literal or a form encoding gets wrong.
    static Account firstAccount();
    static Account secondAccount();

    static QString sessionCookieName();  // "camipro_session"

    CampusCardService();

    // Adds an account, or replaces the one of the same user name.
    void setAccount(const Account& account);

    // Every login received (on either port), as the form's fields decoded, in order of arrival.
    QList<QPair<QString, QString>> logins() const;
    // Forgets the logins and logouts received so far.
    void clearRecords();
    // Sessions still open.
    int openSessions() const;
    // Ends them all, as when the service restarts.
    void endSessions();
    // "/client/iphone/?logout" requests received.
    int logouts() const;

    QString name() const override;
    bool handles(const Request& request) const override;
    Response respond(const Request& request) override;
    bool setOption(const QString& key, const QString& value) override;

private:
    Response loginPage(bool failed) const;
    Response statusPage(const Account& account) const;
    Response logIn(const Request& request);
    const Account* sessionAccount(const Request& request) const;

    QList<Account> accounts;
    QHash<QByteArray, QString> sessions;  // cookie value -> user name
    QList<QPair<QString, QString>> received;
    int logoutCount = 0;
    bool wholeFrancs = false;
    QByteArray loginRedirect;
    bool otherIds = false;
    bool getForm = false;
    bool refuseLogins = false;
    bool deadForm = false;
    bool secondForm = false;
    int statusBytes = 0;
    int logoutDelayMs = 0;
};

} // namespace CampusSim
