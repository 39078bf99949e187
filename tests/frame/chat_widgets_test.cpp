// The chat view and the digit edit on a headless engine: what a click on a
// link opens, twentieths-of-a-point sizes and the bold step, a face code
// without its picture left as text; keys typed into an amount edit (Shift
// with a digit key makes no digit), pasted and program texts cut to digits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input_module_events.h"
#include "engine/resource_module.h"
#include "frame/chat_escape.h"
#include "frame/chat_view.h"
#include "frame/digit_edit.h"
#include "ui/link_object.h"
#include "ui/scroll_bar_object.h"
#include "ui/support/ui_scene.h"

namespace {

using ui_test::UiScene;

class Probe : public CChatView {
 public:
  std::vector<std::string> opened;
  bool Open(const std::string& url) { return OpenUrl(url); }
  std::string Shown() const { return NodeText(FirstNode(), nullptr); }
};

TEST(ChatView, LinksOpenOnlyWebAddressesAndTheScreenshotFolder) {
  UiScene scene;
  auto* view = scene.Add(new Probe);
  view->Create(200, 100, 0x40F, 0x200);
  view->SetScreenshotFolder("/nonexistent/zorp/temp/");
  ::setenv("ZORP_URL_OPENER", "/bin/true", 1);
  EXPECT_TRUE(view->Open("http://example.com/"));
  EXPECT_FALSE(view->Open("file:///etc/passwd"));
  EXPECT_FALSE(view->Open("/etc"));
  EXPECT_FALSE(view->Open("/nonexistent/zorp/temp/"));  // ours, but not there
  ::unsetenv("ZORP_URL_OPENER");
}

TEST(ChatView, SizesBoldAndFaces) {
  UiScene scene;
  auto* view = scene.Add(new Probe);
  view->Create(400, 200, 0x40F, 0x200);
  view->SetMaxFontSize(30);
  const struct {
    const char* tag;
    int size;
  } cases[] = {{"s=180", 12}, {"s=240", 16}, {"e=b,s=240", 17}, {"s=99999", 30}, {"c=255", 12}};
  for (const auto& c : cases) {
    view->ResetFont();
    EXPECT_TRUE(view->ParseStyleTag(c.tag)) << c.tag;
    EXPECT_EQ(view->GetFontSize(), c.size) << c.tag;
  }
  view->ResetFont();
  EXPECT_EQ(view->GetFontSize(), 12);
  EXPECT_EQ(view->GetStyleBits() & NODE_BOLD, 0u);
  // No picture for the code: the five bytes stay text.
  view->Clear();
  view->AppendText("#无图x");
  EXPECT_EQ(view->Shown(), "#无图x");
  // A peer's size tag is plain text after escaping.
  view->Clear();
  view->ResetFont();
  view->AppendText(EscapeChatText("<size=5000>big<s=9999>").c_str());
  EXPECT_EQ(view->Shown(), "<size=5000>big<s=9999>");
  EXPECT_EQ(view->GetFontSize(), 12);
}

// A face code with its picture becomes the animated face, and a copy of
// the line gives back the code's five bytes; '#' before two ASCII digits
// stays text and '#' before a letter is a colour.
TEST(ChatView, FaceCodesShowTheirPictureAndCopyBackAsCodes) {
  UiScene scene;
  auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
  ASSERT_NE(res, nullptr);
  ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
  auto* view = scene.Add(new Probe);
  view->Create(400, 100, 0x40F, 0x200);
  view->ResetFont();
  view->AppendText("a#开心b#12#Rc");
  EXPECT_EQ(view->Shown(), "a#开心b#12c");
  int faces = 0;
  uint32_t colour = 0;
  for (const RichNode* n = view->FirstNode(); n != nullptr; n = n->next) {
    if (n->flags & NODE_OBJECT) ++faces;
    if (n->code == static_cast<uint32_t>('c')) colour = n->colour;
  }
  EXPECT_EQ(faces, 1);
  EXPECT_EQ(colour, 0x0000FFu) << "#R is red";
}

// A chat view full enough to scroll shows its bar five pixels right of the
// view's edge (over the box's inner margin); the text area keeps its width.
TEST(ChatView, ScrollBarStandsFivePixelsFurtherRight) {
  UiScene scene;
  auto* view = scene.Add(new Probe);
  view->Create(200, 60, 0x40F, 0x200);
  view->MoveTo(150, 100);
  view->Show();
  for (int i = 0; i < 20; ++i) view->AppendText("line\r\n");
  scene.RunFor(500);  // the view redraws a moment after the text came
  CScrollBarObject* bar = view->GetVScrollBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(view->IsVScrollBarShown());
  const double bw = bar->GetWidth();
  EXPECT_DOUBLE_EQ(bar->GetX(), 150 + 100 - bw / 2 + CChatView::kBarShift);
  EXPECT_EQ(view->GetTextAreaWidth(), static_cast<int>(200 - bw));
  // Laid out again (a new size), it does not creep further.
  view->Resize(180, 60);
  EXPECT_DOUBLE_EQ(bar->GetX(), 150 + 90 - bw / 2 + CChatView::kBarShift);
}

// "e=l" and "url=l": with links on, the text up to the next "<>" links to
// itself and the text after it has the earlier colour; without a "<>" (or
// with links off) the text stays plain. What such a link opens is judged
// like any other link: a web address opens, a path or command never does.
TEST(ChatView, SelfLinksTakeTheTextUpToTheNextEmptyTag) {
  const struct {
    const char* markup;
    uint32_t style;
    const char* shown;
    const char* url;  // the one link's address, or null for none
    bool opens;
  } cases[] = {
      {"<c=255>see <e=l>http://a.example/x<>after", 0x40F, "see http://a.example/xafter", "http://a.example/x", true},
      {"<url=l>http://b.example/<>", 0x40F, "http://b.example/", "http://b.example/", true},
      {"<e=l>no close", 0x40F, "no close", nullptr, false},
      {"<e=l>a<b>c<>", 0x40F, "a<b>c", nullptr, false},
      {"<e=l>http://a.example/x<>", 0x00F, "http://a.example/x", nullptr, false},
      {"<e=l>file:///etc/passwd<>", 0x40F, "file:///etc/passwd", "file:///etc/passwd", false},
      {"<e=l>/bin/sh -c id<>", 0x40F, "/bin/sh -c id", "/bin/sh -c id", false},
      {"<e=l>C:\\Windows\\<>", 0x40F, "C:\\Windows\\", "C:\\Windows\\", false},
      {"<e=l>-http://a.example/<>", 0x40F, "-http://a.example/", "-http://a.example/", false},
  };
  ::setenv("ZORP_URL_OPENER", "/bin/true", 1);
  for (const auto& c : cases) {
    UiScene scene;
    auto* view = scene.Add(new Probe);
    view->Create(400, 100, c.style, 0x200);
    view->ResetFont();
    view->AppendText(c.markup);
    EXPECT_EQ(view->Shown(), c.shown) << c.markup;
    ASSERT_EQ(view->LinkMap().size(), c.url ? 1u : 0u) << c.markup;
    if (!c.url) continue;
    const RichNode* first = view->LinkMap().begin()->first;
    auto* link = dynamic_cast<CLinkObject*>(view->FindObjectById(view->LinkObjectAt(first)));
    ASSERT_NE(link, nullptr) << c.markup;
    EXPECT_EQ(link->GetUrl(), c.url);
    EXPECT_EQ(view->Open(link->GetUrl()), c.opens) << c.markup;
  }
  ::unsetenv("ZORP_URL_OPENER");
  // The text after the link has the colour before the tag.
  UiScene scene;
  auto* view = scene.Add(new Probe);
  view->Create(400, 100, 0x40F, 0x200);
  view->ResetFont();
  view->AppendText("<c=255>ab<e=l>x<>z");
  const RichNode* after = view->NodeAtIndex(3);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->code, static_cast<uint32_t>('z'));
  EXPECT_EQ(after->colour, 255u);
  EXPECT_EQ(after->flags & NODE_LINK, 0u);
}

struct DigitBox {
  UiScene scene;
  CDigitEdit* edit = nullptr;
  DigitBox() {
    edit = scene.Add(new CDigitEdit);
    edit->Create(96, 20, RTS_HORIZONTAL | 0x42000);
    edit->SetMaxLength(8);
    edit->Show();
  }
  std::string Text() {
    char* t = edit->GetPlainText();
    std::string s(t);
    std::free(t);
    return s;
  }
};

TEST(DigitEdit, TypedKeySequences) {
  // Each key as the input module hands it over: the key code of the key
  // pressed and the character it produced.
  struct Key {
    unsigned code;
    unsigned char ch;
  };
  const struct {
    std::vector<Key> keys;
    const char* held;
  } cases[] = {
      {{{0x35, '5'}, {0x30, '0'}, {0x30, '0'}}, "500"},
      {{{0x31, '!'}, {0x32, '@'}}, ""},               // Shift+1, Shift+2
      {{{0x41, 'a'}, {0x61, '1'}, {0x62, '2'}}, "12"},  // a letter; keypad digits
      {{{0xBD, '-'}, {0x20, ' '}, {0x37, '7'}}, "7"},
      {{{0x39, '9'}, {0x39, '9'}, {0x39, '9'}, {0x39, '9'}, {0x39, '9'}, {0x39, '9'}, {0x39, '9'}, {0x39, '9'},
        {0x39, '9'}},
       "99999999"},  // the ninth digit refused
  };
  for (const auto& c : cases) {
    DigitBox box;
    for (const Key& k : c.keys) {
      MouseState m;
      m.keyDown = k.code;
      m.character[0] = k.ch;
      box.edit->OnChar(m);
    }
    EXPECT_EQ(box.Text(), c.held);
  }
  // A wide character never passes.
  DigitBox box;
  MouseState m;
  m.character[0] = 0xA3;
  m.character[1] = 0xB1;  // full-width 1
  box.edit->OnChar(m);
  EXPECT_EQ(box.Text(), "");
  // Program and pasted texts keep only their digits, cut to the maximum.
  box.edit->AppendText("12<c=255>ab34");
  EXPECT_EQ(box.Text(), "1225534");
  box.edit->Clear();
  box.edit->AppendText("1234567890");
  EXPECT_EQ(box.Text(), "12345678");
}

}  // namespace
