// The web view's judgement of addresses, apart from the browser engine: the
// allowed-domain match and the origin test for the platform's link schemes.
#pragma once

#include <string>
#include <vector>

// The host of a web address the view may show: http or https only, no user
// name or password in it, a host on the list (see IsHostInDomainList).
// "about:blank" loads nothing from outside and is allowed too.
bool IsUrlInDomainList(const std::string& url, const std::vector<std::string>& list);

// A host matches an entry when it is the entry or ends with "." + entry, so
// a match always falls on a label boundary ("badexample.com" is not under
// "example.com"). Entries are lower case; an IP address matches only itself.
bool IsHostInDomainList(const std::string& host, const std::vector<std::string>& list);

// True when both addresses parse and have the same scheme, host and port.
bool IsSameOrigin(const std::string& a, const std::string& b);
