// The hall's start data as bytes: what the hall sends after the game-ready
// post (the room, the table, the seated users, the looker-ons and, when the
// room says so, the title list). The application reads it in OnGameData;
// the scripted hall and the tests write it here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/game_records.h"

struct StartDataParts {
  RoomBlock room;
  TableBlock table;
  std::vector<UserRecord> seats;
  std::vector<UserRecord> lookers;
  // Titles by id from 0; written when the room's title flag (+320) is set.
  std::vector<std::string> titles;
};

// The counts of the table block follow the two lists.
std::vector<uint8_t> WriteStartData(const StartDataParts& parts);
// The match form: 572 room bytes (the RoomBlock, then zeros), the table, the
// own record and the match block.
std::vector<uint8_t> WriteMatchStartData(const RoomBlock& room, const TableBlock& table, const UserRecord& own,
                                         const MatchBlock& match);

// The length that a normal start-data record announces in its own room and
// table blocks (the title list included when the room says so); 0 when the
// first bytes cannot hold those blocks or the counts are negative.
size_t StartDataLength(const uint8_t* data, size_t n);
