/*
 * Builds the user records, start data and command lines that the session tests feed to the
 * application. Words without a meaning for the tests get a pattern made from their offset, and the
 * named fields are written over it, so the pattern has to come first.
 */
#include "session/support/session_fixture.h"

UserRecord MakeUser(int32_t id, int32_t chair, int32_t lookOn, const std::string& nick, int32_t state) {
  UserRecord u;
  u.SetWord(UserRecord::kUserId, id);
  u.SetWord(UserRecord::kFlags, id % 2 ? kUserFlagMember : 0);
  u.SetWord(UserRecord::kState, state);
  u.SetText(UserRecord::kNickname, 32, nick);
  u.SetText(UserRecord::kSecondName, 16, "n" + std::to_string(id));
  // Every other word carries a value of its own, so a shifted copy shows.
  for (size_t o = 68; o < 320; o += 4) {
    // Leaves out the 16 bytes of the title, so no pattern bytes can remain behind a shorter text.
    if (o == UserRecord::kTitleText || o == UserRecord::kTitleText + 4 || o == UserRecord::kTitleText + 8 ||
        o == UserRecord::kTitleText + 12) {
      continue;
    }
    // User 1001 gets 1001068 at offset 68. Offsets stay below 1000, so the values of two users do
    // not meet.
    u.SetWord(o, id * 1000 + static_cast<int32_t>(o));
  }
  u.SetText(UserRecord::kTitleText, 16, "t" + std::to_string(id));
  u.SetWord(UserRecord::kChair, chair);
  u.SetWord(UserRecord::kLookOn, lookOn);
  return u;
}

StartDataParts MakeStart(int32_t roomConfig, std::vector<UserRecord> seats, std::vector<UserRecord> lookers,
                         std::vector<std::string> titles) {
  StartDataParts p;
  for (size_t o = 0; o < RoomBlock::kSize; o += 4) p.room.SetWord(o, static_cast<int32_t>(0x1000 + o));
  p.room.SetText(RoomBlock::kAreaName, 64, "area");
  p.room.SetText(RoomBlock::kAdvertHost, 64, "adverts.example");
  p.room.SetText(RoomBlock::kNoticeHost, 64, "notices.example");
  p.room.SetText(RoomBlock::kRoomName, 76, "room");
  p.room.SetWord(RoomBlock::kRoomConfig, roomConfig);
  // The flag must agree with the list, or the data's length would not match what it announces.
  p.room.SetWord(RoomBlock::kHasTitleList, titles.empty() ? 0 : 1);
  for (size_t o = 0; o < TableBlock::kSize; o += 4) p.table.SetWord(o, static_cast<int32_t>(0x2000 + o));
  p.table.SetWord(TableBlock::kTableNo, 7);
  p.seats = std::move(seats);
  p.lookers = std::move(lookers);
  p.titles = std::move(titles);
  return p;
}

std::string MakeCommandLine(uint32_t hall, int32_t uid, int32_t table, int32_t chair, int32_t lookOn,
                            const std::string& extra) {
  return "1|127.0.0.1|2|" + std::to_string(hall) + "|4|" + std::to_string(uid) + "|" + std::to_string(table) + "|" +
         std::to_string(chair) + "|" + std::to_string(lookOn) + extra;
}
