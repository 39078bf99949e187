// libFuzzer target: the notification dispatcher fed as the server could feed
// it. The first two bytes pick a notification id (most of the frame's, or a
// raw id), the rest is the data; no input may crash, overrun or hang it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "session/game_notify.h"

namespace {

const int32_t kIds[] = {201200, 201210, 201212, 201213, 210530, 211000, 211010, 211011, 211020, 211025,
                        211028, 211030, 211110, 211120, 211130, 211132, 211134, 211136, 211137, 211138,
                        211150, 211170, 211190, 211191, 211199, 211200, 211201, 211202, 211203, 211204,
                        211205, 211206, 211210, 211220, 211230, 211241, 211242, 211243, 211400, 211410,
                        211510, 211600, 211700, 211800, 211900};

// A host that has every user at chair 1 and seats to fill, so the handlers
// run their whole paths.
class Host : public GameNotifyHost {
 public:
  GameFrameNotifyLink frame;
  bool seat[8] = {};
  int count = 0;
  GameFrameNotifyLink* GetGameFrame() override { return &frame; }
  bool FindUser(int32_t, int32_t* table, int32_t* chair, bool* lookOn) override {
    *table = 0;
    *chair = 1;
    *lookOn = false;
    return true;
  }
  bool IsSeatTaken(int chair) override { return seat[chair]; }
  int GetSeatCount() override { return count; }
  void SetSeatCount(int n) override { count = n; }
  void ClearSeat(int chair) override { seat[chair] = false; }
  void ApplyPlayerBlock(int chair, const uint8_t* block) override { seat[chair] = block[0] != 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t pick = data[0] | (size_t{data[1]} << 8);
  int32_t id = kIds[pick % (sizeof(kIds) / sizeof(kIds[0]))];
  data += 2;
  size -= 2;
  if (pick >= 0xF000 && size >= 4) {
    std::memcpy(&id, data, 4);
    data += 4;
    size -= 4;
  }
  Host host;
  CGameNotify notify(&host);
  notify.SetLogger(nullptr);
  // A copy of exactly the given bytes, so a read past them is caught.
  uint8_t* copy = size ? new uint8_t[size] : nullptr;
  if (size) std::memcpy(copy, data, size);
  notify.DispatchMessage(id, copy, static_cast<int32_t>(size));
  notify.SetLastMessage(id, copy, static_cast<int32_t>(size));
  delete[] copy;
  return 0;
}
