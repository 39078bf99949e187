/*
 * Searches the whole address for '?' to pick the joining character.
 */
#include "session/append_url_query.h"

std::string AppendUrlQuery(const std::string& url, const std::string& query) {
  if (query.empty()) return url;
  return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}
