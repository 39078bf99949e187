/*
 * Builds the replay panel's board, buttons and progress bar, and passes what the user does with
 * them on to the replay player. Control runs in a loop: a click, a slider move or the end of a
 * step wait arrives at OnEvent, which calls the player, and the player acts back on the panel
 * through the site methods in the lower half. Create makes the parts those methods work on; until
 * then, or when a part could not be made, its pointer is null and the methods that use it check
 * for that first.
 */
#include "frame/vqrep_panel.h"

#include <cstring>
#include <filesystem>
#include <iterator>

#include "engine/canvas_object.h"
#include "engine/engine_tools.h"
#include "engine/image_record.h"
#include "engine/input_module_events.h"
#include "net/qmt_log.h"
#include "platform/file_dialog.h"
#include "platform/paths.h"
#include "session/game_app.h"
#include "session/vqrep_match_recorder.h"
#include "session/vqrep_recorder.h"
#include "ui/button_object.h"
#include "ui/slider_object.h"
#include "ui/ui_events.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr const char* kBoard = "Rep_bitBoard";
constexpr const char* kPlay = "Rep_btnPlay";
constexpr const char* kStop = "Rep_btnStop";
constexpr const char* kBar = "Rep_Rrogressbar";
// Added to the panel's Z. The tip has the larger step, so it lies above the buttons and the bar.
constexpr double kAbove = 0.01, kTipAbove = 0.1;
constexpr int kButtonImageFlags = 4;
constexpr int kEdge = 30, kGap = 15, kBarGap = 10;
constexpr const char* kFace = "宋体";
constexpr int kTextSize = 10, kTipSize = 12;
constexpr uint32_t kTextColour = 0xFFFFFF;
// Estimated width of one byte of text, used to size and align strings without measuring them.
constexpr int kBytePixels = 5, kTipBytePixels = 6;
// The open button's dialog.
constexpr const char* kReplayExtension = "*.vqrep";
constexpr const char* kReplayName = "Replay Name";
constexpr const char* kReplayFilter = "Rep file(*.vqrep)|*.vqrep||";
constexpr const char* kReplayFolder = "replays\\";

// The tip of each button, by its click code.
struct TipText {
  int code;
  const char* text;
};
// Keep the order play, reset, previous, next, open: ShowTip pairs entry i with button i of its own
// array, so a new or moved entry must change both.
constexpr TipText kTips[] = {
    {EVENT_REP_PLAY, "播放"},     {EVENT_REP_RESET, "停止"},        {EVENT_REP_PREV, "上一步"},
    {EVENT_REP_NEXT, "下一步"},   {EVENT_REP_OPEN, "选择录像"},
};

double RightOf(CButtonObject* b) { return b ? b->GetRight() : 0; }

}  // namespace

CVqRepPanel::CVqRepPanel(CGameApp& app) : app_(app) {
  // The recorder receives the panel as its site while the panel is still being constructed, when
  // the button, bar and board pointers are all null.
  if (app.IsMatch()) player_ = std::make_unique<CVqRepMatchRecorder>(app, this);
  else player_ = std::make_unique<CVqRepRecorder>(app, this);
}

CVqRepPanel::~CVqRepPanel() {
  // The application hands live notifications to the recorder: not once it is gone.
  // The application may already be gone when the scene is.
  CGameApp* app = CGameApp::Current();
  // Only this panel's own recorder is withdrawn; one that has been set in its place since stays
  // registered.
  if (app && app->GetReplayRecorder() == player_.get()) app->SetReplayRecorder(nullptr);
}

int CVqRepPanel::LoadPack(GameObject* by) { return by ? by->LoadResourcePack(MakeExePath(kPackPath)) : 0; }

// The click code doubles as the button's identity for its tip: it travels with the rest event as
// param1, and ShowTip looks it up in kTips. Returns null when the button could not be made.
CButtonObject* CVqRepPanel::MakeButton(const char* picture, int code, double centreX) {
  ImageInfo image;
  GetImageInfo(&image, picture, 0);
  auto* button = AddPictureButton(this, image, GetId(), code, 0, kButtonImageFlags);
  if (!button) return nullptr;
  button->SetZ(GetZ() + kAbove);
  button->MoveTo(centreX, GetY());
  AddChild(button, LINK_FOLLOW_ALL);
  // Resting on a button shows its tip; moving again hides it.
  SceneObject* body = button->GetBody();
  body->Subscribe(EVENT_MOUSE_REST, GetId(), EVENT_REP_TIP, code, 0);
  body->Subscribe(EVENT_MOUSE_WAKE, GetId(), EVENT_REP_TIP_HIDE, code, 0);
  return button;
}

void CVqRepPanel::Create() {
  ImageInfo board;
  GetImageInfo(&board, kBoard, 0);
  // A board picture without a size still gives a canvas of 1 by 1, so the panel has a body.
  board_ = CreateCanvas(board.width > 0 ? board.width : 1, board.height > 0 ? board.height : 1, kKey);
  if (board_ == nullptr) return;
  SetBody(board_, LINK_FOLLOW_ALL);
  board_->AddFlags(OBJ_PIXEL_HIT);
  // Drags on the board come to the panel's own OnEvent, which moves the whole panel.
  board_->Subscribe(EVENT_DRAG, GetId(), EVENT_DRAG, 0, 0);
  board_->EnableInput(true);
  const double left = GetLeft(), right = GetRight();
  // Gives the centre for the next button from the right edge of the one before. With that edge at
  // 100 and a picture 20 wide, the centre is 100 + 15 + 10 = 125. The buttons must therefore be
  // made from left to right.
  auto centreAfter = [&](CButtonObject* b, const char* picture) {
    ImageInfo i;
    GetImageInfo(&i, picture, 0);
    return RightOf(b) + kGap + i.width / 2.0;
  };
  play_ = MakeButton(kPlay, EVENT_REP_PLAY, left + kEdge);
  reset_ = MakeButton("Rep_btnReset", EVENT_REP_RESET, centreAfter(play_, "Rep_btnReset"));
  prev_ = MakeButton("Rep_btnPreStep", EVENT_REP_PREV, centreAfter(reset_, "Rep_btnPreStep"));
  next_ = MakeButton("Rep_btnNextStep", EVENT_REP_NEXT, centreAfter(prev_, "Rep_btnNextStep"));
  open_ = MakeButton("Rep_btnOpenFile", EVENT_REP_OPEN, right - kEdge);

  bar_ = new CSliderObject;
  AddObject(bar_);
  // Without registration the bar is freed here and bar_ goes back to null, which the later uses
  // test for.
  if (!bar_->IsRegistered()) {
    delete bar_;
    bar_ = nullptr;
  } else {
    ImageInfo channel, fill;
    GetImageInfo(&channel, kBar, 0);
    GetImageInfo(&fill, kBar, 1);
    bar_->Create(channel, fill, 0);
    bar_->SetOwner(GetId());
    bar_->SetZ(GetZ() + kAbove);
    bar_->MoveTo(RightOf(next_) + channel.width / 2.0 + kBarGap, GetY());
    AddChild(bar_, LINK_FOLLOW_ALL);
  }
  // Comes last because the player's updates reach the buttons, bar and board through the site
  // methods.
  player_->SetMaxGap(CVqRepPlayer::kTableSceneMaxGap);
  player_->UpdateButtons();
  player_->DrawProgressText();
}

// Cases that break end in a redraw of the progress text, since they may have changed the replay's
// position. Cases that return 1 skip it, and codes not listed go to the base class.
int CVqRepPanel::OnEvent(const EventRecord* rec) {
  if (rec == nullptr) return CUIObject::OnEvent(rec);
  switch (rec->code) {
    case EVENT_REP_PLAY: player_->TogglePlay(); break;
    case EVENT_REP_STEP_TIMER: player_->ScheduleNextStep(); break;
    case EVENT_REP_RESET: player_->Reset(); break;
    case EVENT_REP_PREV: player_->PrevStep(); break;
    case EVENT_REP_NEXT: player_->NextStep(); break;
    case EVENT_REP_OPEN: ChooseFile(); break;
    case EVENT_SCROLL: break;
    // param1 holds the address of a double, not the value itself, so it is tested against 0 before
    // it is read.
    case EVENT_SLIDER_POS:
      // Without a replay the position is taken and nothing happens.
      if (rec->param1 != 0) player_->OnSliderPos(*reinterpret_cast<const double*>(rec->param1));
      return 1;
    case EVENT_REP_TIP:
      ShowTip(static_cast<int>(rec->param1));
      return 1;
    case EVENT_REP_TIP_HIDE:
      if (tip_ != nullptr) {
        tip_->Hide();
        tip_->Update();
      }
      return 1;
    case EVENT_DRAG:
      if (rec->param2 != 0) {
        const auto* m = reinterpret_cast<const MouseState*>(rec->param2);
        MoveBy(m->dx, m->dy);
        Update();
      }
      return 1;
    default:
      return CUIObject::OnEvent(rec);
  }
  player_->DrawProgressText();
  return 1;
}

void CVqRepPanel::ChooseFile() {
  std::string path;
  // A chooser, when set, replaces the dialog completely, including the fallback to the newest
  // replay.
  if (chooser_) {
    path = chooser_();
  } else {
    platform::OpenFileRequest request;
    request.defaultExtension = kReplayExtension;
    request.fileName = kReplayName;
    request.filter = kReplayFilter;
    // The replays folder is where the recorder writes: beside the program
    // when that is writable.
    request.folder = platform::WritableDir() + kReplayFolder;
    const platform::FileDialogResult chosen = platform::ChooseOpenFile(request);
    switch (chosen.outcome) {
      case platform::FileDialogOutcome::kChosen: path = chosen.path; break;
      // Cancelling leaves the current replay as it is; only a dialog that cannot be shown leads to
      // the newest file.
      case platform::FileDialogOutcome::kCancelled: return;
      case platform::FileDialogOutcome::kUnavailable:
        path = NewestReplay(platform::WritableDir() + "replays");
        QmtLog("replay: no file dialog on this desktop; the newest replay (%s) is opened",
               path.empty() ? "none" : path.c_str());
        break;
    }
  }
  // Reached with an empty path when the chooser gave none or the folder holds no replay.
  if (path.empty()) return;
  const bool opened = player_->OpenFile(path);
  QmtLog("replay: %s %s", path.c_str(), opened ? "opened" : "was not opened");
}

std::string CVqRepPanel::NewestReplay(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_time_type newest{};
  std::string path;
  // Searches subfolders too. Errors go into ec instead of being thrown, so a folder that does not
  // exist ends the loop at once and gives an empty path. Of files with equal times the first one
  // found is kept.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".vqrep" || !it->is_regular_file(ec)) continue;
    const auto t = it->last_write_time(ec);
    if (path.empty() || t > newest) newest = t, path = it->path().string();
  }
  return path;
}

void CVqRepPanel::ShowTip(int buttonId) {
  const char* text = nullptr;
  CButtonObject* button = nullptr;
  CButtonObject* const buttons[] = {play_, reset_, prev_, next_, open_};
  for (size_t i = 0; i < std::size(kTips); ++i)
    if (kTips[i].code == buttonId) text = kTips[i].text, button = buttons[i];
  if (text == nullptr || button == nullptr) return;
  // Made at the first use and then kept, so later tips only resize and redraw the same canvas.
  if (tip_ == nullptr) {
    tip_ = CreateCanvas(10, 10, 0xFFFFFF);
    if (tip_ == nullptr) return;
    tip_->SetZ(GetZ() + kTipAbove);
    tip_->SetFont(kTipSize, 400, kFace);
  }
  // Counts bytes, not characters: a text of 4 bytes gets a canvas 4 * 6 + 6 = 30 pixels wide, with
  // the text starting 3 pixels in.
  const int bytes = static_cast<int>(std::strlen(text));
  tip_->Clear();
  tip_->ResizeBuffer(bytes * kTipBytePixels + 6, 18);
  tip_->Clear();
  tip_->SetTextColor(0, 1.0);
  tip_->DrawText(3, 3, text);
  tip_->Show();
  tip_->MoveTo(button->GetRight(), GetTop() - tip_->GetHeight() / 2 + 10);
  tip_->DrawBorder(0, 1);
  tip_->Update();
}

// ---- the site ------------------------------------------------------------------------

uint64_t CVqRepPanel::StartStepWait(uint32_t ms) {
  EventRecord done;
  MakeEventRecord(&done, GetId(), EVENT_REP_STEP_TIMER, 0, 0);
  return Wait(ms, &done);
}

void CVqRepPanel::CancelStepWait(uint64_t handle) { CancelAction(handle); }

// The qualified name is needed: a plain SetMute call would call this override again without end.
void CVqRepPanel::SetMute(bool mute) { GameObject::SetMute(mute); }

void CVqRepPanel::ShowPlaying(bool playing) {
  if (play_ == nullptr) return;
  ImageInfo image;
  // Only the picture changes. The click code stays EVENT_REP_PLAY, and TogglePlay decides what a
  // press means.
  GetImageInfo(&image, playing ? kStop : kPlay, 0);
  play_->SetImage(&image, 0);
}

void CVqRepPanel::SetProgress(double value) {
  if (bar_ != nullptr) bar_->SetValue(value);
}

void CVqRepPanel::EnableSeekDrag(bool on) {
  if (bar_ == nullptr || !on) return;
  // A press on the bar reports its point as the position to seek to.
  bar_->GetBody()->Subscribe(EVENT_LBUTTON_DOWN, bar_->GetId(), SLIDER_BAR_DOWN, 0, 0);
  // The fill is an object of its own, so presses on it need their own subscription.
  if (bar_->GetFill() != nullptr) bar_->GetFill()->Subscribe(EVENT_LBUTTON_DOWN, bar_->GetId(), SLIDER_BAR_DOWN, 0, 0);
}

void CVqRepPanel::SetButtons(const VqRepButtons& b) {
  // Opening another file stays possible whatever state the replay is in.
  const std::pair<CButtonObject*, bool> states[] = {{play_, b.play}, {reset_, b.reset}, {prev_, b.prevStep},
                                                     {next_, b.nextStep}, {open_, true}};
  for (const auto& [button, on] : states) {
    if (button == nullptr) continue;
    button->Enable(on ? 1 : 0);
    button->SetFrame(on ? CButtonObject::kFrameNormal : CButtonObject::kFrameDisabled);
  }
}

// Text and picture share one canvas, so the picture is drawn again each time to wipe the old text.
// The text is kept in text_ even when there is no board to draw on.
void CVqRepPanel::DrawProgressText(const std::string& text) {
  text_ = text;
  if (board_ == nullptr) return;
  board_->Clear();
  ImageInfo image;
  GetImageInfo(&image, kBoard, 0);
  board_->DrawImage(&image, 0, 0, 0, 0, 0, 1.0);
  if (!text.empty() && bar_ != nullptr) {
    board_->SetFont(kTextSize, 400, kFace);
    board_->SetTextColor(kTextColour, 1.0);
    // Ends the text about at the bar's right edge, in board coordinates: 11 bytes start 55 pixels
    // to the left of it.
    const int x = static_cast<int>(bar_->GetRight() - GetLeft()) - static_cast<int>(text.size()) * kBytePixels;
    board_->DrawText(x, static_cast<int>(bar_->GetBottom() - GetTop()), text.c_str());
  }
  board_->Update();
}

void CVqRepPanel::NotifyPlayersRestored() {
  if (onPlayersRestored) onPlayersRestored();
}

void CVqRepPanel::OnStateRestored() {
  if (onStateRestored) onStateRestored();
}

void CVqRepPanel::OnKnockoutRound() { NotifyPlayersRestored(); }

void CVqRepPanel::SaveGameIcon(const std::string& path) { SaveImage("GameIcon", path.c_str()); }

void CVqRepPanel::UploadReplay(const std::string& path) {
  if (uploadHost_.empty()) return;
  char name[260] = {};
  GetFileNameLowerExt(path.c_str(), name);
  FtpUploadAsync(path.c_str(), uploadHost_.c_str(), "", name, "", "", 0, 0);
}
