// libFuzzer target: the hall's start data and the server's record lists from
// arbitrary bytes. The first byte picks the reader; a start record that is
// refused must leave every record as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frame/hall_copy_data.h"
#include "net/qmt_log.h"
#include "platform/pump.h"
#include "session/game_app.h"
#include "session/hall_link.h"

// No log files and no UI thread while inputs are tried.
void QmtLog(const char*, ...) {}
void QmtLogWrite(const char*) {}
void QmtLogInit(const char*, uint32_t) {}
void QmtLogTerm() {}
namespace platform {
bool OnPumpThread() { return false; }
void PumpWindowEvents() {}
bool EndRequested() { return false; }
}  // namespace platform
// No audio device either.
void StopSoundResources() {}

namespace {

class FuzzApp : public CGameApp {
 public:
  FuzzApp() : CGameApp("zorp", 21464, 1, 0) {
    SetCommandLine("1|h|2|3|4|1001|7|1|0");
    ParseCommandLine();
  }
  int GetChairCount() override { return 4; }
};

std::vector<uint8_t> Snapshot(FuzzApp& app) {
  std::vector<uint8_t> s(app.GetRoom().bytes.begin(), app.GetRoom().bytes.end());
  s.insert(s.end(), app.GetTable().bytes.begin(), app.GetTable().bytes.end());
  for (int i = 0; i < kMaxSeats; ++i) s.insert(s.end(), app.Seat(i).bytes.begin(), app.Seat(i).bytes.end());
  for (int i = 0; i < kMaxLookers; ++i) s.insert(s.end(), app.Looker(i).bytes.begin(), app.Looker(i).bytes.end());
  s.push_back(static_cast<uint8_t>(app.GetTitles().size()));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzApp app;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 4) {
    case 0: {
      const std::vector<uint8_t> before = Snapshot(app);
      if (!app.OnGameData(body, n) && Snapshot(app) != before) std::abort();
      break;
    }
    case 1: {
      // Through the hall link's check, as the main window takes it.
      platform::HallFrame frame;
      frame.kind = platform::kHallCopyData;
      frame.sender = 3;
      frame.lparam = HALL_DATA_START;
      frame.data = EncipherHallData(body, n);
      const HallIdentity hall{3, 1, 0};
      const CopyDataVerdict v = CheckHallCopyData(frame, {1, 0}, hall, MainWindowCopyDataRules(), false);
      if (v.accepted && v.handled) {
        // The link's lengths are whole cipher blocks: what the record
        // announces may end anywhere inside the last one (its zero fill
        // reads as zeros), never beyond it.
        if (HallCipherLength(v.plain.size()) != HallCipherLength(n)) std::abort();
        app.OnGameData(v.plain.data(), v.plain.size());
      }
      break;
    }
    case 2:
      app.OnMatchGameData(body, n);
      app.OnMatchEntered(body, n);
      app.OnTableInfo(body, n);
      app.SetRankingList(body, n);
      app.SortRanking();
      break;
    default:
      app.SetPlayersFromList(body, n);
      app.UpdatePlayersFromList(body, n);
      app.SetPlayersFromTable(body, n);
      app.OnGameResult(body, n);
      app.UpdatePlayerResult(body, n);
      app.UpdateChairValue(body, n);
      app.SetRoomInfo(body, n);
      {
        UserRecord out;
        app.ConvertMatchPlayer(out, body, n);
      }
      break;
  }
  return 0;
}
