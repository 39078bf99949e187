/*
 * Decides whether one copy-data frame from the hall is taken, and deciphers it. The checks run
 * from the sender to the content: kind of frame, user, handle and process, then the rule for the
 * id, then the length. Each check that fails returns at once with the reason in refusal, so
 * nothing is deciphered for a sender that is not the hall. The two rule tables differ by window,
 * and the caller passes the one that applies.
 */
#include "frame/hall_copy_data.h"

#include "session/hall_link.h"
#include "session/start_data.h"

const std::vector<HallCopyDataRule>& MainWindowCopyDataRules() {
  static const std::vector<HallCopyDataRule> rules = {
      {HALL_DATA_START, kLengthFromContent},
      {HALL_DATA_USER_ENTER, UserRecord::kSize},
      {HALL_DATA_LEAVE_TABLE, HallLeaveRecord::kSize},
      {HALL_DATA_SHOW_USER, UserRecord::kSize},
      {HALL_DATA_IGNORED, kAnyBlocks},
  };
  return rules;
}

const std::vector<HallCopyDataRule>& WaitDialogCopyDataRules() {
  static const std::vector<HallCopyDataRule> rules = {{HALL_DATA_SIGN_REPLY, HallSignReply::kSize}};
  return rules;
}

CopyDataVerdict CheckHallCopyData(const platform::HallFrame& frame, const platform::HallPeer& peer,
                                  const HallIdentity& hall, const std::vector<HallCopyDataRule>& rules,
                                  bool matchMode) {
  CopyDataVerdict v;
  // Built before the checks because each refusal text begins with it.
  const std::string what = "copy data " + std::to_string(frame.lparam) + " of " + std::to_string(frame.data.size()) +
                           " bytes from handle " + std::to_string(frame.sender) + " (pid " +
                           std::to_string(peer.pid) + ", uid " + std::to_string(peer.uid) + ")";
  if (frame.kind != platform::kHallCopyData) {
    v.refusal = what + ": not copy data";
    return v;
  }
  if (peer.uid != hall.uid) {
    v.refusal = what + ": another user";
    return v;
  }
  // A handle or pid of 0 means the hall is not known yet; without these tests a frame and peer
  // that also carry 0 would match.
  if (hall.handle == 0 || frame.sender != hall.handle || hall.pid == 0 || peer.pid != hall.pid) {
    v.refusal = what + ": not the hall";
    return v;
  }
  const HallCopyDataRule* rule = nullptr;
  for (const auto& r : rules) {
    // There is no break, so of two rules with the same id the last would win.
    if (r.id == frame.lparam) rule = &r;
  }
  if (!rule) {
    // The hall's own records without a handler still reach the engine window.
    v.accepted = true;
    // The one case where refusal is filled although accepted is true; handled stays false and
    // plain empty.
    v.refusal = what + ": no handler";
    return v;
  }
  const uint8_t* bytes = frame.data.data();
  const size_t n = frame.data.size();
  if (rule->plainLength == kAnyBlocks) {
    if (!DecipherHallPayload(bytes, n, v.plain)) {
      v.refusal = what + ": not whole cipher blocks";
      return v;
    }
  } else if (rule->plainLength == kLengthFromContent) {
    std::vector<uint8_t> whole;
    if (!DecipherHallPayload(bytes, n, whole)) {
      v.refusal = what + ": not whole cipher blocks";
      return v;
    }
    // The announced length can only be read from deciphered bytes, so the whole payload is
    // deciphered first and measured against n afterwards.
    const size_t need = matchMode ? kMatchStartSize : StartDataLength(whole.data(), whole.size());
    if (need == 0 || HallCipherLength(need) != n) {
      v.refusal = what + ": its length does not match what it announces";
      return v;
    }
    // Drops the bytes beyond the record that only filled up the last cipher block.
    whole.resize(need);
    v.plain = std::move(whole);
  } else if (!DecipherHallData(bytes, n, rule->plainLength, v.plain)) {
    v.refusal = what + ": wrong length";
    return v;
  }
  v.accepted = true;
  v.handled = true;
  return v;
}
