// A scratch folder per test for the writable files (ZORP_HOME) and the hall
// link's endpoints (XDG_RUNTIME_DIR), and the headless desktop drivers.
#pragma once

#include <filesystem>
#include <string>

class FrameHome {
 public:
  FrameHome();
  ~FrameHome();
  FrameHome(const FrameHome&) = delete;
  FrameHome& operator=(const FrameHome&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // The text of today's daily log ("Game*.log"), empty when none.
  std::string GameLog() const;

 private:
  std::filesystem::path path_;
};
