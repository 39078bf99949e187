// CVqRepMatchRecorder: the replay of a match table. The match record is the
// kept table header's fields; one player record follows per server player,
// which playback writes back into the kept records before seating them.
#pragma once

#include "session/vqrep_player.h"

class CVqRepMatchRecorder : public CVqRepPlayer {
 public:
  CVqRepMatchRecorder(CGameApp& app, VqRepSite* site) : CVqRepPlayer(app, site, VqRepForm::kMatch) {}

  void BeginRecord() override;
  int WriteGameRecord() override;
  void WritePlayerRecord(int i) override;
  void RestorePlayers() override;
};
