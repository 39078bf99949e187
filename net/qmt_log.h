// The daily log: "<name>YYYYMMDD.log" in the writable folder, one line per entry.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t QMT_LOG_CRLF = 0x8;       // end every entry with CR LF
inline constexpr uint32_t QMT_LOG_FILE = 0x80000;   // write entries to the file

// Sets the log's name (non-null) and flags (non-zero); the game frame passes
// ("Game", 0xA001D). The log folder is fixed here from platform::WritableDir().
void QmtLogInit(const char* name, uint32_t flags);
void QmtLogTerm();

// A printf-style entry; safe from any thread.
void QmtLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one entry as it stands; callers hold no lock of their own.
void QmtLogWrite(const char* text);

// Hands every entry's text (without its time stamp) to listener as well, on
// the writer's thread with the log's lock held, whether or not the file is
// written; null stops it. Tools show the entries this way.
using QmtLogListener = void (*)(const char* text, void* context);
void QmtLogSetListener(QmtLogListener listener, void* context);

// The folder the log writes to (with a trailing '/'); tests point it elsewhere.
void QmtLogSetDirectory(const std::string& dir);
std::string QmtLogDirectory();
std::string QmtLogName();
uint32_t QmtLogFlags();
