// The frame's skinned widgets on the real skin: the scroll bar's figures and
// its range with nothing to scroll, the slider's drags, steps and tip, the
// volume slider's fill, the pop-up menu's layout, looks and labels, and the
// list box's rows, selection and scrolling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "frame/option_item.h"
#include "frame/popup_menu.h"
#include "frame/popup_menu_item.h"
#include "frame/skin_panel.h"
#include "frame/skin_scroll_bar.h"
#include "frame/skin_list_box.h"
#include "frame/skin_slider.h"
#include "frame/volume_slider.h"
#include "ui/button_object.h"
#include "ui/rich_node.h"
#include "ui/support/ui_scene.h"
#include "ui/ui_events.h"

namespace {

using ui_test::UiScene;

// The scene with the frame's pack too (the frame's pictures are found there).
struct FrameScene : UiScene {
  FrameScene() {
    EXPECT_GT(Root()->LoadResourcePack(ZORP_SKIN_DIR "/frame.obr"), 0) << "the frame's skin pack";
  }
};

// The change events a slider sends, by value.
struct ValueSink : GameObject {
  static constexpr int kChanged = 81000001;
  int OnEvent(const EventRecord* rec) override {
    if (rec != nullptr && rec->code == kChanged && rec->param1 != 0)
      values.push_back(*reinterpret_cast<const int*>(rec->param1));
    return GameObject::OnEvent(rec);
  }
  std::vector<int> values;
};

TEST(SkinWidgetPictures, FramePackHoldsThemAtTheirSizes) {
  const struct {
    const char* name;
    int width, height, frames;
  } pictures[] = {
      {"ScrollBar_VertBack", 12, 48, 1}, {"ScrollBar_VertBtn", 12, 32, 3},     {"ScrollBar_VertPattern", 8, 8, 1},
      {"ScrollBar_VertUpBtn", 12, 12, 4}, {"ScrollBar_VertDownBtn", 12, 12, 4}, {"slider_bk", 8, 100, 1},
      {"slider_bar", 18, 10, 1},          {"slider_fill", 6, 100, 1},         {"list_row", 200, 24, 5},
  };
  FrameScene scene;
  for (const auto& p : pictures) {
    const ImageInfo info = scene.Picture(p.name);
    ASSERT_NE(info.record, nullptr) << p.name;
    EXPECT_EQ(info.width, p.width) << p.name;
    EXPECT_EQ(info.height, p.height) << p.name;
    EXPECT_EQ(info.record->frameCount, p.frames) << p.name;
  }
  // The common pack's horizontal slider keeps its own names, so the frame's
  // vertical "slider_bar" and "slider_fill" are found whichever pack loads first.
  EXPECT_EQ(scene.Picture("hslider_fill").width, 196);
  EXPECT_EQ(scene.Picture("hslider_bar").width, 200);
}

// A vertical bar 100 long centred at (50, 100) (the track runs 50..150),
// skinned from the frame's pictures, arrows left out so the track keeps its
// length.
struct Bar {
  FrameScene scene;
  CSkinScrollBar* bar = nullptr;
  Bar() {
    bar = scene.Add(new CSkinScrollBar);
    bar->Create(scene.Root()->GetId(), 12, 100, 1, 0);
    bar->SetTrackImage(scene.Picture(kSkinVertBar.track));
    bar->SetThumbImage(scene.Picture(kSkinVertBar.thumb));
    bar->SetPatternImage(scene.Picture(kSkinVertBar.grip));
    bar->MoveTo(50, 100);
    bar->Show();
  }
  CanvasObject* thumb() const { return bar->GetThumb(); }
  void Drag(int y, int dy) { bar->OnEvent(scene.Input(bar->GetId(), SCROLLBAR_THUMB_DRAG, 50, y, 0, dy)); }
  void Press(int y) { bar->OnEvent(scene.Input(bar->GetId(), SCROLLBAR_TRACK_DOWN, 50, y)); }
};

TEST(SkinScrollBar, ThumbLengthAndPlace) {
  const struct {
    double position, page, total;
    double length, top;
  } cases[] = {
      {0, 10, 1000, 15, 51},     // the minimum length, a pixel below the track's top
      {990, 10, 1000, 15, 135},  // the last page: the thumb's bottom on the track's
      {25, 50, 100, 50, 75},
      {0, 100, 100, 100, 50},    // nothing to scroll: the whole track, from its start
      {0, 200, 100, 100, 50},    // a page larger than the total: the same, never longer
      {40, 300, 100, 100, 50},
  };
  for (const auto& c : cases) {
    Bar b;
    b.bar->SetRange(c.position, c.page, c.total, -1);
    const std::string what = std::to_string(c.position) + "/" + std::to_string(c.page) + "/" + std::to_string(c.total);
    EXPECT_EQ(b.bar->GetThumbLength(), c.length) << what;
    EXPECT_EQ(b.thumb()->GetTop(), c.top) << what;
    EXPECT_LE(b.thumb()->GetBottom(), 150) << what;
    EXPECT_EQ(b.thumb()->GetWidth(), b.scene.Picture(kSkinVertBar.thumb).width) << what;
  }
}

TEST(SkinScrollBar, ReportsCarryTheDirectionAndWholeFigures) {
  Bar b;
  b.bar->SetRange(0, 50, 200, 10);
  b.Press(140);  // nine tenths down: 180, capped at the last page
  const auto* report = b.scene.Root()->Last(EVENT_SCROLL);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->values[0], 150);
  EXPECT_EQ(report->values[1], 50);
  EXPECT_EQ(report->values[2], 200);
  EXPECT_EQ(report->param2, 1) << "the vertical flag";
  EXPECT_EQ(b.bar->GetPosition(), 150);
  EXPECT_EQ(b.bar->GetScrollSpan(), 150);
  b.Press(61);  // 11 of 100 pixels: 22, a whole position
  EXPECT_EQ(b.bar->CScrollBarObject::GetPosition(), 22);
  // Dragging past either end gives exactly 0 or total - page.
  b.Drag(150, 500);
  EXPECT_EQ(b.bar->CScrollBarObject::GetPosition(), 150);
  b.Drag(50, -500);
  EXPECT_EQ(b.bar->CScrollBarObject::GetPosition(), 0);
  b.bar->SetRange(37.75, 50, 200, -1);
  EXPECT_EQ(b.bar->GetPosition(), 37);
}

TEST(SkinScrollBar, NothingToScrollOrHostileValuesNeverDivideByZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double position, page, total;
    int span;
  } cases[] = {{0, 100, 100, 0}, {0, 300, 100, 0}, {5, 10, 0, 0},    {nan, 10, 100, 90},
               {0, inf, 100, 0}, {0, 10, -100, 0}, {1e300, 10, 100, 90}, {0, -1e300, 1e300, 0}};
  for (const auto& c : cases) {
    Bar b;
    b.bar->SetRange(c.position, c.page, c.total, -1);
    EXPECT_EQ(b.bar->GetScrollSpan(), c.span) << c.position << "/" << c.page << "/" << c.total;
    EXPECT_GE(b.bar->GetThumbLength(), 0);
    EXPECT_LE(b.bar->GetThumbLength(), CanvasObject::kMaxSide);
    b.Press(100);
    b.Drag(100, 10);
    (void)b.bar->GetPosition();
    b.scene.RunFor(20);
  }
  Bar b;
  b.bar->SetRange(0, 100, 100, -1);
  b.Drag(100, 10);
  b.Press(120);
  EXPECT_EQ(b.bar->GetPosition(), 0);
  EXPECT_EQ(b.thumb()->GetTop(), 50);
}

TEST(SkinScrollBar, SkinnedFromTheFramePicturesWithArrowsOutsideTheTrack) {
  FrameScene scene;
  auto* bar = scene.Add(new CSkinScrollBar);
  bar->Create(scene.Root()->GetId(), 12, 100, 1, 0);
  bar->MoveTo(50, 100);
  SkinVerticalBar(bar, scene.Root());
  ASSERT_NE(bar->GetFirstButton(), nullptr);
  ASSERT_NE(bar->GetSecondButton(), nullptr);
  ASSERT_NE(bar->GetPattern(), nullptr);
  const int arrow = scene.Picture(kSkinVertBar.up).height;
  bar->Resize(12, 100);  // the track takes what the arrows leave
  bar->SetRange(0, 10, 100, -1);
  EXPECT_EQ(bar->GetTrack()->GetHeight(), 100 - 2 * arrow);
  EXPECT_EQ(bar->GetFirstButton()->GetBottom(), bar->GetTrack()->GetTop());
  EXPECT_EQ(bar->GetSecondButton()->GetTop(), bar->GetTrack()->GetBottom());
  EXPECT_EQ(bar->GetTotalLength(), 100);
  bar->GetSecondButton()->FireClick();
  EXPECT_EQ(scene.Root()->Count(EVENT_SCROLL_DOWN), 1);
  // A bar too short for its arrows keeps its track.
  bar->Resize(12, 2 * arrow);
  EXPECT_EQ(bar->GetTrack()->GetHeight(), 100 - 2 * arrow);
}

// A vertical slider on the volume pictures: the 100-pixel track runs from
// y 50 to 150 at x 100.
template <class S = CSkinSlider>
struct Slider {
  FrameScene scene;
  S* slider = nullptr;
  ValueSink* sink = nullptr;
  explicit Slider(int value = 50, int orientation = 1, int enabled = 1) {
    sink = scene.Add(new ValueSink);
    slider = scene.Add(new S);
    EventRecord change;
    MakeEventRecord(&change, sink->GetId(), ValueSink::kChanged, 0, 0);
    const ImageInfo track = scene.Picture("slider_bk"), thumb = scene.Picture("slider_bar");
    slider->Create(&track, &thumb, orientation, &change, value, enabled);
    slider->MoveTo(100, 100);
    slider->Show();
    slider->Redraw();
  }
  void Send(int code, int x, int y) { slider->OnEvent(scene.Input(slider->GetId(), code, x, y)); }
  CanvasObject* tip() const { return slider->GetTip(); }
};

TEST(SkinSlider, ThumbFollowsTheValueAlongTheTrack) {
  Slider<> s(0);
  ASSERT_EQ(s.slider->GetTrack()->GetHeight(), 100);
  const struct {
    int value;
    double y;
  } cases[] = {{0, 150}, {50, 100}, {100, 50}, {37, 113}};
  for (const auto& c : cases) {
    s.slider->SetValue(c.value);
    EXPECT_EQ(s.slider->GetThumb()->GetY(), c.y) << c.value;
    EXPECT_EQ(s.slider->GetThumb()->GetX(), 100) << c.value;
  }
  EXPECT_DOUBLE_EQ(s.slider->GetRatio(), 0.37);
  for (int hostile : {-1, 101, 1 << 30, std::numeric_limits<int>::min()}) s.slider->SetValue(hostile);
  EXPECT_EQ(s.slider->GetValue(), 37) << "values outside 0..100 are ignored, not clamped";
  EXPECT_TRUE(s.sink->values.empty()) << "setting a value tells nobody";
}

TEST(SkinSlider, DragsAndTrackPresses) {
  const struct {
    int start, code, x, y;
    int want;
  } cases[] = {
      {50, SKINSLIDER_THUMB_DRAG, 100, 70, 80},     // 80 of 100 pixels above the bottom
      {50, SKINSLIDER_THUMB_DRAG, 100, -400, 100},  // beyond the top
      {50, SKINSLIDER_THUMB_DRAG, 100, 900, 0},     // beyond the bottom
      {50, SKINSLIDER_TRACK_DOWN, 100, 60, 70},     // above the thumb: +20
      {50, SKINSLIDER_TRACK_DOWN, 100, 140, 30},    // below it: -20
      {90, SKINSLIDER_TRACK_DOWN, 100, 52, 100},    // clamped
      {10, SKINSLIDER_TRACK_DOWN, 100, 149, 0},
      {50, SKINSLIDER_TRACK_DOWN, 100, 100, 50},    // on the thumb's own span: nothing
      {50, SKINSLIDER_THUMB_DRAG, 100, 100, 50},    // the same value: nothing
  };
  for (const auto& c : cases) {
    Slider<> s(c.start);
    s.Send(c.code, c.x, c.y);
    EXPECT_EQ(s.slider->GetValue(), c.want) << c.start << " " << c.code << " " << c.y;
    if (c.want == c.start) EXPECT_TRUE(s.sink->values.empty()) << "no change, no event";
    else EXPECT_EQ(s.sink->values, std::vector<int>{c.want});
  }
  // A horizontal slider maps x the other way round: right is more.
  Slider<> h(50, 0);
  h.Send(SKINSLIDER_TRACK_DOWN, h.slider->GetThumb()->GetRight() + 1, 100);
  EXPECT_EQ(h.slider->GetValue(), 70);
}

TEST(SkinSlider, TipShowsTheValueOnlyWhileTheMouseIsOnTheThumb) {
  Slider<> s(42);
  EXPECT_FALSE(s.tip()->IsShown());
  s.Send(SKINSLIDER_THUMB_ENTER, 100, 100);
  EXPECT_TRUE(s.tip()->IsShown());
  EXPECT_TRUE(s.slider->IsHovered());
  EXPECT_EQ(s.tip()->GetX(), s.slider->GetThumb()->GetLeft() - 18);
  s.Send(SKINSLIDER_THUMB_CLICK, 100, 100);
  EXPECT_FALSE(s.tip()->IsShown());
  s.Send(SKINSLIDER_THUMB_DOWN, 100, 100);
  EXPECT_TRUE(s.tip()->IsShown());
  s.Send(SKINSLIDER_THUMB_LEAVE, 100, 100);
  EXPECT_FALSE(s.tip()->IsShown());
  EXPECT_FALSE(s.slider->IsHovered());
}

TEST(SkinSlider, DisabledSliderIgnoresInput) {
  Slider<> s(50, 1, 0);
  s.Send(SKINSLIDER_THUMB_ENTER, 100, 100);
  s.Send(SKINSLIDER_TRACK_DOWN, 100, 60);
  s.Send(SKINSLIDER_THUMB_DRAG, 100, 60);
  EXPECT_EQ(s.slider->GetValue(), 50);
  EXPECT_FALSE(s.tip()->IsShown());
  EXPECT_TRUE(s.sink->values.empty());
}

TEST(SkinSlider, MissingPicturesLeaveNoTravelToDivideBy) {
  FrameScene scene;
  auto* slider = scene.Add(new CSkinSlider);
  const ImageInfo none;
  slider->Create(&none, &none, 1, nullptr, 50, 1);
  slider->Show();
  for (int code : {SKINSLIDER_THUMB_ENTER, SKINSLIDER_THUMB_DRAG, SKINSLIDER_TRACK_DOWN, SKINSLIDER_THUMB_LEAVE})
    slider->OnEvent(scene.Input(slider->GetId(), code, 0, 0));
  slider->FireChange();  // no change target: nobody is told
  EXPECT_EQ(slider->GetValue(), 50);
  scene.RunFor(20);
}

TEST(VolumeSlider, FillGrowsFromTheBottomWithTheValue) {
  Slider<CVolumeSlider> s(0);
  const ImageInfo fill = s.scene.Picture(CVolumeSlider::kFillPicture);
  ASSERT_NE(fill.record, nullptr);
  ASSERT_EQ(fill.height, 100) << "as tall as the track";
  const struct {
    int value, rows;
    double centreY;
  } cases[] = {{0, 0, 150}, {50, 50, 125}, {100, 100, 100}, {33, 33, 134}};
  for (const auto& c : cases) {
    s.slider->SetValue(c.value);
    EXPECT_EQ(s.slider->GetFillRows(), c.rows) << c.value;
    EXPECT_EQ(s.slider->GetFill()->GetHeight(), c.rows) << c.value;
    EXPECT_EQ(s.slider->GetFill()->GetY(), c.centreY) << c.value;
    EXPECT_EQ(s.slider->GetFill()->GetX(), 100) << c.value;
  }
  // At 50 the fill shows the picture's bottom half: its first row is the
  // picture's row 50.
  s.slider->SetValue(50);
  CanvasObject* f = s.slider->GetFill();
  const auto* src = reinterpret_cast<const uint32_t*>(fill.record->pixels);
  const int w = fill.width;
  const uint32_t argb = src[50 * w + w / 2];
  const uint32_t ref = ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
  EXPECT_EQ(f->GetPixel(w / 2, 0) & 0xFFFFFF, ref);
}

TEST(VolumeSlider, HoverTintsGreenAndNeverShowsTheTip) {
  Slider<CVolumeSlider> s(50);
  const uint32_t before = s.slider->GetThumb()->GetPixel(9, 5);
  s.Send(SKINSLIDER_THUMB_ENTER, 100, 100);
  EXPECT_TRUE(s.slider->IsHovered());
  EXPECT_FALSE(s.tip()->IsShown());
  const uint32_t after = s.slider->GetThumb()->GetPixel(9, 5);
  EXPECT_NE(before, after);
  EXPECT_GT((after >> 8) & 0xFF, (before >> 8) & 0xFF) << "toward green";
  s.Send(SKINSLIDER_THUMB_DOWN, 100, 100);
  EXPECT_FALSE(s.tip()->IsShown());
  s.Send(SKINSLIDER_TRACK_DOWN, 100, 60);
  EXPECT_EQ(s.slider->GetValue(), 70);
  EXPECT_EQ(s.slider->GetFillRows(), 70);
  EXPECT_FALSE(s.tip()->IsShown());
  EXPECT_EQ(s.sink->values, std::vector<int>{70});
  s.Send(SKINSLIDER_THUMB_LEAVE, 100, 100);
  EXPECT_EQ(s.slider->GetThumb()->GetPixel(9, 5), before);
}

// A menu of 100 x 20 entries at (200, 150).
struct Menu {
  FrameScene scene;
  CPopupMenu* menu = nullptr;
  Menu() {
    menu = scene.Add(new CPopupMenu);
    menu->Create(100, 20, 12, 0xFF00FF);
    menu->MoveTo(200, 150);
  }
  CPopupMenuItem* Add(const char* text, int code, int bold = 0) {
    EventRecord click;
    MakeEventRecord(&click, scene.Root()->GetId(), code, 0, 0);
    return menu->AddItem(text, &click, 0, 0, bold);
  }
};

TEST(PopupMenu, EmptyMenuHidesAndHasNoSeparatorToMark) {
  Menu m;
  m.menu->Show();
  m.menu->Layout();
  EXPECT_FALSE(m.menu->IsShown());
  EXPECT_EQ(m.menu->MarkLastSeparator(), 0);
  EXPECT_EQ(m.menu->ItemAt(0), nullptr);
  EXPECT_EQ(m.menu->FindItem("x"), nullptr);
  m.menu->CentreLabels();
}

TEST(PopupMenu, EntriesStackInsideTheMarginAndAreFoundByText) {
  Menu m;
  CPopupMenuItem* a = m.Add("\xB2\xE9\xBF\xB4", 81000010);  // 查看
  CPopupMenuItem* b = m.Add("\xBC\xD3\xBA\xC3\xD3\xD1", 81000011, 1);  // 加好友, bold
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(m.menu->GetWidth(), 104);
  EXPECT_EQ(m.menu->GetHeight(), 44);
  const double left = m.menu->GetLeft(), top = m.menu->GetTop();
  EXPECT_EQ(a->GetX(), static_cast<int>(left) + 50 + 2);
  EXPECT_EQ(a->GetY(), static_cast<int>(top) + 10 + 2);
  EXPECT_EQ(b->GetY(), a->GetY() + 20);
  EXPECT_EQ(m.menu->ItemAt(1), b);
  EXPECT_EQ(m.menu->ItemAt(2), nullptr);
  EXPECT_EQ(m.menu->ItemAt(-1), nullptr);
  EXPECT_EQ(m.menu->FindItem("\xBC\xD3\xBA\xC3\xD3\xD1"), b);
  EXPECT_EQ(m.menu->FindItem("\xBC\xD3\xBA\xC3"), nullptr) << "a prefix is not the entry";
  EXPECT_TRUE(b->IsBold());
  EXPECT_EQ(m.menu->MarkLastSeparator(), 1);
  EXPECT_TRUE(b->IsSeparator());
  EXPECT_FALSE(a->IsSeparator());
  m.menu->EnableItemByEvent(m.scene.Root()->GetId(), 81000011, 0);
  EXPECT_FALSE(b->IsInputEnabled());
  EXPECT_TRUE(a->IsInputEnabled());
}

TEST(PopupMenu, CentredLabelsKeepTheIndentWhenTooWide) {
  Menu m;
  CPopupMenuItem* short_ = m.Add("\xB2\xE9\xBF\xB4", 1);  // 4 bytes: (100 - 24) / 2 = 38
  CPopupMenuItem* odd = m.Add("abc", 2);                   // 3 bytes: (100 - 18) / 2 = 41
  CPopupMenuItem* wide = m.Add(std::string(20, 'x').c_str(), 3);  // 120 wide: keeps 40
  m.menu->CentreLabels();
  EXPECT_EQ(short_->GetIndent(), 38);
  EXPECT_EQ(odd->GetIndent(), 41);
  EXPECT_EQ(wide->GetIndent(), CPopupMenuItem::kDefaultIndent);
  EXPECT_EQ(wide->SetIndent(0), CPopupMenuItem::kDefaultIndent);
  EXPECT_EQ(wide->SetIndent(-5), CPopupMenuItem::kDefaultIndent);
}

TEST(PopupMenuItem, StateLooks) {
  Menu m;
  CPopupMenuItem* item = m.Add("\xB2\xE9\xBF\xB4", 1);
  CanvasObject* c = item->GetSurface();
  ASSERT_NE(c, nullptr);
  // The canvas answers in the colours' own (COLORREF) order.
  const auto corner = [&] { return c->GetPixel(1, 1) & 0xFFFFFF; };
  const auto rgb = [](uint32_t ref) { return ref; };
  item->DrawState(CPopupMenuItem::kNormal);
  EXPECT_EQ(corner(), rgb(CPopupMenuItem::kDefaultNormal));
  item->DrawState(CPopupMenuItem::kHover);
  EXPECT_EQ(corner(), rgb(CPopupMenuItem::kDefaultHover));
  // No pressed colour: the hover picture inverted.
  item->DrawState(CPopupMenuItem::kPressed);
  EXPECT_EQ(corner(), ~rgb(CPopupMenuItem::kDefaultHover) & 0xFFFFFF);
  item->SetColours(0xF0F0F0, 0xCBDADC, 0x804020);
  item->DrawState(CPopupMenuItem::kPressed);
  EXPECT_EQ(corner(), rgb(0x804020));
  // The separator's two lines along the bottom, inside the margins.
  item->SetSeparator(1);
  EXPECT_EQ(c->GetPixel(50, 18) & 0xFFFFFF, rgb(CPopupMenuItem::kDefaultUpperLine));
  EXPECT_EQ(c->GetPixel(50, 19) & 0xFFFFFF, rgb(CPopupMenuItem::kDefaultLowerLine));
  EXPECT_EQ(c->GetPixel(1, 18) & 0xFFFFFF, rgb(CPopupMenuItem::kDefaultNormal));
  item->DrawState(7);  // no such state: only an update
  EXPECT_EQ(item->GetIconSize(), CPopupMenuItem::kLargestIcon);
  item->SetIcon(m.scene.Picture("check_box"));
  EXPECT_EQ(item->GetIconSize(), 16);
}

// A nickname in the menu is drawn as typed: "<c=255>" shows its characters,
// where the canvas's mark-up would take it as a colour tag and draw nothing.
TEST(PopupMenuItem, PlainLabelsShowTheirMarkUpCharacters) {
  Menu m;
  const auto inked = [](CPopupMenuItem* item) {
    CanvasObject* c = item->GetSurface();
    item->DrawState(CPopupMenuItem::kNormal);
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) n += (c->GetPixel(x, y) & 0xFFFFFF) != CPopupMenuItem::kDefaultNormal;
    return n;
  };
  CPopupMenuItem* markUp = m.Add("<c=255>", 1);
  CPopupMenuItem* plain = m.Add("<c=255>", 2);
  plain->SetPlainText(true);
  EXPECT_EQ(inked(markUp), 0);
  EXPECT_GT(inked(plain), 0);
}

// A list box 200 x 100 at (160, 120) with rows of 200 x 24 ("list_row").
struct List {
  FrameScene scene;
  CSkinListBox* list = nullptr;
  List() {
    list = scene.Add(new CSkinListBox);
    // No keeping the end in view: the list stays where the user put it.
    list->Create(200, 100, RTS_BACK_COLOUR | RTS_SCROLL_BARS | RTS_REDRAW_NOW, 0);
    list->MoveTo(160, 120);
    list->Show();
  }
  COptionItem* Add(int value, int width = 200) {
    return list->AddItem(new COptionItem, &value, sizeof value, scene.Picture("list_row"), width, 24);
  }
  // Frames of the rows' pictures, in node order.
  std::vector<int> Looks() {
    std::vector<int> looks;
    for (int i = 0; i < list->GetItemCount(); ++i) looks.push_back(list->RowAt(i)->GetRow()->GetFrame());
    return looks;
  }
};

TEST(SkinListBox, RowsAlternateAndSelectionToggles) {
  List l;
  for (int i = 0; i < 4; ++i) ASSERT_NE(l.Add(i), nullptr);
  EXPECT_EQ(l.list->GetItemCount(), 4);
  EXPECT_EQ(l.Looks(), (std::vector<int>{0, 1, 0, 1}));
  COptionItem* second = l.list->RowAt(1);
  EXPECT_EQ(second->GetIndex(), 1);
  int value = 0;
  ASSERT_EQ(second->GetData().size(), sizeof value);
  std::memcpy(&value, second->GetData().data(), sizeof value);
  EXPECT_EQ(value, 1) << "the row keeps its own copy";
  // Hover shows frame 3, leaving restores the alternating look.
  second->OnEvent(l.scene.Input(second->GetId(), EVENT_MOUSE_ENTER, 0, 0));
  EXPECT_EQ(second->GetRow()->GetFrame(), COptionItem::kFrameHover);
  second->OnEvent(l.scene.Input(second->GetId(), EVENT_MOUSE_LEAVE, 0, 0));
  EXPECT_EQ(second->GetRow()->GetFrame(), 1);
  // Selected through the row's press record; a second press deselects.
  EventRecord press;
  MakeEventRecord(&press, l.list->GetId(), EVENT_ROW_SELECT, reinterpret_cast<std::intptr_t>(second), 0);
  l.list->OnEvent(&press);
  EXPECT_EQ(l.list->GetSelected(), second);
  EXPECT_EQ(l.Looks(), (std::vector<int>{0, 4, 0, 1}));
  l.list->SelectItem(l.list->RowAt(2));
  EXPECT_EQ(l.Looks(), (std::vector<int>{0, 1, 4, 1})) << "one selection at a time";
  l.list->SelectItem(l.list->RowAt(2));
  EXPECT_EQ(l.list->GetSelected(), nullptr);
  EXPECT_EQ(l.Looks(), (std::vector<int>{0, 1, 0, 1}));
  // A record naming something that is not a row of the list selects nothing.
  int stranger = 0;
  MakeEventRecord(&press, l.list->GetId(), EVENT_ROW_SELECT, reinterpret_cast<std::intptr_t>(&stranger), 0);
  l.list->OnEvent(&press);
  EXPECT_EQ(l.list->GetSelected(), nullptr);
}

TEST(SkinListBox, RemovingARowReindexesTheRowsBelow) {
  List l;
  for (int i = 0; i < 4; ++i) l.Add(i);
  l.list->SelectItem(l.list->RowAt(1));
  l.list->RemoveItemAt(1);
  EXPECT_EQ(l.list->GetSelected(), nullptr) << "the selection went with its row";
  EXPECT_EQ(l.list->GetItemCount(), 3);
  EXPECT_EQ(l.Looks(), (std::vector<int>{0, 1, 0}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l.list->RowAt(i)->GetIndex(), i);
  for (int bad : {-1, 3, 1 << 30}) l.list->RemoveItemAt(bad);
  EXPECT_EQ(l.list->GetItemCount(), 3);
  l.list->SelectItem(l.list->RowAt(0));
  l.list->Clear();
  EXPECT_EQ(l.list->GetSelected(), nullptr);
  EXPECT_EQ(l.list->GetItemCount(), 0);
  l.list->SelectItem(nullptr);
}

TEST(SkinListBox, SelectingARowBelowTheViewScrollsItJustIntoView) {
  List l;
  for (int i = 0; i < 8; ++i) l.Add(i);  // 192 pixels of rows in a 100-pixel view
  ASSERT_EQ(l.list->GetScrollY(), 0);
  COptionItem* sixth = l.list->RowAt(5);
  l.list->SelectItem(sixth);
  const RichNode* node = l.list->NodeAtIndex(5);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(l.list->GetScrollY() + l.list->GetTextAreaHeight(), node->Bottom()) << "its bottom on the view's";
  l.list->SelectItem(l.list->RowAt(0));
  EXPECT_EQ(l.list->GetScrollY(), l.list->NodeAtIndex(0)->y) << "back up to the first row's top";
}

TEST(SkinListBox, WideRowsAreCappedAndLabelsDrawn) {
  List l;
  COptionItem* row = l.Add(0, 5000);
  ASSERT_NE(row, nullptr);
  EXPECT_LE(row->GetRow()->GetWidth(), l.list->GetTextAreaWidth());
  row->DrawLabel("\xB2\xE9\xBF\xB4", 0xFF00FF, 0);
  row->SetData(nullptr, 100);  // no bytes to copy
  EXPECT_TRUE(row->GetData().empty());
  row->SetSelected(1);  // without data only the flag
  EXPECT_TRUE(row->IsSelected());
  EXPECT_EQ(row->GetDetail(), nullptr);
}

}  // namespace

namespace {

// A w x h frame picture of its own: opaque grey with a transparent window
// [wl, wr) x [wt, wb) (an empty window: opaque everywhere).
struct FramePicture {
  ImageRecord record;
  FramePicture(int w, int h, int wl, int wt, int wr, int wb) {
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    record.frameCount = 1;
    record.byteCount = static_cast<uint32_t>(w * h * 4);
    record.pixels = static_cast<uint8_t*>(std::malloc(record.byteCount));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = record.pixels + (static_cast<size_t>(y) * w + x) * 4;
        const bool window = x >= wl && x < wr && y >= wt && y < wb;
        p[0] = p[1] = p[2] = 0x80;
        p[3] = window ? 0 : 0xFF;
      }
  }
  ~FramePicture() { std::free(record.pixels); }
  ImageInfo Info() {
    ImageInfo info;
    info.record = &record;
    info.width = record.width;
    info.height = record.height;
    info.colorKey = IMAGE_BLEND_KEY;
    return info;
  }
};

// The panel around a content of a given size: the borders come from the
// frame's transparency, and a new frame keeps the content's size while the
// panel grows or shrinks by the border difference. A frame without a window
// is drawn by its four corners alone.
TEST(SkinPanel, ContentKeepsItsSizeAcrossFrames) {
  UiScene scene;
  FramePicture thick(40, 30, 6, 10, 34, 24), thin(30, 30, 3, 3, 27, 27), solid(40, 30, 0, 0, 0, 0);
  auto* panel = scene.Add(new CSkinPanel);
  ImageInfo frame = thick.Info();
  panel->Create(&frame, CSkinPanel::kKeyColour, 100, 50);
  panel->MoveTo(150, 120);
  panel->Show();
  CanvasObject* back = panel->GetBackground();
  ASSERT_NE(back, nullptr);
  const struct {
    FramePicture* picture;
    PanelRect content;
    int width, height;
  } cases[] = {
      {&thick, {6, 10, 106, 60}, 112, 66},
      {&thin, {3, 3, 103, 53}, 106, 56},
      {&solid, {20, 15, 120, 65}, 140, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    ImageInfo info = c.picture->Info();
    panel->SetFrameImage(&info);
    EXPECT_EQ(panel->GetContentRect(), c.content);
    EXPECT_EQ(back->GetPixelWidth(), c.width);
    EXPECT_EQ(back->GetPixelHeight(), c.height);
    // The border is drawn, the content area is see-through.
    EXPECT_GT(back->GetPixelAlpha(1, 1), 0);
    EXPECT_EQ(back->GetPixelAlpha(c.content.left + 5, c.content.top + 5), 0);
  }
  // A solid frame's edge slices are empty: its middle is the corners' only.
  EXPECT_EQ(panel->SourceSlices()[kSliceT].Width(), 0);
  EXPECT_EQ(back->GetPixelAlpha(70, 2), 0) << "nothing between the top corners";
  EXPECT_GT(back->GetPixelAlpha(19, 2), 0);
}

}  // namespace
