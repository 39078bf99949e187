/*
 * Turns the payloads of play notifications into a table model and packs that model into bytes, so
 * that tables can be compared and a checkpoint can carry one. The tracker counts each
 * notification, handles the numbers it knows and passes the others to CGameNotify. On saving, the
 * application puts the model's bytes behind the base state; on restoring, it splits them off
 * again. Packing and unpacking must walk the fields in the same order.
 */
#include "session/support/replay_fixture.h"

#include <algorithm>

#include "platform/bytes.h"

namespace {

// A word past the end reads as -1, which the dispatcher rejects as a chair and skips as a tile of
// the starting hand.
int32_t W(const uint8_t* d, size_t n, size_t at) { return at + 4 <= n ? platform::GetLeI32(d + at) : -1; }

void PutList(std::vector<uint8_t>& out, const std::vector<int32_t>& v) {
  platform::AppendLe32(out, static_cast<uint32_t>(v.size()));
  for (int32_t x : v) platform::AppendLe32(out, static_cast<uint32_t>(x));
}

bool TakeList(const uint8_t* p, size_t n, size_t& at, std::vector<int32_t>& v) {
  if (at + 4 > n) return false;
  const uint32_t count = platform::GetLe32(p + at);
  at += 4;
  // Dividing the bytes left, rather than multiplying the count, keeps a huge count from
  // overflowing. With 12 bytes left, 3 passes and 4 is refused.
  if (count > (n - at) / 4) return false;
  v.clear();
  for (uint32_t i = 0; i < count; ++i, at += 4) v.push_back(platform::GetLeI32(p + at));
  return true;
}

}  // namespace

std::vector<uint8_t> TableModel::Bytes() const {
  std::vector<uint8_t> out;
  for (const auto& d : discards) PutList(out, d);
  for (int c = 0; c < 4; ++c) PutList(out, {draws[c], melds[c], flowers[c]});
  PutList(out, hand);
  // Each result byte is widened to a word so that it fits the common list form; 432 bytes take 4 +
  // 1728.
  PutList(out, std::vector<int32_t>(result.begin(), result.end()));
  PutList(out, {dispatched});
  return out;
}

bool TableModel::FromBytes(const uint8_t* p, size_t n) {
  size_t at = 0;
  std::vector<int32_t> v;
  for (auto& d : discards)
    if (!TakeList(p, n, at, d)) return false;
  for (int c = 0; c < 4; ++c) {
    if (!TakeList(p, n, at, v) || v.size() != 3) return false;
    draws[c] = v[0], melds[c] = v[1], flowers[c] = v[2];
  }
  if (!TakeList(p, n, at, hand) || !TakeList(p, n, at, v)) return false;
  result.assign(v.begin(), v.end());
  if (!TakeList(p, n, at, v) || v.size() != 1) return false;
  dispatched = v[0];
  return at == n;
}

int32_t ReplayNotifyHost::GetUserID() { return app_.GetUserID(); }
int ReplayNotifyHost::GetChairNO() { return app_.GetChairNO(); }

int TableTracker::DispatchMessage(int32_t id, const uint8_t* d, int32_t length) {
  TableModel& m = app_.model;
  ++app_.calls;
  ++m.dispatched;
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  const int own = app_.GetChairNO();
  auto valid = [](int32_t c) { return c >= 0 && c < 4; };
  // Removes one copy only, since a hand may hold equal tiles; a tile that is not there is ignored.
  auto drop = [&](int32_t tile) {
    auto it = std::find(m.hand.begin(), m.hand.end(), tile);
    if (it != m.hand.end()) m.hand.erase(it);
  };
  switch (id) {
    case 211040:  // a new bout: the own hand from the start record
      {
        // The count of notifications outlives the reset, so it runs on across bouts while the rest
        // of the model starts empty.
        const int32_t taken = m.dispatched;
        m = TableModel{};
        m.dispatched = taken;
      }
      for (size_t k = 0; k < 32; ++k)
        if (W(d, n, 212 + 4 * k) >= 0) m.hand.push_back(W(d, n, 212 + 4 * k));
      return 1;
    case 229160:  // a draw
      if (valid(W(d, n, 0))) {
        ++m.draws[W(d, n, 0)];
        if (W(d, n, 0) == own) m.hand.push_back(W(d, n, 4));
      }
      return 1;
    case 222170:  // a throw
      if (valid(W(d, n, 4))) {
        m.discards[W(d, n, 4)].push_back(W(d, n, 84));
        if (W(d, n, 4) == own) drop(W(d, n, 84));
      }
      return 1;
    case 229210:  // a flower shown and replaced
      if (valid(W(d, n, 12))) {
        ++m.flowers[W(d, n, 12)];
        if (W(d, n, 12) == own) drop(W(d, n, 16)), m.hand.push_back(W(d, n, 24));
      }
      return 1;
    case 229185: case 229190: case 229195: case 229197: case 229199:
      if (valid(W(d, n, 12))) ++m.melds[W(d, n, 12)];
      return 1;
    case 211080:
      m.result.assign(d, d + n);
      return 1;
    default:
      return CGameNotify::DispatchMessage(id, d, length);
  }
}

ReplayApp::ReplayApp() { SetGameFrame(this); }

void ReplayApp::SaveReplayState(std::vector<uint8_t>* out) {
  CGameApp::SaveReplayState(out);
  const std::vector<uint8_t> table = model.Bytes();
  out->insert(out->end(), table.begin(), table.end());
}

bool ReplayApp::RestoreReplayState(const uint8_t* in, size_t length) {
  std::vector<uint8_t> base;
  // The saved bytes do not say where the base state ends, so its length is taken from saving the
  // current one. This needs the base state to have the same size at both times.
  CGameApp::SaveReplayState(&base);
  if (length < base.size() || !CGameApp::RestoreReplayState(in, base.size())) return false;
  return model.FromBytes(in + base.size(), length - base.size());
}

void SeatFourUsers(ReplayApp& app) {
  app.SetUserID(501);
  app.SetChairNO(0);
  for (int c = 0; c < 4; ++c) app.Seat(c) = MakeUser(501 + c, c, 0, "player" + std::to_string(c));
}
