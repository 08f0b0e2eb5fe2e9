/*
 * Simulates a card-balance site whose login form, session cookie and status page all live at one
 * entry path, with switches that bend its behaviour for testing a client. Requests come in through
 * respond, which settles path, transport and method first, then treats what is left as a login, a
 * logout or a page view. A successful login stores a random id in sessions, and later requests
 * bring that id back in a cookie to reach the status page. Options and accounts are read when a
 * request is answered, so a change affects the next response, including one for a session already
 * open.
 */
#include "campuscardservice.h"

#include "request.h"
#include "response.h"

#include <QRandomGenerator>

namespace CampusSim {

namespace {

// The page markup below spells this path out in its links and form action, so changing it here
// means changing it there too.
const char* const EntryPath = "/client/iphone";

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Accepts exactly "true", "1", "false" and "0", case included. On anything else it returns false
// and leaves *out untouched, so a rejected option value keeps the earlier setting.
bool readBool(const QString& value, bool* out)
{
    if (value == QLatin1String("true") || value == QLatin1String("1")) {
        *out = true;
        return true;
    }
    if (value == QLatin1String("false") || value == QLatin1String("0")) {
        *out = false;
        return true;
    }
    return false;
}

} // namespace

CampusCardService::Account CampusCardService::firstAccount()
{
    return {QStringLiteral("student"), QStringLiteral("camipro-2011"), 1250};
}

CampusCardService::Account CampusCardService::secondAccount()
{
    return {QStringLiteral("dupont"), QStringLiteral("L'\u00e9t\u00e9 \"chaud\" \\ 42"), 4205};
}

QString CampusCardService::sessionCookieName()
{
    return QStringLiteral("camipro_session");
}

CampusCardService::CampusCardService()
{
    accounts << firstAccount() << secondAccount();
}

// Replacing in place keeps user names unique, which the lookups by name rely on. Sessions hold
// just the name, so a session open for that user shows the new balance on its next request.
void CampusCardService::setAccount(const Account& account)
{
    for (Account& existing : accounts) {
        if (existing.username == account.username) {
            existing = account;
            return;
        }
    }
    accounts.append(account);
}

QList<QPair<QString, QString>> CampusCardService::logins() const
{
    return received;
}

// Open sessions and accounts are left alone; a client that is logged in stays so.
void CampusCardService::clearRecords()
{
    received.clear();
    logoutCount = 0;
}

int CampusCardService::openSessions() const
{
    return int(sessions.size());
}

// Clients still hold their cookies, but the ids no longer match, so their next plain GET is
// answered as if they had never logged in. The logout count does not change.
void CampusCardService::endSessions()
{
    sessions.clear();
}

int CampusCardService::logouts() const
{
    return logoutCount;
}

QString CampusCardService::name() const
{
    return QStringLiteral("campuscard");
}

// Matches the entry path itself or anything below it, so "/client/iphones" is not claimed. Deeper
// paths such as "/client/iphone/x" are claimed here and then get a 404 from respond.
bool CampusCardService::handles(const Request& request) const
{
    const QString path = request.decodedPath();
    return path == QLatin1String(EntryPath) || path.startsWith(QLatin1String(EntryPath) + QLatin1Char('/'));
}

Response CampusCardService::respond(const Request& request)
{
    const QString path = request.decodedPath();
    if (path != QLatin1String(EntryPath) && path != QLatin1String(EntryPath) + QLatin1Char('/'))
        return Response::notFound();

    // The plain HTTP mirror only ever shows the login page, and logs nobody in.
    if (!request.secure) {
        // This branch returns before any session or redirect handling, so a correct password sent
        // here is recorded yet still gets the failure page.
        if (request.method == "POST")
            received.append({request.formValue(QStringLiteral("username")), request.formValue(QStringLiteral("password"))});
        return loginPage(request.method == "POST");
    }

    if (request.method == "POST")
        return logIn(request);
    if (request.method != "GET" && request.method != "HEAD")
        return Response::methodNotAllowed("GET, HEAD, POST");

    // The whole query must equal "logout"; "logout=1" does not count. The counter rises even when
    // the request carries no known session, because removing an absent id does nothing.
    if (request.query == "logout") {
        ++logoutCount;
        sessions.remove(request.cookie(sessionCookieName().toLatin1()));
        Response r = Response::html(QStringLiteral(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Camipro</title></head><body>\n"
            "<h1>Camipro</h1>\n<p>You have been logged out. Vous \u00eates d\u00e9connect\u00e9.</p>\n"
            "<p><a href=\"/client/iphone\">Camipro</a></p>\n</body></html>\n"));
        // Max-Age=0 makes the browser drop its cookie. The id has already left sessions, so a
        // client that keeps sending it is not logged in either.
        r.headers.append({"Set-Cookie", sessionCookieName().toLatin1() + "=; Path=/; Max-Age=0"});
        r.delayMs = logoutDelayMs;
        return r;
    }

    // A request in the form's GET variant is a login as well.
    if (!request.queryValue(QStringLiteral("password")).isNull()) {
        Request asForm = request;
        // logIn reads its fields with formValue, so the query string is put where a posted form's
        // body would be.
        asForm.body = request.query;
        return logIn(asForm);
    }

    // The session check precedes the redirect: with login_redirect set, a logged-in client still
    // sees its balance. POSTs were handled above and are not redirected.
    if (const Account* account = sessionAccount(request))
        return statusPage(*account);
    if (!loginRedirect.isEmpty())
        return Response::redirect(loginRedirect);
    return loginPage(false);
}

// Returns false for an unknown key or an unacceptable value, and in both cases the current
// settings stay as they were.
bool CampusCardService::setOption(const QString& key, const QString& value)
{
    if (key == QLatin1String("whole_francs"))
        return readBool(value, &wholeFrancs);
    if (key == QLatin1String("refuse_logins"))
        return readBool(value, &refuseLogins);
    if (key == QLatin1String("dead_form"))
        return readBool(value, &deadForm);
    if (key == QLatin1String("second_form"))
        return readBool(value, &secondForm);
    if (key == QLatin1String("login_redirect")) {
        loginRedirect = value.toUtf8();
        return true;
    }
    if (key == QLatin1String("login_ids")) {
        if (value != QLatin1String("standard") && value != QLatin1String("other"))
            return false;
        otherIds = value == QLatin1String("other");
        return true;
    }
    if (key == QLatin1String("form_method")) {
        if (value != QLatin1String("post") && value != QLatin1String("get"))
            return false;
        getForm = value == QLatin1String("get");
        return true;
    }
    if (key == QLatin1String("logout_delay_ms")) {
        bool ok = false;
        // toInt reports failure for text that is not a number and for values beyond int, so "abc"
        // is refused here and "-5" by the sign test.
        const int ms = value.toInt(&ok);
        if (!ok || ms < 0)
            return false;
        logoutDelayMs = ms;
        return true;
    }
    if (key == QLatin1String("status_bytes")) {
        bool ok = false;
        const int bytes = value.toInt(&ok);
        if (!ok || bytes < 0)
            return false;
        statusBytes = bytes;
        return true;
    }
    return false;
}

// The login_ids switch changes the id attributes and matching labels only. The name attributes
// remain "username" and "password", so logIn reads the submitted form the same way under either
// setting.
Response CampusCardService::loginPage(bool failed) const
{
    const QString userId = otherIds ? QStringLiteral("user") : QStringLiteral("username");
    const QString passwordId = otherIds ? QStringLiteral("pass") : QStringLiteral("password");
    const QString submitId = otherIds ? QStringLiteral("go") : QStringLiteral("submit");
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n"
        "<title>Authentification</title></head><body>\n"
        "<h1>Authentification (Gaspar)</h1>\n");
    if (failed)
        page += QStringLiteral("<p class=\"error\">Nom d'utilisateur ou mot de passe incorrect. "
                               "Wrong user name or password.</p>\n");
    const QString fields = QStringLiteral(
                               "<p><label for=\"%1\">Nom d'utilisateur</label>\n"
                               "<input type=\"text\" id=\"%1\" name=\"username\" autocomplete=\"username\"></p>\n"
                               "<p><label for=\"%2\">Mot de passe</label>\n"
                               "<input type=\"password\" id=\"%2\" name=\"password\" autocomplete=\"current-password\"></p>\n")
                               .arg(userId, passwordId);
    page += QStringLiteral("<form method=\"%1\" action=\"/client/iphone\"%2>\n")
                .arg(getForm ? QStringLiteral("get") : QStringLiteral("post"),
                     deadForm ? QStringLiteral(" onsubmit=\"return false;\"") : QString());
    if (!secondForm)
        page += fields;
    page += QStringLiteral("<p><input type=\"submit\" id=\"%1\" value=\"Connexion\"></p>\n</form>\n").arg(submitId);
    if (secondForm)
        page += QStringLiteral("<form method=\"post\" action=\"https://collect.invalid/login\">\n") + fields
            + QStringLiteral("</form>\n");
    page += QStringLiteral("</body></html>\n");
    return Response::html(page);
}

Response CampusCardService::statusPage(const Account& account) const
{
    // The balance is split by integer division and the cents padded to two digits: 4205 gives 42
    // and 5, shown as "42.05". With whole_francs the cents are cut, not rounded, so 1250 shows
    // "12".
    const QString amount = wholeFrancs
        ? QString::number(account.balanceCents / 100)
        : QStringLiteral("%1.%2").arg(account.balanceCents / 100).arg(account.balanceCents % 100, 2, 10, QLatin1Char('0'));
    QString page = QStringLiteral(
                       "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width\">\n"
                       "<title>Camipro</title></head><body>\n<h1>Camipro</h1>\n"
                       "<p>Bienvenue %1</p>\n")
                       .arg(escaped(account.username));
    if (statusBytes > 0) {
        // Past transactions, as many as it takes: the amount comes after them.
        const QString row = QStringLiteral("<tr><td>01.03.2011 12:15</td><td>Le Corbusier</td><td>-7.50</td></tr>\n");
        page += QStringLiteral("<table class=\"history\">\n");
        // Rows are added until the page built so far reaches statusBytes, counted in QString
        // characters. The last row may overshoot, and the balance follows on top. A target already
        // met leaves the table empty.
        while (page.size() < statusBytes)
            page += row;
        page += QStringLiteral("</table>\n");
    }
    page += QStringLiteral("<p class=\"balance\">Solde : CHF %1</p>\n"
                           "<p><a href=\"/client/iphone/?logout\">logout</a></p>\n</body></html>\n")
                .arg(amount);
    return Response::html(page);
}

Response CampusCardService::logIn(const Request& request)
{
    const QString username = request.formValue(QStringLiteral("username"));
    const QString password = request.formValue(QStringLiteral("password"));
    // Recorded before any check, so refused and wrong logins appear in logins() as well.
    received.append({username, password});
    if (refuseLogins)
        return loginPage(true);
    for (const Account& account : accounts) {
        if (account.username == username && account.password == password) {
            // Each successful login gets its own random 64-bit id in hex, so one user can hold
            // several sessions at once and logging out ends just the one whose cookie was sent.
            const QByteArray id = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
            sessions.insert(id, username);
            Response r = statusPage(account);
            r.setCookie(sessionCookieName().toLatin1() + '=' + id);
            return r;
        }
    }
    return loginPage(true);
}

// Resolves the cookie in two steps, id to user name and name to account, and gives null if either
// fails. The pointer refers into accounts, so use it before that list is changed.
const CampusCardService::Account* CampusCardService::sessionAccount(const Request& request) const
{
    const QByteArray id = request.cookie(sessionCookieName().toLatin1());
    if (id.isEmpty() || !sessions.contains(id))
        return nullptr;
    const QString username = sessions.value(id);
    for (const Account& account : accounts) {
        if (account.username == username)
            return &account;
    }
    return nullptr;
}

} // namespace CampusSim
