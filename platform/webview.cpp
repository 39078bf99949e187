/*
 * Runs a WPE WebKit page without a window and copies its rendered frames into a pixel buffer in
 * memory. Create stacks exportable, backend and view, connects the signals and starts a timer that
 * steps GLib's default main context, through which the engine delivers its work. Frames,
 * navigation questions and load results flow out to the listener, while input events are
 * dispatched straight to the view backend. The callbacks and the public methods share the view's
 * fields without a lock, so both belong on the thread that pumps.
 */
#include "platform/webview.h"

#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>
#include <wpe/wpe.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/pump.h"

namespace platform {

namespace {

// Frames come about every 16 ms while a page changes; a shorter pump keeps
// input and navigations prompt without spinning.
constexpr uint32_t kPumpIntervalMs = 5;
constexpr uint32_t kPumpTimerId = 1;
// The script world our own scripts run in.
constexpr const char* kScriptWorld = "zorp";

// One text for the whole process, overwritten by the next failure and not cleared by a success, so
// it says something only after Create has returned null.
std::string& ErrorText() {
  static std::string text;
  return text;
}

// Loads the fdo backend and its SHM export once per process. Mesa's software
// EGL has no Wayland display binding, so EGL images would never arrive.
bool InitBackend() {
  static int state = 0;  // 0 untried, 1 ready, -1 failed
  if (state == 0) {
    // Marked as failed before the attempt: a failure is final for the process, and later calls
    // return false without trying again.
    state = -1;
    // Mesa's software renderer: one thread per frame costs half the CPU of
    // its default pool at the sizes the view has. A setting of the run wins.
    setenv("LP_NUM_THREADS", "0", 0);
    if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1")) {
      ErrorText() = "the WPE fdo backend cannot be loaded";
    } else if (!wpe_fdo_initialize_shm()) {
      ErrorText() = "the WPE fdo backend has no shared-memory export";
    } else {
      state = 1;
    }
  }
  return state == 1;
}

// The views share this context and with it their session data; it is never released, so it
// outlives each of them.
WebKitWebContext* SharedContext() {
  // One ephemeral context: nothing of a page is kept on disk between runs.
  static WebKitWebContext* context = webkit_web_context_new_ephemeral();
  return context;
}

// The engine gives null until a first address is known, and a std::string must not be built from
// null.
std::string CurrentUri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

}  // namespace

// Bridges the C libraries and WebView: the static functions have the signatures the libraries
// call, get the WebView back as the user-data pointer, and use the small helpers to turn its
// stored handles into engine types.
struct WebViewInternals {
  static WebKitWebView* View(WebView* self) { return WEBKIT_WEB_VIEW(self->view_); }
  static wpe_view_backend_exportable_fdo* Exportable(WebView* self) {
    return static_cast<wpe_view_backend_exportable_fdo*>(self->exportable_);
  }
  static wpe_view_backend* Backend(WebView* self) {
    return wpe_view_backend_exportable_fdo_get_view_backend(Exportable(self));
  }

  // Each exported buffer holds 0xAARRGGBB rows: copied inside the access
  // window, then released; the next frame comes only after frame-complete.
  static void OnExportShm(void* data, wpe_fdo_shm_exported_buffer* buffer) {
    auto* self = static_cast<WebView*>(data);
    wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
    // Without a shared-memory buffer the copy is skipped, but the release and frame-complete calls
    // below still run, because the engine would otherwise wait for them and draw nothing more.
    if (shm) {
      wl_shm_buffer_begin_access(shm);
      const int w = wl_shm_buffer_get_width(shm);
      const int h = wl_shm_buffer_get_height(shm);
      const int stride = wl_shm_buffer_get_stride(shm);
      const uint32_t format = wl_shm_buffer_get_format(shm);
      const auto* src = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
      // A frame drawn before a Resize took effect can still arrive in the old size, so only the
      // common area is copied. With a 1024x768 buffer and an 800x600 view that is 800 pixels from
      // each of 600 rows; a smaller buffer leaves the remaining pixels as they were.
      const int cw = std::min(w, self->width_), ch = std::min(h, self->height_);
      if (src && stride >= w * 4) {
        for (int y = 0; y < ch; ++y) {
          // The rows of pixels_ are packed at width_ pixels each, while the source advances by
          // stride bytes, which may include padding.
          uint32_t* dst = self->pixels_.data() + static_cast<size_t>(y) * self->width_;
          std::memcpy(dst, src + static_cast<size_t>(y) * stride, static_cast<size_t>(cw) * 4);
          // The top byte of XRGB has no defined value, so it is forced to opaque: 0x00336699
          // becomes 0xFF336699.
          if (format == WL_SHM_FORMAT_XRGB8888) {
            for (int x = 0; x < cw; ++x) dst[x] |= 0xFF000000u;
          }
        }
      }
      wl_shm_buffer_end_access(shm);
    }
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(Exportable(self), buffer);
    wpe_view_backend_exportable_fdo_dispatch_frame_complete(Exportable(self));
    ++self->frames_;
    // Called last, so the listener finds the new pixels and the raised frame count in place.
    if (self->listener_) self->listener_->OnWebFrame();
  }

  // Turns the engine's question into a WebNavigation and puts it to the listener. TRUE tells the
  // engine that the decision has been made here; FALSE, used for responses, leaves it to the
  // engine's default handling.
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigationDecision = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigationDecision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    WebNavigation navigation;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    navigation.url = uri ? uri : "";
    if (request) {
      if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request)) {
        const char* referrer = soup_message_headers_get_one(headers, "Referer");
        if (referrer) navigation.referrer = referrer;
      }
    }
    navigation.currentUrl = CurrentUri(view);
    navigation.newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    navigation.userGesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
    // Without a listener the answer is no, and the navigation is ignored.
    const bool allowed = self->listener_ && self->listener_->OnWebNavigation(navigation);
    if (allowed && !navigation.newWindow) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    // The view has one window: an allowed new-window link opens here, and is
    // asked about again as this view's own navigation.
    if (allowed && navigation.newWindow) self->Load(navigation.url);
    return TRUE;
  }

  // The engine reports a load as finished after a failure too, so a listener may get
  // OnWebLoadFailed and then OnWebLoadFinished for the same load.
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    if (event == WEBKIT_LOAD_FINISHED && self->listener_) self->listener_->OnWebLoadFinished(CurrentUri(view));
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    // A navigation we cancelled, or one replaced by the next, is no failure.
    const bool ours = error && (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                                g_error_matches(error, WEBKIT_POLICY_ERROR,
                                                WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE));
    if (ours || !self->listener_) return FALSE;
    const bool keep = self->listener_->OnWebLoadFailed(failingUri ? failingUri : "", error ? error->code : 0,
                                                       error && error->message ? error->message : "");
    // TRUE stops the engine's default handling, so its own error page does not replace what the
    // view shows.
    return keep ? TRUE : FALSE;
  }

  // Links that ask for a window of their own never get one (see decide-policy).
  static WebKitWebView* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  // Handed to the engine as the backend's destroy function, which ties the exportable's life to
  // that of the view.
  static void DestroyExportable(gpointer data) {
    wpe_view_backend_exportable_fdo_destroy(static_cast<wpe_view_backend_exportable_fdo*>(data));
  }
};

// Builds the view from the bottom up and returns null, with the reason in ErrorText, when a step
// fails. The callbacks keep the raw address of the WebView; it stays valid because the object
// lives on the heap and its destructor detaches them.
std::unique_ptr<WebView> WebView::Create(int width, int height, WebViewListener* listener) {
  if (width <= 0 || height <= 0) {
    ErrorText() = "a web view needs a positive size";
    return nullptr;
  }
  if (!InitBackend()) return nullptr;
  // From here on an early return runs the destructor on a half-built object, which is why that
  // checks each handle before use.
  std::unique_ptr<WebView> self(new WebView());
  self->listener_ = listener;
  self->width_ = width;
  self->height_ = height;
  // Opaque white until the first frame arrives. The width is widened before the multiplication so
  // that the product is not computed in int.
  self->pixels_.assign(static_cast<size_t>(width) * height, 0xFFFFFFFFu);

  // Only the shared-memory slot is filled, matching the export that InitBackend set up. The table
  // is static so that it outlives the exportables that are given its address.
  static const wpe_view_backend_exportable_fdo_client client = {
      nullptr, nullptr, &WebViewInternals::OnExportShm, nullptr, nullptr};
  auto* exportable = wpe_view_backend_exportable_fdo_create(&client, self.get(), width, height);
  if (!exportable) {
    ErrorText() = "the WPE view backend cannot be created";
    return nullptr;
  }
  self->exportable_ = exportable;
  wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(exportable);
  // No real window reports these states, and a page the engine takes for hidden is throttled or
  // not drawn at all.
  wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                                   wpe_view_activity_state_in_window);
  // From here the exportable belongs to the view backend, and through it to the view; it must no
  // longer be destroyed separately.
  WebKitWebViewBackend* viewBackend =
      webkit_web_view_backend_new(backend, &WebViewInternals::DestroyExportable, exportable);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "web-context",
                                            SharedContext(), "settings", settings, nullptr));
  // The view holds its own reference to the settings, so the one from their creation is dropped.
  g_object_unref(settings);
  self->view_ = view;
  self->cancellable_ = g_cancellable_new();
  g_signal_connect(view, "decide-policy", G_CALLBACK(&WebViewInternals::OnDecidePolicy), self.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(&WebViewInternals::OnLoadChanged), self.get());
  g_signal_connect(view, "load-failed", G_CALLBACK(&WebViewInternals::OnLoadFailed), self.get());
  g_signal_connect(view, "create", G_CALLBACK(&WebViewInternals::OnCreate), self.get());

  self->pumpHandle_ = AllocateHandle();
  // The handle serves only to carry the timer, so its message procedure ignores everything.
  SetMessageProc(self->pumpHandle_, [](uint32_t, std::intptr_t, std::intptr_t) -> std::intptr_t { return 0; });
  SetTimer(self->pumpHandle_, kPumpTimerId, kPumpIntervalMs, [](WindowHandle, uint32_t) {
    // Stops as soon as nothing is ready. The limit of 64 steps keeps a busy page from holding up
    // the program's own loop for a whole tick.
    for (int i = 0; i < 64 && PumpEngine(); ++i) {
    }
  });
  return self;
}

// The order matters: the timer goes first, then running scripts are cancelled, then the signals
// are cut, and only then is the view released, so that nothing calls into an object that is half
// gone.
WebView::~WebView() {
  if (pumpHandle_) RemoveHandle(pumpHandle_);
  if (cancellable_) {
    // OnScriptDone still runs for each cancelled script, but it then only frees its record and
    // does not call back.
    g_cancellable_cancel(static_cast<GCancellable*>(cancellable_));
    g_object_unref(cancellable_);
  }
  if (view_) {
    auto* view = WEBKIT_WEB_VIEW(view_);
    // Matches the handlers by their user data, the same WebView pointer that Create passed when it
    // connected them.
    g_signal_handlers_disconnect_by_data(view, this);
    // A frame exported while the view is being torn down then reaches no listener.
    listener_ = nullptr;
    // The backend (and the exportable with it) goes with the view.
    g_object_unref(view);
  } else if (exportable_) {
    wpe_view_backend_exportable_fdo_destroy(static_cast<wpe_view_backend_exportable_fdo*>(exportable_));
  }
  // Let the engine finish what the view's end started.
  for (int i = 0; i < 64 && PumpEngine(); ++i) {
  }
}

namespace {

// Escapes both kinds of quote as well, so the result fits inside a quoted attribute value. Bytes
// of multi-byte characters pass through unchanged.
std::string HtmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Decodes one form field: "a%20b+c" becomes "a b c". A percent sign without two hex digits behind
// it, as in "100%", is kept as it stands.
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own step skips the percent sign.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// Without a body this sends an ordinary request with the given header lines. With a body it loads
// a small page whose form posts the fields to url, and headers are not used.
void WebView::Load(const std::string& url, const std::string& headers, const std::vector<uint8_t>& postData) {
  if (!view_) return;
  if (!postData.empty()) {
    // The engine's interface has no request body: a form of the body's
    // fields posts it instead, through the same navigation checks.
    std::string body(postData.begin(), postData.end());
    std::string html = "<!DOCTYPE html><html><body><form id=\"f\" method=\"post\" action=\"" + HtmlEscape(url) + "\">";
    size_t start = 0;
    // For "a=1&b=2" the pairs end at 3 and 7; start then becomes 8, past the size of 7, and the
    // loop ends. Empty pairs, as in "a=1&&b=2", are skipped.
    while (start <= body.size()) {
      size_t end = body.find('&', start);
      if (end == std::string::npos) end = body.size();
      std::string pair = body.substr(start, end - start);
      if (!pair.empty()) {
        // Only the first equals sign splits, so "k=a=b" gives the value "a=b"; a field without one
        // becomes a name with an empty value. Splitting comes before decoding, so an encoded & or
        // = stays part of its field.
        size_t eq = pair.find('=');
        std::string name = PercentDecode(pair.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
        html += "<input type=\"hidden\" name=\"" + HtmlEscape(name) + "\" value=\"" + HtmlEscape(value) + "\">";
      }
      start = end + 1;
    }
    html += "</form><script>document.getElementById('f').submit();</script></body></html>";
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), html.c_str(), "about:blank");
    return;
  }
  WebKitURIRequest* request = webkit_uri_request_new(url.c_str());
  if (!headers.empty()) {
    if (SoupMessageHeaders* h = webkit_uri_request_get_http_headers(request)) {
      size_t start = 0;
      // Lines may end in LF or CRLF, and the last one needs no ending. A line without a colon, or
      // with nothing before it, is dropped.
      while (start < headers.size()) {
        size_t end = headers.find('\n', start);
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t colon = line.find(':');
        if (colon != std::string::npos && colon > 0) {
          std::string value = line.substr(colon + 1);
          // When the value is all spaces the search returns npos, and erase then clears the whole
          // string.
          value.erase(0, value.find_first_not_of(' '));
          // Appending keeps a name that occurs twice as two headers, where replacing would lose
          // the first.
          soup_message_headers_append(h, line.substr(0, colon).c_str(), value.c_str());
        }
        start = end + 1;
      }
    }
  }
  webkit_web_view_load_request(WEBKIT_WEB_VIEW(view_), request);
  // The view keeps its own reference for as long as the load needs the request.
  g_object_unref(request);
}

void WebView::LoadHtml(const std::string& html, const std::string& baseUrl) {
  if (view_) webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), html.c_str(), baseUrl.c_str());
}

void WebView::Reload() {
  if (view_) webkit_web_view_reload_bypass_cache(WEBKIT_WEB_VIEW(view_));
}

void WebView::Stop() {
  if (view_) webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(view_));
}

std::string WebView::Url() const { return view_ ? CurrentUri(WEBKIT_WEB_VIEW(view_)) : std::string(); }

bool WebView::IsLoading() const { return view_ && webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view_)); }

// An unchanged size returns early, which spares the picture from being blanked for nothing.
// Otherwise the buffer is white in its new size before the engine hears of it, and OnExportShm
// clips late frames of the old size.
void WebView::Resize(int width, int height) {
  if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
  if (exportable_) wpe_view_backend_dispatch_set_size(WebViewInternals::Backend(this), width, height);
}

void WebView::PointerMove(int x, int y) {
  if (!exportable_) return;
  wpe_input_pointer_event event = {wpe_input_pointer_event_type_motion, TickCount(), x, y, 0, 0, buttons_};
  wpe_view_backend_dispatch_pointer_event(WebViewInternals::Backend(this), &event);
}

// The range check also guards the index into kModifier, whose entry 0 is only a filler.
void WebView::PointerButton(int x, int y, int button, bool pressed) {
  if (!exportable_ || button < 1 || button > 3) return;
  // The engine's button numbers: 1 left, 2 right, 3 middle.
  static const uint32_t kModifier[] = {0, wpe_input_pointer_modifier_button1, wpe_input_pointer_modifier_button2,
                                       wpe_input_pointer_modifier_button3};
  // The engine first learns where the pointer is, with the buttons as they were before this
  // change. buttons_ changes only afterwards, so a press event already carries its own button and
  // a release no longer does.
  PointerMove(x, y);
  if (pressed) {
    buttons_ |= kModifier[button];
  } else {
    buttons_ &= ~kModifier[button];
  }
  wpe_input_pointer_event event = {wpe_input_pointer_event_type_button, TickCount(), x, y,
                                   static_cast<uint32_t>(button), pressed ? 1u : 0u, buttons_};
  wpe_view_backend_dispatch_pointer_event(WebViewInternals::Backend(this), &event);
}

void WebView::Wheel(int x, int y, int delta) {
  if (!exportable_) return;
  wpe_input_axis_event event = {wpe_input_axis_event_type_motion, TickCount(), x, y, 0, delta, 0};
  wpe_view_backend_dispatch_axis_event(WebViewInternals::Backend(this), &event);
}

// Takes the plain evdev code and adds the offset itself, so callers must not: 28 goes out as 36.
void WebView::Key(uint32_t keysym, uint32_t evdevCode, bool pressed) {
  if (!exportable_) return;
  // The engine wants the X key code, which is the evdev code + 8.
  wpe_input_keyboard_event event = {TickCount(), keysym, evdevCode + 8, pressed, 0};
  wpe_view_backend_dispatch_keyboard_event(WebViewInternals::Backend(this), &event);
}

namespace {

// Carries the callback through the C interface's single pointer: RunScript allocates it and
// OnScriptDone frees it.
struct ScriptCall {
  std::function<void(bool, const std::string&)> done;
};

void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
  // Taking ownership at once frees the record on each path, including the early return for a
  // cancelled script.
  std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
  GError* error = nullptr;
  WebKitJavascriptResult* value =
      webkit_web_view_run_javascript_in_world_finish(WEBKIT_WEB_VIEW(source), result, &error);
  // A view that went away cancelled its scripts: nobody waits any more.
  if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;
  }
  std::string text;
  if (value) {
    // This is JavaScript's own string conversion: undefined arrives as "undefined" and a plain
    // object as "[object Object]", so a script with structured results should return JSON text.
    if (char* s = jsc_value_to_string(webkit_javascript_result_get_js_value(value))) {
      text = s;
      g_free(s);
    }
    webkit_javascript_result_unref(value);
  }
  if (error) g_error_free(error);
  // A failed script reports false with an empty text; the engine's message is not passed on.
  if (call->done) call->done(value != nullptr, text);
}

}  // namespace

namespace {

// Desktop virtual-key code, X keysym, evdev code.
struct KeyName {
  uint32_t vk;
  uint32_t keysym;
  uint32_t evdev;
};
// The last column holds plain evdev codes, since Key adds the offset of 8.
constexpr KeyName kEditingKeys[] = {
    {0x08, 0xff08, 14},  {0x09, 0xff09, 15},  {0x0D, 0xff0d, 28},  {0x1B, 0xff1b, 1},
    {0x21, 0xff55, 104}, {0x22, 0xff56, 109}, {0x23, 0xff57, 107}, {0x24, 0xff50, 102},
    {0x25, 0xff51, 105}, {0x26, 0xff52, 103}, {0x27, 0xff53, 106}, {0x28, 0xff54, 108},
    {0x2E, 0xffff, 111},
};

}  // namespace

// Handles only the keys in the table; false means that nothing was sent, so the caller can treat
// the key another way.
bool WebView::VirtualKey(uint32_t vk, bool pressed) {
  for (const KeyName& key : kEditingKeys) {
    if (key.vk == vk) {
      Key(key.keysym, key.evdev, pressed);
      return true;
    }
  }
  return false;
}

// Drops control characters and values beyond Unicode. U+00E9 is sent as keysym 0xE9 and U+4E2D as
// 0x01004E2D; the OR equals an addition because no code point reaches bit 24.
void WebView::Char(uint32_t codepoint) {
  if (codepoint < 0x20 || codepoint == 0x7F || codepoint > 0x10FFFF) return;
  // Latin-1 keysyms are the code points; the rest are 0x01000000 + the
  // code point. No physical key stands behind a typed character.
  const uint32_t keysym = codepoint < 0x100 ? codepoint : 0x01000000u | codepoint;
  if (!exportable_) return;
  // A press is followed at once by its release, so the engine does not see the key as held down.
  for (bool pressed : {true, false}) {
    wpe_input_keyboard_event event = {TickCount(), keysym, 0, pressed, 0};
    wpe_view_backend_dispatch_keyboard_event(WebViewInternals::Backend(this), &event);
  }
}

// The script runs in a world of its own: it shares the page's document but not its script
// variables. done is called later, from the pumped main context, and not at all when there is no
// view or the view goes away first.
void WebView::RunScript(const std::string& script, std::function<void(bool ok, const std::string& result)> done) {
  if (!view_) return;
  auto* call = new ScriptCall{std::move(done)};
  webkit_web_view_run_javascript_in_world(WEBKIT_WEB_VIEW(view_), script.c_str(), kScriptWorld,
                                          static_cast<GCancellable*>(cancellable_), &OnScriptDone, call);
}

// Runs what is ready in the default context without blocking, and returns false when nothing was,
// which ends the callers' loops. The context is common to the process, so one view's timer serves
// the other views too.
bool WebView::PumpEngine() { return g_main_context_iteration(nullptr, FALSE) != FALSE; }

std::string LastWebViewError() { return ErrorText(); }

// Builds a quoted literal that is valid both as JSON and in a script. Bytes from 0x80 up are
// copied, so UTF-8 text stays readable.
std::string JsonQuote(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == '<' || c == '>') {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  // U+2028 and U+2029 end a line in older script parsers.
  size_t pos = 0;
  while ((pos = out.find("\xE2\x80\xA8", pos)) != std::string::npos) out.replace(pos, 3, "\\u2028");
  // The second search starts again from the front, since the first one ran to the end.
  pos = 0;
  while ((pos = out.find("\xE2\x80\xA9", pos)) != std::string::npos) out.replace(pos, 3, "\\u2029");
  return out + "\"";
}

}  // namespace platform
