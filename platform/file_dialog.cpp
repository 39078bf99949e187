#include "platform/file_dialog.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/font.h"
#include "platform/paths.h"

namespace platform {

namespace {

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

std::string_view Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

}  // namespace

// ---- The parts that need no desktop --------------------------------------------

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<std::string_view> fields;
  for (size_t at = 0; at <= filter.size();) {
    const size_t bar = filter.find('|', at);
    const size_t end = bar == std::string_view::npos ? filter.size() : bar;
    fields.push_back(filter.substr(at, end - at));
    if (bar == std::string_view::npos) break;
    at = bar + 1;
  }
  std::vector<FileFilter> out;
  // Pairs until the first empty field: "||" ends the list.
  for (size_t i = 0; i + 1 < fields.size() && !fields[i].empty() && !fields[i + 1].empty(); i += 2) {
    FileFilter f;
    f.name = std::string(fields[i]);
    std::string_view patterns = fields[i + 1];
    for (size_t at = 0; at <= patterns.size();) {
      const size_t semi = patterns.find(';', at);
      const size_t end = semi == std::string_view::npos ? patterns.size() : semi;
      const std::string_view p = Trim(patterns.substr(at, end - at));
      if (!p.empty()) f.patterns.emplace_back(p);
      if (semi == std::string_view::npos) break;
      at = semi + 1;
    }
    if (!f.patterns.empty()) out.push_back(std::move(f));
  }
  return out;
}

std::string NormalizeExtension(std::string_view extension) {
  std::string_view e = Trim(extension);
  if (!e.empty() && e.front() == '*') e.remove_prefix(1);
  if (!e.empty() && e.front() == '.') e.remove_prefix(1);
  std::string out;
  for (char c : e) {
    // A wildcard or a separator makes it no extension to add.
    if (c == '*' || c == '?' || c == '.' || c == '/' || c == '\\' || c == ' ') return {};
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

std::string CaseFoldPattern(std::string_view pattern) {
  std::string out;
  for (char c : pattern) {
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      const char l = lower ? c : static_cast<char>(c - 'A' + 'a');
      out += '[';
      out += l;
      out += static_cast<char>(l - 'a' + 'A');
      out += ']';
    } else if (c == '[' || c == ']') {
      // A bracket of the name itself, as a one-character class.
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

std::string DialogFolder(std::string_view folder, const std::string& base) {
  std::string path = ToNativePath(folder);
  if (IsBlank(path)) path = base;
  else if (path.front() != '/') path = JoinPath(base, path);
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string ResolveChosenName(const std::string& folder, const std::string& name, std::string_view defaultExtension,
                              const std::function<bool(const std::string&)>& exists) {
  if (IsBlank(name)) return {};
  const std::string path = !name.empty() && name.front() == '/' ? name : JoinPath(folder, name);
  if (exists(path)) return path;
  const std::string ext = NormalizeExtension(defaultExtension);
  const size_t slash = path.find_last_of('/');
  const std::string_view leaf = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (ext.empty() || leaf.empty() || leaf.find('.') != std::string_view::npos) return {};
  const std::string withExt = path + "." + ext;
  return exists(withExt) ? withExt : std::string();
}

// ---- The dialog on the desktop ---------------------------------------------------

namespace {

// Of the screen's work area the dialog takes at most this much.
constexpr double kMostOfTheScreen = 0.9;

// The program's window stands on SDL's video driver; the dialog opens on the
// same desktop and never when the program runs without one.
const char* DesktopBackend() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return nullptr;
  if (std::strcmp(driver, "x11") == 0) return "x11";
  if (std::strcmp(driver, "wayland") == 0) return "wayland";
  return nullptr;
}

// GTK comes up on first use and stays; a failure is remembered.
bool EnsureGtk(const char* backend) {
  static int state = 0;  // 0 untried, 1 up, -1 failed
  if (state == 0) {
    // The program's locale stays as it is: numbers and text conversions
    // must not change under it.
    gtk_disable_setlocale();
    gdk_set_allowed_backends(backend);
    // The toolkit's text keeps fontconfig's caches to the end: the last
    // rasteriser must not free them under it.
    HoldFontconfigToTheEnd();
    state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
  }
  return state == 1;
}

void FinishGtkEvents() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// The desktop keeps the (realised) dialog over the window that had the input,
// as over its owner.
void SetOwner(GtkWidget* dialog) {
#ifdef GDK_WINDOWING_X11
  SDL_Window* owner = SDL_GetMouseFocus();
  if (owner == nullptr) owner = SDL_GetKeyboardFocus();
  if (owner == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(owner, &info) || info.subsystem != SDL_SYSWM_X11) return;
  GdkDisplay* display = gtk_widget_get_display(dialog);
  if (!GDK_IS_X11_DISPLAY(display)) return;
  GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
  if (foreign == nullptr) return;
  if (GdkWindow* own = gtk_widget_get_window(dialog)) gdk_window_set_transient_for(own, foreign);
  g_object_unref(foreign);
#else
  (void)dialog;
#endif
}

// The chooser sizes itself for its text, which on a small screen is more than
// the screen; a desktop without a window manager would not cut it down.
void FitToScreen(GtkWidget* dialog) {
  GdkDisplay* display = gtk_widget_get_display(dialog);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  GdkGeometry most{};
  most.max_width = static_cast<int>(area.width * kMostOfTheScreen);
  most.max_height = static_cast<int>(area.height * kMostOfTheScreen);
  if (most.max_width > 0 && most.max_height > 0)
    gtk_window_set_geometry_hints(GTK_WINDOW(dialog), nullptr, &most, GDK_HINT_MAX_SIZE);
}

void AddFilters(GtkFileChooser* chooser, const std::string& filter) {
  for (const FileFilter& f : ParseFileFilter(filter)) {
    GtkFileFilter* g = gtk_file_filter_new();
    gtk_file_filter_set_name(g, f.name.c_str());
    for (const std::string& p : f.patterns) gtk_file_filter_add_pattern(g, CaseFoldPattern(p).c_str());
    gtk_file_chooser_add_filter(chooser, g);
  }
}

bool Exists(const std::string& path) { return FileExists(path); }

}  // namespace

FileDialogResult ChooseOpenFile(const OpenFileRequest& request) {
  FileDialogResult result;
  const char* backend = DesktopBackend();
  if (backend == nullptr || !EnsureGtk(backend)) return result;

  const char* title = request.title.empty() ? "Open" : request.title.c_str();
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  if (dialog == nullptr) return result;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  AddFilters(chooser, request.filter);

  const std::string folder = DialogFolder(request.folder, ProgramDir());
  MakeDirs(folder);
  // The name put forward is selected when there is such a file; the folder
  // opens either way.
  const std::string named = ResolveChosenName(folder, request.fileName, request.defaultExtension, Exists);
  if (!named.empty()) gtk_file_chooser_set_filename(chooser, named.c_str());
  else gtk_file_chooser_set_current_folder(chooser, folder.c_str());

  FitToScreen(dialog);
  gtk_widget_realize(dialog);
  SetOwner(dialog);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  result.outcome = FileDialogOutcome::kCancelled;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(chooser)) {
      result.path = ResolveChosenName({}, chosen, request.defaultExtension, Exists);
      g_free(chosen);
    }
    if (!result.path.empty()) result.outcome = FileDialogOutcome::kChosen;
  }
  gtk_widget_destroy(dialog);
  FinishGtkEvents();

  // The owner was disabled while the dialog was up, as a modal dialog's
  // owner is: clicks and keys that reached it meanwhile are dropped.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
  SDL_FlushEvent(SDL_MOUSEWHEEL);
  return result;
}

}  // namespace platform
