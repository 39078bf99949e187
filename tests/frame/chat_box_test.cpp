// The chat box on a headless engine with the side bar's skin: a peer's line
// full of mark-up shows as plain text in the picture (compared with a golden
// picture of the view's surfaces in tests/fixtures/frame/, ZORP_UPDATE_GOLDEN=1 rewrites it), a
// record without its terminator is read within its length, and a notice
// may be large while the cap afterwards is 300.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/resource_module.h"
#include "frame/chat_box.h"
#include "frame/chat_view.h"
#include "platform/png_file.h"
#include "ui/support/ui_scene.h"

namespace {

using ui_test::UiScene;

constexpr int kW = 250, kH = 160;

struct Box {
  UiScene scene{kW, kH};
  CChatBox* box = nullptr;
  Box() {
    auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
    EXPECT_NE(res, nullptr);
    if (res) {
      EXPECT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
    }
    box = scene.Add(new CChatBox);
    box->MoveTo(kW / 2.0, kH / 2.0);
    box->SetBoxSize(kW, kH);
    box->Show();
  }
  std::string Shown() const { return box->GetView()->NodeText(box->GetView()->FirstNode(), nullptr); }
};

std::vector<uint8_t> Record(int32_t sender, const std::string& text, size_t size = 128) {
  std::vector<uint8_t> r(size, 0);
  for (int i = 0; i < 4; ++i) r[i] = static_cast<uint8_t>(sender >> (8 * i));
  for (size_t i = 0; i < text.size() && 48 + i < size; ++i) r[48 + i] = static_cast<uint8_t>(text[i]);
  return r;
}

TEST(ChatBox, PeerMarkupShowsAsPlainText) {
  Box b;
  const ChatColours colours{0x408000, 0xF67130, 0x404040};
  b.box->AppendText(" 欢迎来到 <s=180,c=10715996,e=b>国标麻将\r\n");
  const std::string evil = "<url=http://evil.example>看#r<size=5000>大";
  const std::vector<uint8_t> rec = Record(502, evil);
  ASSERT_TRUE(b.box->AppendTableChat(rec.data(), rec.size(), {"<c=255>小明", false, false}, colours));
  const std::string shown = b.Shown();
  EXPECT_NE(shown.find("<c=255>小明说: " + evil), std::string::npos) << shown;
  for (RichNode* n = b.box->GetView()->FirstNode(); n; n = n->next) EXPECT_LE(n->height, 40);

  b.scene.RunFor(50);
  // The view's picture: its text surface over its background surface.
  CanvasObject* back = b.box->GetView()->GetBackSurface();
  CanvasObject* text = b.box->GetView()->GetTextSurface();
  ASSERT_TRUE(back && text);
  ASSERT_EQ(back->GetPixelWidth(), kW);
  ASSERT_EQ(back->GetPixelHeight(), kH);
  std::vector<uint32_t> pixels(back->GetPixels(), back->GetPixels() + kW * kH);
  const int tw = text->GetPixelWidth(), th = text->GetPixelHeight();
  const int ox = (kW - tw) / 2, oy = (kH - th) / 2;
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      const uint32_t t = text->GetPixels()[y * tw + x];
      if ((t >> 24) != 0 && (t & 0xFFFFFFu) != 0xFF00FFu) pixels[(y + oy) * kW + x + ox] = t;
    }
  for (uint32_t& p : pixels) p = (p & 0xFFFFFFu) | 0xFF000000u;
  const std::string path = std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/frame/chat_box_peer_markup.png";
  if (std::getenv("ZORP_UPDATE_GOLDEN")) {
    ASSERT_TRUE(platform::WritePngFile(path, pixels.data(), kW, kH, kW));
  }
  std::vector<uint32_t> stored;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ReadPngFile(path, stored, w, h)) << path;
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  size_t differ = 0;
  for (size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != ((stored[i] & 0xFFFFFFu) | 0xFF000000u);
  EXPECT_EQ(differ, 0u);
}

TEST(ChatBox, RecordsAreReadWithinTheirLength) {
  Box b;
  // No terminator anywhere: the text ends with the record.
  std::vector<uint8_t> rec = Record(7, std::string(80, 'x'), 60);
  ASSERT_TRUE(b.box->AppendTableChat(rec.data(), rec.size(), {"p", false, false}, {}));
  EXPECT_NE(b.Shown().find("p说: " + std::string(12, 'x')), std::string::npos);
  EXPECT_FALSE(b.box->AppendTableChat(rec.data(), 3, {"p", false, false}, {}));
  EXPECT_TRUE(b.box->AppendTableChat(rec.data(), 4, {"q", false, false}, {}));  // a sender, no text
}

TEST(ChatBox, NoticeSizesAndClear) {
  Box b;
  b.box->AppendNotice("<size=200>N<>");
  EXPECT_EQ(b.box->GetView()->GetMaxFontSize(), CChatBox::kAfterNoticeCap);
  EXPECT_EQ(b.box->GetView()->GetStyle() & RTS_LINKS, RTS_LINKS);  // links stay as the box had them
  b.box->Clear();
  EXPECT_EQ(b.box->GetView()->GetNodeCount(), 0);
}

}  // namespace
