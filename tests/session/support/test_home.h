// A scratch folder per test that is the program's writable folder (ZORP_HOME)
// while it lives, and whole-file reads of what the code under test wrote.
#pragma once

#include <filesystem>
#include <string>

class TestHome {
 public:
  // <temp>/<prefix><process id>_<running test's name>, created empty.
  explicit TestHome(const std::string& prefix);
  // Removes the folder and everything in it.
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
