// The paint module in a core with a resource module: the image cache and its
// serials, unloading and reference refresh, presents of render packets, the
// background operations and the frame-rate meter.
#include "engine/paint_module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/block_pool.h"
#include "engine/game_core.h"
#include "engine/image_ref.h"
#include "engine/pps_codec.h"
#include "engine/resource_module.h"
#include "engine/support/test_home.h"

namespace fs = std::filesystem;

namespace {

// A 32-bit picture of frames stacked vertically, as a ".pps" container in a
// malloc block (what the resource module takes over).
uint8_t* MakePps(int w, int h, int frames, uint32_t colour, uint32_t* size) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h * frames));
  for (size_t i = 0; i < px.size(); ++i) px[i] = colour + static_cast<uint32_t>(i / (w * h));
  ImageRecord r;
  r.width = static_cast<uint16_t>(w);
  r.height = static_cast<uint16_t>(h);
  r.pixels = reinterpret_cast<uint8_t*>(px.data());
  r.byteCount = static_cast<uint32_t>(px.size() * 4);
  r.frameCount = static_cast<uint16_t>(frames);
  r.framesPerRow = 1;
  uint8_t* pps = EncodePpsImage(&r, nullptr, 1, size);
  return pps;
}

class PaintModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    core_.Init(nullptr);
    resources_ = new ResourceModule;
    ASSERT_EQ(core_.LoadModule(resources_, true, false), ORBILON_RETURN_SUCCESS);
    paint_ = new GdiPaintModule(&screen_);
    ASSERT_EQ(core_.LoadModule(paint_, true, true), ORBILON_RETURN_SUCCESS);
    paint_->SetSize(40, 30);
  }
  void TearDown() override { core_.UnloadAllModules(); }

  void AddPicture(const char* file, int w, int h, int frames, uint32_t colour) {
    uint32_t size = 0;
    uint8_t* pps = MakePps(w, h, frames, colour, &size);
    ResourceKey key;
    resources_->AddMemory(&key, file, pps, size);
  }
  // A loose file: its bytes can be read again after the cache dropped them.
  void AddPictureFile(const char* file, int w, int h, uint32_t colour) {
    uint32_t size = 0;
    uint8_t* pps = MakePps(w, h, 1, colour, &size);
    const std::string path = (dir_ / file).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(pps, 1, size, f);
    std::fclose(f);
    std::free(pps);
    ResourceKey key;
    resources_->AddFile(&key, path.c_str());
  }

  // A packet with one rectangle and items for the given references, from a pool.
  RenderPacket* Packet(ViewRect rect, std::vector<std::pair<ObjectGeometry, ImageRef*>> items) {
    auto* packet = new RenderPacket;
    packet->itemPool = &items_;
    packet->rects = new ViewRect[1]{rect};
    packet->rectCount = 1;
    DrawItem** tail = &packet->first;
    for (auto& [g, ref] : items) {
      auto* item = new (items_.Alloc(sizeof(DrawItem))) DrawItem;
      item->geometry = g;
      item->image = ref;
      *tail = item;
      tail = &item->next;
    }
    return packet;
  }

  static ObjectGeometry At(double x, double y, double w, double h) {
    ObjectGeometry g;
    g.x = x, g.y = y, g.width = w, g.height = h;
    return g;
  }

  uint32_t Shown(int x, int y) { return screen_.Picture()[static_cast<size_t>(y * 40 + x)]; }

  TestHome home_{"paint_"};
  const fs::path& dir_ = home_.Path();
  GameCore core_;
  ResourceModule* resources_ = nullptr;
  HeadlessPresenter screen_;
  GdiPaintModule* paint_ = nullptr;
  BlockPool items_{sizeof(DrawItem), 16};
};

TEST_F(PaintModuleTest, CacheSerialsFramesAndMissingPictures) {
  AddPicture("tiles.pps", 4, 3, 3, 0xFF102030u);
  AddPicture("other.pps", 2, 2, 1, 0xFF405060u);
  EXPECT_EQ(core_.GetIntProperty(PROP_PAINT_READY), 1);
  ImageInfo info;
  paint_->GetImageInfo(&info, "tiles", 7);
  ASSERT_NE(info.record, nullptr);
  EXPECT_EQ(info.serial, 2u);  // the first cached picture
  EXPECT_EQ(paint_->GetImageSerial(), 2u);
  EXPECT_EQ(info.frame, 1);    // 7 mod 3
  EXPECT_EQ(info.width, 4);
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(info.colorKey, IMAGE_BLEND_KEY);
  EXPECT_EQ(info.key, ImageKey("tiles"));
  EXPECT_EQ(info.record->framesPerRow, 1);
  // Cached once: the same record again, and its bytes are gone from the index.
  ImageInfo again;
  paint_->GetImageInfo(&again, "tiles", 0);
  EXPECT_EQ(again.record, info.record);
  EXPECT_EQ(paint_->GetCachedCount(), 1u);
  EXPECT_TRUE(resources_->Exists(ImageKey("tiles")));  // the bytes are dropped, the entry stays
  paint_->GetImageInfo(&again, "other", 0);
  EXPECT_EQ(again.serial, 3u);

  ImageInfo missing;
  missing.width = 99;
  paint_->GetImageInfo(&missing, "nothing", 0);
  EXPECT_EQ(missing.record, nullptr);
  EXPECT_EQ(missing.width, 0);
  EXPECT_EQ(missing.colorKey, 0u);

  // A copy under a new name; a second copy under the same name is dropped.
  paint_->AddImageCopy("copy", info);
  paint_->AddImageCopy("copy", again);
  ImageInfo copy;
  paint_->GetImageInfo(&copy, "copy", 0);
  ASSERT_NE(copy.record, nullptr);
  EXPECT_NE(copy.record->pixels, info.record->pixels);
  EXPECT_EQ(copy.width, 4);
  EXPECT_EQ(std::memcmp(copy.record->pixels, info.record->pixels, info.record->byteCount), 0);
}

TEST_F(PaintModuleTest, DecodeRefusesUnknownExtensionsAndColourTables) {
  uint32_t size = 0;
  uint8_t* pps = MakePps(2, 2, 1, 0xFF000000u, &size);
  ImageRecord r;
  EXPECT_EQ(paint_->DecodeImage(pps, size, RSHashOf(".txt"), &r), 0);
  EXPECT_EQ(paint_->DecodeImage(pps, size, RSHashOf(".pps"), &r), 1);
  EXPECT_EQ(r.width, 2);
  FreeImageRecord(&r);
  EXPECT_EQ(paint_->DecodePps(nullptr, 0, &r), 0u);
  pps[4] |= IMAGE_COLOR_TABLE;  // image flags word of the header
  EXPECT_EQ(paint_->DecodePps(pps, size, &r), 0u);
  EXPECT_EQ(r.pixels, nullptr);
  // A known picture format that does not decode gives an empty record.
  const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(paint_->DecodeImage(junk, sizeof junk, RSHashOf(".png"), &r), 1);
  EXPECT_EQ(r.width, 0);
  std::free(pps);
}

TEST_F(PaintModuleTest, PresentDrawsItemsAndUnloadedPicturesComeBackWithinASecond) {
  AddPictureFile("sprite.pps", 4, 4, 0xFFC08040u);
  paint_->Fill(0x00000000);
  ImageInfo info;
  paint_->GetImageInfo(&info, "sprite", 0);
  ImageRef ref;
  ref.SetImageInfo(&info);
  // The view centre is the camera: an object at (0, 0) is drawn around (20, 15).
  paint_->Present(Packet({0, 0, 40, 30}, {{At(0, 0, 4, 4), &ref}}));
  EXPECT_EQ(Shown(18, 13), 0xFFC08040u);
  EXPECT_EQ(Shown(17, 13), 0xFF000000u);
  EXPECT_EQ(screen_.Invalidated().size(), 1u);
  paint_->OnMessage(MSG_PAINT, 0, 0);
  EXPECT_EQ(screen_.ShowCount(), 1);

  paint_->UnloadImage("sprite");
  EXPECT_EQ(ref.GetRecord()->serial, 0u);  // the pooled block was zero-filled
  EXPECT_EQ(paint_->GetCachedCount(), 0u);
  uint32_t now = 5000;
  paint_->Tick(now);  // the module's clock
  paint_->Present(Packet({0, 0, 40, 30}, {{At(0, 0, 4, 4), &ref}}));
  EXPECT_EQ(Shown(18, 13), 0xFFC08040u);  // reloaded on its first look and drawn at once
  EXPECT_EQ(paint_->GetCachedCount(), 1u);
  EXPECT_TRUE(ref.IsCurrent());

  paint_->UnloadImage("sprite");
  paint_->Tick(now += 500);  // within the second: not looked at again, not drawn
  paint_->Present(Packet({0, 0, 40, 30}, {{At(0, 0, 4, 4), &ref}}));
  EXPECT_EQ(Shown(18, 13), 0xFF000000u);
  paint_->Tick(now += 600);
  paint_->Present(Packet({0, 0, 40, 30}, {{At(0, 0, 4, 4), &ref}}));
  EXPECT_EQ(Shown(18, 13), 0xFFC08040u);
}

TEST_F(PaintModuleTest, MakeBlitParamsPlacesByCameraAndView) {
  auto* packet = Packet({0, 0, 0, 0}, {});
  packet->cameraX = 10, packet->cameraY = -4;
  paint_->Present(packet);
  DrawItem item;
  item.geometry = At(13.7, 2.2, 5.9, 8);
  item.geometry.angle = 30;
  item.geometry.flags = OBJ_CLIP;
  item.geometry.clip = {1, 2, 3, 4};
  const BlitParams p = paint_->MakeBlitParams(item);
  EXPECT_EQ(p.centreX, static_cast<int>(13.7 - 10 + 20));
  EXPECT_EQ(p.centreY, static_cast<int>(2.2 + 4 + 15));
  EXPECT_EQ(p.x, 13);
  EXPECT_EQ(p.width, 5);
  EXPECT_EQ(p.height, 8);
  EXPECT_EQ(p.radius, 4);  // (int) sqrt(16 + 6.25)
  EXPECT_EQ(p.flags, static_cast<uint32_t>(OBJ_CLIP));
  EXPECT_EQ(p.clipRight, 3);
}

TEST_F(PaintModuleTest, BackgroundFillBlitAndBufferInfo) {
  AddPicture("five.pps", 5, 2, 1, 0xFF0000FFu);
  EXPECT_EQ(paint_->Fill(0x000000FF), 0xFFFF0000u);
  ImageInfo info;
  paint_->GetImageInfo(&info, "five", 0);
  EXPECT_EQ(paint_->BlitImage(info, 0, 0, 5, 2, 0), BlitResult::Drawn);
  SurfaceInfo s;
  paint_->GetBufferInfo(&s);
  EXPECT_EQ(s.width, 40);
  EXPECT_EQ(s.height, 30);
  EXPECT_EQ(s.bytesPerPixel, 32);
  EXPECT_EQ(s.pixels[0], 0xFF0000FFu);  // width 5 at x = 0 starts at column 0
  EXPECT_EQ(s.pixels[5], 0xFFFF0000u);
  EXPECT_EQ(paint_->BlitImage(ImageInfo{}, 0, 0, 5, 2, 0), BlitResult::Nothing);
}

TEST_F(PaintModuleTest, FreeImageMessageAndFrameRate) {
  auto* record = new ImageRecord;
  record->pixels = static_cast<uint8_t*>(std::malloc(16));
  record->byteCount = 16;
  EXPECT_EQ(paint_->OnMessage(MSG_FREE_IMAGE, reinterpret_cast<std::intptr_t>(record), 0), 0);
  uint32_t t = 1000;
  for (int i = 0; i < 5; ++i) paint_->Tick(t += 20);
  EXPECT_GT(paint_->GetFrameRate(), 40.0);
}

TEST(PaintModuleInit, NeedsTheResourceModule) {
  TestHome home("paint_init_");
  GameCore core;
  core.Init(nullptr);
  HeadlessPresenter screen;
  EXPECT_EQ(core.LoadModule(new GdiPaintModule(&screen), true, true), ORBILON_RETURN_MODULE_INITIAL_FAILD);
  EXPECT_EQ(core.GetIntProperty(PROP_PAINT_READY), 1);  // set whether or not it loaded
  core.UnloadAllModules();
}

}  // namespace
