// The match notices of a room, fetched from the notice host: each download
// runs on a thread of its own and writes the local file only when the body
// begins with "<notify>". A finished job is named to its owner by its id,
// never by its address, and stays in the list until the owner takes it or
// the list ends; the list ends by asking every transfer to stop and joining
// every thread, so no job is freed while its thread still runs.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CNoticeDownloads {
 public:
  // Called on the job's thread when a job finished, accepted or not.
  using Finished = std::function<void(int jobId)>;

  explicit CNoticeDownloads(Finished finished);
  ~CNoticeDownloads();
  CNoticeDownloads(const CNoticeDownloads&) = delete;
  CNoticeDownloads& operator=(const CNoticeDownloads&) = delete;

  // GET http://host/path into localPath; the job's id.
  int Start(const std::string& host, const std::string& path, const std::string& localPath);
  // The notice of a finished, accepted job: its file is read and deleted and
  // the job leaves the list. False for a job that is unknown, still running
  // or refused (a refused job leaves the list as well).
  bool Take(int jobId, std::string* text);
  size_t Jobs();

 private:
  struct Job {
    int id = 0;
    std::string url, localPath;
    std::atomic<bool> done{false};
    std::atomic<bool> finished{false};
    std::thread thread;
  };
  void Run(Job* job);

  Finished finished_;
  std::atomic<bool> cancel_{false};
  std::mutex lock_;
  std::vector<std::unique_ptr<Job>> jobs_;
  int nextId_ = 1;
};
