/*
 * Builds the JavaScript that checks, fills and submits a login form, and runs it in a page.
 * isOneOf() and postsToTrusted() write the conditions that setValue(), click() and formReady()
 * test first, so check and action run within one script. setElementValue() and clickElement() send
 * the scripts to the page.
 */
#include "campuscard/loginscript.h"

#include "platform/securestore.h"
#include "platform/webpage.h"

namespace LoginScript {

namespace {
QString literal(const QString& text)
{
    return WebPage::scriptString(text);
}

// Two origins A and B give "(target === A || target === B)". The parentheses are needed because
// callers put "!" or "&&" in front; an empty list gives "false", so no page passes.
QString isOneOf(const QString& expression, const QStringList& origins)
{
    QStringList tests;
    for (const QString& origin : origins)
        tests.append(expression + QStringLiteral(" === ") + literal(origin));
    return tests.isEmpty() ? QStringLiteral("false") : QLatin1Char('(') + tests.join(QLatin1String(" || ")) + QLatin1Char(')');
}

// The submit element `e` posts its form to a trusted origin (a button's own formmethod and
// formaction win over the form's).
QString postsToTrusted(const QStringList& origins)
{
    // This text is a function expression, not a call: callers append "(s)" or "(e)". The DOM
    // reports the method in lower case, so 'post' is the one spelling to compare, and an action
    // that does not parse as a URL gives false.
    return QStringLiteral(
               "(function (e) {"
               " if (!e || !e.form) return false;"
               " var method = e.hasAttribute('formmethod') ? e.formMethod : e.form.method;"
               " var action = e.hasAttribute('formaction') ? e.formAction : e.form.action;"
               " var target;"
               " try { target = new URL(action).origin; } catch (error) { return false; }"
               " return method === 'post' && %1;"
               " })")
        .arg(isOneOf(QStringLiteral("target"), origins));
}
} // namespace

QString originTest(const QStringList& origins)
{
    return isOneOf(QStringLiteral("location.origin"), origins);
}

QString setValue(const QString& id, const QString& value, const QString& submitId, const QStringList& origins)
{
    // The single arg() call below fills all places in one pass, so a value that contains "%1"
    // stays as typed; chained calls would replace it.
    QString quoted = literal(value);
    QString script = QStringLiteral("(function () {"
                                    " if (!%1) return false;"
                                    " var s = document.getElementById(%2);"
                                    " if (!%3(s)) return false;"
                                    " var e = document.getElementById(%4);"
                                    " if (!e || e.form !== s.form) return false;"
                                    " e.value = %5;"
                                    " return true;"
                                    " })()")
                         .arg(originTest(origins), literal(submitId), postsToTrusted(origins), literal(id), quoted);
    // The script has its own copy of the value by now, which is left for the caller to wipe.
    SecureStore::wipe(quoted);
    return script;
}

QString click(const QString& id, const QStringList& origins)
{
    return QStringLiteral("(function () {"
                          " if (!%1) return false;"
                          " var e = document.getElementById(%2);"
                          " if (!%3(e)) return false;"
                          " e.click();"
                          " return true;"
                          " })()")
        .arg(originTest(origins), literal(id), postsToTrusted(origins));
}

// Changes nothing in the page. Both fields are tested for null before their form is read, since a
// missing element would otherwise throw instead of giving false.
QString formReady(const QString& usernameId, const QString& passwordId, const QString& submitId,
                  const QStringList& origins)
{
    return QStringLiteral("(function () {"
                          " if (!%1) return false;"
                          " var s = document.getElementById(%2);"
                          " if (!%3(s)) return false;"
                          " var u = document.getElementById(%4);"
                          " var p = document.getElementById(%5);"
                          " return !!u && !!p && u.form === s.form && p.form === s.form;"
                          " })()")
        .arg(originTest(origins), literal(submitId), postsToTrusted(origins), literal(usernameId),
             literal(passwordId));
}

} // namespace LoginScript

void setElementValue(WebPage* page, const QString& id, const QString& value, const QString& submitId,
                     const QStringList& origins)
{
    QString script = LoginScript::setValue(id, value, submitId, origins);
    page->runJavaScript(script);
    SecureStore::wipe(script);
}

void clickElement(WebPage* page, const QString& id, const QStringList& origins)
{
    page->runJavaScript(LoginScript::click(id, origins));
}
