// Which copy-data records the program takes from the hall: only on a
// connection of the hall's own process, under our uid, naming the hall's
// handle as sender, with the exact enciphered length each id requires.
// Everything else is refused (and logged by the caller).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hall.h"

// Who the hall is: its handle from the command line and the process that
// listens there (learnt once the program starts).
struct HallIdentity {
  platform::HallHandle handle = 0;
  int pid = 0;
  uint32_t uid = 0;
};

// The plain length each id requires: kLengthFromContent for the start data
// (the room and table blocks say), kAnyBlocks for a record that is only
// deciphered and dropped.
inline constexpr size_t kLengthFromContent = ~size_t{0};
inline constexpr size_t kAnyBlocks = ~size_t{0} - 1;

struct HallCopyDataRule {
  uint32_t id;
  size_t plainLength;
};

// The ids the main window handles, and the one the wait dialog handles.
const std::vector<HallCopyDataRule>& MainWindowCopyDataRules();
const std::vector<HallCopyDataRule>& WaitDialogCopyDataRules();

struct CopyDataVerdict {
  bool accepted = false;
  bool handled = false;        // the id has a handler (else it only reaches the engine)
  std::vector<uint8_t> plain;  // the deciphered record of the exact length
  std::string refusal;         // why it was refused
};

// Checks a copy-data frame against the hall's identity and the rules and
// deciphers it. matchMode picks the match form of the start data.
CopyDataVerdict CheckHallCopyData(const platform::HallFrame& frame, const platform::HallPeer& peer,
                                  const HallIdentity& hall, const std::vector<HallCopyDataRule>& rules,
                                  bool matchMode);
