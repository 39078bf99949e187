// Test pages served from 127.0.0.1 by Python's http.server on a free port,
// never from the internet. POST answers with a page showing the body it got
// (<pre id="body">); /redirect?to=<address> answers 302 to the address.
#pragma once

#include <string>

class LocalSite {
 public:
  // Serves the folder; Port() is 0 when the server did not start.
  explicit LocalSite(const std::string& folder);
  ~LocalSite();
  LocalSite(const LocalSite&) = delete;
  LocalSite& operator=(const LocalSite&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;

 private:
  int pid_ = 0;
  int port_ = 0;
};

// Writes a file (creating its folder).
void WriteTextFile(const std::string& path, const std::string& text);
// A port of 127.0.0.1 where nothing listens (bound, then closed).
int UnusedPort();
