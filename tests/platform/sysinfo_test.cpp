/*
 * Checks the adapter listing against a made-up interface folder and the random source against two
 * buffers. The adapter test fills a folder on disk and passes its path to EthernetAddresses, so
 * the result does not depend on the machine's own network cards. The folder exists only as long as
 * its FakeNetFolder object.
 */
#include "platform/sysinfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A copy of the kernel's interface folder: one folder per adapter with its
// "type" and "address" files, and "wireless" for a wireless one.
class FakeNetFolder {
 public:
  // The process id keeps test runs going on at the same time apart. The folder is emptied first
  // because an earlier process with the same id may have left one behind.
  FakeNetFolder() : root_(fs::temp_directory_path() / ("zorp_sysinfo_" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~FakeNetFolder() { fs::remove_all(root_); }
  void Add(const std::string& name, const std::string& type, const std::string& address,
           bool wireless = false) {
    const fs::path dir = root_ / name;
    fs::create_directories(dir);
    std::ofstream(dir / "type") << type << "\n";
    std::ofstream(dir / "address") << address << "\n";
    if (wireless) fs::create_directories(dir / "wireless");
  }
  std::string Path() const { return root_.string(); }

 private:
  fs::path root_;
};

TEST(SysinfoTest, WiredAdaptersOnlyInNameOrder) {
  FakeNetFolder net;
  net.Add("eth1", "1", "02:00:00:00:00:02");
  net.Add("lo", "772", "00:00:00:00:00:00");
  net.Add("wlan0", "1", "02:00:00:00:00:03", true);
  net.Add("dummy0", "1", "00:00:00:00:00:00");
  net.Add("eth0", "1", "0A:1b:2C:3d:4E:5f");
  net.Add("bad0", "1", "not an address");
  // lo drops out by its type 772, wlan0 by its wireless folder, dummy0 by its all-zero address and
  // bad0 because its address does not parse. eth1 was added before eth0, so the expected order
  // comes from the names.
  const auto list = platform::EthernetAddresses(net.Path().c_str());
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0], (platform::MacAddress{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
  EXPECT_EQ((*list)[1], (platform::MacAddress{2, 0, 0, 0, 0, 2}));

  EXPECT_FALSE(platform::EthernetAddresses((net.Path() + "/missing").c_str()).has_value());
}

TEST(SysinfoTest, RandomBytesFillTheWholeBuffer) {
  // 64 bytes from the kernel that stay all zero would mean nothing was written.
  uint8_t a[64] = {}, b[64] = {};
  ASSERT_TRUE(platform::RandomBytes(a, sizeof a));
  ASSERT_TRUE(platform::RandomBytes(b, sizeof b));
  EXPECT_NE(std::string(a, a + 64), std::string(64, '\0'));
  EXPECT_NE(std::string(a, a + 64), std::string(b, b + 64));
}

}  // namespace
