// The edit box: its plain text and length, the maximum length that cuts the
// incoming text (and never what stood in the box), the bounded history on
// the arrow keys, submit with and without a receiver, Enter in a multi-line
// box, the hint text and submitting after each edit.
#include "ui/rich_edit_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/input_module_events.h"
#include "ui/rich_item_object.h"
#include "ui/support/ui_scene.h"

namespace {

using ui_test::UiScene;

constexpr int kSubmitCode = 4242;

struct Edit {
  UiScene scene;
  CRichEditObject* box = nullptr;
  explicit Edit(uint32_t style = RTS_HORIZONTAL, int w = 200, int h = 20) {
    box = scene.Add(new CRichEditObject);
    box->Create(w, h, style);
    box->MoveTo(160, 120);
    box->Show();
    box->SetFontSize(12);
  }
  ~Edit() {
    // Submitted texts belong to the receiver: the test's root frees them.
    for (const auto& s : scene.Root()->seen)
      if (s.code == kSubmitCode) std::free(reinterpret_cast<char*>(s.param1));
  }
  std::string Shown() const { return box->NodeText(box->FirstNode(), nullptr); }
  void Type(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
      MouseState m;
      m.character[0] = p[0];
      if (p[0] > 0x80 && p[1] != 0) m.character[1] = *++p;
      ++p;
      box->OnChar(m);
    }
  }
  void Key(unsigned key) {
    MouseState m;
    m.keyDown = key;
    box->OnKeyEvent(m);
  }
  std::string Submitted(int i) const {
    int n = 0;
    for (const auto& s : scene.Root()->seen)
      if (s.code == kSubmitCode && n++ == i) return reinterpret_cast<const char*>(s.param1);
    return "<none>";
  }
};

TEST(RichEdit, PlainTextAndLength) {
  Edit e;
  e.box->AppendText("a");
  e.box->AppendText("\xBF\xD8");  // one GBK character
  auto* item = e.scene.Add(new CRichItemObject);
  item->CreatePicture(e.scene.Picture("btn_ok"), 0, 0);
  e.box->AppendObject(item);
  EXPECT_EQ(e.box->GetTextLength(), 9);
  char* text = e.box->GetPlainText();
  const std::string got(text);
  std::free(text);
  EXPECT_EQ(got, std::string("\x61\xBF\xD8\x5B\xBF\xD8\xBC\xFE\x5D"));
  // Tags never make objects in an edit box: the tag shows as typed.
  e.box->Clear();
  e.box->AppendText("<z=btn_ok>x");
  EXPECT_EQ(e.Shown(), "<z=btn_ok>x");
}

TEST(RichEdit, MaximumLengthCutsTheIncomingTextOnly) {
  const struct {
    const char* before;
    int caretAt;  // -1: at the end
    const char* typed;
    int max;
    const char* after;
  } cases[] = {
      {"", -1, "abcde", 4, "abcd"},
      {"abc", -1, "\xD6\xD0", 4, "abc"},           // a character that does not fit whole
      {"abcd", 1, "xyz", 6, "axybcd"},              // the caret in the middle: what stood stays
      {"ab", -1, "<c=255>cdef", 4, "abcd"},        // tags cost nothing
  };
  for (const auto& c : cases) {
    Edit e(0);
    e.box->SetMaxLength(c.max);
    e.box->AppendText(c.before);
    if (c.caretAt >= 0) e.box->PlaceCaret(e.box->NodeAtIndex(c.caretAt));
    if (c.typed[0] == '<') e.box->AppendText(c.typed);
    else e.Type(c.typed);
    EXPECT_EQ(e.Shown(), c.after) << c.before << " + " << c.typed;
  }
  // A long paste into a box with a limit is cut in one pass.
  Edit big(0, 2000, 400);
  big.box->SetMaxLength(1000);
  std::string text(100000, 'x');
  big.box->AppendText(text.c_str());
  EXPECT_EQ(big.box->GetTextLength(), 1000);
}

TEST(RichEdit, HistoryOnTheArrowKeysIsBounded) {
  Edit e(RTS_HORIZONTAL | RTS_HISTORY);
  e.box->SetSubmitEvent(e.scene.Root()->GetId(), kSubmitCode, 0);
  for (const char* line : {"a", "b", "c"}) {
    e.box->Clear();
    e.Type(line);
    e.Key(13);
  }
  EXPECT_EQ(e.Submitted(0), "a");
  EXPECT_EQ(e.Submitted(2), "c");
  EXPECT_EQ(e.box->HistoryIndex(), 2);
  for (const char* want : {"b", "a", "c"}) {
    e.Key(38);
    EXPECT_EQ(e.Shown(), want);
    EXPECT_EQ(e.box->SelectedText(), want);
  }
  e.Key(40);
  EXPECT_EQ(e.Shown(), "a");
  for (int i = 0; i < 200; ++i) e.box->AddHistory("x");
  EXPECT_EQ(e.box->History().size(), CRichEditObject::kMaxHistory);
  EXPECT_EQ(e.box->HistoryIndex(), static_cast<int>(CRichEditObject::kMaxHistory) - 1);
}

TEST(RichEdit, SubmitEnterAndEachEdit) {
  // Without a receiver the text is freed (the leak checker watches).
  Edit lone(RTS_HORIZONTAL);
  lone.Type("abc");
  lone.box->Submit();
  lone.Key(13);
  EXPECT_EQ(lone.Shown(), "abc\n");

  // Enter in a multi-line box breaks the line and sends nothing.
  Edit multi(0, 200, 60);
  multi.box->SetSubmitEvent(multi.scene.Root()->GetId(), kSubmitCode, 0);
  multi.Type("a");
  multi.Key(13);
  multi.Type("b");
  EXPECT_EQ(multi.Shown(), "a\nb");
  EXPECT_EQ(multi.scene.Root()->Count(kSubmitCode), 0);

  Edit each(RTS_HORIZONTAL | RTS_SUBMIT_EACH_EDIT);
  each.box->SetSubmitEvent(each.scene.Root()->GetId(), kSubmitCode, 0);
  each.box->Activate();  // Backspace needs the caret shown
  each.Type("ab");
  each.Key(8);
  EXPECT_EQ(each.scene.Root()->Count(kSubmitCode), 3);
  EXPECT_EQ(each.Submitted(2), "a");
  // Control characters come as keys, never as text.
  MouseState m;
  m.character[0] = 8;
  each.box->OnChar(m);
  EXPECT_EQ(each.Shown(), "a");
}

TEST(RichEdit, HintTextGivesWayInTheColourBefore) {
  Edit e;
  e.box->SetTextColor(0x112233);
  e.box->SetHintText("hint", 0x808080);
  EXPECT_TRUE(e.box->IsHintShown());
  EXPECT_EQ(e.box->FirstNode()->colour, 0x808080u);
  e.Key('A');
  e.Type("a");
  EXPECT_FALSE(e.box->IsHintShown());
  EXPECT_EQ(e.Shown(), "a");
  EXPECT_EQ(e.box->FirstNode()->colour, 0x112233u);
}

}  // namespace

namespace {

TEST(RichEdit, ASingleLineBoxScrollsSidewaysToKeepTheCaretInView) {
  Edit e(RTS_HORIZONTAL, 60, 20);
  e.box->Activate();
  e.Type("abcdefghijklmnopqrstuvwxyz");
  EXPECT_GT(e.box->GetScrollX(), 0);
  const RichNode* last = e.box->LastNode();
  EXPECT_LE(last->Right() - e.box->GetScrollX(), e.box->GetTextAreaWidth());
  // Left to the start brings the first character back into view.
  for (int i = 0; i < 26; ++i) e.Key(37);
  EXPECT_EQ(e.box->GetCaretNode(), e.box->FirstNode());
  EXPECT_EQ(e.box->GetScrollX(), 0);
  e.Key(46);  // Delete before the first character
  EXPECT_EQ(e.Shown(), "bcdefghijklmnopqrstuvwxyz");
}

}  // namespace
