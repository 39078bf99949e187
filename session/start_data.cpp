#include "session/start_data.h"

namespace {

template <size_t N>
void Append(std::vector<uint8_t>& out, const WireBlock<N>& block) {
  out.insert(out.end(), block.bytes.begin(), block.bytes.end());
}

}  // namespace

std::vector<uint8_t> WriteStartData(const StartDataParts& parts) {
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
  out.resize(kMatchRoomSize, 0);
  Append(out, table);
  Append(out, own);
  Append(out, match);
  return out;
}
