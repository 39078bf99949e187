/*
 * Sends one local file to an FTP server with libcurl, blocking until the transfer ends or times
 * out. FtpUpload checks the request, measures the file, builds an escaped URL and lets curl pull
 * the bytes through ReadFromFile. Failures return false and, when the caller gave a string, leave
 * a short reason in it.
 */
#include "platform/ftp_upload.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* user) {
  return std::fread(buffer, size, count, static_cast<FILE*>(user));
}

void GlobalInit() {
  // curl_global_init must come before other curl use; call_once keeps threads from running it
  // together or twice.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Path characters that would break the URL are escaped; '/' stays a separator.
std::string EscapePath(CURL* curl, const std::string& path) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Escaping piece by piece keeps the slashes: "in/a b" becomes "in/a%20b".
    if (char* e = curl_easy_escape(curl, part.c_str(), static_cast<int>(part.size()))) {
      out += e;
      curl_free(e);
    }
    if (slash == std::string::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

}  // namespace

bool FtpUpload(const FtpUploadRequest& r, std::string* error) {
  GlobalInit();
  if (r.host.empty() || r.localPath.empty() || r.remotePath.empty()) {
    if (error) *error = "incomplete request";
    return false;
  }
  FILE* f = std::fopen(r.localPath.c_str(), "rb");
  if (!f) {
    if (error) *error = "local file cannot be opened";
    return false;
  }
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  CURL* curl = curl_easy_init();
  if (!curl) {
    std::fclose(f);
    if (error) *error = "no curl handle";
    return false;
  }
  std::string remote = r.remotePath;
  // curl takes the URL path relative to the login folder. Escaping the leading slash makes it
  // absolute: "/in/a" becomes "%2Fin/a", so the first folder change starts at the root.
  if (!remote.empty() && remote[0] == '/') remote = "%2F" + EscapePath(curl, remote.substr(1));
  else remote = EscapePath(curl, remote);
  const std::string url = "ftp://" + r.host + ":" + std::to_string(r.port) + "/" + remote;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_USERNAME, r.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, r.password.c_str());
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadFromFile);
  curl_easy_setopt(curl, CURLOPT_READDATA, f);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size < 0 ? 0 : size));
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);  // binary
  // Keeps curl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, r.timeoutSeconds);
  // Active mode: the server connects back, and "-" lets curl choose the local address it
  // announces.
  if (!r.passive) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  const CURLcode rc = curl_easy_perform(curl);
  long response = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
  curl_easy_cleanup(curl);
  std::fclose(f);
  if (rc != CURLE_OK) {
    // curl's text names the failure, never the credentials.
    if (error) *error = curl_easy_strerror(rc);
    return false;
  }
  return true;
}

}  // namespace platform
