// One FTP upload over libcurl: a local file put to a remote path in binary
// mode. Nothing of the request is logged, the password least of all.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct FtpUploadRequest {
  std::string host;        // name or address
  uint16_t port = 21;
  std::string user;
  std::string password;
  std::string remotePath;  // as the server names it, from its root or the login folder
  std::string localPath;   // UTF-8 file-system path
  bool passive = true;
  long timeoutSeconds = 60;
};

// True when the whole file reached the server.
bool FtpUpload(const FtpUploadRequest& request, std::string* error = nullptr);

}  // namespace platform
