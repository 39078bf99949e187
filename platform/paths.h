// Where the program lives and where it may write.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder of the running program, with a trailing '/'.
std::string ProgramDir();

// The folder for logs, ini files, temp/ and replays, with a trailing '/':
// $ZORP_HOME when set; else the program's folder when it is writable; else
// $XDG_DATA_HOME/zorp (or ~/.local/share/zorp). The folder is created.
std::string WritableDir();

// Paths arrive written with '\' (packs, ini values); the file system wants '/'. Takes UTF-8
// (or ASCII) text: convert a GBK path first, since a GBK trail byte can be '\'.
std::string ToNativePath(std::string_view path);

// a + "/" + b without doubling the separator.
std::string JoinPath(std::string_view a, std::string_view b);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates every missing folder of the path; true when it exists afterwards.
bool MakeDirs(const std::string& path);

}  // namespace platform
