// CStatisticsPanel: the frame's floating panel with a player's account
// details or match statistics beside the player's full-size character
// picture; the frame shows it at a point of the table or beside the user
// list, fades it in and out, and pins it.
#pragma once

#include <cstdint>
#include <string>

#include "session/game_records.h"
#include "ui/ui_object.h"

class CanvasObject;
class CButtonObject;

// The match statistics of a player (160 bytes, the body of notification
// 211241): read field by field, texts within their fields.
struct PlayerStatRecord : WireBlock<160> {
  static constexpr size_t kUserId = 0, kCharacter = 16, kNickname = 20, kSecondName = 52, kRankLevel = 68,
                          kRankPoints = 72, kRankNext = 76, kWins = 80, kLosses = 84, kDraws = 88, kMatchWins = 116,
                          kMatchLosses = 120, kMatchDraws = 124;
  std::string Nickname() const { return Text(kNickname, 32); }
};
static_assert(sizeof(PlayerStatRecord::bytes) == 160);

// The statistics of a match player from its server record: the head and the
// two names as they stand, the rank and the counters from their places.
PlayerStatRecord MakePlayerStatRecord(const ServerPlayerRecord& player);

// The character picture of an id and size (1: 32 x 32, 2: 48 x 48, other:
// 135 x 270): its image name, registered from the character folder on first
// use; the default character 0 when the id has none, "" when neither has.
std::string LoadCharacterImage(GameObject* any, int characterId, int sizeType);

// "%.2f%%" of part / whole, or the given text when whole is 0.
std::string FormatRate(int part, int whole, const char* none);

// Where the detail card puts its texts and the character picture (pixels
// from the panel's top-left corner); the lines start at firstY, step apart,
// the first two in topColour and the rest in restColour.
struct PlayerDetailsLayout {
  int nameX, nameY;
  uint32_t nameColour;
  int firstY, step;
  uint32_t topColour, restColour;
  int characterX, characterY;
};

class CStatisticsPanel : public CUIObject {
 public:
  static constexpr const char* kBackImage = "bit_playerdetail";
  static constexpr const char* kCloseImage = "btn_redcrossEx";
  static constexpr const char* kBuyImage = "btn_buycharacter";
  static constexpr const char* kRankImage = "bit_Duan";
  static constexpr double kDepth = 70000;

  // Made on first use; byStatistics also routes the mouse's enter and leave.
  void Build(int frameId, bool byStatistics);
  void ShowStatistics(const PlayerStatRecord& record);
  static const PlayerDetailsLayout kDetailsLayout;
  void ShowPlayerDetails(const UserRecord& user, const PlayerDetailsLayout& layout = kDetailsLayout);
  // A button on the panel whose click sends code to frameId, centred at
  // (x, y), with its hover and press sounds, just above the panel.
  CButtonObject* AddButton(int frameId, const char* image, int code, double x, double y, uint32_t link);
  CButtonObject* GetBuyButton() const { return buy_; }
  int GetUserId() const { return userId_; }
  // No user: a match lookup found none.
  void ForgetUser() { userId_ = characterId_ = -1; }
  int GetCharacterId() const { return characterId_; }
  CanvasObject* GetSurface() const { return surface_; }
  CButtonObject* GetCloseButton() const { return close_; }

 private:
  void DrawCharacter(int characterId, int x, int y);

  CanvasObject* surface_ = nullptr;
  CButtonObject* close_ = nullptr;
  CButtonObject* buy_ = nullptr;
  int userId_ = -1;
  int characterId_ = -1;
};
