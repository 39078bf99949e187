// libFuzzer target: the replay reader and the player fed a file from
// arbitrary bytes. The first byte picks the form. An accepted file must keep
// every record inside its image, and loading, playing to the end, seeking
// and stepping back must stay inside it too; a refused one changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/qmt_log.h"
#include "platform/pump.h"
#include "session/game_app.h"
#include "session/game_notify.h"
#include "session/vqrep_match_recorder.h"
#include "session/vqrep_recorder.h"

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
  FuzzApp() : CGameApp("zorp", 21464, 1, 0) {}
  int GetChairCount() override { return 4; }
  GameNotifyLink* GetNotify() override { return &notify; }
  GameNotifyHost host;
  CGameNotify notify{&host};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const VqRepForm form = data[0] & 1 ? VqRepForm::kMatch : VqRepForm::kNormal;
  const uint8_t* file = data + 1;
  const size_t n = size - 1;
  std::vector<uint8_t> image;
  VqRepIndex index;
  if (ReadVqRepFile(form, file, n, "zorp", &image, &index) != VqRepError::kNone) {
    if (!image.empty()) std::abort();
  } else {
    for (uint32_t at : index.records) {
      if (at < index.bodyStart || image.size() - at < kVqRepRecordHead) std::abort();
      const VqRepEvent e = VqRepEventAt(image, at);
      if (e.length > image.size() - e.payload) std::abort();
    }
  }
  FuzzApp app;
  CVqRepRecorder normal(app, nullptr);
  CVqRepMatchRecorder match(app, nullptr);
  CVqRepPlayer& player = form == VqRepForm::kMatch ? static_cast<CVqRepPlayer&>(match) : normal;
  if (!player.Load(file, n)) return 0;
  player.SeekToIndex(player.RecordCount());
  player.StepBack();
  player.SeekTo(0);
  player.OnSliderPos(0.5);
  player.Reset();
  player.TogglePlay();
  player.ScheduleNextStep();
  return 0;
}
