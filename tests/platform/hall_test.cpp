// The hall link: frames, posts in order, copy data with its reply and
// time-out, endpoints that vanish, malformed frames and peers of another uid.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/hall.h"
#include "platform/threads.h"

namespace {

// Gives each test a runtime folder of its own, named by process id, so endpoints of another test
// run or of a real hall are not found by accident.
class HallLink : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) / ("hall_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  // The error_code form of remove_all does not throw for a file system error, so a failed clean-up
  // does not fail the test.
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

// What an endpoint's callbacks saw. The mutex guards both lists, since the callbacks may run while
// the test reads them.
struct Received {
  std::mutex m;
  std::vector<platform::HallFrame> frames;
  std::vector<std::string> refusals;
  platform::Event got{false, false};
};

// The handler keeps a reference to r, so r must outlive the endpoint; the tests declare it first
// for that reason. The result is what a copy-data sender gets back.
platform::HallEndpoint::Handler Recorder(Received& r, uint32_t result = 0) {
  return [&r, result](const platform::HallFrame& f, const platform::HallPeer&) {
    {
      std::lock_guard<std::mutex> g(r.m);
      r.frames.push_back(f);
    }
    // Set after the frame is stored and the lock released, so a woken test finds the frame in the
    // list.
    r.got.Set();
    return result;
  };
}

TEST(HallFrameCodec, RoundTripAndRefusals) {
  platform::HallFrame f;
  f.kind = platform::kHallCopyData;
  f.sequence = 9;
  f.target = 1;
  f.sender = 2;
  f.message = 0x4A;
  f.wparam = 3;
  f.lparam = 14;
  f.data = {1, 2, 3};
  const std::vector<uint8_t> bytes = platform::EncodeHallFrame(f);
  ASSERT_EQ(bytes.size(), platform::kHallHeadSize + 3);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "HLNK");
  platform::HallFrame back;
  ASSERT_TRUE(platform::DecodeHallFrame(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.sequence, 9u);
  EXPECT_EQ(back.lparam, 14u);
  EXPECT_EQ(back.data, f.data);
  // Each damaged copy starts again from the good bytes, so one change alone can cause the refusal.
  std::vector<uint8_t> bad = bytes;
  bad[0] = 'X';
  EXPECT_FALSE(platform::DecodeHallFrame(bad.data(), bad.size(), back));
  bad = bytes;
  bad[4] = 7;
  EXPECT_FALSE(platform::DecodeHallFrame(bad.data(), bad.size(), back));
  // One byte short leaves two of the three data bytes, and the frame is refused rather than read
  // as shorter data.
  EXPECT_FALSE(platform::DecodeHallFrame(bytes.data(), bytes.size() - 1, back));
  EXPECT_FALSE(platform::DecodeHallFrame(bytes.data(), 10, back));
  // Data one byte over the limit are not cut down: the encoder gives back an empty vector, which a
  // caller has to check for.
  f.data.assign(platform::kHallDataMax + 1, 0);
  EXPECT_TRUE(platform::EncodeHallFrame(f).empty());
}

TEST_F(HallLink, PostsArriveInOrderAndCopyDataGetsItsReply) {
  Received r;
  platform::HallEndpoint ep;
  ASSERT_TRUE(ep.Open(Recorder(r, 77)));
  ASSERT_NE(ep.Handle(), 0u);
  EXPECT_TRUE(std::filesystem::exists(platform::HallEndpointPath(ep.Handle())));
  // After masking, the mode must be exactly 0700: the owner may do everything, group and others
  // nothing.
  EXPECT_EQ(std::filesystem::status(platform::HallDirectory()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_TRUE(platform::HallWindowExists(ep.Handle()));
  EXPECT_EQ(platform::HallEndpointPid(ep.Handle()), getpid());
  for (uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(platform::HallPost(ep.Handle(), 5, 0x9105, i, i * 2));
  uint32_t result = 0;
  const uint8_t data[5] = {9, 8, 7, 6, 5};
  // This call returns with the handler's reply, and the handler stores the frame before it
  // replies. As frames are handled in order, the 20 posts are stored by then too, so no further
  // wait is needed.
  ASSERT_TRUE(platform::HallSendCopyData(ep.Handle(), 5, 5, 14, data, sizeof data, 2000, &result));
  EXPECT_EQ(result, 77u);
  std::lock_guard<std::mutex> g(r.m);
  ASSERT_EQ(r.frames.size(), 21u);
  for (uint32_t i = 0; i < 20; ++i) {
    EXPECT_EQ(r.frames[i].kind, platform::kHallPost);
    EXPECT_EQ(r.frames[i].wparam, i);
  }
  EXPECT_EQ(r.frames[20].lparam, 14u);
  EXPECT_EQ(r.frames[20].data, std::vector<uint8_t>(data, data + 5));
}

TEST_F(HallLink, AbsentTargetsFailAtOnceAndSlowRepliesTimeOut) {
  EXPECT_FALSE(platform::HallWindowExists(12345));
  EXPECT_FALSE(platform::HallPost(12345, 1, 2, 3, 4));
  EXPECT_FALSE(platform::HallSendCopyData(12345, 1, 1, 2, nullptr, 0, 100));
  EXPECT_FALSE(platform::HallWindowExists(0));
  // Declared before the endpoint because the handler waits on it by reference.
  platform::Event release{true, false};
  platform::HallEndpoint ep;
  // The handler holds its reply for up to 3000 ms while the sender below waits 100 ms, so the
  // sender gives up first.
  ASSERT_TRUE(ep.Open([&](const platform::HallFrame&, const platform::HallPeer&) {
    release.Wait(3000);
    return 1u;
  }));
  EXPECT_FALSE(platform::HallSendCopyData(ep.Handle(), 1, 1, 2, nullptr, 0, 100));
  // Lets the handler return now instead of at its 3-second limit, before the endpoint is closed.
  release.Set();
  // Kept before Close, so the checks afterwards do not depend on what a closed endpoint gives as
  // its handle.
  const platform::HallHandle h = ep.Handle();
  ep.Close();
  EXPECT_FALSE(platform::HallWindowExists(h));
  EXPECT_FALSE(std::filesystem::exists(platform::HallEndpointPath(h)));
}

TEST_F(HallLink, WantedHandleTakenOrStale) {
  Received r;
  platform::HallEndpoint a, b;
  ASSERT_TRUE(a.Open(Recorder(r), 4242));
  EXPECT_EQ(a.Handle(), 4242u);
  // A live endpoint keeps its handle. The failed Open leaves b usable, as it opens under another
  // handle below.
  EXPECT_FALSE(b.Open(Recorder(r), 4242));
  a.Close();
  // A socket file left by a process that died is taken over.
  {
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = platform::HallEndpointPath(4343);
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing a bound Unix socket does not remove its file, so the path now exists with nobody
    // listening behind it.
    close(fd);
  }
  EXPECT_TRUE(b.Open(Recorder(r), 4343));
}

TEST_F(HallLink, MalformedFramesAndWrongTargetsAreRefused) {
  Received r;
  platform::HallEndpoint ep;
  ASSERT_TRUE(ep.Open(Recorder(r), 0, [&r](const std::string& what) {
    std::lock_guard<std::mutex> g(r.m);
    r.refusals.push_back(what);
  }));
  // A raw socket, since HallPost gives no way to send a damaged frame. SOCK_SEQPACKET keeps
  // message bounds, so each send arrives as one frame.
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, platform::HallEndpointPath(ep.Handle()).c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  platform::HallFrame f;
  // Well formed, but addressed to the handle next to the one that receives it.
  f.target = ep.Handle() + 1;
  std::vector<uint8_t> wrongTarget = platform::EncodeHallFrame(f);
  ASSERT_GT(send(fd, wrongTarget.data(), wrongTarget.size(), 0), 0);
  // The right four letters, then too little for a head: 9 bytes go out, the closing zero among
  // them.
  const char junk[] = "HLNKjunk";
  ASSERT_GT(send(fd, junk, sizeof junk, 0), 0);
  close(fd);
  // A good post afterwards still arrives.
  ASSERT_TRUE(platform::HallPost(ep.Handle(), 1, 2, 3, 4));
  ASSERT_TRUE(r.got.Wait(2000));
  // The event tells of the accepted frame, not of the refusals, so these are polled for about a
  // second (100 times 10 ms). The lock is dropped before each sleep so that the callback can add
  // to the list.
  for (int i = 0; i < 100; ++i) {
    {
      std::lock_guard<std::mutex> g(r.m);
      if (r.refusals.size() >= 2) break;
    }
    usleep(10000);
  }
  std::lock_guard<std::mutex> g(r.m);
  EXPECT_EQ(r.frames.size(), 1u);
  EXPECT_EQ(r.refusals.size(), 2u);
}

TEST_F(HallLink, PeerOfAnotherUidNeverReachesTheHandler) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer under another uid";
  Received r;
  platform::HallEndpoint ep;
  ASSERT_TRUE(ep.Open(Recorder(r)));
  const pid_t child = fork();
  // The child reports by exit code: 3 when the uid could not be changed, 1 when the post went
  // through, 0 when it failed as wanted. It leaves by _exit, so the parent's exit handlers and
  // test clean-up do not run twice.
  if (child == 0) {
    if (setuid(65534) != 0) _exit(3);
    _exit(platform::HallPost(ep.Handle(), 1, 2, 3, 4) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Waits a little for a frame that might still come in late; the event must stay unset.
  EXPECT_FALSE(r.got.Wait(200));
}

}  // namespace

// The hall and the client sit in different program folders: without a runtime
// folder they must still meet in one place, never in their own writable folders.
TEST(HallDirectoryTest, WithoutARuntimeFolderHallAndClientShareOneFolderOfTheUser) {
  // Copied into a string at once, because the pointer from getenv may not hold after the variable
  // is changed.
  const char* home = std::getenv("ZORP_HOME");
  const std::string savedHome = home ? home : "";
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("ZORP_HOME");
  // With neither variable set, the user id in the name keeps the folders of two users apart.
  EXPECT_EQ(platform::HallDirectory(), "/tmp/zorp-hall-" + std::to_string(geteuid()));
  setenv("ZORP_HOME", "/tmp/zorp-hall-test-home", 1);
  EXPECT_EQ(platform::HallDirectory(), "/tmp/zorp-hall-test-home/tmp/zorp-hall");
  // ZORP_HOME is still set here, so this also shows that the runtime folder goes first.
  setenv("XDG_RUNTIME_DIR", "/run/user/5", 1);
  EXPECT_EQ(platform::HallDirectory(), "/run/user/5/zorp-hall");
  unsetenv("XDG_RUNTIME_DIR");
  // An empty saved value counts as unset, so a variable that was set but empty is removed.
  if (savedHome.empty()) unsetenv("ZORP_HOME"); else setenv("ZORP_HOME", savedHome.c_str(), 1);
  std::error_code ec;
  std::filesystem::remove_all("/tmp/zorp-hall-test-home", ec);
}
