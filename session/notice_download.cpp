/*
 * Downloads notices over HTTP, one thread per job, and hands their text to the owner. Start lists
 * a Job and launches Run, which streams the body to disk, publishes the outcome in two atomics and
 * calls the owner back; Take then removes the job and reads its file. The list and the id counter
 * are guarded by lock_, which Run itself does not take.
 */
#include "session/notice_download.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/http_get.h"

namespace {

constexpr char kNoticeMark[] = "<notify>";
// The array size counts the closing NUL, so 9 - 1 gives 8.
constexpr size_t kMarkLength = sizeof(kNoticeMark) - 1;

// Only the received text is lowered, so the mark itself must stay in lower case; "<NOTIFY>"
// passes.
bool StartsWithMark(const std::string& head) {
  if (head.size() < kMarkLength) return false;
  for (size_t i = 0; i < kMarkLength; ++i)
    if (std::tolower(static_cast<unsigned char>(head[i])) != kNoticeMark[i]) return false;
  return true;
}

}  // namespace

CNoticeDownloads::CNoticeDownloads(Finished finished) : finished_(std::move(finished)) {}

CNoticeDownloads::~CNoticeDownloads() {
  cancel_ = true;
  std::vector<std::unique_ptr<Job>> jobs;
  {
    std::lock_guard<std::mutex> g(lock_);
    // The jobs are joined after lock_ is released: a finished callback may be waiting for it in
    // Take or Jobs, and joining under the lock would then deadlock.
    jobs.swap(jobs_);
  }
  for (auto& job : jobs)
    if (job->thread.joinable()) job->thread.join();
}

int CNoticeDownloads::Start(const std::string& host, const std::string& path, const std::string& localPath) {
  auto job = std::make_unique<Job>();
  // One leading slash is dropped, so "/a/b" and "a/b" give the same URL.
  const std::string tail = !path.empty() && path[0] == '/' ? path.substr(1) : path;
  job->url = "http://" + host + "/" + tail;
  job->localPath = localPath;
  Job* raw = job.get();
  // Held until the job is listed and its thread member is set, so a fast job whose callback calls
  // Take waits here instead of missing its own entry.
  std::lock_guard<std::mutex> g(lock_);
  raw->id = nextId_++;
  raw->thread = std::thread([this, raw] { Run(raw); });
  jobs_.push_back(std::move(job));
  return raw->id;
}

void CNoticeDownloads::Run(Job* job) {
  std::ofstream out;
  std::string head;
  bool accepted = false, refused = false;
  platform::HttpGetRequest request;
  request.url = job->url;
  request.cancel = &cancel_;
  const bool whole = platform::HttpGet(request, [&](const uint8_t* data, size_t n) {
    if (!accepted) {
      // The mark may arrive split over blocks: decide once 8 bytes are in.
      head.append(reinterpret_cast<const char*>(data), n);
      if (head.size() < kMarkLength) return true;
      if (!StartsWithMark(head)) {
        refused = true;
        return false;
      }
      out.open(std::filesystem::path(job->localPath), std::ios::binary | std::ios::trunc);
      if (!out) return false;
      accepted = true;
      // The head holds all bytes so far, not just the mark: blocks of 5 and 100 bytes go out as
      // one write of 105.
      out.write(head.data(), static_cast<std::streamsize>(head.size()));
      return static_cast<bool>(out);
    }
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
  });
  if (out.is_open()) out.close();
  const bool done = whole && !refused && (accepted || StartsWithMark(head));
  if (done && !accepted) {
    // A body of only the mark's length never reached the accepting branch.
    std::ofstream(std::filesystem::path(job->localPath), std::ios::binary | std::ios::trunc) << head;
  }
  // Only a file that this run opened is removed; a refused body leaves whatever stood at localPath
  // untouched.
  if (!done && accepted) {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(job->localPath), ignored);
  }
  job->done = done;
  // Set after done, because Take treats finished as the sign that done is final.
  job->finished = true;
  // The callback may Take and thereby free the job, so the id is passed by value and job is not
  // touched afterwards.
  if (finished_ && !cancel_) finished_(job->id);
}

bool CNoticeDownloads::Take(int jobId, std::string* text) {
  std::unique_ptr<Job> job;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
      if ((*it)->id == jobId) {
        // A running job stays listed, so the owner can ask again.
        if (!(*it)->finished) return false;
        job = std::move(*it);
        jobs_.erase(it);
        break;
      }
  }
  if (!job) return false;
  // Taken from its own finished call the thread has nothing left to do.
  if (job->thread.get_id() == std::this_thread::get_id())
    job->thread.detach();
  else if (job->thread.joinable())
    job->thread.join();
  if (!job->done) return false;
  std::ifstream in(std::filesystem::path(job->localPath), std::ios::binary);
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(job->localPath), ignored);
  return true;
}

size_t CNoticeDownloads::Jobs() {
  std::lock_guard<std::mutex> g(lock_);
  return jobs_.size();
}
