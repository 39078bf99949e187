// The engine's two logs: the run log "GameRun.log", emptied at every engine
// start, and the error log, which appends to the daily "Game<date>.log" that
// the network library's log also writes.
#pragma once

#include <string>

#include "platform/clock.h"

// Empties "GameRun.log" and writes the line "GameCore Start".
void StartRunLog();
// Appends one line to "GameRun.log".
void WriteRunLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends one line to the daily error log.
void WriteErrorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The full lines as the logs write them (with CR LF), for a given time.
std::string FormatRunLogLine(const platform::LocalTime& t, const char* text);
std::string FormatErrorLogLine(const platform::LocalTime& t, const char* text);

// Where the logs are written: the writable folder, with a trailing '/'.
std::string RunLogPath();
std::string ErrorLogPath(const platform::LocalTime& t);
