/*
 * Opens the skin and sound packs one after another from the program's folder and gives the frame
 * its two views, of which only the table view is tied to the application.
 */
#include "game/zorp_frame.h"

#include <iterator>
#include <string>

#include "game/zorp_app.h"
#include "game/zorp_view.h"
#include "mahjong/mahjong_sub_system.h"
#include "net/qmt_log.h"
#include "platform/paths.h"

const char* const CZorpFrame::kPacks[] = {
    "skins/frame.obr",      "skins/common.obr",      "skins/gameresult.obr", "skins/malesound.obr",
    "skins/femalesound.obr", "skins/side.obr",        "skins/replay.obr",     "skins/match.obr",
    "skins/mjtable.obr",    "skins/gamesound.obr",
};
const int CZorpFrame::kPackCount = static_cast<int>(std::size(CZorpFrame::kPacks));

void CZorpFrame::LoadResourcePacks() {
  for (const char* pack : kPacks) {
    const std::string path = platform::ProgramDir() + pack;
    // A pack that fails to load is logged and skipped, so the remaining ones still get their turn.
    if (LoadResourcePack(path.c_str()) == 0) QmtLog("frame: no skin pack %s", path.c_str());
  }
}

void CZorpFrame::CreateViews() {
  SetSubSystem(new CMahjongSubSystem);
  SetMainGame(new CZorpView(app_));
}
