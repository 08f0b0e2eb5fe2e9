#pragma once

#include <QString>
#include <QStringList>

class WebPage;

// The scripts that fill the campus login form. Every one first checks, inside the document that
// runs it, that the document comes from one of the trusted origins: a page that moved elsewhere
// between its loading and the script gets nothing. Ids and values travel as script string
// literals, so any text reaches the page unchanged and can never end the literal.

// Types `value` into the element `id` of the page's document, only when it is a field of the
// form that the submit element `submitId` sends as clickElement() requires: a field of any other
// form of the page gets nothing. The script text, which holds the value, is wiped once sent.
void setElementValue(WebPage* page, const QString& id, const QString& value, const QString& submitId,
                     const QStringList& origins);
// Clicks the element `id`, only when it submits a form by POST to one of the origins, so that
// what the form holds never travels in a URL or to another host.
void clickElement(WebPage* page, const QString& id, const QStringList& origins);

namespace LoginScript {

// "[origin, ...].includes(location.origin)" written with comparisons the page cannot redefine.
QString originTest(const QStringList& origins);

QString setValue(const QString& id, const QString& value, const QString& submitId, const QStringList& origins);
QString click(const QString& id, const QStringList& origins);
// Evaluates to true when the document holds the login form as the card fills it: a submit
// element that clickElement() would click, and the two fields in that element's form.
QString formReady(const QString& usernameId, const QString& passwordId, const QString& submitId,
                  const QStringList& origins);

} // namespace LoginScript
