// The table as a player sees it, in a real host window under an X server
// (xvfb-run, see table_x11.cmake): the tiles of a bout fed as the server
// sends it, each drawn with the picture and at the place its fields give,
// for a fresh deal, a hand with a peng, a kong grown from that peng and the
// opened hands. Screenshots must equal the engine's composed picture and the
// golden pictures in tests/fixtures/table/ (ZORP_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/orbilon_wnd.h"
#include "engine/page_object.h"
#include "engine/resource_module.h"
#include "engine/sprite_object.h"
#include "game/support/table_window_test.h"
#include "game/zorp_game_data.h"
#include "game/zorp_notify.h"
#include "mahjong/mahjong_card.h"
#include "mahjong/tile_table.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "platform/pump.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFelt = 0x3A6B1E;  // COLORREF
constexpr int kOwn = 1;

struct Host : ZorpNotifyHost {
  CZorpGameData data;
  CZorpGameData* GetZorpData() override { return &data; }
  CMahjongData* GetMahjongData() override { return &data; }
};

void Put(std::vector<uint8_t>& r, size_t at, int32_t v) { platform::PutLeI32(r.data() + at, v); }

// The hand start of a bout: the own chair (1) deals, 14 tiles in hand.
std::vector<uint8_t> HandStart() {
  std::vector<uint8_t> r(948, 0);
  Put(r, 44, kOwn);
  Put(r, 52, kOwn);
  Put(r, 56, 0x101);
  Put(r, 128, 40);
  Put(r, 144, -1);
  Put(r, 152, 93);
  for (int chair = 0; chair < 4; ++chair) Put(r, 196 + 4 * static_cast<size_t>(chair), chair == kOwn ? 14 : 13);
  const int tiles[14] = {0, 9, 19, 28, 40, 49, 58, 77, 86, 95, 108, 112, 116, 131};
  for (int i = 0; i < 32; ++i) Put(r, 212 + 4 * static_cast<size_t>(i), i < 14 ? tiles[i] : -1);
  for (int i = 0; i < 144; ++i) Put(r, 340 + 4 * static_cast<size_t>(i), -1);
  return r;
}

class TableX11 : public TableWindowTest {
 protected:
  TableX11() : TableWindowTest("table_x11") {}

  // One tile object per card of the table's pool, mirroring its fields.
  void Show(CPageObject* page, CTileTable& table, const TableGeometry& g) {
    if (cards_.empty()) {
      for (int i = 0; i < kTilePoolSize; ++i) {
        auto* card = new CMahjongCard;
        ASSERT_EQ(page->AddObject(card), 1);
        card->SetGeometrySource([g] { return g; });
        cards_.push_back(card);
      }
    }
    for (size_t i = 0; i < cards_.size(); ++i) {
      CardFields fields = table.Pool()[i];
      // A wall card is in use while shown; other states follow their flags.
      if (fields.State == kCardWall && !fields.Shown) fields.State = kCardNone;
      static_cast<CardFields&>(*cards_[i]) = fields;
      cards_[i]->Refresh();
    }
  }


  std::vector<CMahjongCard*> cards_;
};

TEST_F(TableX11, DealPengKongAndOpenedHands) {
  COrbilonWnd wnd;
  ASSERT_TRUE(wnd.Create("table test", kWindowVisible, 0, platform::Rect{0, 0, kWidth, kHeight}, nullptr));
  auto* page = new CPageObject;
  wnd.StartEngine(page, nullptr);
  auto* resources = dynamic_cast<ResourceModule*>(wnd.GetCore()->GetModule(MODULE_RESOURCE));
  ASSERT_NE(resources, nullptr);
  ASSERT_GT(resources->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/mjtable.obr").c_str()), 0);
  CanvasObject* felt = page->CreateCanvas(kWidth, kHeight, kFelt);
  felt->Clear();
  felt->MoveTo(kWidth / 2, kHeight / 2);
  felt->SetZ(0);
  felt->Show();
  felt->Update();
  // The table area as the frame lays it out at 800 x 600.
  const TableGeometry g = TableGeometry::For(kWidth, kHeight, 1, 25, kWidth - 1, kHeight - 4);

  Host host;
  CZorpNotify notify(&host);
  const std::vector<uint8_t> start = HandStart();
  ASSERT_EQ(notify.DispatchMessage(kNotifyHandStart, start.data(), static_cast<int32_t>(start.size())), 1);
  CTileTable table(&host.data, 144);
  table.SetOwnChair(kOwn);
  table.AllocWallSprites();
  table.ShowWallSprites(true);
  table.StartDeal();
  table.SortHand(3);
  Show(page, table, g);
  ExpectPicture(wnd, "fresh_deal");

  // The own player throws, the next seat throws 5 bamboo and the own
  // player pengs it with the two it holds.
  table.ThrowTile(3, 1);
  table.MoveToDiscards(3);
  CardFields* thrown = table.HandCard(0, 13);
  ASSERT_NE(thrown, nullptr);
  thrown->CardTileId = 67;
  table.ThrowTile(0, 13);
  MeldRecord peng;
  peng.chair = kOwn, peng.source = 2, peng.claimed = 67, peng.others[0] = 40, peng.others[1] = 49;
  ASSERT_TRUE(table.PlaceMeld(3, kMeldPeng, peng, false));
  table.ThrowTile(3, 1);
  table.MoveToDiscards(3);
  Show(page, table, g);
  ExpectPicture(wnd, "hand_with_peng");

  // The own player adds the fourth 5 bamboo it holds to the peng; the drawn
  // tile is sorted into the hand.
  MeldRecord added;
  added.chair = kOwn, added.claimed = 58;
  ASSERT_TRUE(table.PlacePnGang(3, added, false));
  EXPECT_EQ(table.MeldCard(3, 0, 3)->CardTileId, 58);
  EXPECT_EQ(table.HandCard(3, 0), nullptr);
  Show(page, table, g);
  ExpectPicture(wnd, "kong_from_peng");

  // The hand ends: every seat opens its hand.
  for (int p = 0; p < 4; ++p) {
    int32_t ids[32];
    std::fill(ids, ids + 32, -1);
    const int n = p == 3 ? table.CollectHandTiles(3, ids) : 10;
    if (p != 3) {
      for (int i = 0; i < n; ++i) ids[i] = 4 * (p * 10 + i) % 136;
    }
    table.ShiftHandRight(p, ids);
  }
  table.ShowOpenTile(3, 131);
  Show(page, table, g);
  ExpectPicture(wnd, "opened_hands");
}

}  // namespace
