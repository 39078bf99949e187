// Match-notice downloads against a small HTTP responder on loopback: an
// accepted notice is read once and its file deleted, a body without the mark
// is refused, and ending the list while a server stalls stops the transfer
// and joins its thread instead of leaving it with a freed job.
#include "session/notice_download.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>

#include "net/qmt_server_peer.h"

namespace {

// Answers each connection with the body given, or (stall) with nothing at all.
class Responder {
 public:
  Responder(std::string body, bool stall) : body_(std::move(body)), stall_(stall) {
    listener_.Open("127.0.0.1", 0);
    thread_ = std::thread([this] {
      while (!stop_) {
        const int fd = listener_.Accept(50);
        if (fd < 0) continue;
        char buffer[4096];
        (void)::recv(fd, buffer, sizeof(buffer), 0);
        if (!stall_) {
          const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                                    "\r\n\r\n" + body_;
          (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        } else {
          while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(fd);
      }
    });
  }
  ~Responder() {
    stop_ = true;
    thread_.join();
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(listener_.Port()); }

 private:
  std::string body_;
  bool stall_;
  CQmtListener listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Finished {
  std::mutex lock;
  std::condition_variable signal;
  std::vector<int> ids;
  void Add(int id) {
    std::lock_guard<std::mutex> g(lock);
    ids.push_back(id);
    signal.notify_all();
  }
  bool Wait(size_t n) {
    std::unique_lock<std::mutex> g(lock);
    return signal.wait_for(g, std::chrono::seconds(20), [&] { return ids.size() >= n; });
  }
};

std::string TempFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("zorp_notice_") + std::to_string(::getpid()) + name))
      .string();
}

TEST(NoticeDownloads, AcceptedNoticeIsTakenOnceAndItsFileDeleted) {
  Responder server("<NOTIFY>match at eight\r\n", false);
  Finished finished;
  CNoticeDownloads downloads([&](int id) { finished.Add(id); });
  const std::string file = TempFile("a.txt");
  const int id = downloads.Start(server.Host(), "/notify/game/77.txt", file);
  ASSERT_TRUE(finished.Wait(1));
  EXPECT_EQ(finished.ids[0], id);
  std::string text;
  ASSERT_TRUE(downloads.Take(id, &text));
  EXPECT_EQ(text, "<NOTIFY>match at eight\r\n");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(downloads.Take(id, &text));  // once only
  EXPECT_EQ(downloads.Jobs(), 0u);
}

TEST(NoticeDownloads, BodyWithoutTheMarkIsRefused) {
  for (const char* body : {"<html>not a notice</html>", "<noti", ""}) {
    SCOPED_TRACE(body);
    Responder server(body, false);
    Finished finished;
    CNoticeDownloads downloads([&](int id) { finished.Add(id); });
    const std::string file = TempFile("b.txt");
    const int id = downloads.Start(server.Host(), "notify/game/1.txt", file);
    ASSERT_TRUE(finished.Wait(1));
    std::string text;
    EXPECT_FALSE(downloads.Take(id, &text));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(downloads.Jobs(), 0u);
  }
}

TEST(NoticeDownloads, EndingTheListStopsAStalledTransfer) {
  Responder server("", true);
  Finished finished;
  {
    CNoticeDownloads downloads([&](int id) { finished.Add(id); });
    downloads.Start(server.Host(), "/notify/game/1.txt", TempFile("c.txt"));
    downloads.Start(server.Host(), "/notify/game/2.txt", TempFile("d.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string text;
    EXPECT_FALSE(downloads.Take(1, &text));  // still running: stays in the list
    EXPECT_EQ(downloads.Jobs(), 2u);
  }  // the threads are asked to stop and joined here
  EXPECT_TRUE(finished.ids.empty());  // nobody is told of a job the list ended
}

}  // namespace
