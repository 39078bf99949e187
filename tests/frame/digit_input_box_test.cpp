// The amount input box: how its skin strip fills a width (wider, narrower,
// odd), and the box on a headless engine: typed keys, the maximum length,
// a text set by the program, the text read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/resource_module.h"
#include "frame/digit_edit.h"
#include "frame/digit_input_box.h"
#include "frame/strip_pieces.h"
#include "ui/support/ui_scene.h"

namespace {

TEST(StripPieces, WiderNarrowerAndOdd) {
  using V = std::vector<StripPiece>;
  EXPECT_EQ(StripPieces(120, 300), (V{{0, 60, 0, 60}, {60, 2, 60, 180}, {60, 60, 240, 60}}));
  EXPECT_EQ(StripPieces(120, 120), (V{{0, 60, 0, 60}, {60, 60, 60, 60}}));
  // An odd width narrower than the image: the halves meet, the right edge is filled.
  EXPECT_EQ(StripPieces(120, 91), (V{{0, 46, 0, 46}, {75, 45, 46, 45}}));
  EXPECT_EQ(StripPieces(121, 300), (V{{0, 60, 0, 60}, {60, 2, 60, 180}, {61, 60, 240, 60}}));
  EXPECT_EQ(StripPieces(120, 1), (V{{0, 1, 0, 1}}));
  EXPECT_TRUE(StripPieces(0, 10).empty());
  EXPECT_TRUE(StripPieces(10, 0).empty());
}

TEST(DigitInputBox, TypedAndSetTexts) {
  ui_test::UiScene scene;
  auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
  ASSERT_NE(res, nullptr);
  ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
  auto* box = scene.Add(new CDigitInputBox);
  box->SetWidth(90);
  box->SetMaxLength(8);
  box->MoveTo(100, 100);
  box->Show();
  ASSERT_NE(box->GetEdit(), nullptr);
  EXPECT_EQ(box->GetBackground()->GetPixelWidth(), 90);
  for (const char* keys : {"1a2!3@", "456789012"}) {
    for (const char* p = keys; *p; ++p) {
      MouseState m;
      m.character[0] = static_cast<unsigned char>(*p);
      box->GetEdit()->OnChar(m);
    }
  }
  EXPECT_EQ(box->GetText(), "12345678");
  box->Clear();
  box->SetText("30000");
  EXPECT_EQ(box->GetText(), "30000");
  box->Clear();
  EXPECT_EQ(box->GetText(), "");
}

}  // namespace
