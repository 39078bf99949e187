// The engine's toolbox: message boxes over the main window, paths beside the
// program, whole-file read and write, directory creation, GBK-aware text
// helpers, comma lists, durations, truncation with dots, zlib buffers, the
// FTP upload thread and the taskbar flash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Window;
}

// ---- Main window and message boxes -----------------------------------------

// The application's main window: the owner of message boxes and the window
// that FlashMainWindow flashes. Null when there is none.
void SetMainWindow(platform::Window* window);
platform::Window* GetMainWindow();

enum EngineBoxKind : int { BOX_INFO = 0, BOX_WARNING = 1, BOX_ERROR = 2 };

// Shows a modal box with an OK button; text and title are GBK. Tests and
// headless runs install a handler instead of the desktop box.
using MessageBoxHandler = std::function<void(const std::string& text, const std::string& title, int kind)>;
void SetMessageBoxHandler(MessageBoxHandler handler);  // empty restores the desktop box
void ShowEngineMessageBox(const std::string& text, const std::string& title, int kind = BOX_INFO);

// "%s 由于以下错误而失败: %s" with the operation and the last system error.
void ShowLastErrorBox(const char* operation);

// ---- Paths and files -------------------------------------------------------

// The program's folder with a trailing separator, where its packs lie (GBK,
// like every path the engine's file functions take).
const char* GetExeDir();
// GetExeDir + name, in a buffer the next call overwrites.
const char* MakeExePath(const char* name);

// The whole file in a new block of length + 1 bytes (the last is 0); null for
// an empty path or a file that cannot be read ("文件%s 打开失败!" in the error
// log). The caller's path is never modified; '\' separators are accepted.
std::unique_ptr<char[]> ReadWholeFile(const char* path, size_t* length);
// Creates or empties the file and writes the bytes; 1 on success, 0 when the
// file cannot be opened or the write fails (a length of 0 counts as failed).
int WriteWholeFile(const char* path, const void* bytes, size_t length);
// 1 when the path names a file or folder.
int FileExists(const char* path);
int FileExistsInExeDir(const char* name);
// Checks (and with create, makes) every folder of the path. 1 when all exist
// afterwards; 0 at the first missing one without create, or when one cannot
// be made (after the box "Build   Directory<path>   Fail!").
int MakeDirectories(const char* path, int create);

// Extension with its dot, lower-cased (ASCII only); out holds 260 bytes.
void GetFileExtension(const char* path, char* out);
// The file name without folder and extension; out holds 260 bytes.
void GetFileTitle(const char* path, char* out);
// The file name with its extension lower-cased; out holds 260 bytes.
void GetFileNameLowerExt(const char* path, char* out);

// ---- Text ------------------------------------------------------------------

// Lower-cases A-Z in place, stepping over the trail byte of GBK characters.
void LowerAscii(char* text);
int AtoiString(const char* text);
// The text strictly between the first and the last '"', else the text.
std::string StripQuotes(const std::string& text);
// Appends the pieces between ','; returns the list's length (0 for "").
int SplitCommaList(const std::string& text, std::vector<std::string>& list);

// One item of a comma list.
class ValueToken {
 public:
  static constexpr uint8_t kKindText = 5;
  ValueToken() = default;
  explicit ValueToken(std::string text) : text_(std::move(text)) {}
  ValueToken(const ValueToken& other) = default;
  ValueToken& operator=(const ValueToken& other) = default;
  void SetKind(uint8_t kind, uint8_t flag) {
    kind_ = kind;
    flag_ = flag;
  }
  uint8_t GetKind() const { return kind_; }
  uint8_t GetFlag() const { return flag_; }
  std::string GetText() const { return text_; }
  int ToInt() const;
  // "TRUE" 1, "FALSE" 0 (exact), else ToInt.
  int ToBool() const;

 private:
  std::string text_;
  uint8_t kind_ = kKindText;
  uint8_t flag_ = 0;
};

int SplitValueList(const std::string& text, std::vector<ValueToken>& tokens);

// "mm:ss" up to one hour inclusive, "hh:mm:ss" above.
std::string FormatDuration(uint32_t milliseconds);

// Copies text into out (width bytes), cut with ".." (or '.' after a two-byte
// character) when it does not fit; never splits a GBK character.
void TruncateWithDots(const char* text, char* out, int width);

// ---- Compression -----------------------------------------------------------

// zlib-compressed copy of the bytes; null on failure.
std::unique_ptr<uint8_t[]> CompressBuffer(size_t* lengthOut, const void* bytes, size_t n);
// A zero-filled block of *length (in: expected length) with the decoded bytes;
// *length is set to what zlib decoded. Damaged input leaves zero bytes.
std::unique_ptr<uint8_t[]> UncompressBuffer(size_t* length, const void* bytes, size_t n);

// ---- FTP upload ------------------------------------------------------------

// The parameter block of one upload, owned by the thread until it posts it.
struct FtpUploadBlock {
  uint32_t window = 0;   // window to notify, 0 = none
  uint32_t message = 0;  // message posted there
  uint32_t reserved = 0;
  uint32_t done = 0;     // 1 once the thread has finished
  char host[64] = {};
  char remoteDir[260] = {};
  char remoteName[260] = {};
  char localPath[260] = {};
  char user[32] = {};
  char password[32] = {};
  uint16_t port = 21;    // tests point it at a local server
};

// Puts the local file to remoteDir + remoteName (joined as they are) in
// passive binary mode. 1 on success, 0 on any failure.
int FtpUploadFile(const FtpUploadBlock& block);
// Runs FtpUploadFile, sets done, posts (message, block, result) to the window
// (whose handler frees the block with delete), or frees the block itself
// when there is no window or it has gone.
void FtpUploadThread(FtpUploadBlock* block);
// Copies the arguments into a new block and starts FtpUploadThread on it
// (detached); false when no thread could be started.
bool FtpUploadAsync(const char* localPath, const char* host, const char* remoteDir,
                           const char* remoteName, const char* user, const char* password, uint32_t window,
                           uint32_t message);

// Flashes the main window once in the taskbar unless it has the focus.
void FlashMainWindow();
