/*
 * Packs start data into one byte vector and works out the length such a record announces. The
 * writers append blocks back to back without separators, so the order of the Append calls is the
 * format. StartDataLength relies on the counts and the title flag that WriteStartData puts in the
 * first two blocks.
 */
#include "session/start_data.h"

namespace {

template <size_t N>
void Append(std::vector<uint8_t>& out, const WireBlock<N>& block) {
  out.insert(out.end(), block.bytes.begin(), block.bytes.end());
}

}  // namespace

std::vector<uint8_t> WriteStartData(const StartDataParts& parts) {
  // The counts are set in a copy, so the caller's table keeps its own.
  TableBlock table = parts.table;
  table.SetWord(TableBlock::kPlayerCount, static_cast<int32_t>(parts.seats.size()));
  table.SetWord(TableBlock::kLookerCount, static_cast<int32_t>(parts.lookers.size()));
  std::vector<uint8_t> out;
  Append(out, parts.room);
  Append(out, table);
  for (const auto& s : parts.seats) Append(out, s);
  for (const auto& l : parts.lookers) Append(out, l);
  if (parts.room.HasTitleList()) {
    std::string list;
    for (size_t i = 0; i < parts.titles.size(); ++i) list += (i ? "|" : "") + parts.titles[i];
    // Pads or cuts the "a|b" text to the fixed size; the forced last NUL ends a list that was cut.
    list.resize(kStartTitleListSize, '\0');
    list.back() = '\0';
    out.insert(out.end(), list.begin(), list.end());
  }
  return out;
}

std::vector<uint8_t> WriteMatchStartData(const RoomBlock& room, const TableBlock& table, const UserRecord& own,
                                         const MatchBlock& match) {
  std::vector<uint8_t> out;
  Append(out, room);
  // The zero fill puts the table at offset kMatchRoomSize.
  out.resize(kMatchRoomSize, 0);
  Append(out, table);
  Append(out, own);
  Append(out, match);
  return out;
}

size_t StartDataLength(const uint8_t* data, size_t n) {
  if (!data || n < kStartRoomSize + TableBlock::kSize) return 0;
  RoomBlock room;
  room.Load(data);
  TableBlock table;
  table.Load(data + kStartRoomSize);
  const int64_t seats = table.PlayerCount();
  const int64_t lookers = table.LookerCount();
  if (seats < 0 || lookers < 0) return 0;
  // The result may exceed n, so a partly received record still reports its full length.
  const uint64_t length = kStartRoomSize + TableBlock::kSize + static_cast<uint64_t>(seats + lookers) * UserRecord::kSize +
                          (room.HasTitleList() ? kStartTitleListSize : 0);
  return length > 0xFFFFFF ? 0 : static_cast<size_t>(length);
}
