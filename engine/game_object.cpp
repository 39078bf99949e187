/*
 * Gives game objects their helper calls for images, sound, input, resources, properties and
 * actions, mostly by looking up the right module through the core at call time and forwarding to
 * it. When the core or module is absent, the helpers return a fallback value or do nothing. Action
 * and group requests are posted to the object module, so they wait in its queue and keep their
 * posting order. The rest builds the system overlays and blurred shadows; the note and the board
 * are found again by name, and the registered box makers are shared by all game objects.
 */
#include "engine/game_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/block_pool.h"
#include "engine/canvas_object.h"
#include "engine/engine_log.h"
#include "engine/game_core.h"
#include "engine/image_record.h"
#include "engine/input_module.h"
#include "engine/music_module.h"
#include "engine/object_module.h"
#include "engine/paint_module.h"
#include "engine/pps_codec.h"
#include "engine/resource_module.h"
#include "engine/sprite_object.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// The overlays' names, look and figures.
constexpr const char* kSystemNoteName = "object_systemnote";
// The name is the only link to a board that already exists, as it is for the note above.
// ShowSystemBoard creates a new canvas whenever the lookup by this name fails.
constexpr const char* kSystemBoardName = "object-systemboard";
constexpr const char* kOverlayFace = "宋体";
// Also feeds the width estimate in ShowSystemBoard, which counts half of this per byte of text.
constexpr int kOverlayFontSize = 15;
constexpr int kOverlayFontWeight = 400;
constexpr uint32_t kOverlayKey = 0xFF00FF;
constexpr uint32_t kBoardBackground = 0x8000;
constexpr uint32_t kNoteRefreshMs = 1000;
constexpr int kNoteSide = 100;
constexpr int kDetailsWidth = 300;
constexpr int kDetailsHeight = 200;
// Kind 6 of the picture container: what SaveImage writes.
constexpr int kSavedImageKind = 6;
// The shadow sits just below its object and follows all of it.
constexpr double kShadowZStep = 0.0000001;
constexpr uint32_t kShadowLink = 0x1BC0EB;

// One set for the whole program, replaced by SetSystemBoxMakers and tested for an empty maker
// before each use here.
SystemBoxMakers g_boxMakers;

// The figures note's refresh: runs at once and then every second, for ever.
int RefreshSystemNote(SceneObject* owner, void*, GameCore* core, uint32_t) {
  auto* note = dynamic_cast<CanvasObject*>(owner);
  auto* objects = core ? dynamic_cast<ObjectModule*>(core->GetModule(MODULE_OBJECT)) : nullptr;
  auto* paint = core ? dynamic_cast<PaintModule*>(core->GetModule(MODULE_PAINT)) : nullptr;
  // Only the note and the object module are required. Without a paint module the note is still
  // drawn, with a frame rate of 0.0.
  if (note == nullptr || objects == nullptr) return 0;
  char line[64];
  note->Clear();
  note->BringToFront();
  std::snprintf(line, sizeof line, "实体:%ld", static_cast<long>(objects->GetObjectCount()));
  note->DrawText(0, 0, line);
  std::snprintf(line, sizeof line, "事件:%ld", static_cast<long>(objects->GetEventCount()));
  note->DrawText(0, 20, line);
  std::snprintf(line, sizeof line, "FPS :%0.1f", paint ? paint->GetFrameRate() : 0.0);
  note->DrawText(0, 40, line);
  note->Update();
  return 0;
}

// The mean of each byte over the 3 x 3 box around every cell, clipped at the
// edges, through one summed-area table per byte.
void BoxBlur(std::vector<uint32_t>& cells, int w, int h) {
  std::vector<uint32_t> out(cells.size(), 0);
  // One row and one column larger than the image. Row 0 and column 0 stay zero, so the sums below
  // need no special case at the top and left edges. The table is reused for the next byte, which
  // overwrites the other entries in order.
  std::vector<uint64_t> sat(static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1));
  const auto at = [&](int x, int y) -> uint64_t& { return sat[static_cast<size_t>(y) * (w + 1) + x]; };
  for (int shift = 0; shift < 32; shift += 8) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        at(x + 1, y + 1) = ((cells[static_cast<size_t>(y) * w + x] >> shift) & 0xFF) + at(x, y + 1) +
                           at(x + 1, y) - at(x, y);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The box runs from x0, y0 inclusive to x1, y1 exclusive. At cell (0, 0) of a 10 x 10
        // image it is 0..2 both ways, so 4 cells; away from the edges it is 9.
        const int x0 = std::max(x - 1, 0), y0 = std::max(y - 1, 0);
        const int x1 = std::min(x + 2, w), y1 = std::min(y + 2, h);
        // Takes the total up to the box's far corner, removes the part to the left and the part
        // above, and adds back the corner that was removed twice.
        const uint64_t sum = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
        // Divides by the cells really covered, so edges are not darkened by cells outside the
        // image. The mean is at most 255 and therefore never spills into the next byte.
        const auto n = static_cast<uint64_t>((x1 - x0) * (y1 - y0));
        out[static_cast<size_t>(y) * w + x] |= static_cast<uint32_t>(sum / n) << shift;
      }
  }
  cells.swap(out);
}

}  // namespace

// Replaces the whole set at once: a maker left empty in the argument also drops the one registered
// earlier.
void SetSystemBoxMakers(const SystemBoxMakers& makers) { g_boxMakers = makers; }
const SystemBoxMakers& GetSystemBoxMakers() { return g_boxMakers; }

// The cast gives null both when the module is not loaded and when the id belongs to a module of
// another type. The four lookups below work the same way, and their callers test for null.
ObjectModule* GameObject::GetObjectModule() {
  return GetCore() ? dynamic_cast<ObjectModule*>(GetCore()->GetModule(MODULE_OBJECT)) : nullptr;
}
PaintModule* GameObject::GetPaintModule() {
  return GetCore() ? dynamic_cast<PaintModule*>(GetCore()->GetModule(MODULE_PAINT)) : nullptr;
}
ResourceModule* GameObject::GetResourceModule() {
  return GetCore() ? dynamic_cast<ResourceModule*>(GetCore()->GetModule(MODULE_RESOURCE)) : nullptr;
}
MusicModule* GameObject::GetMusicModule() {
  return GetCore() ? dynamic_cast<MusicModule*>(GetCore()->GetModule(MODULE_MUSIC)) : nullptr;
}
InputModule* GameObject::GetInputModule() {
  return GetCore() ? dynamic_cast<InputModule*>(GetCore()->GetModule(MODULE_INPUT)) : nullptr;
}

// With no maker registered no box appears and the result is 0, so a caller must not count on
// either event being sent.
uint64_t GameObject::ShowMessageBox(const char* text, const EventRecord* ok, const EventRecord* cancel,
                                    int seconds) {
  return g_boxMakers.messageBox ? g_boxMakers.messageBox(this, text, ok, cancel, seconds) : 0;
}

// The engine's figures; the UI layer's panel when it registered one, else
// a plain canvas of the same look.
void GameObject::ShowSystemDetails() {
  if (g_boxMakers.systemDetails) {
    g_boxMakers.systemDetails(this);
    return;
  }
  CanvasObject* panel = CreateCanvas(kDetailsWidth, kDetailsHeight, kOverlayKey);
  ObjectModule* objects = GetObjectModule();
  if (panel == nullptr || objects == nullptr) return;
  PaintModule* paint = GetPaintModule();
  panel->SetBackgroundColor(kBoardBackground);
  panel->Clear();
  panel->DrawBorder(0, 1);
  panel->SetTextColor(0xFFFFFF, 1.0);
  panel->SetFont(kOverlayFontSize, kOverlayFontWeight, kOverlayFace);
  // The figures are read once, while the panel is drawn. Unlike the system note, this panel has no
  // refresh action.
  char line[96];
  panel->DrawText(100, 0, "<size=20>系统详情");
  std::snprintf(line, sizeof line, "实体:%d", objects->GetObjectCount());
  panel->DrawText(10, 20, line);
  std::snprintf(line, sizeof line, "事件:%d", objects->GetEventCount());
  panel->DrawText(10, 40, line);
  std::snprintf(line, sizeof line, "内存申请:%ld Byte", static_cast<long>(BlockPool::AllocatedBytes()));
  panel->DrawText(10, 60, line);
  std::snprintf(line, sizeof line, "内存使用:%ld Byte", static_cast<long>(BlockPool::UsedBytes()));
  panel->DrawText(10, 80, line);
  std::snprintf(line, sizeof line, "FPS:%.1f 帧", paint ? paint->GetFrameRate() : 0.0);
  panel->DrawText(10, 100, line);
  panel->Show();
  panel->MoveTo(GetViewWidth() / 2, GetViewHeight() / 2);
  // Alpha goes to 0 before the update, so that the panel is not shown at full strength ahead of
  // the fade.
  panel->SetAlpha(0);
  panel->Update();
  FadeTo(panel, 0.1, 1.0, kActionInterval, nullptr);
}

// Setting the name here is what lets FindObjectByName return the same canvas on the next call. The
// caller gets null when no canvas could be made.
CanvasObject* GameObject::MakeOverlay(const char* name, int size) {
  CanvasObject* c = CreateCanvas(size, size, kOverlayKey);
  if (c == nullptr) return nullptr;
  c->SetTopMost();
  c->SetName(name);
  c->SetFont(kOverlayFontSize, kOverlayFontWeight, kOverlayFace);
  return c;
}

// Returns the handle of the fade. The overlay is shown and placed first but at alpha 0, so it
// becomes visible only through the fade.
uint64_t GameObject::FadeInCentred(SceneObject* overlay) {
  overlay->BringToFront();
  overlay->Show();
  overlay->MoveTo(GetViewWidth() / 2, GetViewHeight() / 2);
  overlay->SetAlpha(0);
  overlay->Update();
  return FadeTo(overlay, 0.1, 1.0, kActionInterval, nullptr);
}

void GameObject::ShowSystemNote(bool show) {
  auto* note = dynamic_cast<CanvasObject*>(FindObjectByName(kSystemNoteName));
  if (note == nullptr) {
    note = MakeOverlay(kSystemNoteName, kNoteSide);
    if (note == nullptr) return;
    note->MoveTo(50.0, 50.0);
    note->SetTextColor(0xFF, 1.0);
    note->Update();
  }
  // Through the queue like the refresh it cancels, so two shows in one
  // frame still leave one refresh.
  CancelObjectActions(note->GetId());
  // Posted for the hide case too: it ends the repeating refresh, and the hide path then returns
  // without adding a new one.
  if (!show) {
    note->Hide();
    note->Update();
    return;
  }
  note->BringToFront();
  note->Show();
  note->Update();
  ObjectModule* objects = GetObjectModule();
  // The object module supplies the record and gets it back by pointer in the message below.
  // Without that module the note stays visible but is not refreshed.
  ActionRecord* a = objects ? objects->NewAction() : nullptr;
  if (a == nullptr) return;
  // RefreshSystemNote casts the owner back to a canvas, so this must be the note itself and not
  // the calling object.
  a->owner = note;
  a->callback = &RefreshSystemNote;
  a->interval = kNoteRefreshMs;
  // Posted after the cancel above. The list keeps posting order, so the cancel is taken first and
  // cannot remove this new refresh.
  GetCore()->PostMessage(MODULE_OBJECT, MSG_ADD_ACTION, reinterpret_cast<std::intptr_t>(a), 0);
}

// A null text keeps what the board last showed and only fades it in again. The result is the
// handle of the fade, or that of the wait when the board is to hide itself after some seconds.
uint64_t GameObject::ShowSystemBoard(const char* text, int seconds) {
  auto* board = dynamic_cast<CanvasObject*>(GetSystemBoard());
  if (board == nullptr) {
    board = MakeOverlay(kSystemBoardName, 10);
    if (board == nullptr) return 0;
    board->SetTextColor(0, 1.0);
    board->SetDraggable(true);
  }
  if (text != nullptr) {
    // A width estimate from the byte count: 20 bytes at font size 15 give 150. In a view 800 wide
    // the cap is 400, so longer text is measured at that width. The inner max keeps a negative
    // view width from turning into a huge unsigned value.
    unsigned w = static_cast<unsigned>(std::strlen(text)) * static_cast<unsigned>(kOverlayFontSize) / 2;
    w = std::min(w, static_cast<unsigned>(std::max(GetViewWidth() / 2, 0)));
    // The 20 added to height and width leaves 10 on each side, matching the margins set below.
    const int h = board->MeasureText(text, static_cast<int>(w)) + 20;
    const int width = static_cast<int>(w) + 20;
    // The buffer is resized before anything is drawn, and the background is set before Clear, so
    // the text and borders go onto a board of the new size.
    board->ResizeBuffer(width, h);
    board->Resize(width, h);
    board->SetBackgroundColor(kBoardBackground);
    board->SetMargins(10, 10);
    board->Clear();
    board->DrawText(0, 10, text);
    board->DrawBorder(0, 2);
    // Drawn last on purpose: the thinner white line must lie over the first border to remain
    // visible.
    board->DrawBorder(0xFFFFFF, 1);
  }
  const uint64_t fade = FadeInCentred(board);
  // Zero or negative seconds mean no timed hide; the board then stays until something else hides
  // it, such as HideSystemBoard.
  if (seconds <= 0) return fade;
  EventRecord hide;
  MakeEventRecord(&hide, board->GetId(), EVENT_HIDE, 0, 0);
  // The wait is in milliseconds, so 3 seconds become 3000, and the hide event is addressed to the
  // board by id.
  return Wait(static_cast<uint32_t>(seconds) * 1000u, &hide);
}

// The receiver and the event code come from two global int properties. A zero in either one
// switches host events off, and the call returns 0 without sending.
int GameObject::SendHostEvent(std::intptr_t param1, std::intptr_t param2) {
  const int target = GetGlobalInt(kHostEventTargetKey), code = GetGlobalInt(kHostEventCodeKey);
  if (target == 0 || code == 0) return 0;
  EventRecord rec;
  return SendEvent(MakeEventRecord(&rec, target, code, param1, param2));
}

void GameObject::HideSystemBoard() {
  SceneObject* board = GetSystemBoard();
  if (board == nullptr) return;
  // The cancel is only queued, while Hide is called directly, so the board does not wait for the
  // queue to disappear.
  CancelObjectActions(board->GetId());
  board->Hide();
  board->Update();
}

SceneObject* GameObject::GetSystemBoard() { return FindObjectByName(kSystemBoardName); }

int GameObject::GetViewWidth() {
  PaintModule* p = GetPaintModule();
  return p ? p->GetWidth() : 0;
}
int GameObject::GetViewHeight() {
  PaintModule* p = GetPaintModule();
  return p ? p->GetHeight() : 0;
}
// Read from the object module, not from the paint module as width and height are. Without it the
// caller's rectangle is overwritten with a default one, so no old values remain.
ViewRect* GameObject::GetViewRect(ViewRect* out) {
  if (out == nullptr) return nullptr;
  ObjectModule* o = GetObjectModule();
  *out = o ? o->GetViewRect() : ViewRect{};
  return out;
}
uint32_t GameObject::GetTime() { return GetCore() ? GetCore()->GetTime() : 0; }

void GameObject::SetGlobalInt(int key, int value) {
  if (GetCore()) GetCore()->SetIntProperty(key, value);
}
// -2 means there is no core, which keeps that case apart from the core's own -1 for an absent key.
int GameObject::GetGlobalInt(int key) { return GetCore() ? GetCore()->GetIntProperty(key) : -2; }
void GameObject::SetGlobalString(int key, const char* text) {
  if (GetCore()) GetCore()->SetStringProperty(key, text);
}
const char* GameObject::GetGlobalString(int key) { return GetCore() ? GetCore()->GetStringProperty(key) : nullptr; }

// Only the first word of the key that AddFile fills in is returned; 0 is also the answer when
// there is no resource module.
uint32_t GameObject::AddResourceFile(const char* path, const char* alias) {
  ResourceModule* r = GetResourceModule();
  if (r == nullptr) return 0;
  ResourceKey key;
  r->AddFile(&key, path, alias);
  return key.word0;
}

// The module is called directly: its message reports only success, and the
// callers want how many resources were indexed.
int GameObject::AddResourceDirectory(const char* path) {
  ResourceModule* r = GetResourceModule();
  return r ? r->AddDirectory(path) : 0;
}
int GameObject::LoadResourcePack(const char* path) {
  ResourceModule* r = GetResourceModule();
  return r ? r->LoadPack(path) : 0;
}

// Works on a local record so that out may be null, in which case the call only checks the name and
// logs a missing image. The log line is also written when there is no paint module.
void GameObject::GetImageInfo(ImageInfo* out, const char* name, int frame) {
  ImageInfo local;
  if (PaintModule* p = GetPaintModule()) p->GetImageInfo(&local, name, frame);
  if (local.record == nullptr) WriteRunLog("res \"%s\" does not exists!", name ? name : "");
  if (out) *out = local;
}

int GameObject::UnloadImage(const char* name, bool release) {
  PaintModule* p = GetPaintModule();
  if (p == nullptr) return 0;
  if (release) {
    // The resource key comes from the image info, so it is fetched while the image has not yet
    // been unloaded.
    ImageInfo info;
    p->GetImageInfo(&info, name, 0);
    if (ResourceModule* r = GetResourceModule()) r->ReleaseResource(info.key);
  }
  // Counted after the lookup above and just before the unload. Going from 5 cached images to 4
  // gives 1; a count that does not drop gives 0.
  const size_t before = p->GetCachedCount();
  p->UnloadImage(name);
  return p->GetCachedCount() < before ? 1 : 0;
}

// Saves frame 0 only. A missing image, a null path and a failed encode all give 0 before any file
// is written.
int GameObject::SaveImage(const char* name, const char* path) {
  ImageInfo info;
  GetImageInfo(&info, name, 0);
  if (info.record == nullptr || path == nullptr) return 0;
  uint32_t size = 0;
  uint8_t* bytes = EncodePpsImage(info.record, nullptr, kSavedImageKind, &size);
  if (bytes == nullptr) return 0;
  // A file that could not be written is a failed save, not a saved one.
  const int saved = SavePpsFile(bytes, size, path) ? 1 : 0;
  // The encoded buffer belongs to this method and is freed whether or not the write succeeded.
  std::free(bytes);
  return saved;
}

uint8_t* GameObject::GetResourceBytes(const char* name) {
  ResourceModule* r = GetResourceModule();
  if (r == nullptr || name == nullptr) return nullptr;
  const ResourceKey key = MakeResourceKey(name);
  // Existence is tested first, so an unknown name gives null without asking for its bytes.
  return r->Exists(key) ? r->GetBytes(key) : nullptr;
}

void GameObject::BlitImage(const ImageInfo* info, int x, int y, int w, int h, double angle) {
  PaintModule* p = GetPaintModule();
  if (p == nullptr || info == nullptr) return;
  // Each side falls back on its own: a width of 0 with a height of 50 draws across the full view
  // width, 50 high.
  if (w < 1) w = GetViewWidth();
  if (h < 1) h = GetViewHeight();
  p->BlitImage(*info, x, y, w, h, angle);
}

void GameObject::FillScreen(uint32_t colour) {
  if (PaintModule* p = GetPaintModule()) p->Fill(colour);
}

void GameObject::RedrawAll() {
  if (ObjectModule* o = GetObjectModule()) o->RedrawAll();
}

void GameObject::SubscribeInput(int code, const EventRecord* record) {
  if (InputModule* in = GetInputModule()) in->SubscribeListener(code, record);
}
void GameObject::UnsubscribeInput(int code) {
  if (InputModule* in = GetInputModule()) in->UnsubscribeListener(code);
}
int GameObject::SetInputListener(int id) {
  InputModule* in = GetInputModule();
  return in ? in->SetListener(id) : 0;
}
void GameObject::SetModalObject(int id) {
  if (InputModule* in = GetInputModule()) in->SetModalObject(id);
}
void GameObject::RefreshHover() {
  if (InputModule* in = GetInputModule()) in->RefreshHover();
}

SceneObject* GameObject::CreateObject() {
  ObjectModule* o = GetObjectModule();
  return o ? o->CreateObject(this) : nullptr;
}
SpriteObject* GameObject::CreateSprite(const ImageInfo* image) {
  ObjectModule* o = GetObjectModule();
  return o ? o->CreateSprite(image, this) : nullptr;
}
CanvasObject* GameObject::CreateCanvas(int width, int height, uint32_t colorKey) {
  ObjectModule* o = GetObjectModule();
  return o ? o->CreateCanvas(width, height, colorKey, this) : nullptr;
}

// Builds a black, blurred copy of the object's alpha and attaches it as a child. Returns null when
// the object has no image, the image is empty or no canvas can be made.
CanvasObject* GameObject::CreateShadow(SceneObject* object) {
  ImageRef* image = object ? object->GetImageRef() : nullptr;
  if (image == nullptr) return nullptr;
  const int W = image->GetWidth(), H = image->GetHeight();
  if (W <= 0 || H <= 0) return nullptr;
  // One extra cell on every side gives the 3 x 3 blur room to spread beyond the image's outline.
  CanvasObject* shadow = CreateCanvas(W + 2, H + 2, kOverlayKey);
  if (shadow == nullptr) return nullptr;
  shadow->MoveTo(object->GetLeft() + W / 2 + 2.0, object->GetTop() + H / 2 + 2.0);
  shadow->SetZ(object->GetZ() - kShadowZStep);
  if (object->IsShown()) shadow->Show();
  object->AddChild(shadow, kShadowLink);
  const int mw = W + 2, mh = H + 2;
  std::vector<uint32_t> cells(static_cast<size_t>(mw) * static_cast<size_t>(mh), 0);
  // Pixel (0, 0) goes to cell (1, 1), inside the empty rim. Only the top byte is filled, so the
  // colour bytes stay 0 through the blur. For a fully opaque image the rim's corner cell then
  // averages 255 over 4 cells, giving 63.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      cells[static_cast<size_t>(y + 1) * mw + (x + 1)] = static_cast<uint32_t>(image->GetPixelAlpha(x, y) & 0xFF)
                                                         << 24;
  BoxBlur(cells, mw, mh);
  // The copy writes exactly mw * mh cells, so it runs only if the canvas really has that size;
  // otherwise the shadow is still returned but without these pixels.
  if (uint32_t* px = shadow->GetPixels(); px != nullptr && shadow->GetPixelWidth() == mw &&
                                           shadow->GetPixelHeight() == mh)
    std::copy(cells.begin(), cells.end(), px);
  shadow->Update();
  return shadow;
}

SceneObject* GameObject::FindObjectByName(const char* name) {
  ObjectModule* o = GetObjectModule();
  return o ? o->FindObjectByName(name) : nullptr;
}
SceneObject* GameObject::FindObjectById(int id) {
  ObjectModule* o = GetObjectModule();
  return o ? o->GetObject(id) : nullptr;
}

// The deferred way hides the object now and leaves its destruction to a delayed action. The other
// way sends the removal instead of posting it, so it does not wait in the queue.
void GameObject::RemoveObject(SceneObject* object, bool deferred) {
  if (object == nullptr || GetCore() == nullptr) return;
  if (deferred) {
    object->Hide();
    object->Update();
    DestroyDelayed(object, nullptr);
    return;
  }
  GetCore()->SendMessage(MODULE_OBJECT, MSG_REMOVE_OBJECT, reinterpret_cast<std::intptr_t>(object), 0);
}

int GameObject::PlaySound(const char* name, int loops, const EventRecord* notify) {
  MusicModule* m = GetMusicModule();
  return m ? static_cast<int>(m->PlaySound(name, loops, notify)) : 0;
}
void GameObject::StopSound(uint32_t channel) {
  if (MusicModule* m = GetMusicModule()) m->Stop(channel);
}
void GameObject::ResumeSound(uint32_t channel, bool restart) {
  if (MusicModule* m = GetMusicModule()) m->Resume(channel, restart);
}
void GameObject::PauseSound(uint32_t channel) {
  if (MusicModule* m = GetMusicModule()) m->Pause(channel);
}
void GameObject::FreeSound(const char* name) {
  if (MusicModule* m = GetMusicModule()) m->FreeSound(name);
}
void GameObject::StopAllSounds() {
  if (MusicModule* m = GetMusicModule()) m->StopAll();
}
void GameObject::SetMute(bool mute) {
  if (MusicModule* m = GetMusicModule()) m->SetMute(mute);
}

// The group record is made at once so that the caller has it to cancel later, but the object
// module learns of it through the queue. Actions posted afterwards therefore stand behind this
// message. Nothing is posted when no group could be made.
ActionGroup* GameObject::BeginGroup() {
  ObjectModule* o = GetObjectModule();
  ActionGroup* g = o ? o->NewGroup() : nullptr;
  if (g) GetCore()->PostMessage(MODULE_OBJECT, MSG_BEGIN_GROUP, reinterpret_cast<std::intptr_t>(g), 0);
  return g;
}
ActionGroup* GameObject::NextGroup() {
  ObjectModule* o = GetObjectModule();
  ActionGroup* g = o ? o->NewGroup() : nullptr;
  if (g) GetCore()->PostMessage(MODULE_OBJECT, MSG_NEXT_GROUP, reinterpret_cast<std::intptr_t>(g), 0);
  return g;
}
void GameObject::EndGroup() {
  if (GetCore()) GetCore()->PostMessage(MODULE_OBJECT, MSG_END_GROUP, 0, 0);
}
void GameObject::CancelGroup(ActionGroup* group) {
  if (GetCore()) GetCore()->PostMessage(MODULE_OBJECT, MSG_CANCEL_GROUP, reinterpret_cast<std::intptr_t>(group), 0);
}
void GameObject::CancelObjectActions(int id) {
  if (GetCore()) GetCore()->PostMessage(MODULE_OBJECT, MSG_CANCEL_OBJECT_ACTIONS, id, 0);
}
// Only the low 32 bits of the handle travel in the message: 0x100000005 is posted as 5. That also
// fits param1 where pointers are 32 bits wide.
void GameObject::CancelAction(uint64_t handle) {
  if (GetCore())
    GetCore()->PostMessage(MODULE_OBJECT, MSG_CANCEL_ACTION, static_cast<int32_t>(handle & 0xFFFFFFFFu), 0);
}

void GameObject::SetCursor(std::intptr_t cursor) {
  if (InputModule* in = GetInputModule()) in->SetCursorHandle(cursor);
}
void GameObject::SetCursorFromFile(const char* path) {
  if (path == nullptr) return;
  // The path is taken as GBK and converted to UTF-8, then to the native form. The temporary string
  // lives to the end of the whole statement, so its pointer stays valid during the load.
  SetCursor(platform::LoadCursorFromFile(platform::ToNativePath(platform::GbkToUtf8(path)).c_str()));
}
void GameObject::ShowMouseCursor(bool show) {
  if (InputModule* in = GetInputModule()) in->ShowMouseCursor(show);
}
void GameObject::SetFocusObject(int id) {
  if (InputModule* in = GetInputModule()) in->SetFocusObject(id);
}
MouseState* GameObject::GetMouseState(MouseState* out) { return CopyMouseState(GetInputModule(), out); }

// The core lock counts its holds, so nested calls need an equal number of UnlockCore calls before
// another thread can enter.
void GameObject::LockCore() {
  if (GetCore()) GetCore()->Lock();
}
void GameObject::UnlockCore() {
  if (GetCore()) GetCore()->Unlock();
}
