/*
 * Gives the engine free functions for message boxes, files, GBK text, zlib data and FTP uploads.
 * Paths arrive in GBK and are turned into UTF-8 just before the file system sees them. The state
 * that outlives a call is the main window pointer, the box handler behind its lock, and the static
 * path strings. An upload passes from FtpUploadAsync to FtpUploadThread to FtpUploadFile, carrying
 * one heap block that the window's handler or the thread deletes at the end.
 */
#include "engine/engine_tools.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/engine_log.h"
#include "engine/resource_key.h"
#include "platform/ftp_upload.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "platform/text.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

// Borrowed: nothing here deletes it. ShowEngineMessageBox and FlashMainWindow read it, so it must
// be set back to null before the window dies.
platform::Window* g_mainWindow = nullptr;

// The lock and the handler are function-local statics, built on first use, so a call from another
// file's static initialiser finds them ready.
std::mutex& BoxLock() {
  static std::mutex m;
  return m;
}
MessageBoxHandler& BoxHandler() {
  static MessageBoxHandler h;
  return h;
}

// A GBK path with either separator as the file system names it.
std::string NativePath(const char* path) { return platform::GbkToUtf8(platform::ToNativePath(path ? path : "")); }

void CopyOut(const std::string& s, char* out, size_t size) {
  if (!out || size == 0) return;
  // At most size - 1 bytes are taken, to leave room for the terminator, and a text that is too
  // long ends before the character that would be split.
  size_t n = platform::GbkCutLength(s, size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// Recursive, case-sensitive match over bytes. A '*' first tries to match nothing, then takes one
// text byte at a time: "a*.dat" against "ab.dat" fails with '*' empty and succeeds once it takes
// the 'b'. A '?' stands for one byte, so a multi-byte UTF-8 character needs several.
bool WildMatch(const char* pattern, const char* text) {
  if (*pattern == '\0') return *text == '\0';
  if (*pattern == '*') return WildMatch(pattern + 1, text) || (*text && WildMatch(pattern, text + 1));
  if (*text && (*pattern == '?' || *pattern == *text)) return WildMatch(pattern + 1, text + 1);
  return false;
}

}  // namespace

// ---- Main window and message boxes -----------------------------------------

void SetMainWindow(platform::Window* window) { g_mainWindow = window; }
platform::Window* GetMainWindow() { return g_mainWindow; }

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> g(BoxLock());
  BoxHandler() = std::move(handler);
}

void ShowEngineMessageBox(const std::string& text, const std::string& title, int kind) {
  MessageBoxHandler h;
  {
    // The handler is copied under the lock but called after its release, so it may itself show a
    // box or install another handler without a deadlock.
    std::lock_guard<std::mutex> g(BoxLock());
    h = BoxHandler();
  }
  if (h) {
    h(text, title, kind);
    return;
  }
  const platform::BoxKind k = kind == BOX_ERROR     ? platform::BoxKind::Error
                              : kind == BOX_WARNING ? platform::BoxKind::Warning
                                                    : platform::BoxKind::Info;
  platform::ShowMessageBox(g_mainWindow, platform::GbkToUtf8(title), platform::GbkToUtf8(text), k);
}

void ShowLastErrorBox(const char* operation) {
  // Taken before anything else, since the conversion and formatting below may change errno.
  const int err = errno;
  char text[1024];
  std::snprintf(text, sizeof text, "%s 由于以下错误而失败: %s", operation ? operation : "",
                platform::Utf8ToGbk(std::strerror(err)).c_str());
  ShowEngineMessageBox(text, "错误", BOX_ERROR);
}

// ---- Paths and files -------------------------------------------------------

const char* GetExeDir() {
  // In GBK like every path the engine builds; converted back at the file system.
  static const std::string dir = platform::Utf8ToGbk(platform::ProgramDir());
  return dir.c_str();
}

const char* MakeExePath(const char* name) {
  static std::string path;
  // The new text is built in a temporary before it replaces the buffer, so name may point at an
  // earlier result. FileExistsInExeDir uses this buffer too and overwrites a result still held.
  // There is no lock, so calls from different threads must not overlap.
  path = std::string(GetExeDir()) + (name ? name : "");
  return path.c_str();
}

std::unique_ptr<char[]> ReadWholeFile(const char* path, size_t* length) {
  if (length) *length = 0;
  if (!path || !*path) return nullptr;
  FILE* f = std::fopen(NativePath(path).c_str(), "rb");
  if (!f) {
    WriteErrorLog("文件%s 打开失败!", path);
    return nullptr;
  }
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (size < 0) {
    std::fclose(f);
    WriteErrorLog("文件%s 打开失败!", path);
    return nullptr;
  }
  // The extra byte holds the terminator, so an empty file still gives a valid block, with length
  // 0. The length comes from got rather than size, so a short read reports only the bytes that
  // arrived.
  std::unique_ptr<char[]> block(new char[static_cast<size_t>(size) + 1]());
  size_t got = std::fread(block.get(), 1, static_cast<size_t>(size), f);
  std::fclose(f);
  block[got] = '\0';
  if (length) *length = got;
  return block;
}

int WriteWholeFile(const char* path, const void* bytes, size_t length) {
  if (!path || !*path) return 0;
  FILE* f = std::fopen(NativePath(path).c_str(), "wb");
  if (!f) return 0;
  size_t put = length && bytes ? std::fwrite(bytes, 1, length, f) : 0;
  // fwrite may only fill the stdio buffer; a full disk can show up first when fclose flushes it,
  // so its result counts too.
  const bool closed = std::fclose(f) == 0;
  return (length != 0 && put == length && closed) ? 1 : 0;
}

int FileExists(const char* path) {
  if (!path || !*path) return 0;
  const std::string native = NativePath(path);
  const size_t cut = native.find_last_of('/');
  const std::string name = cut == std::string::npos ? native : native.substr(cut + 1);
  // Wildcards are looked for in the last path component only; folder names are taken literally.
  if (name.find_first_of("*?") == std::string::npos) {
    std::error_code ec;
    return fs::exists(native, ec) ? 1 : 0;
  }
  const std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : native.substr(0, cut));
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing; the loop ends and the
  // result is 0.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (WildMatch(name.c_str(), it->path().filename().string().c_str())) return 1;
  return 0;
}

int FileExistsInExeDir(const char* name) { return FileExists(MakeExePath(name)); }

int MakeDirectories(const char* path, int create) {
  if (!path) return 0;
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  while (p.find("//") != std::string::npos) p.replace(p.find("//"), 2, "/");
  const bool absolute = !p.empty() && p[0] == '/';
  std::vector<std::string> parts;
  size_t start = absolute ? 1 : 0;
  while (start < p.size()) {
    size_t slash = p.find('/', start);
    if (slash == std::string::npos) slash = p.size();
    if (slash > start) parts.push_back(p.substr(start, slash - start));
    start = slash + 1;
  }
  std::string prefix = absolute ? "" : ".";
  bool first = true;
  for (const std::string& part : parts) {
    // The path grows one folder at a time, so parents exist before their children: "a/b" gives
    // "a", then "a/b"; "/a/b" gives "/a", then "/a/b". An empty path has no parts and returns 1.
    prefix = (first && !absolute) ? part : prefix + "/" + part;
    first = false;
    const std::string native = platform::GbkToUtf8(prefix);
    std::error_code ec;
    if (fs::is_directory(native, ec)) continue;
    if (!create) return 0;
    fs::create_directory(native, ec);
    // Asks the disk instead of trusting create_directory's result, so a folder that another
    // process made in the meantime counts as success.
    if (!fs::is_directory(native, ec)) {
      ShowEngineMessageBox("Build   Directory" + prefix + "   Fail!", "", BOX_ERROR);
      return 0;
    }
  }
  return 1;
}

void GetFileExtension(const char* path, char* out) { CopyOut(ResourceFileExtension(path ? path : ""), out, 260); }

void GetFileTitle(const char* path, char* out) { CopyOut(ResourceFileTitle(path ? path : ""), out, 260); }

void GetFileNameLowerExt(const char* path, char* out) {
  const char* p = path ? path : "";
  CopyOut(ResourceFileTitle(p) + ResourceFileExtension(p), out, 260);
}

// ---- Text ------------------------------------------------------------------

void LowerAscii(char* text) {
  if (!text) return;
  for (char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c & 0x80) {
      // Stepping over a missing trail byte would put p on the terminator, and the loop's own ++p
      // would then run past it.
      if (!p[1]) break;  // a lead byte at the end
      ++p;
    } else if (c >= 'A' && c <= 'Z') {
      *p = static_cast<char>(c - 'A' + 'a');
    }
  }
}

int AtoiString(const char* text) { return text ? std::atoi(text) : 0; }

std::string StripQuotes(const std::string& text) {
  const size_t first = text.find('"');
  const size_t last = text.rfind('"');
  // No quote gives npos and a single one gives first == last; both return the text whole. Inner
  // quotes survive: x"a"b"y gives a"b.
  if (first == std::string::npos || first == last) return text;
  return text.substr(first + 1, last - first - 1);
}

int SplitCommaList(const std::string& text, std::vector<std::string>& list) {
  if (text.empty()) return 0;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      // An empty piece is kept before a comma but dropped at the end: "a,,b," gives "a", "" and
      // "b".
      if (start < text.size()) list.push_back(text.substr(start));
      break;
    }
    list.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // The list is appended to, never cleared, so entries it already held are counted as well.
  return static_cast<int>(list.size());
}

int ValueToken::ToInt() const { return std::atoi(text_.c_str()); }

int ValueToken::ToBool() const {
  if (text_ == "TRUE") return 1;
  if (text_ == "FALSE") return 0;
  // atoi gives 0 for text that does not start with a number, so a lower-case "true" is 0.
  return ToInt();
}

int SplitValueList(const std::string& text, std::vector<ValueToken>& tokens) {
  std::vector<std::string> pieces;
  SplitCommaList(text, pieces);
  for (std::string& p : pieces) tokens.emplace_back(std::move(p));
  return static_cast<int>(tokens.size());
}

std::string FormatDuration(uint32_t ms) {
  char buf[32];
  const uint32_t seconds = ms / 1000;
  // 3600000 ms still prints as "60:00", while 3600001 ms prints as "01:00:00". Fractions of a
  // second are dropped, not rounded.
  if (ms <= 3600000u)
    std::snprintf(buf, sizeof buf, "%02u:%02u", seconds / 60, seconds % 60);
  else
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

void TruncateWithDots(const char* text, char* out, int width) {
  if (!out || width <= 0) return;
  if (!text) text = "";
  const size_t len = std::strlen(text);
  const size_t w = static_cast<size_t>(width);
  if (len <= w - 1) {
    std::memcpy(out, text, len + 1);
    return;
  }
  if (len < 5 || width < 5) {
    // Too narrow for the dots: the longest whole-character prefix.
    const size_t n = platform::GbkCutLength(std::string_view(text, len), w - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
    return;
  }
  auto wide = [](char c) { return static_cast<unsigned char>(c) > 128; };
  size_t i = 0;
  // The returns above leave len >= w >= 5, so w - 4 cannot wrap and text[w - 3] is inside the
  // text.
  while (i < w - 4) {
    if (wide(text[i])) {
      out[i] = text[i];
      out[i + 1] = text[i + 1];
      i += 2;
    } else {
      out[i] = text[i];
      i += 1;
    }
  }
  // The loop stops at w - 4, or at w - 3 when a two-byte character straddled that spot. With width
  // 10, ASCII text keeps seven bytes and gets "..". A two-byte character starting at 6 fills 6 and
  // 7, leaving room for one dot; one starting at 5 ends at 6, so two dots follow.
  if (i == w - 4) {
    out[w - 4] = text[w - 4];
    out[w - 3] = wide(text[w - 4]) ? text[w - 3] : '.';
  } else {
    out[w - 3] = '.';
  }
  out[w - 2] = '.';
  out[w - 1] = '\0';
}

// ---- Compression -----------------------------------------------------------

std::unique_ptr<uint8_t[]> CompressBuffer(size_t* lengthOut, const void* bytes, size_t n) {
  if (lengthOut) *lengthOut = 0;
  if (!bytes && n) return nullptr;
  // Grows by the input size (at least a little, so an empty input ends too).
  const size_t step = std::max<size_t>(n, 16);
  size_t cap = std::max<size_t>(n, 1);
  while (true) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[cap]);
    uLongf out = static_cast<uLongf>(cap);
    const int rc = compress(block.get(), &out, static_cast<const Bytef*>(bytes), static_cast<uLong>(n));
    if (rc == Z_OK) {
      std::unique_ptr<uint8_t[]> exact(new uint8_t[out ? out : 1]);
      std::memcpy(exact.get(), block.get(), out);
      if (lengthOut) *lengthOut = out;
      return exact;
    }
    // Only lack of room is worth another try. The first buffer is as large as the input, so 100
    // incompressible bytes fail there and fit in 200; an empty input still needs zlib's framing,
    // so it fails with 1 byte and fits in 17.
    if (rc != Z_BUF_ERROR) return nullptr;
    cap += step;
  }
}

std::unique_ptr<uint8_t[]> UncompressBuffer(size_t* length, const void* bytes, size_t n) {
  if (!length) return nullptr;
  // A zlib stream does not carry its decoded size, so the caller must have kept it and pass it in.
  const size_t expected = *length;
  std::unique_ptr<uint8_t[]> block(new uint8_t[expected ? expected : 1]());
  uLongf out = static_cast<uLongf>(expected);
  if (bytes && n) uncompress(block.get(), &out, static_cast<const Bytef*>(bytes), static_cast<uLong>(n));
  else out = 0;
  *length = out;
  return block;
}

// ---- FTP upload ------------------------------------------------------------

int FtpUploadFile(const FtpUploadBlock& b) {
  platform::FtpUploadRequest r;
  r.host.assign(b.host, strnlen(b.host, sizeof b.host));
  // Port 0 falls back to 21, the standard FTP control port.
  r.port = b.port ? b.port : 21;
  r.user.assign(b.user, strnlen(b.user, sizeof b.user));
  r.password.assign(b.password, strnlen(b.password, sizeof b.password));
  std::string remote = std::string(b.remoteDir, strnlen(b.remoteDir, sizeof b.remoteDir)) +
                       std::string(b.remoteName, strnlen(b.remoteName, sizeof b.remoteName));
  std::replace(remote.begin(), remote.end(), '\\', '/');
  r.remotePath = platform::GbkToUtf8(remote);
  r.localPath = NativePath(std::string(b.localPath, strnlen(b.localPath, sizeof b.localPath)).c_str());
  r.passive = true;
  std::string error;
  if (platform::FtpUpload(r, &error)) return 1;
  // Host and file only: the credentials never reach a log.
  WriteErrorLog("FTP upload of %s to %s failed: %s", b.localPath, b.host, error.c_str());
  return 0;
}

void FtpUploadThread(FtpUploadBlock* block) {
  if (!block) return;
  const int result = FtpUploadFile(*block);
  // Set before posting, because after a successful post the block belongs to the window's handler,
  // which may already have deleted it. With no window, or a failed post, the thread still owns the
  // block and deletes it below.
  block->done = 1;
  if (block->window && platform::PostWindowMessage(block->window, block->message,
                                                   reinterpret_cast<std::intptr_t>(block), result))
    return;  // the window's handler frees it
  delete block;
}

bool FtpUploadAsync(const char* localPath, const char* host, const char* remoteDir, const char* remoteName,
                    const char* user, const char* password, uint32_t window, uint32_t message) {
  auto* b = new FtpUploadBlock();
  b->window = window;
  b->message = message;
  // CopyOut cuts fields that are too long for their arrays: the host keeps at most 63 bytes, the
  // user name 31. The port stays at the block's default.
  CopyOut(host ? host : "", b->host, sizeof b->host);
  CopyOut(remoteDir ? remoteDir : "", b->remoteDir, sizeof b->remoteDir);
  CopyOut(remoteName ? remoteName : "", b->remoteName, sizeof b->remoteName);
  CopyOut(localPath ? localPath : "", b->localPath, sizeof b->localPath);
  CopyOut(user ? user : "", b->user, sizeof b->user);
  CopyOut(password ? password : "", b->password, sizeof b->password);
  try {
    // Once the thread starts it owns b, which must not be touched here again. If starting throws,
    // no thread has taken it, so the catch deletes it.
    std::thread(FtpUploadThread, b).detach();
  } catch (const std::system_error&) {
    delete b;
    return false;
  }
  return true;
}

void FlashMainWindow() {
  if (g_mainWindow && !g_mainWindow->HasFocus()) g_mainWindow->Flash();
}
