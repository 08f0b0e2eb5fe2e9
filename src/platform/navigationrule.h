#pragma once

#include <QStringList>

class QUrl;

// Where a page of the program may go: the one rule that every engine page applies to its
// navigations. Plain functions, so that the rule can be read and checked in a table.
namespace NavigationRule {

// Whether `url` is an http or https address on one of `hosts` ("host" or "host:port", as the
// settings write them). A host written without a port stands for the default port of the URL's
// scheme; one with a port admits that port alone. Entries that are no host (empty, or holding a
// path or credentials) admit nothing.
bool allows(const QUrl& url, const QStringList& hosts);

// The host of `url` written as a host entry: "host", or "host:port" when the URL names its port;
// empty when it has no host.
QString hostOf(const QUrl& url);

} // namespace NavigationRule
