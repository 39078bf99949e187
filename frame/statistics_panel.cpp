/*
 * Paints a player's card onto one canvas, either match statistics or account details, with the
 * character picture at the side. Build must come first: it makes the surface and the close and buy
 * buttons, whose clicks go to the frame. Each Show method keeps the user and character ids, clears
 * the surface and repaints all of it, so nothing of the previous player remains. The free
 * functions prepare the input: the character picture, the record cut from a server record, and the
 * rates.
 */
#include "frame/statistics_panel.h"

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/paint_module.h"
#include "frame/skin_panel.h"
#include "platform/paths.h"
#include "session/format_text.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/platform_settings.h"
#include "ui/button_object.h"

namespace {

// Places on the panel (pixels from its top-left corner).
constexpr int kCharacterX = 10, kCharacterY = 10, kCharacterW = 135, kCharacterH = 270;
constexpr int kCloseRight = 10, kCloseY = 19, kBuyStatsX = 75, kBuyY = 290;
constexpr int kStatsNameX = 190, kStatsNameY = 45, kDetailsNameX = 195, kDetailsNameY = 46;
constexpr int kRankX = 205, kRankY = 65, kLabelX = 155, kValueX = 205, kDetailsX = 145;
// The title's value after its twelve-column label (6 pixels a column at size 12).
constexpr int kTitleValueX = kDetailsX + 72;
constexpr uint32_t kNameColour = 3725542, kLabelColour = 13495505, kDetailsColour = 6023382;
constexpr const char* kTouchSound = "SndTouchButton";
constexpr const char* kHitSound = "SndHitButton";
// The file of each size type.
const char* SizeFile(int sizeType) { return sizeType == 1 ? "32x32.png" : sizeType == 2 ? "48x48.png" : "135x270.png"; }

}  // namespace

// Tries the name among the known images, then the file in the character's folder, then character
// 0. Id 12 with size 3 gives the name "Character12Type3". The name returned may be character 0's,
// so callers must use it rather than build their own.
std::string LoadCharacterImage(GameObject* any, int characterId, int sizeType) {
  CGameApp* app = CGameApp::Current();
  if (!app || !any) return {};
  const std::string name = FormatText("Character%dType%d", characterId, sizeType);
  ImageInfo info;
  if (any->GetPaintModule()) {
    // A picture the skin already holds (or one registered before).
    any->GetImageInfo(&info, name.c_str(), 0);
    if (info.record) return name;
  }
  const std::string path = app->GetCharacterDir(characterId) + SizeFile(sizeType);
  if (platform::FileExists(path) && any->AddResourceFile(path.c_str(), name.c_str()) != 0) return name;
  // Recurses at most once: the second call has id 0 and ends with an empty string if that fails
  // too.
  return characterId != 0 ? LoadCharacterImage(any, 0, sizeType) : std::string();
}

PlayerStatRecord MakePlayerStatRecord(const ServerPlayerRecord& p) {
  // Where each word of the record comes from in the server's player record.
  constexpr struct {
    size_t to, from, words;
  } kWords[] = {
      {0, 0, 5}, {68, 96, 1}, {72, 100, 1}, {76, 264, 1}, {80, 108, 5}, {104, 184, 8},
  };
  PlayerStatRecord r;
  // Offsets are in bytes and lengths in 4-byte words. The entry {80, 108, 5} copies the words at
  // 108 to 124 into 80 to 96, which covers wins, losses and draws; {104, 184, 8} brings the match
  // wins at 116 from 196.
  for (const auto& w : kWords)
    for (size_t i = 0; i < w.words; ++i) r.SetWord(w.to + 4 * i, p.Word(w.from + 4 * i));
  r.SetText(PlayerStatRecord::kNickname, 32, p.Text(ServerPlayerRecord::kNickname, 32));
  r.SetText(PlayerStatRecord::kSecondName, 16, p.Text(ServerPlayerRecord::kSecondName, 16));
  return r;
}

// The 100.0 makes the division floating, so 1 of 3 gives "33.33%". With no games, none decides
// what is shown: callers pass "100%" for the win rate and "0.00%" for the disconnect rate.
std::string FormatRate(int part, int whole, const char* none) {
  if (whole == 0) return none;
  return FormatText("%.2f%%", part * 100.0 / whole);
}

void CStatisticsPanel::Build(int frameId, bool byStatistics) {
  // Only the first successful call builds; a later one with another frameId or byStatistics
  // changes nothing.
  if (surface_) return;
  ImageInfo back;
  GetImageInfo(&back, kBackImage, 0);
  surface_ = CreateCanvas(back.width, back.height, CSkinPanel::kKeyColour);
  if (!surface_) return;
  surface_->SetSize(back.width, back.height);
  SetBody(surface_, LINK_FOLLOW_ALL);
  surface_->SetTopMost();
  // Set before the buttons are made, because AddButton takes their depth from the panel's.
  SetZ(kDepth);
  surface_->EnableInput(true);
  SetDraggable(true);
  surface_->Subscribe(EVENT_RCLICK, frameId, EVENT_STATS_PANEL_CLOSE, 0, 0);
  if (byStatistics) {
    surface_->Subscribe(EVENT_MOUSE_ENTER, frameId, EVENT_STATS_PANEL_ENTER, 0, 0);
    surface_->Subscribe(EVENT_MOUSE_LEAVE, frameId, EVENT_STATS_PANEL_LEAVE, 0, 0);
  }
  // An x of exactly 0 asks for right alignment, which needs the finished button's width. MoveTo
  // takes the centre: with the right edge at 500 and a button 20 wide, x becomes 500 - 10 - 10 =
  // 480.
  const auto button = [&](const char* image, int code, double x, double y) {
    CButtonObject* b = AddButton(frameId, image, code, x, y, kPartLink);
    if (b && x == 0) b->MoveTo(surface_->GetRight() - b->GetWidth() / 2 - kCloseRight, y);
    return b;
  };
  close_ = button(kCloseImage, EVENT_STATS_PANEL_CLOSE, 0, surface_->GetTop() + kCloseY);
  buy_ = button(kBuyImage, EVENT_OPEN_SHOP_ITEM, byStatistics ? surface_->GetLeft() + kBuyStatsX : surface_->GetX(),
                surface_->GetTop() + kBuyY);
}

CButtonObject* CStatisticsPanel::AddButton(int frameId, const char* image, int code, double x, double y,
                                           uint32_t link) {
  ImageInfo info;
  GetImageInfo(&info, image, 0);
  auto* b = AddPictureButton(this, info, frameId, code);
  if (!b) return nullptr;
  b->SetSound(CButtonObject::kSoundEnter, kTouchSound);
  b->SetSound(CButtonObject::kSoundPress, kHitSound);
  b->SetZ(GetZ() + 0.1);
  b->MoveTo(x, y);
  AddChild(b, link);
  return b;
}

// Size type 3 selects the 135 x 270 file. Draws on surface_ without testing it, so callers must
// have done so; with no picture the place stays empty.
void CStatisticsPanel::DrawCharacter(int characterId, int x, int y) {
  const std::string name = LoadCharacterImage(this, characterId, 3);
  if (name.empty()) return;
  ImageInfo info;
  GetImageInfo(&info, name.c_str(), 0);
  if (info.record) surface_->DrawImage(&info, x, y, kCharacterW, kCharacterH, 0, 1.0);
}

void CStatisticsPanel::ShowStatistics(const PlayerStatRecord& r) {
  // The ids are kept even when there is no surface, so GetUserId answers for the latest record.
  userId_ = r.Word(PlayerStatRecord::kUserId);
  characterId_ = r.Word(PlayerStatRecord::kCharacter);
  if (!surface_) return;
  ImageInfo back, rank;
  GetImageInfo(&back, kBackImage, 0);
  surface_->Clear();
  if (back.record) surface_->DrawImage(&back, 0, 0, surface_->GetPixelWidth(), surface_->GetPixelHeight(), 0, 1.0);
  DrawCharacter(characterId_, kCharacterX, kCharacterY);
  // The rank level is used as the frame number within the rank picture.
  GetImageInfo(&rank, kRankImage, r.Word(PlayerStatRecord::kRankLevel));
  if (rank.record) surface_->DrawImage(&rank, kRankX, kRankY, rank.width, rank.height, 0, 1.0);
  surface_->SetFont(14, 700, "宋体");
  surface_->SetTextColor(kNameColour, 1.0);
  // The name is drawn with the plain call, unlike the rows below, which go through DrawText and
  // may hold colour tags.
  surface_->DrawPlainTextCentred(kStatsNameX, kStatsNameY, r.Nickname().c_str());
  surface_->SetFont(12, 400, "宋体");
  surface_->SetTextColor(kLabelColour, 1.0);
  const int wins = r.Word(PlayerStatRecord::kWins), losses = r.Word(PlayerStatRecord::kLosses),
            draws = r.Word(PlayerStatRecord::kDraws);
  // The first row has no text value because the rank picture, drawn at the value column, stands
  // there.
  const struct {
    const char* label;
    int y;
    std::string value;
  } rows[] = {
      {"段位", 70, ""},
      {"段位分", 100, FormatText("%d/%d", r.Word(PlayerStatRecord::kRankPoints), r.Word(PlayerStatRecord::kRankNext))},
      {"赢", 130, FormatText("%d", wins)},
      {"输", 150, FormatText("%d", losses)},
      {"和", 170, FormatText("%d", draws)},
      {"胜率", 190, FormatRate(wins, wins + losses + draws, "100%")},
      {"本场", 220,
       FormatText("<c=%d>%d胜<c=%d>%d负<c=%d>%d平", 255, r.Word(PlayerStatRecord::kMatchWins), 65280,
                  r.Word(PlayerStatRecord::kMatchLosses), 1892862, r.Word(PlayerStatRecord::kMatchDraws))},
  };
  for (const auto& row : rows) {
    surface_->DrawText(kLabelX, row.y, row.label);
    if (!row.value.empty()) surface_->DrawText(kValueX, row.y, row.value.c_str());
  }
  surface_->Update();
}

// In the struct's order: after the name come the first line at 70 and the step of 18, so the
// eleven lines run from 70 to 250.
const PlayerDetailsLayout CStatisticsPanel::kDetailsLayout = {
    kDetailsNameX, kDetailsNameY, kNameColour, 70, 18, kDetailsColour, kLabelColour, kCharacterX, kCharacterY};

void CStatisticsPanel::ShowPlayerDetails(const UserRecord& u, const PlayerDetailsLayout& at) {
  userId_ = u.UserId();
  characterId_ = u.Word(UserRecord::kValue76);
  if (!surface_) return;
  CGameApp* app = CGameApp::Current();
  ImageInfo back;
  GetImageInfo(&back, kBackImage, 0);
  surface_->Clear();
  if (back.record) surface_->DrawImage(&back, 0, 0, surface_->GetPixelWidth(), surface_->GetPixelHeight(), 0, 1.0);
  surface_->SetFont(14, 700, "宋体");
  surface_->SetTextColor(at.nameColour, 1.0);
  surface_->DrawPlainTextCentred(at.nameX, at.nameY, u.Nickname().c_str());
  surface_->SetFont(12, 400, "宋体");
  surface_->SetTextColor(at.topColour, 1.0);
  const int wins = u.Word(UserRecord::kWon), losses = u.Word(UserRecord::kLost), draws = u.Word(UserRecord::kDrawn);
  const std::string silver = FormatText("   银 子 ： %d 两", u.Silver());
  const std::string wealth = FormatText("财富等级 ： %s", GetWealthTitle(u.Silver()).c_str());
  const std::string score = FormatText("   积 分 ： %d", u.Score());
  // The title is the player's record: drawn plain after its label.
  const std::string title = "   级 别 ： ";
  // A silver room lists silver, wealth, score, title; other rooms score, title, silver, wealth.
  // The first two lines take the top colour, so the order also decides what stands out.
  const bool silverRoom = app && app->IsSilverRoom();
  int y = at.firstY;
  // Draws at y and then moves it down one step, so the order of the calls is the order on the
  // card. The second text is for values that must not be read as markup.
  const auto line = [&](const std::string& text, const std::string& plain = {}) {
    surface_->DrawText(kDetailsX, y, text.c_str());
    if (!plain.empty()) surface_->DrawPlainText(kTitleValueX, y, plain.c_str());
    y += at.step;
  };
  line(silverRoom ? silver : score);
  if (silverRoom) line(wealth);
  else line(title, u.TitleText());
  surface_->SetTextColor(at.restColour, 1.0);
  line(silverRoom ? score : silver);
  if (silverRoom) line(title, u.TitleText());
  else line(wealth);
  // May be 0 for a new player; FormatRate then uses the given text instead of dividing.
  const int bouts = wins + losses + draws;
  line(FormatText("   经 验 ： %d", u.Word(UserRecord::kMinutes)));
  line(FormatText("断 线 率 ： %s", FormatRate(u.Word(UserRecord::kValue112), bouts, "0.00%").c_str()));
  line(FormatText("   网 速 ： %d", u.Word(UserRecord::kValue116)));
  line(FormatText("   赢 局 ： %d", wins));
  line(FormatText("   输 局 ： %d", losses));
  line(FormatText("   和 局 ： %d", draws));
  line(FormatText("   胜 率 ： %s", FormatRate(wins, bouts, "100%").c_str()));
  DrawCharacter(characterId_, at.characterX, at.characterY);
  surface_->Update();
}
