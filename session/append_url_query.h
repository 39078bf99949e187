#pragma once

#include <string>

// The address with the query appended: after "&" when the address already
// has a '?', else after "?"; an empty query leaves the address as it is.
std::string AppendUrlQuery(const std::string& url, const std::string& query);
