// The desktop's open-file dialog: a modal chooser of one existing file,
// started in a folder, limited by a filter of name patterns, with a name
// put forward and an extension tried when a typed name has none. It runs its
// own loop while open, as a modal dialog does; the program's window waits and
// the input that reached it meanwhile is dropped. The working folder stays as
// it was, and there is no read-only choice to offer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One entry of a filter: the name the user sees and its patterns.
struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;
};

// The request, texts in UTF-8. The filter is written as pairs of
// "name|patterns" ended by "||" ("Rep file(*.vqrep)|*.vqrep||"), patterns
// apart by ';'. The default extension may be written "*.vqrep", ".vqrep" or
// "vqrep". An empty title is the desktop's own.
struct OpenFileRequest {
  std::string title;
  std::string folder;
  std::string fileName;
  std::string defaultExtension;
  std::string filter;
};

enum class FileDialogOutcome {
  kChosen,
  kCancelled,
  // No desktop to show it on (no display, or the program runs without a
  // window): the caller decides what to do instead.
  kUnavailable,
};

struct FileDialogResult {
  FileDialogOutcome outcome = FileDialogOutcome::kUnavailable;
  std::string path;  // the chosen file's native path, with kChosen
};

// Shows the dialog and waits for the answer.
FileDialogResult ChooseOpenFile(const OpenFileRequest& request);

// ---- The parts that need no desktop --------------------------------------------

// The filter's entries in order, up to the first empty field; blank
// patterns are dropped, and so is an entry left without any.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);
// The extension without "*" and ".", lower case ("*.vqrep" -> "vqrep"); empty
// for a wildcard or a text that is no extension.
std::string NormalizeExtension(std::string_view extension);
// The pattern matching either case of each letter ("*.vqrep" ->
// "*.[vV][qQ][rR][eE][pP]"): the desktop's patterns match case, the names a
// filter is written for do not. '[' and ']' stand for themselves.
std::string CaseFoldPattern(std::string_view pattern);
// The folder the dialog starts in: the native form of the folder, made
// absolute against base when relative, with a trailing '/'; base itself for
// an empty folder.
std::string DialogFolder(std::string_view folder, const std::string& base);
// The file a name stands for in a folder: the name itself when that file
// exists, else with the default extension added when the name has none and
// that file exists; empty when neither does or the name is blank.
std::string ResolveChosenName(const std::string& folder, const std::string& name, std::string_view defaultExtension,
                              const std::function<bool(const std::string&)>& exists);

}  // namespace platform
