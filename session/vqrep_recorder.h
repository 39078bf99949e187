// CVqRepRecorder: the replay of a normal table. The game record carries the
// room, the table and the round; one player record follows per chair, made
// from the seat records and turned back into them on playback.
#pragma once

#include "session/vqrep_player.h"

class CVqRepRecorder : public CVqRepPlayer {
 public:
  CVqRepRecorder(CGameApp& app, VqRepSite* site) : CVqRepPlayer(app, site, VqRepForm::kNormal) {}

  void BeginRecord() override;
  int WriteGameRecord() override;
  void WritePlayerRecord(int i) override;
  void RestorePlayers() override;
};
