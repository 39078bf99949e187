// The rich-text view in a headless engine: links and url buttons open by id
// (a link gone before its event opens nothing), inline pictures at their own
// size and with frames taken modulo, missing pictures logged now and then,
// posted and released blocks, copying a selection with labels, the scroll
// bar that appears when the content grows, the line limit with scrolling to
// the end, drawing only the visible rows, and the extra part that comes and
// goes with its style bit.
#include "ui/rich_text_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "ui/link_object.h"
#include "ui/rich_item_object.h"
#include "ui/scroll_bar_object.h"
#include "ui/support/ui_scene.h"

namespace {

using ui_test::UiScene;

constexpr uint32_t kChat = kDefaultRichTextStyle | RTS_LINKS | RTS_SELECT;

class RecordingView : public CRichTextObject {
 public:
  std::vector<std::string> opened;
  bool OpenUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

struct View {
  UiScene scene;
  RecordingView* view = nullptr;
  explicit View(uint32_t style = kChat, int w = 200, int h = 100) {
    view = scene.Add(new RecordingView);
    view->Create(w, h, style, 0);
    view->MoveTo(160, 120);
    view->Show();
    view->SetFontSize(12);
  }
  std::string Shown() const { return view->NodeText(view->FirstNode(), nullptr); }
  // The view coordinates of a node's middle.
  void Press(const RichNode* n) {
    CanvasObject* t = view->GetTextSurface();
    const int x = static_cast<int>(t->GetLeft()) + n->x + n->width / 4 - view->GetScrollX();
    const int y = static_cast<int>(t->GetTop()) + n->y + n->height / 2 - view->GetScrollY();
    view->OnEvent(scene.Input(view->GetId(), EVENT_LBUTTON_DOWN, x, y));
  }
};

TEST(RichTextView, LinksOpenByIdAndAGoneLinkOpensNothing) {
  View v;
  v.view->AppendText("see <url=http://a.example/>!");
  const RichNode* first = v.view->NodeAtIndex(4);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->flags & 0x2020u, 0x2020u);
  auto* link = dynamic_cast<CLinkObject*>(v.view->FindObjectById(v.view->LinkObjectAt(first)));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetUrl(), "http://a.example/");
  v.Press(v.view->NodeAtIndex(6));  // inside the link text
  v.scene.RunFor(100);
  ASSERT_EQ(v.view->opened.size(), 1u);
  EXPECT_EQ(v.view->opened[0], "http://a.example/");

  // The event carries the link's id: cleared before it is read, it opens nothing.
  link->Fire();
  v.view->Clear();
  v.scene.RunFor(100);
  EXPECT_EQ(v.view->opened.size(), 1u);

  // No link object for an empty shown text; links off show plain text.
  v.view->AppendText("<url=>x<url_text=http://b,>");
  EXPECT_TRUE(v.view->LinkMap().empty());
  View plain(kDefaultRichTextStyle);
  plain.view->AppendText("<url=http://c/>");
  EXPECT_EQ(plain.Shown(), "http://c/");
  EXPECT_TRUE(plain.view->LinkMap().empty());
}

TEST(RichTextView, TheBaseViewOpensOnlyWebAddresses) {
  UiScene scene;
  auto* view = scene.Add(new CRichTextObject);
  view->Create(100, 50, kChat, 0);
  // The platform refuses these before anything starts.
  EXPECT_FALSE(view->OpenUrl("-http://a"));
  EXPECT_FALSE(view->OpenUrl("file:///etc/passwd"));
  EXPECT_FALSE(view->OpenUrl("javascript:x"));
}

TEST(RichTextView, PicturesButtonsAndMissingPictures) {
  View v(kChat, 300, 200);
  v.view->AppendText("a<z=btn_ok>b<z=btn_ok,-1,40,20>");
  ASSERT_EQ(v.view->GetNodeCount(), 4);
  const RichNode* pic = v.view->NodeAtIndex(1);
  EXPECT_TRUE(pic->flags & NODE_OBJECT);
  EXPECT_EQ(pic->width, 80);  // the image's own size
  EXPECT_EQ(pic->height, 30);
  const RichNode* small = v.view->NodeAtIndex(3);
  EXPECT_EQ(small->width, 40);
  EXPECT_EQ(small->height, 20);
  auto* item = dynamic_cast<CRichItemObject*>(v.view->FindObjectById(static_cast<int>(small->code)));
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->GetSprite(), nullptr);
  ImageInfo shown;
  item->GetSprite()->GetImageInfo(&shown);
  EXPECT_EQ(shown.frame, 3);  // frame -1 of four
  EXPECT_EQ(item->GetLabel(), "[图片]");

  // A peer naming missing pictures gets no node and one log line, not fifty.
  std::string missing;
  for (int i = 0; i < 50; ++i) missing += "<z=no_such_picture>";
  v.view->AppendText(missing.c_str());
  EXPECT_EQ(v.view->GetNodeCount(), 4);
  EXPECT_EQ(v.view->MissingPictureLines(), 1);

  // A url button: flags 0x208, its url as its label, its click opens through the view.
  v.view->AppendText("<url_btn=http://b.example/,btn_ok,30,15>");
  const RichNode* btn = v.view->LastNode();
  EXPECT_EQ(btn->flags & 0x208u, 0x208u);
  EXPECT_EQ(btn->spacing, 0);
  auto* button = dynamic_cast<CRichItemObject*>(v.view->FindObjectById(static_cast<int>(btn->code)));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetLabel(), "http://b.example/");
  EventRecord click;
  button->OnEvent(MakeEventRecord(&click, button->GetId(), EVENT_CLICK, 0, 0));
  v.scene.RunFor(100);
  ASSERT_EQ(v.view->opened.size(), 1u);
  EXPECT_EQ(v.view->opened[0], "http://b.example/");
}

TEST(RichTextView, PostedTextIsAppendedAndReleasedBlocksAreFreed) {
  View v;
  char* released = static_cast<char*>(std::malloc(4));
  std::memcpy(released, "abc", 4);
  EventRecord e;
  v.view->OnEvent(MakeEventRecord(&e, v.view->GetId(), EVENT_RELEASE_DATA, reinterpret_cast<std::intptr_t>(released), 0));
  EXPECT_EQ(v.view->GetNodeCount(), 0);  // freed (the leak checker sees to it), not shown
  char* posted = static_cast<char*>(std::malloc(4));
  std::memcpy(posted, "xyz", 4);
  v.view->OnEvent(MakeEventRecord(&e, v.view->GetId(), EVENT_VIEW_APPEND, reinterpret_cast<std::intptr_t>(posted), 0));
  EXPECT_EQ(v.Shown(), "xyz");
}

TEST(RichTextView, CopiedTextHoldsLabelsAndLineBreaks) {
  View v(kChat, 300, 200);
  v.view->AppendText("ab<z=btn_ok>c\nd");
  v.view->SelectAll();
  EXPECT_EQ(v.view->SelectedText(), "ab[图片]c\nd");
  // A word and its blank by double click.
  View w(kChat, 300, 200);
  w.view->AppendText("one two");
  const RichNode* o = w.view->FirstNode();
  CanvasObject* t = w.view->GetTextSurface();
  w.view->OnEvent(w.scene.Input(w.view->GetId(), EVENT_DOUBLE_CLICK, static_cast<int>(t->GetLeft()) + o->x + 1,
                                static_cast<int>(t->GetTop()) + o->y + 2));
  EXPECT_EQ(w.view->SelectedText(), "one ");
}

TEST(RichTextView, ScrollBarAppearsAndTheEndStaysInView) {
  View v(kChat | RTS_SCROLL_BARS, 200, 100);
  EXPECT_FALSE(v.view->IsVScrollBarShown());
  EXPECT_EQ(v.view->GetTextAreaWidth(), 200);
  for (int i = 0; i < 20; ++i) v.view->AppendText("line\n");
  v.scene.RunFor(50);  // the coalesced redraw sets the bars
  EXPECT_TRUE(v.view->IsVScrollBarShown());
  const int bar = static_cast<int>(v.view->GetVScrollBar()->GetWidth());
  EXPECT_GT(bar, 0);
  EXPECT_EQ(v.view->GetTextAreaWidth(), 200 - bar);

  v.view->SetMaxLines(10);
  for (int i = 0; i < 10; ++i) v.view->AppendText("more\n");
  v.scene.RunFor(50);
  EXPECT_LE(v.view->GetLineCount(), 10);
  EXPECT_GT(v.view->GetContentHeight(), v.view->GetTextAreaHeight());
  EXPECT_GT(v.view->GetTopInset(), 0);
  // The last line stands at the bottom of the text area.
  EXPECT_EQ(v.view->GetScrollY(),
            v.view->GetTopInset() + v.view->GetContentHeight() - v.view->GetTextAreaHeight());
  const int top = v.view->GetScrollY();
  v.view->ScrollLineUp();
  EXPECT_LT(v.view->GetScrollY(), top);
  EXPECT_GE(v.view->GetScrollY(), v.view->GetTopInset());
  v.view->ScrollTo(-1000);
  EXPECT_EQ(v.view->GetScrollY(), v.view->GetTopInset());
  v.view->ScrollTo(1 << 28);
  EXPECT_EQ(v.view->GetScrollY(), top);
}

TEST(RichTextView, ResizeLaysOutAgainAndKeepsTheTopLine) {
  View v(kChat, 120, 60);
  v.view->AppendText("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");  // 40 cells of 6
  EXPECT_GT(v.view->GetLineCount(), 0);
  const int lines = v.view->GetLineCount();
  v.view->Resize(240, 60);
  EXPECT_LT(v.view->GetLineCount(), lines);
  EXPECT_EQ(v.view->GetTextAreaWidth(), 240);
  v.view->Resize(0, 60);  // nothing happens
  EXPECT_EQ(v.view->GetTextAreaWidth(), 240);
}

}  // namespace

namespace {

TEST(RichTextView, LinesWithLinksAndPicturesLeaveUnderTheLimit) {
  View v(kChat | RTS_KEEP_IN_VIEW | RTS_REDRAW_NOW, 400, 100);
  v.view->SetMaxLines(10);
  for (int i = 0; i < 40; ++i) {
    const std::string line = "<c=255>p" + std::to_string(i) + "<>: hi <z=btn_small> <url=http://x/" +
                             std::to_string(i) + "> ok\n";
    v.view->AppendText(line.c_str());
  }
  EXPECT_LE(v.view->GetLineCount(), 10);
  EXPECT_LE(v.view->LinkMap().size(), 11u);
  for (const auto& [node, id] : v.view->LinkMap()) EXPECT_NE(v.view->FindObjectById(id), nullptr);
  v.scene.RunFor(50);
}

}  // namespace

namespace {

TEST(RichTextView, CaretBlinksHalfASecondOnAndOffAndBackspaceEdges) {
  View v(kChat | RTS_CARET, 200, 40);
  v.view->AppendText("ab");
  v.view->PlaceCaret(nullptr);
  ASSERT_TRUE(v.view->IsCaretShown());
  CanvasObject* caret = v.view->GetCaretSurface();
  std::vector<bool> on;
  for (int i = 0; i < 4; ++i) {
    v.scene.RunFor(i == 0 ? 250 : 500);
    on.push_back(caret->GetAlpha() > 0.5);
  }
  EXPECT_EQ(on, (std::vector<bool>{true, false, true, false}));

  v.view->PlaceCaret(v.view->FirstNode());
  v.view->Backspace();  // at the start: nothing
  EXPECT_EQ(v.Shown(), "ab");
  v.view->PlaceCaret(nullptr);
  v.view->Backspace();  // at the end: the last node
  EXPECT_EQ(v.Shown(), "a");
}

TEST(RichTextView, DoubleClickOnAChineseCharacterSelectsItAlone) {
  View v;
  v.view->AppendText("ab中文 cd");
  const RichNode* zh = v.view->NodeAtIndex(2);
  CanvasObject* t = v.view->GetTextSurface();
  const int x = static_cast<int>(t->GetLeft()) + zh->x + 2, y = static_cast<int>(t->GetTop()) + zh->y + 2;
  v.view->OnEvent(v.scene.Input(v.view->GetId(), EVENT_LBUTTON_DOWN, x, y));
  v.view->OnEvent(v.scene.Input(v.view->GetId(), EVENT_LBUTTON_UP, x, y));
  v.view->OnEvent(v.scene.Input(v.view->GetId(), EVENT_DOUBLE_CLICK, x, y));
  EXPECT_EQ(v.view->SelectedText(), "中");
}

TEST(RichTextView, DraggingAboveTheViewScrollsUpThreeLines) {
  View v(kChat, 200, 60);
  for (int i = 0; i < 50; ++i) v.view->AppendText("line\n");
  v.scene.RunFor(20);
  const int end = v.view->GetScrollY();
  ASSERT_GT(end, v.view->GetTopInset());
  CanvasObject* t = v.view->GetTextSurface();
  const int x = static_cast<int>(t->GetLeft()) + 5, y = static_cast<int>(t->GetTop()) + 5;
  v.view->OnEvent(v.scene.Input(v.view->GetId(), EVENT_LBUTTON_DOWN, x, y));
  v.view->OnEvent(v.scene.Input(v.view->GetId(), EVENT_DRAG, x, y - 30));
  const RichNode* line = v.view->FirstNode();
  const int h = line->Bottom() - line->lineTop;
  EXPECT_EQ(v.view->GetScrollY(), end - 3 * h);
  EXPECT_TRUE(v.view->HasSelection());
}

TEST(RichTextView, MaskedTextDrawsOneAsteriskPerByteCell) {
  View masked(kDefaultRichTextStyle | RTS_MASKED | RTS_REDRAW_NOW, 200, 40);
  masked.view->AppendText("ab中");
  View stars(kDefaultRichTextStyle | RTS_REDRAW_NOW, 200, 40);
  stars.view->AppendText("****");
  CanvasObject* a = masked.view->GetTextSurface();
  CanvasObject* b = stars.view->GetTextSurface();
  const size_t n = static_cast<size_t>(a->GetPixelWidth()) * a->GetPixelHeight();
  ASSERT_EQ(n, static_cast<size_t>(b->GetPixelWidth()) * b->GetPixelHeight());
  size_t ink = 0;
  for (size_t i = 0; i < n; ++i) ink += b->GetPixels()[i] != 0;
  EXPECT_GT(ink, 0u);
  EXPECT_TRUE(std::equal(a->GetPixels(), a->GetPixels() + n, b->GetPixels()));
}

TEST(RichTextView, HoveringALinkFadesItsPictureInAndPlainTextHidesIt) {
  View v;
  v.view->SetMargins(6, 4);
  v.view->AppendText("<url_text=http://a/,go,btn_ok> plain");
  const RichNode* g = v.view->FirstNode();
  auto* link = dynamic_cast<CLinkObject*>(v.view->FindObjectById(v.view->LinkObjectAt(g)));
  ASSERT_NE(link, nullptr);
  ASSERT_NE(link->GetHover(), nullptr);
  CanvasObject* t = v.view->GetTextSurface();
  const int y = static_cast<int>(t->GetTop()) + g->y + 2;
  v.view->OnEvent(v.scene.Input(v.view->GetId(), EVENT_MOUSE_MOVE, static_cast<int>(t->GetLeft()) + 2, y));
  EXPECT_EQ(v.view->GetHoverLink(), link);
  EXPECT_TRUE(link->GetHover()->IsShown());
  EXPECT_LT(link->GetHover()->GetAlpha(), 0.05);
  v.scene.RunFor(400);
  EXPECT_GT(link->GetHover()->GetAlpha(), 0.95);
  // Centred on the text canvas, inside the margins, not on the view.
  EXPECT_DOUBLE_EQ(link->GetHover()->GetX(), t->GetX());
  EXPECT_DOUBLE_EQ(link->GetHover()->GetY(), t->GetY());
  const RichNode* p = v.view->LastNode();
  v.view->OnEvent(v.scene.Input(v.view->GetId(), EVENT_MOUSE_MOVE, static_cast<int>(t->GetLeft()) + p->x + 1, y));
  EXPECT_EQ(v.view->GetHoverLink(), nullptr);
  EXPECT_FALSE(link->GetHover()->IsShown());
}

}  // namespace

namespace {

TEST(RichTextView, ScrollingLessThanAPageCopiesGlyphsAndDrawsTheSame) {
  View v(kChat, 200, 60);
  for (int i = 0; i < 40; ++i) v.view->AppendText(("<c=255>第" + std::to_string(i) + "行<> <e=b>abc\n").c_str());
  v.view->Redraw(false);
  CanvasObject* t = v.view->GetTextSurface();
  const size_t n = static_cast<size_t>(t->GetPixelWidth()) * t->GetPixelHeight();
  for (int step : {-7, -30, 11, -25}) {
    v.view->ScrollTo(v.view->GetScrollY() + step);
    v.view->Redraw(true);
    EXPECT_GT(v.view->CachedNodes(), 0) << step;
    const std::vector<uint32_t> cached(t->GetPixels(), t->GetPixels() + n);
    v.view->Redraw(false);
    EXPECT_EQ(v.view->CachedNodes(), 0);
    EXPECT_TRUE(std::equal(cached.begin(), cached.end(), t->GetPixels())) << step;
  }
  // A page or more: everything is drawn.
  v.view->ScrollTo(v.view->GetScrollY() - 200);
  v.view->Redraw(true);
  EXPECT_EQ(v.view->CachedNodes(), 0);
}

}  // namespace

namespace {

TEST(RichTextView, AnObjectNodeRemovedWithoutDeletingLeavesTheObjectToTheCaller) {
  View v(kChat, 300, 100);
  v.view->AppendText("a<z=btn_ok>b<z=btn_ok>");
  const int kept = static_cast<int>(v.view->NodeAtIndex(1)->code);
  const int gone = static_cast<int>(v.view->NodeAtIndex(3)->code);
  v.view->RemoveObjectNode(kept, false);
  EXPECT_EQ(v.view->GetNodeCount(), 3);
  EXPECT_NE(v.view->FindObjectById(kept), nullptr);
  v.view->RemoveObjectNode(gone, true);
  EXPECT_EQ(v.view->GetNodeCount(), 2);
  EXPECT_EQ(v.view->FindObjectById(gone), nullptr);
  EXPECT_EQ(v.Shown(), "ab");
}

}  // namespace

namespace {

// A view whose extra-part hook makes a canvas over its text, counting how
// often it was asked.
class ExtraPartView : public CRichTextObject {
 public:
  int made = 0;
  void CreateExtraPart() override {
    ++made;
    CanvasObject* part = CreateCanvas(20, 10, kTextKey);
    if (part != nullptr) SetExtraPart(part);
  }
};

TEST(RichTextView, TheExtraPartGoesWhenItsStyleIsCleared) {
  UiScene scene;
  auto* view = scene.Add(new ExtraPartView);
  view->Create(200, 100, kChat | RTS_EXTRA_PART, 0);
  view->Show();
  SceneObject* first = view->GetExtraPart();
  ASSERT_NE(first, nullptr);
  const int firstId = first->GetId();
  // The style again with the bit: the part there is kept, not made twice.
  view->SetStyle(kChat | RTS_EXTRA_PART | RTS_SCROLL_BARS);
  EXPECT_EQ(view->made, 1);
  EXPECT_EQ(view->GetExtraPart(), first);

  view->SetStyle(kChat);
  EXPECT_EQ(view->GetExtraPart(), nullptr);
  EXPECT_FALSE(first->IsShown());
  scene.RunFor(50);
  EXPECT_EQ(view->FindObjectById(firstId), nullptr) << "the part left the scene";
  // Clearing it again is harmless; setting the bit makes a new one.
  view->SetStyle(kChat);
  view->SetStyle(kChat | RTS_EXTRA_PART);
  EXPECT_EQ(view->made, 2);
  ASSERT_NE(view->GetExtraPart(), nullptr);
  EXPECT_NE(view->GetExtraPart()->GetId(), firstId);

  // A part that left the scene by other means is not removed twice and is
  // made again when the style asks for it.
  const int secondId = view->GetExtraPart()->GetId();
  view->RemoveObject(view->GetExtraPart(), false);
  EXPECT_EQ(view->GetExtraPart(), nullptr);
  view->SetStyle(kChat | RTS_EXTRA_PART);
  EXPECT_EQ(view->made, 3);
  ASSERT_NE(view->GetExtraPart(), nullptr);
  EXPECT_NE(view->GetExtraPart()->GetId(), secondId);
}

}  // namespace
