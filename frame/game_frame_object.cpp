/*
 * Builds and runs the page that fills the game window: border strips, title buttons, splitter, the
 * table and side views, and the boxes and boards opened above them. OnCreate builds the parts,
 * OnLayout gives the two views their rectangles and repaints the border around them, and OnEvent
 * turns button, drag and timer events back into method calls. Boxes report their answers as
 * events, so an outcome is handled apart from the method that opened the box. The main window, the
 * application and the connection are looked up at the time of use, since they may be absent.
 */
#include "frame/game_frame_object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/qmt_log.h"
#include "engine/canvas_object.h"
#include "engine/engine_tools.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "frame/box_depth.h"
#include "frame/frame_match_host.h"
#include "frame/match_panel.h"
#include "frame/match_panel_view.h"
#include "frame/skin_panel.h"
#include "frame/gbk_cut.h"
#include "frame/long_text_box.h"
#include "frame/main_game_base.h"
#include "frame/quit_ask_box.h"
#include "frame/see_cards_ask_box.h"
#include "frame/splitter_bar.h"
#include "frame/statistics_panel.h"
#include "frame/sys_msg_box.h"
#include "platform/clock.h"
#include "platform/hall.h"
#include "engine/input_module.h"
#include "platform/window.h"
#include "session/format_text.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_connection.h"
#include "session/game_records.h"
#include "ui/button_object.h"

namespace {

// Pictures of the chrome, the felt and the boards.
constexpr const char* kFrameTop = "Frame_Top";
constexpr const char* kFrameBottom = "Frame_Bottom";
constexpr const char* kFrameLeft = "Frame_Left";
constexpr const char* kFrameRight = "Frame_Right";
constexpr const char* kPatternLeft = "FramePatternLeft";
constexpr const char* kPatternRight = "FramePatternRight";
constexpr const char* kPatternMiddle = "FramePatternMiddle";
constexpr const char* kGameIcon = "GameIcon";
constexpr const char* kFelt = "TablePatten";
constexpr const char* kHalo = "TableHalo";
constexpr const char* kCornerLT = "TableCornerLT";
constexpr const char* kCornerRT = "TableCornerRT";
constexpr const char* kCornerLB = "TableCornerLB";
constexpr const char* kCornerRB = "TableCornerRB";
constexpr const char* kFitImage = "btnFrameFit";
constexpr const char* kMaxImage = "btnFrameMax";
constexpr const char* kAutoPlayImage = "animation_autoplaying";
constexpr const char* kSystemBoardImage = "bit_systemboard";
constexpr const char* kSureQuitImage = "bit_SureQuit";
constexpr const char* kBoardOk = "btn_gameset_ok";
constexpr const char* kBoardCancel = "btn_gameset_cancel";
constexpr const char* kTouchSound = "SndTouchButton";
constexpr const char* kHitSound = "SndHitButton";
constexpr const char* kBoxSound = "Snd_msg";
constexpr const char* kRequestSound = "SndHi";
constexpr const char* kBoardSound = "snd_dang";

// The title buttons, right to left after the close button.
struct TitleButton {
  const char* image;
  int code;
};
// The position in this table picks the member that receives the button: CreateFrameParts pairs it
// with its slots array by index, so both have to change together. The order on screen comes from
// DrawTopFrame, where help stands before settings.
constexpr TitleButton kTitleButtons[] = {
    {"btnFrameClose", EVENT_TITLE_CLOSE}, {"btnFrameFit", EVENT_TOGGLE_MAXIMIZE}, {"btnFrameMin", EVENT_MINIMIZE},
    {"btnSet2", EVENT_TITLE_SETTINGS},    {"btnHelp2", EVENT_TITLE_HELP},         {"btnShop2", EVENT_TITLE_SHOP},
};

// Metrics of the chrome and the boards.
constexpr uint32_t kImageKey = 0xFF00FF, kPlainKey = 0x4CB122;
// Depths set what covers what: the bottom strip lies over the sides, the top strip over both, and
// its buttons one step higher at 100101. The auto-play banner at 52000 and the force-exit box at
// 90000 stay beneath the border.
constexpr double kTopZ = 100100, kSideZ = 100000, kBottomZ = 100001, kAutoPlayZ = 52000, kBoardButtonAbove = 0.1;
constexpr int kCloseRightGap = 4, kTitleWidth = 200, kIconX = 10, kNameGap = 15, kTitleFontSize = 12;
constexpr uint32_t kTitleIvory = 0xD0EBF5;
constexpr uint32_t kTitleLink = kPartLink;  // the border is reshaped at every layout
constexpr int kSplitterFoldWidth = 800;
constexpr int kWideWorkArea = 1280, kWideSideBar = 282, kMinSideBar = 250, kRestoredSideBar = 250;
constexpr int kRestoredNarrow = 800, kRestoredWide = 1050;
constexpr int kViewTop = 25, kViewEdge = 4;
constexpr int kSureQuitX = 23, kSureQuitY = 67, kQuitOkX = 145, kQuitCancelX = 200, kBoardButtonY = 163;
constexpr int kSystemOkX = 135, kBoardMargin = 20, kBoardTextY = 50;
constexpr int kSlideSpeed = 15, kFrameMs = 120;
constexpr int kForceExitMaxBytes = 60, kForceExitLines = 3, kQuitAskSeconds = 30, kFaceSize = 1;
constexpr double kForceExitZ = 90000;
constexpr uint32_t kWaitLineColour = 2906200;
constexpr int kReasonOffset = 20;

ImageInfo Picture(GameObject* self, const char* name, int frame = 0) {
  ImageInfo info;
  self->GetImageInfo(&info, name, frame);
  return info;
}

// Draws a picture at its own size, nothing for a missing one.
void Blit(CanvasObject* c, const ImageInfo& info, int x, int y) {
  if (info.record && info.width > 0 && info.height > 0) c->DrawImage(&info, x, y, info.width, info.height, 0, 1.0);
}

// Stretches a picture over a box, nothing for a missing one or an empty box.
void Stretch(CanvasObject* c, const ImageInfo& info, int x, int y, int w, int h) {
  if (info.record && w > 0 && h > 0) c->DrawImage(&info, x, y, w, h, 0, 1.0);
}

// A canvas reallocated to w x h (at least one pixel), size kept with it.
void Reshape(CanvasObject* c, int w, int h, uint32_t key) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  c->Create(w, h, key, c->GetRenderer());
  c->SetSize(w, h);
}

}  // namespace

CGameFrameObject::CGameFrameObject() {
  rememberedSideBarWidth_ = sideBarWidth_ = GetDefaultSideBarWidth();
}

CGameApp* CGameFrameObject::App() { return CGameApp::Current(); }

platform::Window* CGameFrameObject::MainWindow() { return GetMainWindow(); }

int CGameFrameObject::WorkAreaWidth() {
  const platform::Rect r = platform::GetWorkArea();
  // When the platform reports no work area width, the view's own width stands in, so the fold and
  // restore comparisons still have a number to work with.
  return r.Width() > 0 ? r.Width() : GetViewWidth();
}

int CGameFrameObject::WorkAreaHeight() {
  const platform::Rect r = platform::GetWorkArea();
  return r.Height() > 0 ? r.Height() : GetViewHeight();
}

// ---- Creation -----------------------------------------------------------------

int CGameFrameObject::OnCreate() {
  SetName(kName);
  // Resource packs come first because the metrics and the border parts are measured from pictures.
  // The match panel comes last and is made for a match alone; without it the match methods below
  // return early.
  LoadResourcePacks();
  InitLayoutMetrics();
  CreateFrameParts();
  DrawBackground();
  CreateViews();
  if (CGameApp* app = App(); app && app->IsMatch()) CreateMatchPanel();
  return 1;
}

// ---- Match --------------------------------------------------------------------------------

CGameFrameObject::~CGameFrameObject() = default;

void CGameFrameObject::CreateMatchPanel() {
  // A second call keeps the existing panel. The host is made before the panel, which receives it
  // as a raw pointer.
  if (matchPanel_) return;
  matchHost_ = std::make_unique<CFrameMatchHost>(this, App());
  matchPanel_ = std::make_unique<CMatchPanel>(matchHost_.get());
  matchView_ = std::make_unique<CMatchPanelView>(this);
}

void CGameFrameObject::ApplyMatchModel() {
  if (!matchPanel_ || !matchView_) return;
  matchView_->Apply(matchPanel_->Model(), GetTableAreaRect());
  // The sign-up and give-up boards go when the panel hides them (at the start).
  const bool board = matchPanel_->Model().systemBoardShown;
  // Just the change from shown to hidden closes the board. With shown values true, false, false,
  // the second call hides it and the third leaves it alone, so a system board opened for another
  // reason is not closed by each model update.
  if (matchBoardShown_ && !board && systemBoard_) {
    systemBoard_->Hide();
    systemBoard_->Update();
  }
  matchBoardShown_ = board;
}

GameFrameNotifyLink* CGameFrameObject::LinkAdapter::GetMatchNotifyLink() {
  return f_.matchPanel_ ? f_.matchPanel_->NotifyLink() : nullptr;
}

void CGameFrameObject::OnMatchEntered() {
  if (!matchPanel_) return;
  matchPanel_->OnMatchEntered();
  ApplyMatchModel();
}

void CGameFrameObject::ShowMatchReply(int32_t replyId) {
  if (!matchPanel_) return;
  matchPanel_->ShowEntryState(replyId);
  ApplyMatchModel();
}

bool CGameFrameObject::OnMatchEvent(const EventRecord* rec) {
  // False hands the event back to OnEvent's own switch. Without a panel that covers all codes,
  // which is how EVENT_MATCH_BEGIN_DONE still finds its case there.
  if (!matchPanel_) return false;
  switch (rec->code) {
    case EVENT_SIGN_UP: matchPanel_->OnSignUpButton(); break;
    case EVENT_GIVE_UP: matchPanel_->OnGiveUpButton(); break;
    case EVENT_COUNTDOWN_TICK:
    case EVENT_KNOCKOUT_TIMEOUT:
    case EVENT_MATCH_BEGIN_DONE:
      matchPanel_->OnTimer(static_cast<MatchTimer>(rec->param1));
      break;
    case EVENT_MATCH_END_SHOW: matchPanel_->OnQueuedShow(); break;
    case EVENT_OPEN_AWARD: matchPanel_->OpenAwardPage(); break;
    case EVENT_OPEN_EXCHANGE: matchPanel_->OpenExchangePage(); break;
    default: return false;
  }
  ApplyMatchModel();
  return true;
}

void CGameFrameObject::InitLayoutMetrics() {
  // The horizontal scroll bar's height is that of the skin's picture named
  // by the engine's string 27.
  const char* hscroll = GetGlobalString(27);
  for (const LayoutMetricDefault& m : kFrameLayoutMetrics) {
    int value = m.value;
    if (m.id == METRIC_HSCROLL_HEIGHT) value = hscroll ? Picture(this, hscroll).height : 0;
    SetGlobalInt(m.id, value);
  }
}

int CGameFrameObject::GetTopHeight() {
  const int h = Picture(this, kFrameTop).height;
  return h > 0 ? h : kDefaultTopHeight;
}

CButtonObject* CGameFrameObject::MakeTitleButton(const char* image, int code) {
  const ImageInfo info = Picture(this, image);
  // A skin without the picture simply has no such button; DrawTopFrame closes the gap by skipping
  // null slots.
  if (!info.record) return nullptr;
  auto* button = AddPictureButton(this, info, GetId(), code);
  if (!button) return nullptr;
  button->SetSound(CButtonObject::kSoundEnter, kTouchSound);
  button->SetSound(CButtonObject::kSoundPress, kHitSound);
  return button;
}

void CGameFrameObject::CreateFrameParts() {
  const int W = GetViewWidth(), H = GetViewHeight();
  const ImageInfo topImage = Picture(this, kFrameTop), bottomImage = Picture(this, kFrameBottom);
  const ImageInfo leftImage = Picture(this, kFrameLeft), rightImage = Picture(this, kFrameRight);
  const int topH = GetTopHeight();
  const int bottomH = bottomImage.height > 0 ? bottomImage.height : kDefaultBottomHeight;
  // Parts are made only while their pointer is null, so calling this again fills gaps and does not
  // duplicate a strip or button.
  if (!top_) {
    top_ = CreateCanvas(W, topH, topImage.record ? kImageKey : kPlainKey);
    if (top_) {
      top_->EnableInput(true);
      top_->SetFocusable(true);
      const int id = GetId();
      // The top strip acts as the window's title bar: its input events are re-sent to this page
      // under the frame's own codes. Losing focus ends a drag as well, otherwise a lost release
      // would leave the window following the pointer.
      top_->Subscribe(EVENT_DOUBLE_CLICK, id, EVENT_TOGGLE_MAXIMIZE, 0, 0);
      top_->Subscribe(EVENT_DRAG, id, EVENT_DRAG_WINDOW, 0, 0);
      top_->Subscribe(EVENT_LBUTTON_DOWN, id, EVENT_BEGIN_DRAG, 0, 0);
      top_->Subscribe(EVENT_LBUTTON_UP, id, EVENT_END_DRAG, 0, 0);
      // The release after a drag may come as the button's release alone.
      top_->Subscribe(EVENT_BUTTON_RELEASED, id, EVENT_END_DRAG, 0, 0);
      top_->Subscribe(EVENT_FOCUS_OUT, id, EVENT_END_DRAG, 0, 0);
    }
  }
  if (!left_) {
    left_ = CreateCanvas(leftImage.width > 0 ? leftImage.width : kDefaultSideWidth, H,
                         leftImage.record ? kImageKey : kPlainKey);
  }
  if (!right_) {
    right_ = CreateCanvas(rightImage.width > 0 ? rightImage.width : kDefaultSideWidth, H,
                          rightImage.record ? kImageKey : kPlainKey);
  }
  if (!bottom_) bottom_ = CreateCanvas(W, bottomH, bottomImage.record ? kImageKey : kPlainKey);
  CButtonObject** slots[] = {&closeButton_, &fitButton_, &minButton_, &settingsButton_, &helpButton_, &shopButton_};
  for (size_t i = 0; i < std::size(kTitleButtons); ++i)
    if (!*slots[i]) *slots[i] = MakeTitleButton(kTitleButtons[i].image, kTitleButtons[i].code);
  if (!splitter_) {
    auto* bar = new CSplitterBar;
    AddObject(bar);
    // IsRegistered tells whether the page took the bar over; if not, it still belongs to this code
    // and is deleted. The methods below that create boxes follow the same pattern.
    if (bar->IsRegistered()) splitter_ = bar;
    else delete bar;
  }
  // On a work area no wider than the fold width of 800, the side bar starts folded to leave the
  // room to the table.
  if (WorkAreaWidth() <= GetFoldWidth() && splitter_ && splitter_->IsUnfolded()) {
    splitter_->SetFolded(1);
    SetSideBarWidth(0);
  }
}

void CGameFrameObject::SetMainGame(CPageObject* scene) {
  mainGame_ = scene;
  if (!scene) return;
  scene->SetName("MainGame");
  AddObject(scene);
}

void CGameFrameObject::SetSubSystem(CPageObject* container) {
  subSystem_ = container;
  if (!container) return;
  container->SetName("SubSystem");
  AddObject(container);
}

// ---- Drawing ------------------------------------------------------------------

void CGameFrameObject::DrawBackground() {
  const int W = GetViewWidth(), H = GetViewHeight();
  const ImageInfo felt = Picture(this, kFelt);
  // The size test also protects the loops: a step of 0 would never reach the edge.
  if (felt.width > 0 && felt.height > 0) {
    for (int x = 0; x < W; x += felt.width)
      for (int y = 0; y < H; y += felt.height) BlitImage(&felt, x, y, felt.width, felt.height, 0);
  }
  if (mainGame_) {
    PageRect r;
    mainGame_->GetRect(&r);
    // The halo is a square on the shorter side, centred: a table of 800 by 600 gets a 600 square
    // starting 100 pixels from its left edge.
    const int rw = r.right - r.left, rh = r.bottom - r.top, s = std::min(rw, rh);
    const ImageInfo halo = Picture(this, kHalo);
    if (halo.record && s > 0) BlitImage(&halo, r.left + rw / 2 - s / 2, r.top + rh / 2 - s / 2, s, s, 0);
    const ImageInfo lt = Picture(this, kCornerLT), rt = Picture(this, kCornerRT);
    const ImageInfo lb = Picture(this, kCornerLB), rb = Picture(this, kCornerRB);
    const int i = GetTableCornerInset();
    const int left = r.left + i, top = r.top + i, right = r.right - i, bottom = r.bottom - i;
    if (lt.record) BlitImage(&lt, left, top, lt.width, lt.height, 0);
    if (rt.record) BlitImage(&rt, right - rt.width, top, rt.width, rt.height, 0);
    if (lb.record) BlitImage(&lb, left, bottom - lb.height, lb.width, lb.height, 0);
    if (rb.record) BlitImage(&rb, right - rb.width, bottom - rb.height, rb.width, rb.height, 0);
  }
  DrawTopFrame();
  DrawLeftFrame();
  DrawRightFrame();
  DrawBottomFrame();
  PlaceSplitter();
}

void CGameFrameObject::DrawTopFrame() {
  if (!top_) return;
  // c is the vertical centre of the strip, rounded up: a height of 25 gives 13. Scene objects are
  // placed by their centre, which is why positions below are halves.
  const int W = GetViewWidth(), T = GetTopHeight(), c = (T + 1) / 2;
  const ImageInfo topImage = Picture(this, kFrameTop);
  Reshape(top_, W, T, topImage.record ? kImageKey : kPlainKey);
  top_->Clear();
  if (topImage.width > 0)
    for (int x = 0; x < W; x += topImage.width) Blit(top_, topImage, x, 0);
  const ImageInfo pl = Picture(this, kPatternLeft), pr = Picture(this, kPatternRight), pm = Picture(this, kPatternMiddle);
  Blit(top_, pl, 0, 0);
  Blit(top_, pr, W - pr.width, 0);
  Blit(top_, pm, W / 2 - pm.width / 2, 0);
  top_->SetZ(kTopZ);
  top_->MoveTo(W / 2.0, c);
  top_->Show();
  top_->Update();

  // nextRight is the right edge free for the next button. In a view 800 wide it starts at 796; a
  // button 20 wide is centred at 786 and the next one ends at 776. Null buttons take no room.
  double nextRight = W - kCloseRightGap;
  CButtonObject* order[] = {closeButton_, fitButton_, minButton_, helpButton_, settingsButton_, shopButton_};
  for (CButtonObject* b : order) {
    if (!b) continue;
    const double w = b->GetWidth();
    b->MoveTo(nextRight - w / 2, c);
    b->SetZ(kTopZ + 1);
    b->Show();
    b->Update();
    nextRight -= w;
  }

  // The title is painted a single time, when it is first created; later layouts move it and leave
  // its text, icon and colour as they were.
  if (!title_) {
    title_ = CreateCanvas(kTitleWidth, T, kImageKey);
    if (title_) {
      title_->SetSize(kTitleWidth, T);
      title_->SetFont(kTitleFontSize, 400, "宋体");
      CGameApp* app = App();
      // Without a skin file the name is written in the skin's ivory.
      const bool skinned = app && !app->GetSkinIniPath().empty();
      title_->SetTextColor(skinned ? app->GetTitleTextColor() : kTitleIvory, 1.0);
      const ImageInfo icon = Picture(this, kGameIcon);
      Blit(title_, icon, kIconX, c - icon.height / 2);
      if (app) title_->DrawPlainText(icon.width + kNameGap, c - 7, app->GetGameName().c_str());
      title_->Show();
      title_->SetZ(top_->GetZ() + 0.0000001);
      top_->AddChild(title_, kTitleLink);
    }
  }
  if (title_) {
    title_->MoveTo(top_->GetLeft() + kTitleWidth / 2.0, top_->GetY());
    title_->Update();
  }
}

void CGameFrameObject::DrawLeftFrame() {
  if (!left_) return;
  const int H = GetViewHeight();
  const ImageInfo image = Picture(this, kFrameLeft);
  const int w = image.width > 0 ? image.width : kDefaultSideWidth;
  Reshape(left_, w, H, image.record ? kImageKey : kPlainKey);
  left_->Clear();
  Stretch(left_, image, 0, 0, w, H);
  left_->SetZ(kSideZ);
  left_->MoveTo(w / 2.0, H / 2.0);
  left_->Show();
  left_->Update();
}

void CGameFrameObject::DrawRightFrame() {
  if (!right_) return;
  const int W = GetViewWidth(), H = GetViewHeight();
  const ImageInfo image = Picture(this, kFrameRight);
  const int w = image.width > 0 ? image.width : kDefaultSideWidth;
  Reshape(right_, w, H, image.record ? kImageKey : kPlainKey);
  right_->Clear();
  Stretch(right_, image, 0, 0, w, H);
  right_->SetZ(kSideZ);
  right_->MoveTo(W - w / 2.0, H / 2.0);
  right_->Show();
  right_->Update();
}

void CGameFrameObject::DrawBottomFrame() {
  if (!bottom_) return;
  const int W = GetViewWidth(), H = GetViewHeight();
  const ImageInfo image = Picture(this, kFrameBottom);
  const int h = image.height > 0 ? image.height : kDefaultBottomHeight;
  Reshape(bottom_, W, h, image.record ? kImageKey : kPlainKey);
  bottom_->Clear();
  Stretch(bottom_, image, 0, 0, W, h);
  const ImageInfo l = Picture(this, kFrameLeft), r = Picture(this, kFrameRight);
  // The side borders are drawn over the ends of the bottom strip so that they run on into it,
  // except for its last pixel row. Stretch draws nothing when the height comes out at 0 or less.
  Stretch(bottom_, l, 0, 0, l.width, image.height - 1);
  Stretch(bottom_, r, W - r.width, 0, r.width, image.height - 1);
  bottom_->SetZ(kBottomZ);
  bottom_->MoveTo(W / 2.0, H - h / 2.0);
  bottom_->Show();
  bottom_->Update();
}

void CGameFrameObject::PlaceSplitter() {
  if (!splitter_) return;
  const int w = Picture(this, CSplitterBar::kBodyImage).width;
  const PageRect a = GetTableAreaRect();
  const int ah = a.bottom - a.top;
  // The qualified names call SceneObject's versions directly, whatever CSplitterBar declares under
  // the same names; Layout then arranges the bar once size and place are known.
  splitter_->SceneObject::SetSize(w, ah);
  splitter_->SceneObject::MoveTo(a.right + w / 2.0, a.top + (ah + 1) / 2);
  splitter_->Show();
  splitter_->Update();
  splitter_->Layout();
}

int CGameFrameObject::GetViewSideMargin() { return kViewEdge; }

int CGameFrameObject::OnLayout() {
  const int W = GetViewWidth(), H = GetViewHeight();
  if (W < 1 || H < 1) return 0;
  const bool unfolded = splitter_ && splitter_->IsUnfolded();
  const int side = GetViewSideMargin();
  // x0 is the left edge of the side view. With W 1280, a side bar of 282 and the margin 4 it is
  // 994, and a splitter 8 wide ends the table at 986. Folded, x0 is 1280, so the side view lies
  // outside the window at its remembered width and the table reaches 1280 - 4 - 8 = 1268.
  const int x0 = unfolded ? W - sideBarWidth_ - side : W;
  const int splitterW = splitter_ ? Picture(this, CSplitterBar::kBodyImage).width : 0;
  if (subSystem_) {
    const PageRect r{x0, kViewTop, x0 + rememberedSideBarWidth_, H - kViewEdge};
    subSystem_->SetRect(&r);
  }
  if (mainGame_) {
    const int right = (unfolded ? x0 : W - side) - splitterW;
    const PageRect r{side, kViewTop, right, H - kViewEdge};
    mainGame_->SetRect(&r);
  }
  // Rectangles come before painting: the halo, the corners and the splitter are placed from the
  // table area just set.
  DrawBackground();
  if (autoPlay_) {
    PlaceAutoPlayBanner();
    autoPlay_->Update();
  }
  ApplyMatchModel();
  return 1;
}

int CGameFrameObject::OnGameDataReady() {
  if (mainGame_) mainGame_->OnGameDataReady();
  if (subSystem_) subSystem_->OnGameDataReady();
  if (CGameApp* app = App()) app->EnterGame();
  return 1;
}

// ---- Side bar and window state ---------------------------------------------------

int CGameFrameObject::GetDefaultSideBarWidth() {
  // Fitted windows scale the bar with the screen: 1280 or more gives 282, 1200 gives 1200 * 2 / 9
  // = 266, and 1024 would give 227, so the minimum 250 applies. An unfitted window uses 250.
  if (!fitted_) return kMinSideBar;
  const platform::Rect r = platform::GetWorkArea();
  const int w = r.Width();
  if (w >= kWideWorkArea) return kWideSideBar;
  return std::max(kMinSideBar, w * 2 / 9);
}

int CGameFrameObject::GetFoldWidth() { return kSplitterFoldWidth; }

int CGameFrameObject::GetRestoredWidth() { return WorkAreaWidth() < kWideWorkArea ? kRestoredNarrow : kRestoredWide; }

bool CGameFrameObject::IsFitToWorkArea() {
  platform::Window* w = MainWindow();
  if (!w) return fitted_ != 0;
  int cw = 0, ch = 0;
  w->GetClientSize(cw, ch);
  // Asking also updates fitted_ from the real window size, so a window resized from outside
  // ToggleMaximize is recognised. With no window the last known value is returned.
  fitted_ = cw == WorkAreaWidth() && ch == WorkAreaHeight();
  return fitted_ != 0;
}

void CGameFrameObject::ToggleMaximize() {
  platform::Window* w = MainWindow();
  // The state and the bar widths change before the window does, so a layout caused by the resize
  // would read the new values. Neither branch unfolds the splitter; both fold it when the new
  // width is small.
  if (fitted_) {
    fitted_ = 0;
    rememberedSideBarWidth_ = sideBarWidth_ = kRestoredSideBar;
    // The restored width is 800 on a work area below 1280 and 1050 otherwise. The first meets the
    // limit of 800 and folds the bar; the second keeps it.
    if (GetRestoredWidth() <= kSplitterFoldWidth && splitter_ && splitter_->IsUnfolded()) {
      splitter_->SetFolded(1);
      SetSideBarWidth(0);
    }
    if (w) {
      w->SetPosition(restoredX_, restoredY_);
      w->SetClientSize(GetRestoredWidth(), GetRestoredHeight());
    }
    const ImageInfo max = Picture(this, kMaxImage);
    if (fitButton_ && max.record) fitButton_->SetImage(&max, 1);
  } else {
    fitted_ = 1;
    rememberedSideBarWidth_ = sideBarWidth_ = GetDefaultSideBarWidth();
    if (WorkAreaWidth() <= GetFoldWidth() && splitter_ && splitter_->IsUnfolded()) {
      splitter_->SetFolded(1);
      SetSideBarWidth(0);
    }
    if (w) {
      const platform::Rect r = platform::GetWorkArea();
      w->SetPosition(r.left, r.top);
      w->SetClientSize(WorkAreaWidth(), WorkAreaHeight());
    }
    const ImageInfo fit = Picture(this, kFitImage);
    if (fitButton_ && fit.record) fitButton_->SetImage(&fit, 1);
  }
  if (fitButton_) fitButton_->Update();
  if (splitter_) splitter_->Redraw();
}

void CGameFrameObject::Minimize() {
  if (platform::Window* w = MainWindow()) w->Minimize();
}

void CGameFrameObject::BeginDrag(int x, int y) {
  int wx = 0, wy = 0;
  if (platform::Window* w = MainWindow()) platform::GetWindowPosition(*w, wx, wy);
  // The drag origin is kept in screen coordinates, window position plus the point inside it.
  // Window coordinates would shift under the pointer as the window moves.
  dragX_ = wx + x;
  dragY_ = wy + y;
}

void CGameFrameObject::EndDrag() { dragX_ = dragY_ = -1; }

void CGameFrameObject::DragWindow() {
  if (!IsDragging()) return;
  platform::Window* w = MainWindow();
  if (!w) return;
  int cx = 0, cy = 0;
  platform::GetCursorScreenPos(cx, cy);
  int ww = 0, wh = 0;
  w->GetClientSize(ww, wh);
  if (IsFitToWorkArea()) {
    if (ww > 0 && wh > 0) {
      // Dragging a fitted window restores it under the pointer. With a client width of 1920, a
      // restored width of 1050 and the pointer at 960, the left edge goes to 870 * 960 / 1920 =
      // 435, leaving the pointer at 525, halfway along the title as before. ToggleMaximize then
      // applies the stored position.
      restoredX_ = (ww - GetRestoredWidth()) * cx / ww;
      // The window and the view coincide: the restored window keeps the
      // cursor on its title bar.
      restoredY_ = (wh - GetViewHeight()) * cy / wh;
    }
    ToggleMaximize();
    return;
  }
  // An ordinary move adds the distance since the last event and stores the new pointer position;
  // measuring from the start each time would count earlier steps twice.
  restoredX_ += cx - dragX_;
  restoredY_ += cy - dragY_;
  w->SetPosition(restoredX_, restoredY_);
  dragX_ = cx;
  dragY_ = cy;
}

void CGameFrameObject::OnSettingsButton() {
  if (!mainGame_) return;
  EventRecord e;
  mainGame_->OnEvent(MakeEventRecord(&e, 0, EVENT_OPEN_SETTINGS, 0, 0));
}

void CGameFrameObject::OnShopButton() {
  CGameApp* app = App();
  if (!app) return;
  const std::string shop = app->GetPayUrl();
  if (!shop.empty()) app->OpenUrlByHall(shop, 1);
}

void CGameFrameObject::PostClose() {
  if (CGameApp* app = App())
    if (GameMainWnd* w = app->GetMainWnd()) w->PostClose();
}

// ---- Auto-play banner -------------------------------------------------------------

void CGameFrameObject::ShowAutoPlay(bool show) {
  // The banner is created on the first call, even when that call hides it, and kept afterwards. A
  // sprite that cannot be made leaves the pointer null, so the next call tries again.
  if (!autoPlay_) {
    const ImageInfo info = Picture(this, kAutoPlayImage);
    autoPlay_ = CreateSprite(&info);
    if (!autoPlay_) return;
    autoPlay_->SetZ(kAutoPlayZ);
    PlaceAutoPlayBanner();
    autoPlay_->Update();
  }
  if (show) {
    AnimateFrames(autoPlay_, 0, -1, 0, kFrameMs, nullptr);
    autoPlay_->Show();
  } else {
    // The animation is cancelled before hiding, or its frames would go on running behind a hidden
    // banner.
    CancelObjectActions(autoPlay_->GetId());
    autoPlay_->Hide();
  }
  autoPlay_->Update();
}

void CGameFrameObject::PlaceAutoPlayBanner() {
  if (autoPlay_) CentreOnTable(autoPlay_);
}

// ---- Notices to the views ------------------------------------------------------------

void CGameFrameObject::NotifyViews(int code, std::intptr_t param1, std::intptr_t param2) {
  // The record lives on this stack frame and both views see it during the call. A view that needs
  // it later, or needs what its parameters point at, has to copy it; NotifyLookerLeave, for one,
  // clears the pointed record right after.
  EventRecord e;
  MakeEventRecord(&e, 0, code, param1, param2);
  if (mainGame_) mainGame_->OnEvent(&e);
  if (subSystem_) subSystem_->OnEvent(&e);
}

void CGameFrameObject::RefreshUsers() {
  if (!subSystem_) return;
  EventRecord e;
  subSystem_->OnEvent(MakeEventRecord(&e, 0, EVENT_REFRESH_USERS, 0, 0));
}

void CGameFrameObject::OnEnterGame() {
  // The table's start time-out came with the enter-game reply; the scene
  // has it before it hears of the entry.
  if (auto* scene = dynamic_cast<CMainGameBase*>(mainGame_)) scene->LoadStartTimeout();
  NotifyViews(EVENT_ENTER_GAME, 0);
}
void CGameFrameObject::OnEnterRunningGame() { NotifyViews(EVENT_ENTER_RUNNING_GAME, 0); }
void CGameFrameObject::OnEnterGameOther() { NotifyViews(EVENT_ENTER_GAME_OTHER, 0); }

void CGameFrameObject::NotifyUserEnter(UserRecord* user) {
  NotifyViews(EVENT_USER_ENTER, reinterpret_cast<std::intptr_t>(user));
  RefreshUsers();
}

void CGameFrameObject::NotifyUserLeave(UserRecord* user) {
  NotifyViews(EVENT_USER_LEAVE, reinterpret_cast<std::intptr_t>(user));
  RefreshUsers();
}

void CGameFrameObject::NotifyLookerEnter(UserRecord* user) {
  NotifyViews(EVENT_LOOKER_ENTER, reinterpret_cast<std::intptr_t>(user));
  RefreshUsers();
}

void CGameFrameObject::NotifyLookerEnter(const UserRecord& record) {
  // The views take a non-const pointer, so they get a copy and the caller's record stays
  // untouched. The copy ends with this call.
  UserRecord copy = record;
  NotifyLookerEnter(&copy);
}

void CGameFrameObject::NotifyLookerLeave(UserRecord* user) {
  NotifyViews(EVENT_LOOKER_LEAVE, reinterpret_cast<std::intptr_t>(user));
  // The record is blanked after the views have read it and before the list is refreshed, so they
  // still see who left while the refresh no longer finds the old data in it.
  if (user) *user = UserRecord{};
  RefreshUsers();
}

void CGameFrameObject::NotifyRandomTable() {
  NotifyViews(EVENT_RANDOM_TABLE, 0);
  RefreshUsers();
}

void CGameFrameObject::NotifyTableChanged() {
  NotifyViews(EVENT_TABLE_CHANGED, 0);
  RefreshUsers();
}

void CGameFrameObject::NotifySafeBoxChange(const uint8_t* record, size_t length) {
  // The chair-value notification is checked only as far as its own fields;
  // a record too short for the notice never reaches a view.
  if (!record || length < SafeBoxNoticeRecord::kSize) return;
  NotifyViews(EVENT_SAFEBOX_NOTICE, reinterpret_cast<std::intptr_t>(record), static_cast<std::intptr_t>(length));
}

void CGameFrameObject::NotifyPlayersRestored() {
  if (!mainGame_) return;
  EventRecord e;
  mainGame_->OnEvent(MakeEventRecord(&e, 0, EVENT_PLAYERS_RESTORED, 0, 0));
}

int CGameFrameObject::DeliverEvent(const char* objectName, int32_t code, std::intptr_t param1, std::intptr_t param2) {
  SceneObject* target = objectName ? FindObjectByName(objectName) : nullptr;
  // 0 can mean that no object has the name or that the object itself answered 0; HasObject tells
  // the two apart.
  if (!target) return 0;
  EventRecord e;
  return target->OnEvent(MakeEventRecord(&e, 0, code, param1, param2));
}

bool CGameFrameObject::HasObject(const char* objectName) {
  return objectName && FindObjectByName(objectName) != nullptr;
}

// ---- Boxes ------------------------------------------------------------------------------

void CGameFrameObject::FocusBox(SceneObject* box) {
  if (auto* ui = dynamic_cast<CUIObject*>(box)) SetFocusObject(ui->GetBody()->GetId());
}

CSysMsgBox* CGameFrameObject::OpenBox(const char* text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                                      int flags, const char* face, const char* okImage, const char* cancelImage,
                                      const char* link, int sign) {
  const double depth = NextBoxDepth(this);
  auto* box = new CSysMsgBox;
  AddObject(box);
  if (!box->IsRegistered()) {
    delete box;
    return nullptr;
  }
  box->Setup(text, ok, cancel, seconds, flags, face, okImage, cancelImage);
  if (link) box->SetLink(link, sign);
  box->Show();
  box->SetDraggable(true);
  box->MoveTo(GetViewWidth() / 2, GetViewHeight() / 2);
  box->SetZ(depth);
  box->Update();
  FocusBox(box);
  PlaySound(kBoxSound, 0, nullptr);
  return box;
}

CSysMsgBox* CGameFrameObject::ShowMessageBox(const char* text, const EventRecord* ok, const EventRecord* cancel,
                                             int seconds, int flags, const char* face) {
  return OpenBox(text, ok, cancel, seconds, flags, face && *face ? face : nullptr, nullptr, nullptr, nullptr, 0);
}

CSysMsgBox* CGameFrameObject::ShowLeaveNotice(const char* text, int seconds, int flags, const char* face) {
  EventRecord ok, cancel;
  MakeEventRecord(&ok, GetId(), EVENT_LEAVE_GAME, 0, 0);
  // The two answers differ: OK goes through LeaveGame, which asks the connection first, while
  // cancel posts a window close.
  MakeEventRecord(&cancel, GetId(), EVENT_CLOSE_FRAME, 0, 0);
  return OpenBox(text, &ok, &cancel, seconds, flags, face && *face ? face : nullptr, nullptr, nullptr, nullptr, 0);
}

CSysMsgBox* CGameFrameObject::ShowLinkMessageBox(const char* text, const char* link, int signFlag, int seconds,
                                                 int flags, const char* face, const char* okImage,
                                                 const char* cancelImage) {
  EventRecord ok, cancel;
  MakeEventRecord(&ok, GetId(), EVENT_LEAVE_GAME, 0, 0);
  MakeEventRecord(&cancel, GetId(), EVENT_CLOSE_FRAME, 0, 0);
  return OpenBox(text, &ok, &cancel, seconds, flags, face && *face ? face : nullptr,
                 okImage && *okImage ? okImage : nullptr, cancelImage && *cancelImage ? cancelImage : nullptr, link,
                 signFlag);
}

void CGameFrameObject::ShowMessageBox(const std::string& text, int32_t okEvent, int32_t cancelEvent, int seconds,
                                      uint32_t flags, const std::string& face) {
  EventRecord ok, cancel;
  MakeEventRecord(&ok, GetId(), okEvent, 0, 0);
  MakeEventRecord(&cancel, GetId(), cancelEvent, 0, 0);
  // An event code of 0 means the button sends no event, and a null record is passed for it.
  ShowMessageBox(text.c_str(), okEvent ? &ok : nullptr, cancelEvent ? &cancel : nullptr, seconds,
                 static_cast<int>(flags), face.c_str());
}

void CGameFrameObject::ShowLeaveNotice(const std::string& text, int seconds, uint32_t flags, const std::string& face) {
  ShowLeaveNotice(text.c_str(), seconds, static_cast<int>(flags), face.c_str());
}

void CGameFrameObject::ShowLinkMessageBox(const std::string& text, const std::string& link, bool sign, int seconds,
                                          uint32_t flags, const std::string& face, const std::string& okImage,
                                          const std::string& cancelImage) {
  ShowLinkMessageBox(text.c_str(), link.c_str(), sign ? 1 : 0, seconds, static_cast<int>(flags), face.c_str(),
                     okImage.c_str(), cancelImage.c_str());
}

void CGameFrameObject::CentreOnTable(SceneObject* object) {
  const PageRect a = GetTableAreaRect();
  object->MoveTo(a.left + (a.right - a.left) / 2, a.top + (a.bottom - a.top) / 2);
}

void CGameFrameObject::SlideInRequestBox(CSysMsgBox* box) {
  if (!box) return;
  box->SetZ(NextBoxDepth(this));
  const int W = GetViewWidth(), H = GetViewHeight();
  const int bw = static_cast<int>(box->GetWidth()), bh = static_cast<int>(box->GetHeight());
  // Starts just below the view and slides up into the lower right corner. For a box of 200 by 100
  // in a view of 800 by 600 the centre goes from (696, 650) to (696, 546), which leaves a margin
  // of 4 on both sides.
  box->MoveTo(W - bw / 2 - kViewEdge, H + bh / 2);
  box->Show();
  box->Update();
  MoveToAccelerated(box, W - bw / 2 - kViewEdge, H - bh / 2 - kViewEdge, kSlideSpeed, 0, kSlideSpeed, nullptr);
  if (platform::Window* w = MainWindow())
    if (!w->HasFocus()) w->Flash();
}

// ---- Boards ------------------------------------------------------------------------------

CButtonObject* CGameFrameObject::MakeBoardButton(CanvasObject* board, const char* image, int x, int y, int target,
                                                 int code) {
  const ImageInfo info = Picture(this, image);
  auto* button = AddPictureButton(this, info, target, code);
  if (!button) return nullptr;
  button->SetSound(CButtonObject::kSoundEnter, kTouchSound);
  button->SetSound(CButtonObject::kSoundPress, kHitSound);
  // x and y give the button's centre from the board's top-left corner, and the depth is taken from
  // the board too. The board therefore has to be placed and layered before its buttons are added;
  // a later move carries them along as children.
  button->MoveTo(board->GetLeft() + x, board->GetTop() + y);
  button->SetZ(board->GetZ() + kBoardButtonAbove);
  board->AddChild(button, kPartLink);
  return button;
}

void CGameFrameObject::ShowQuitBoard() {
  // The board is built once and reused. OK asks this page to close; Cancel is addressed to the
  // board itself, which hides and stays available for the next call.
  if (!quitBoard_) {
    const ImageInfo back = Picture(this, kSystemBoardImage);
    quitBoard_ = CreateCanvas(back.width, back.height, kImageKey);
    if (!quitBoard_) return;
    quitBoard_->SetSize(back.width, back.height);
    Stretch(quitBoard_, back, 0, 0, back.width, back.height);
    Blit(quitBoard_, Picture(this, kSureQuitImage), kSureQuitX, kSureQuitY);
    quitBoard_->SetTopMost();
    quitBoard_->EnableInput(true);
    quitBoard_->SetDraggable(true);
    CentreOnTable(quitBoard_);
    MakeBoardButton(quitBoard_, kBoardOk, kQuitOkX, kBoardButtonY, GetId(), EVENT_CLOSE_FRAME);
    MakeBoardButton(quitBoard_, kBoardCancel, kQuitCancelX, kBoardButtonY, quitBoard_->GetId(), EVENT_HIDE);
  }
  // Centred again on each showing, because the player may have dragged it or the table may have
  // been resized.
  CentreOnTable(quitBoard_);
  quitBoard_->Show();
  quitBoard_->Update();
}

void CGameFrameObject::ShowSystemBoard(const char* text, int colour, int fontSize) {
  const ImageInfo back = Picture(this, kSystemBoardImage);
  if (!back.record) return;
  if (!systemBoard_) {
    systemBoard_ = CreateCanvas(back.width, back.height, kImageKey);
    if (!systemBoard_) return;
    systemBoard_->SetSize(back.width, back.height);
    systemBoard_->SetTopMost();
    systemBoard_->EnableInput(true);
    systemBoard_->SetDraggable(true);
    CentreOnTable(systemBoard_);
    MakeBoardButton(systemBoard_, kBoardOk, kSystemOkX, kBoardButtonY, systemBoard_->GetId(), EVENT_HIDE);
  }
  systemBoard_->SetFont(fontSize, 400, "宋体");
  systemBoard_->SetTextColor(static_cast<uint32_t>(colour), 1.0);
  systemBoard_->SetSpacing(0, fontSize / 4);
  systemBoard_->SetMargins(kBoardMargin, kBoardMargin);
  // The text, colour and size differ from call to call, so the canvas is cleared and the
  // background painted again before writing; the board object and its button are kept.
  systemBoard_->Clear();
  Stretch(systemBoard_, back, 0, 0, back.width, back.height);
  systemBoard_->DrawTextBlock(text ? text : "", kBoardTextY);
  const PageRect a = GetTableAreaRect();
  systemBoard_->MoveTo(a.left + (a.right - a.left) / 2, a.top + (a.bottom - a.top) / 3);
  systemBoard_->Show();
  systemBoard_->Update();
  PlaySound(kBoardSound, 0, nullptr);
}

// ---- Close and leave ----------------------------------------------------------------------

void CGameFrameObject::OnCloseRequest() {
  CGameApp* app = App();
  GameServerLink* connection = app ? app->GetConnection() : nullptr;
  // The question is put to a player at a running game alone; someone looking on, or a game that is
  // not running, goes straight to LeaveGame. The branches are tried in order: an exit request
  // already waiting, then the right to ask for a forced exit, then a random-table room, where the
  // player is told to go on playing, then the plain warning whose OK leads to LeaveGame.
  if (app && !app->IsLookOn() && connection && connection->QueryGameRunning()) {
    const uint32_t tick = app->GetExitRequestTick();
    // Unsigned subtraction keeps working when the tick counter wraps: a request at 0xFFFFFF00 seen
    // at 0x100 gives 0x200, 512 ms. The value is meaningless for tick 0, no request, which is why
    // the condition tests tick as well.
    const uint32_t elapsed = platform::TickCount() - tick;
    if (app->IsGamePlaying() && tick != 0 && elapsed < kExitWaitMs) {
      // The seconds left are rounded up, as the elapsed part is cut: 12,400 ms gives 30 - 12 = 18.
      app->AddSystemText(FormatText(" <c=%d>已经请求退出，请耐心等候其他玩家回应(%d秒)。\r\n", kWaitLineColour,
                                    static_cast<int>(30 - elapsed / 1000)));
    } else if (app->CanRequestForceExit()) {
      ShowForceExitDialog();
    } else if (app->IsRandomTableRoom()) {
      ShowMessageBox("生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)", nullptr,
                     nullptr, 5, 49, "obf打牌");
    } else {
      EventRecord ok;
      ShowMessageBox("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？",
                     MakeEventRecord(&ok, GetId(), EVENT_LEAVE_GAME, 0, 0), nullptr, 5, 53, "obf疑问");
    }
    return;
  }
  LeaveGame();
}

void CGameFrameObject::LeaveGame() {
  CGameApp* app = App();
  if (!app) return;
  std::string refusal;
  GameServerLink* connection = app->GetConnection();
  // A true result means the leave was refused, with the reason in refusal; the window then stays
  // open.
  if (connection && connection->RequestLeave(&refusal, app->GetUserID(), app->GetChairNO())) {
    ShowMessageBox(refusal.c_str(), nullptr, nullptr, 5, 0, nullptr);
    return;
  }
  GameMainWnd* w = app->GetMainWnd();
  // The hall is told first, then the communication thread is stopped, and the close is posted
  // last, so the thread has been asked to end before the window goes.
  if (w) app->NotifyHallExit(w);
  app->StopCommThread();
  if (w) w->PostConfirmedClose();
}

void CGameFrameObject::ShowForceExitDialog() {
  // One open question at a time. A box still shown but already answered does not block a new one.
  if (forceExitBox_ && forceExitBox_->IsShown() && !forceExitBox_->IsAnswered()) return;
  CGameApp* app = App();
  const char* unit = app && app->IsSilverRoom() ? "银两" : "积分";
  const std::string text =
      FormatText("游戏还没结束，强退操作将扣除大量%s。输入理由请求其他玩家同意。（最多30个汉字，最多请求2次）", unit);
  EventRecord ok, cancel;
  MakeEventRecord(&ok, GetId(), EVENT_FORCE_EXIT_SEND, 0, 0);
  MakeEventRecord(&cancel, GetId(), EVENT_FORCE_EXIT_CLOSED, 0, 0);
  auto* box = new CLongTextBox;
  AddObject(box);
  if (!box->IsRegistered()) {
    delete box;
    return;
  }
  box->SetupLongText(text.c_str(), &ok, &cancel, kForceExitLines);
  box->SetDraggable(true);
  box->SetZ(kForceExitZ);
  // 60 bytes hold the 30 Chinese characters the text promises, at two bytes each in the GBK
  // encoding.
  box->SetMaxLength(kForceExitMaxBytes);
  box->SetTitle("请求强退");
  PlaySound(kRequestSound, 0, nullptr);
  box->Show();
  CentreOnTable(box);
  box->Update();
  box->FocusInput();
  // The pointer is kept without ownership and is cleared by the two force-exit events in OnEvent.
  forceExitBox_ = box;
}

void CGameFrameObject::OnExitRequest(const uint8_t* record, size_t length) {
  CGameApp* app = App();
  // Four bytes are needed for the user id; a request from someone unknown here is dropped, as
  // there is no name or face to show.
  if (!app || !record || length < 4) return;
  const int32_t userId = platform::GetLeI32(record);
  UserRecord* user = app->FindUserRecord(userId);
  if (!user) return;
  // The reason is read within the record, however it ends.
  std::string reason;
  // A record of 26 bytes leaves at most 6 for the reason, and a zero byte ends it sooner. At 20
  // bytes or fewer the reason is empty.
  if (length > kReasonOffset) {
    const char* text = reinterpret_cast<const char*>(record + kReasonOffset);
    reason.assign(text, strnlen(text, length - kReasonOffset));
  }
  auto* box = new CQuitAskBox;
  AddObject(box);
  if (!box->IsRegistered()) {
    delete box;
    return;
  }
  EventRecord agree, refuse;
  // Both answers use one event: param1 names the player asking and param2 is 1 for consent and 0
  // for refusal, which OnEvent passes to AnswerExitRequest.
  MakeEventRecord(&agree, GetId(), EVENT_EXIT_ANSWER, userId, 1);
  MakeEventRecord(&refuse, GetId(), EVENT_EXIT_ANSWER, userId, 0);
  const std::string face = LoadCharacterImage(this, user->Word(UserRecord::kValue76), kFaceSize);
  box->SetupRequest(user->Nickname().c_str(), reason.c_str(), face.c_str(), &agree, &refuse, kQuitAskSeconds);
  box->SetDraggable(true);
  box->Update();
  PlaySound(kRequestSound, 0, nullptr);
  SlideInExitRequest(box);
}

CSeeCardsAskBox* CGameFrameObject::ShowSeeCardsRequest(int32_t userId, int answerTo) {
  CGameApp* app = App();
  UserRecord* user = app ? app->FindUserRecord(userId) : nullptr;
  if (!user) return nullptr;
  auto* box = new CSeeCardsAskBox;
  AddObject(box);
  if (!box->IsRegistered()) {
    delete box;
    return nullptr;
  }
  EventRecord accept, refuse;
  // The answers go to the object given as answerTo, not to this page, under one shared code with
  // param2 telling consent from refusal.
  MakeEventRecord(&accept, answerTo, EVENT_FRAME_LINK_OPEN, userId, 1);
  MakeEventRecord(&refuse, answerTo, EVENT_FRAME_LINK_OPEN, userId, 0);
  const std::string face = LoadCharacterImage(this, user->Word(UserRecord::kValue76), kFaceSize);
  box->SetupRequest(user->Nickname().c_str(), face.c_str(), &accept, &refuse);
  box->SetDraggable(true);
  box->Update();
  PlaySound(kRequestSound, 0, nullptr);
  SlideInRequestBox(box);
  return box;
}

// ---- Statistics panel --------------------------------------------------------------------

namespace {

constexpr const char* kBoardSmall = "PlayerBoardSmall";
constexpr double kFadeStep = 0.2;
constexpr uint32_t kFadeMs = 30;
constexpr uint32_t kHallShowUserCard = 0x9108;

}  // namespace

void CGameFrameObject::ShowUserStatistics(int userId, int x, int y) {
  CGameApp* app = App();
  if (!app) return;
  if (app->IsHiddenTableRoom() && userId != app->GetUserID()) return;
  if (!app->IsMatch()) {
    RequestUserCard(userId, 1);
    return;
  }
  if (const ServerPlayerRecord* player = app->FindServerPlayer(userId)) {
    ShowStatistics(MakePlayerStatRecord(*player));
    // Filled only, a hidden panel would answer the click with nothing: it
    // opens beside the point clicked.
    ShowStatisticsAt(userId, x, y);
    return;
  }
  // No record for this player: the old figures are forgotten and hidden, so the panel does not
  // show one player's data in answer to a click on another.
  if (stats_) {
    stats_->ForgetUser();
    stats_->Hide();
    stats_->Update();
  }
}

void CGameFrameObject::ShowStatisticsRecord(const PlayerStatRecord& record) {
  ShowStatistics(record);
  // The record variant pins the panel, so moving the pointer off it does not fade it out.
  ShowStatisticsBesideUserList(record.Word(PlayerStatRecord::kUserId), 1);
}

void CGameFrameObject::ShowStatisticsRecord(const uint8_t* data, size_t length) {
  PlayerStatRecord record;
  if (!data || length < PlayerStatRecord::kSize) {
    QmtLog("statistics record of %zu bytes refused", length);
    return;
  }
  record.Load(data);
  ShowStatisticsRecord(record);
}

CStatisticsPanel* CGameFrameObject::EnsureStatisticsPanel(bool byStatistics) {
  if (!stats_) {
    stats_ = new CStatisticsPanel;
    AddObject(stats_);
    if (!stats_->IsRegistered()) {
      delete stats_;
      stats_ = nullptr;
      return nullptr;
    }
    // byStatistics takes effect when the panel is first built. Later calls return the same panel,
    // whichever kind of data is asked for.
    stats_->Build(GetId(), byStatistics);
  }
  return stats_;
}

void CGameFrameObject::ShowStatistics(const PlayerStatRecord& record) {
  if (CStatisticsPanel* panel = EnsureStatisticsPanel(true)) panel->ShowStatistics(record);
}

void CGameFrameObject::ShowPlayerDetails(const UserRecord& user) {
  if (CStatisticsPanel* panel = EnsureStatisticsPanel(false)) panel->ShowPlayerDetails(user);
}

bool CGameFrameObject::IsStatisticsShownFor(int32_t userId) {
  return stats_ && stats_->IsShown() && stats_->GetUserId() == userId;
}

void CGameFrameObject::ShowStatisticsAt(int userId, int x, int y) {
  (void)userId;
  if (!stats_) return;
  const PageRect a = GetTableAreaRect();
  const int w = static_cast<int>(stats_->GetWidth()), h = static_cast<int>(stats_->GetHeight());
  const int m = Picture(this, kBoardSmall).height;
  // The panel opens towards the middle of the table. In an area from 0 to 800, a click at 600 with
  // a panel 200 wide gives a centre of 500, so its right edge meets the pointer; a click at 300
  // gives 400.
  int px = x > a.left + (a.right - a.left) / 2 ? x - w / 2 : x + w / 2;
  int py = y > a.top + (a.bottom - a.top) / 2 ? y - h / 2 : y + h / 2;
  px = std::max(px, a.left + w / 2 + m);
  // The bottom limit is applied first and the top one last, so a panel too tall for the table
  // keeps its top visible and overflows below. The margin m is the height of the small board
  // picture.
  py = std::max(std::min(py, a.bottom - h / 2 - m), a.top + h / 2 + m);
  stats_->SetZ(CStatisticsPanel::kDepth);
  stats_->Show();
  stats_->SetAlpha(1.0);
  stats_->MoveTo(px, py);
  stats_->Update();
}

void CGameFrameObject::ShowStatisticsBesideUserList(int userId, int pinned) {
  (void)userId;
  // Stored even when there is no panel. While it is non-zero the enter and leave events are
  // ignored; EVENT_STATS_PANEL_CLOSE resets it.
  pinned_ = pinned;
  if (!stats_) return;
  const PageRect a = GetTableAreaRect();
  const double w = stats_->GetWidth(), h = stats_->GetHeight();
  stats_->SetZ(CStatisticsPanel::kDepth);
  stats_->Show();
  stats_->SetAlpha(1.0);
  // Level with the top of the user list if that is on the page, pulled up when the panel would
  // pass the bottom; otherwise centred a third of the way down.
  if (SceneObject* list = FindObjectByName("UserListBar")) {
    stats_->MoveTo(a.right - w / 2, std::min(list->GetTop() + h / 2, a.bottom - h / 2));
  } else {
    stats_->MoveTo(a.right - w / 2, a.top + (a.bottom - a.top) / 3);
  }
  stats_->Update();
}

void CGameFrameObject::HideUserStatistics(int userId) {
  // A hide meant for one player does not close a panel that has since moved on to another.
  if (!stats_ || userId != stats_->GetUserId()) return;
  CancelObjectActions(stats_->GetId());
  EventRecord hide;
  // The fade ends by sending EVENT_HIDE to the panel's body, because zero alpha alone would leave
  // it shown and IsStatisticsShownFor would still answer true.
  FadeTo(stats_, -kFadeStep, 0, kFadeMs, MakeEventRecord(&hide, stats_->GetBody()->GetId(), EVENT_HIDE, 0, 0));
}

void CGameFrameObject::RequestUserCard(int userId, int hidePanel) {
  CGameApp* app = App();
  if (!app) return;
  // Offline there is no hall to ask, so the panel shows the local record beside the pointer.
  // Online the user id is posted to the hall for its own card, and the panel can be hidden.
  if (app->IsOfflineMode()) {
    const UserRecord* u = app->FindUserRecord(userId);
    if (!u) return;
    ShowPlayerDetails(*u);
    MouseState state;
    GetMouseState(&state);
    ShowStatisticsAt(userId, state.x, state.y);
    return;
  }
  if (hidePanel && stats_) {
    stats_->Hide();
    stats_->Update();
  }
  const platform::HallHandle self = app->GetSenderHandle();
  platform::HallPost(app->GetHallWnd(), self, kHallShowUserCard, self, static_cast<uint32_t>(userId));
}

void CGameFrameObject::OpenPanelUserCard() {
  if (stats_ && stats_->IsShown() && stats_->GetUserId() >= 0) RequestUserCard(stats_->GetUserId(), 0);
}

void CGameFrameObject::OpenShopItem(int characterId) {
  CGameApp* app = App();
  // OnEvent passes -1 when there is no panel, and that opens nothing.
  if (characterId < 0 || !app) return;
  const std::string url = app->GetPayUrl() + FormatText("/?clothesid=%d", characterId);
  if (app->IsOfflineMode()) app->OpenUrl(url, false);
  else app->OpenUrlByHall(url, 1);
}

// ---- Events -------------------------------------------------------------------------------

int CGameFrameObject::OnEvent(const EventRecord* rec) {
  CGameApp* app = App();
  auto* connection = app ? dynamic_cast<CGameConnection*>(app->GetConnection()) : nullptr;
  // Match events are offered to the panel first. With a panel present it takes
  // EVENT_MATCH_BEGIN_DONE, so the case below runs when there is none.
  if (OnMatchEvent(rec)) return 1;
  switch (rec->code) {
    case EVENT_MATCH_BEGIN_DONE:
      if (connection) connection->SendRequest201221();
      return 1;
    case EVENT_FORCE_EXIT_SEND: {
      // param1 owns a C-allocated string, released with free here, so the sender must use malloc
      // and not new[]. Null is accepted and sent as an empty reason.
      auto* reason = reinterpret_cast<char*>(rec->param1);
      if (connection) connection->RequestForceExit(reason ? reason : "");
      // The tick noted here is what OnCloseRequest measures the waiting time from.
      if (app) app->NoteExitRequest(platform::TickCount());
      std::free(reason);
      forceExitBox_ = nullptr;
      return 1;
    }
    case EVENT_FORCE_EXIT_CLOSED: forceExitBox_ = nullptr; return 1;
    case EVENT_EXIT_ANSWER:
      if (connection) connection->AnswerExitRequest(static_cast<int32_t>(rec->param1), static_cast<int32_t>(rec->param2));
      return 1;
    case EVENT_TITLE_SETTINGS: OnSettingsButton(); return 1;
    case EVENT_TITLE_HELP: OnHelpButton(); return 1;
    case EVENT_TITLE_SHOP: OnShopButton(); return 1;
    case EVENT_TITLE_CLOSE:
    case EVENT_CLOSE_FRAME: PostClose(); return 1;
    case EVENT_LEAVE_GAME: LeaveGame(); return 1;
    case EVENT_FRAME_HOLD: hold_ = 1; return 1;
    case EVENT_FRAME_RELEASE: hold_ = 0; return 1;
    case EVENT_TOGGLE_MAXIMIZE: ToggleMaximize(); return 1;
    case EVENT_MINIMIZE: Minimize(); return 1;
    case EVENT_DRAG_WINDOW: DragWindow(); return 1;
    case EVENT_BEGIN_DRAG: {
      const auto* state = reinterpret_cast<const MouseState*>(rec->param2);
      if (state) BeginDrag(state->x, state->y);
      return 1;
    }
    case EVENT_END_DRAG: EndDrag(); return 1;
    case EVENT_SHOW_USER_STATS: {
      // The seat boards send no input state: the pointer is where it was clicked.
      MouseState state;
      if (const auto* given = reinterpret_cast<const MouseState*>(rec->param2)) state = *given;
      else GetMouseState(&state);
      ShowUserStatistics(static_cast<int>(rec->param1), state.x, state.y);
      return 1;
    }
    case EVENT_USER_CARD_COMMAND: OnUserCardCommand(stats_ ? stats_->GetUserId() : -1); return 1;
    case EVENT_OPEN_SHOP_ITEM: OpenShopItem(stats_ ? stats_->GetCharacterId() : -1); return 1;
    case EVENT_HIDE_USER_STATS: {
      // Nothing while the pointer rests on the panel itself.
      const auto* state = reinterpret_cast<const MouseState*>(rec->param2);
      if (stats_ && state && state->hovered == stats_->GetBody()->GetId()) return 1;
      HideUserStatistics(static_cast<int>(rec->param1));
      return 1;
    }
    case EVENT_STATS_PANEL_ENTER:
      // Coming back onto a fading panel stops the fade and raises the alpha again; without the
      // cancel both fades would run against each other and EVENT_HIDE would still arrive.
      if (stats_ && !pinned_) {
        CancelObjectActions(stats_->GetId());
        FadeTo(stats_, kFadeStep, 1.0, kFadeMs, nullptr);
      }
      return 1;
    case EVENT_STATS_PANEL_LEAVE: {
      const auto* state = reinterpret_cast<const MouseState*>(rec->param2);
      // No mouse state counts as having left. HitTest filters out leave events from parts inside
      // the panel, where the pointer is still over it.
      if (stats_ && !pinned_ && (!state || !stats_->HitTest(state->x, state->y))) HideUserStatistics(stats_->GetUserId());
      return 1;
    }
    case EVENT_STATS_PANEL_CLOSE:
      pinned_ = 0;
      if (stats_) {
        stats_->Hide();
        stats_->Update();
      }
      return 1;
    default: return CPageObject::OnEvent(rec);
  }
}

// ---- Free accessors ---------------------------------------------------------------------------

CGameFrameObject* GetGameFrame() {
  // Null before the application or its frame exists, and when the frame link's page is of another
  // class; callers test it.
  CGameApp* app = CGameApp::Current();
  GameFrameLink* link = app ? app->GetGameFrame() : nullptr;
  return link ? dynamic_cast<CGameFrameObject*>(link->GetPage()) : nullptr;
}

namespace {

PageRect AreaOf(CPageObject* child, CGameFrameObject* frame) {
  PageRect r;
  // The fallback goes from the view to the whole frame to a default rectangle, so the layout and
  // the boards still get an area before a view is set.
  if (child) return *child->GetRect(&r);
  if (frame) return *frame->GetRect(&r);
  return r;
}

}  // namespace

PageRect GetTableAreaRect() {
  CGameFrameObject* f = GetGameFrame();
  // Frame methods call this too, so they measure the frame registered with the application, not
  // necessarily the object they run on.
  return AreaOf(f ? f->GetMainGame() : nullptr, f);
}

PageRect GetSystemAreaRect() {
  CGameFrameObject* f = GetGameFrame();
  return AreaOf(f ? f->GetSubSystem() : nullptr, f);
}
