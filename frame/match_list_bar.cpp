/*
 * Builds the bar's parts in OnCreate, positions them in Layout and fills them from the
 * application's ranking list and match state. OnCreate must come first, and a part can stay null
 * when it cannot be made, so the later methods test before use. RefreshList rebuilds the rows and
 * rolls the digits, while a repeating event to this object advances elapsed_ and redraws text_.
 * The sign-up count shares that text canvas, so it is refused once the match has started.
 */
#include "frame/match_list_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "frame/match_list.h"
#include "frame/match_list_item.h"
#include "session/game_app.h"
#include "ui/image_number_object.h"

namespace {

constexpr int kTitleHeight = 40, kTextWidth = 230, kTextHeight = 20, kPortrait = 48;
constexpr uint32_t kGrooveDark = 0x426E11, kGrooveLight = 0x2C4D09, kTitleColour = 0x95E273;  // COLORREF

// With these statuses the bar shows the rank alone, without the slash and the number of players
// left.
bool RankOnly(int status) { return status == -1 || status == -2 || status == -4; }

}  // namespace

int CMatchListBar::TitleCharWidth(int canvasWidth, int bytes) {
  // On a narrow canvas zero bytes would reach the division below.
  if (bytes <= 0) return 16;
  // The text gets 30 pixels less than the canvas. On 230 pixels, 10 bytes need 160 of 200 and keep
  // 16; 20 bytes would need 320, so the width drops to 200 / 20 = 10.
  return canvasWidth - 30 >= 16 * bytes ? 16 : (canvasWidth - 30) / bytes;
}

std::string CMatchListBar::ClockText(uint32_t seconds, int hand) {
  char text[256];
  // 3725 seconds split into 1, 2 and 5 and show as 01小时02分05秒.
  const unsigned h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
  if (hand > 0)
    std::snprintf(text, sizeof text,
                  " <rgb=115,226,149>总第<rgb=198,255,10> %02d <rgb=115,226,149>局   比赛进行:<rgb=198,255,10>%02u小时%02u分%02u秒",
                  hand, h, m, s);
  else
    std::snprintf(text, sizeof text, "           <rgb=115,226,149>比赛进行:<rgb=198,255,10>%02u小时%02u分%02u秒", h, m,
                  s);
  return text;
}

int CMatchListBar::OnCreate() {
  SetName(kName);
  ImageInfo info;
  GetImageInfo(&info, kImage, 0);
  if (info.record == nullptr) return 0;
  SpriteObject* body = CreateSprite(&info);
  if (!body) return 0;
  body->Show();
  SetBody(body, LINK_FOLLOW_ALL);
  width_ = info.width;
  height_ = info.height;
  // Makes one digit display, or gives null when it cannot be registered; the placing code skips a
  // null.
  const auto digits = [&](const char* image, int flags) -> CImageNumberObject* {
    auto* d = new CImageNumberObject;
    AddObject(d);
    if (!d->IsRegistered()) {
      delete d;
      return nullptr;
    }
    d->LoadDigits(image, flags);
    d->SetZ(GetZ() + 0.1);
    return d;
  };
  rank_ = digits("digitUserRank", 4);
  rest_ = digits("digitUserRest", 1);
  ImageInfo slash;
  GetImageInfo(&slash, "bitDivision", 0);
  division_ = slash.record ? CreateSprite(&slash) : nullptr;
  if (division_) division_->SetZ(GetZ() + 0.1);
  portrait_ = CreateCanvas(kPortrait, kPortrait, kKey);
  if (portrait_) {
    portrait_->SetZ(GetZ() + 0.1);
    portrait_->EnableInput(true);
    CGameApp* app = CGameApp::Current();
    // The own user id is read once, here, and travels with each portrait event.
    const int32_t self = app ? app->GetUserID() : 0;
    // The portrait's events go to SubSystem and not to this bar; without that object nothing is
    // subscribed.
    if (SceneObject* side = FindObjectByName("SubSystem"))
      for (int code : {EVENT_LBUTTON_DOWN, EVENT_RBUTTON_DOWN, EVENT_MOUSE_REST})
        portrait_->Subscribe(code, side->GetId(), kPortraitPress, self, 0);
  }
  auto* list = new CMatchList;
  AddObject(list);
  if (list->IsRegistered()) {
    list_ = list;
    list_->Create(100, 50, 0x409, 0x200);
    list_->ShowPopupMenu();
    list_->SetBackgroundColour(kKey);
    list_->SetMaxFontSize(30);
    list_->SetFontSize(12);
    list_->SetColour(0);
    list_->SetZ(GetZ() + 10);
    list_->Show();
  } else {
    delete list;
  }
  title_ = CreateCanvas(std::max(info.width, 1), kTitleHeight, kKey);
  if (title_) {
    title_->SetZ(GetZ() + 0.1);
    title_->Show();
  }
  text_ = CreateCanvas(kTextWidth, kTextHeight, kKey);
  if (text_) {
    text_->SetFont(12, 400, "宋体");
    text_->SetTextColor(0xFFFF, 1.0);
    text_->SetZ(GetZ() + 0.1001);
    text_->Show();
    if (title_) title_->AddChild(text_, 0x1980A2);
  }
  // Comes last, as it places whichever parts were made above.
  Layout();
  return 1;
}

void CMatchListBar::SetBarSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  Layout();
}

void CMatchListBar::Layout() {
  // Registering gives every object a depth of its own and the side bar
  // moves the bar afterwards: the parts are put above it at each layout.
  for (SceneObject* o : std::initializer_list<SceneObject*>{rank_, rest_, division_, portrait_, title_})
    if (o) o->SetZ(GetZ() + 0.1);
  if (text_) text_->SetZ(GetZ() + 0.1001);
  // GetX and GetY give the centre: a 240 by 300 bar at (120, 150) has L = 0, T = 0 and B = 300.
  const double L = GetX() - width_ / 2.0, T = GetY() - height_ / 2.0, B = T + height_, X = GetX();
  if (title_) {
    title_->MoveTo(X, T + 30);
    title_->Update();
  }
  if (text_) {
    text_->MoveTo(X, T + 67);
    text_->Update();
  }
  if (portrait_) {
    portrait_->MoveTo(L + 36, T + 120);
    portrait_->Show();
    portrait_->Update();
  }
  PlaceRankDigits();
  // A bar narrower than 12 pixels would give a negative width, so the list is then left as it was.
  if (list_ && width_ - 12 >= 0) {
    // Centred 90 above the bottom at a height of 168, the list spans B - 174 to B - 6.
    list_->MoveTo(X, B - 90);
    // The size the list keeps: its scroll bar, once the rows need it,
    // takes its room from this size and not from the one it was made at.
    list_->Resize(width_ - 12, kListHeight);
    list_->SetZ(GetZ() + 10);
    list_->SetLineSpacing(0);
    list_->Update();
  }
}

// One pass counts the entries whose knocked-out word is 0 and picks up the own rank and status.
// All three stay 0 without an application; rank and status also stay 0 when the own user is not
// listed.
void CMatchListBar::Standing(int* rank, int* remaining, int* status) {
  *rank = 0, *remaining = 0, *status = 0;
  CGameApp* app = CGameApp::Current();
  if (!app) return;
  const RankingList& r = app->Ranking();
  // The reported count is clamped before it bounds the index into entries.
  const int n = std::clamp(r.Count(), 0, kMaxRankingEntries);
  for (int i = 0; i < n; ++i) {
    const RankingEntry& e = r.entries[static_cast<size_t>(i)];
    if (e.Word(RankingEntry::kKnockedOut) == 0) ++*remaining;
    if (e.UserId() == app->GetUserID()) {
      *rank = e.Rank();
      *status = e.Word(RankingEntry::kStatus);
    }
  }
}

void CMatchListBar::PlaceRankDigits() {
  CGameApp* app = CGameApp::Current();
  const double L = GetX() - width_ / 2.0, T = GetY() - height_ / 2.0;
  // An empty ranking hides all three parts, yet they are still moved, so they are in place when
  // shown later.
  const bool none = !app || app->Ranking().Count() <= 0;
  int rank = 0, remaining = 0, status = 0;
  Standing(&rank, &remaining, &status);
  const auto place = [](SceneObject* o, double x, double y, bool show) {
    if (!o) return;
    o->MoveTo(x, y);
    if (show) o->Show(); else o->Hide();
    o->Update();
  };
  if (none) {
    place(rank_, L + 170, T + 115, false);
    place(division_, L + 178, T + 125, false);
    place(rest_, L + 185, T + 127, false);
    return;
  }
  if (RankOnly(status)) {
    // Alone, the rank sits 10 pixels further right and 10 lower than when it stands before the
    // slash.
    place(rank_, L + 180, T + 125, true);
    place(division_, L + 178, T + 125, false);
    place(rest_, L + 185, T + 127, false);
    return;
  }
  place(rank_, L + 170, T + 115, true);
  place(division_, L + 178, T + 125, true);
  place(rest_, L + 185, T + 127, true);
}

void CMatchListBar::RefreshList() {
  if (!list_) return;
  list_->Clear();
  CGameApp* app = CGameApp::Current();
  int rank = 0, remaining = 0, status = 0;
  Standing(&rank, &remaining, &status);
  // Nobody is left in, which is also the result without an application or with an empty ranking.
  if (remaining == 0) {
    for (SceneObject* o : std::initializer_list<SceneObject*>{rank_, rest_, division_})
      if (o) {
        o->Hide();
        o->Update();
      }
  } else {
    // The step is a fifth of the distance but at least 1: from 50 to 20 it is 6, and from 3 to 1
    // it is 1 where the division gives 0.
    if (rank_) rank_->RollTo(rank, std::max(std::abs(rank - rank_->GetValue()) / 5, 1), 50, nullptr);
    if (rest_) rest_->RollTo(remaining, std::max(std::abs(remaining - rest_->GetValue()) / 5, 1), 50, nullptr);
    PlaceRankDigits();
  }
  if (!app) return;
  const RankingList& r = app->Ranking();
  const int n = std::clamp(r.Count(), 0, kMaxRankingEntries);
  ImageInfo band;
  GetImageInfo(&band, CMatchListItem::kBlockImage, 0);
  for (int b = 0; b < n; ++b) {
    auto* item = new CMatchListItem;
    list_->AddObject(item);
    if (!item->IsRegistered()) {
      delete item;
      // A row that cannot be registered is left out and the rest are still listed.
      continue;
    }
    // Row 0 is kind 5. With LeadingAreTop and a Leading of 4, rows 1 to 3 get 2, 1, 2, and from
    // row 4 on the kinds alternate 3, 4.
    const int kind = b == 0 ? 5 : (r.LeadingAreTop() && b < r.Leading()) ? b % 2 + 1 : b % 2 + 3;
    item->Create(list_->GetId(), list_->GetTextAreaWidth(), std::max(band.height, 1), r.entries[static_cast<size_t>(b)],
                 kind);
    list_->AppendObject(item);
  }
  list_->ScrollToTop();
  list_->UpdateScrollBars();
}

void CMatchListBar::DrawMatchName() {
  CGameApp* app = CGameApp::Current();
  if (!title_ || !app) return;
  title_->Clear();
  title_->SetTextColor(kTitleColour, 1.0);
  const std::string name = app->GetMatchName();
  // The width is per byte of the name and the font size is twice it: 16 gives 32, 10 gives 20.
  const int c = TitleCharWidth(title_->GetPixelWidth(), static_cast<int>(name.size()));
  title_->SetFont(2 * c, 700, "宋体");
  title_->DrawPlainTextCentred(title_->GetPixelWidth() / 2, 15, name.c_str());
  title_->Update();
}

void CMatchListBar::DrawPortrait() {
  // The character pictures are not part of our skin yet: the portrait stays
  // the empty frame, still pressable for the details.
  if (portrait_) {
    portrait_->Clear();
    portrait_->Update();
  }
}

void CMatchListBar::StartClock() {
  elapsed_ = 0;
  // A second start without this would leave two repeating events, and the clock would count
  // double.
  StopClock();
  EventRecord e;
  clock_ = RepeatEvent(1000, -1, MakeEventRecord(&e, GetId(), kClockTick, 0, 0));
}

void CMatchListBar::ResumeClock() {
  CGameApp* app = CGameApp::Current();
  const int32_t s = app ? app->GetMatchState().Seconds() : 0;
  // A negative value holds the time already played: -75 resumes at 75. Zero or more leaves the
  // clock untouched.
  if (s >= 0) return;
  // Widened before the negation, because the negated lowest 32-bit value does not fit in 32 bits.
  elapsed_ = static_cast<uint32_t>(-static_cast<int64_t>(s));
  StopClock();
  EventRecord e;
  clock_ = RepeatEvent(1000, -1, MakeEventRecord(&e, GetId(), kClockTick, 0, 0));
}

void CMatchListBar::StopClock() {
  if (clock_) CancelAction(clock_);
  clock_ = 0;
}

void CMatchListBar::UpdateClock() {
  // Counted even without a canvas, so Elapsed stays right.
  ++elapsed_;
  if (!text_) return;
  CGameApp* app = CGameApp::Current();
  const ServerPlayerRecord* me = app ? app->FindServerPlayer(app->GetUserID()) : nullptr;
  // The hand in progress is one more than those played: 3 played show as 04. Without a record, 0
  // selects the text without a hand number.
  const int hand = me ? me->Word(ServerPlayerRecord::kPlayed) + 1 : 0;
  text_->Clear();
  text_->DrawText(0, 4, ClockText(elapsed_, hand).c_str());
  // A dark and a light line side by side make a groove. Lines take the text colour, so the colour
  // set in OnCreate is put back afterwards.
  text_->SetTextColor(kGrooveDark, 1.0);
  text_->DrawLine(74, 0, 74, 20);
  text_->SetTextColor(kGrooveLight, 1.0);
  text_->DrawLine(75, 0, 75, 20);
  text_->SetTextColor(0xFFFF, 1.0);
  text_->Update();
}

void CMatchListBar::SetSignUpCount(int count) {
  CGameApp* app = CGameApp::Current();
  if (!text_ || (app && app->IsMatchStarted())) return;
  text_->Clear();
  text_->DrawText(0, 4, ("    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> " + std::to_string(count) +
                         " <rgb=115,226,149>人报名。").c_str());
  text_->Update();
}

int CMatchListBar::OnEvent(const EventRecord* rec) {
  if (rec->code == kClockTick) {
    UpdateClock();
    return 1;
  }
  return CUIObject::OnEvent(rec);
}

