// The rich-text content without surfaces: the chat mark-up as one table of
// cases (escapes, short codes, every tag, hostile values), the line layout on
// the renderer's cells, the line limit, insertion at the caret, the length
// budget of an edit box and the per-text caps.
#include "ui/rich_text_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Model : public RichTextModel {
 public:
  explicit Model(uint32_t style = kDefaultRichTextStyle, int width = 400, int height = 300) {
    AddFace("宋体");
    AddFace("黑体");
    SetStyleWord(style);
    SetTextArea(width, height);
    SetFontSize(12);
  }
  using RichTextModel::SetStyleWord;
  std::string Shown() const { return NodeText(FirstNode(), nullptr); }
  std::vector<RichNode*> Nodes() const {
    std::vector<RichNode*> v;
    for (RichNode* n = FirstNode(); n != nullptr; n = n->next) v.push_back(n);
    return v;
  }
};

TEST(ChatMarkup, EveryTagAndEscape) {
  constexpr uint32_t kLinks = RTS_LINKS;
  const struct {
    const char* text;
    uint32_t style;
    const char* shown;
    uint32_t firstColour;  // of the first node
    uint32_t firstFlags;   // bits that must be set on it
    int firstHeight;
  } cases[] = {
      {"a##b#<c#>", 0, "a#b<c>", 0x010101, NODE_SINGLE, 12},
      {"#/x", 0, "/x", 0x010101, 0, 12},
      {"#12", 0, "#12", 0x010101, 0, 12},
      {"#rX", 0, "X", 0x0000FF, 0, 12},
      {"#bX#GY", 0, "XY", 0xFF0000, 0, 12},
      {"#qX", 0, "#qX", 0x010101, 0, 12},
      {"<c=255>red<>black", 0, "redblack", 255, 0, 12},
      {"<size=5000>x", 0, "x", 0x010101, 0, 1000},
      {"<size=0>x", 0, "x", 0x010101, 0, 1},
      {"<size=-40>x", 0, "x", 0x010101, 0, 1},
      {"<color=GG0000>x", 0, "x", 0, 0, 12},
      {"<color=00FF00>x", 0, "x", 0x00FF00, 0, 12},
      {"<color=FF>x", 0, "x", 0x0000FF, 0, 12},  // short value: the missing digits read as 0
      {"<color=>x", 0, "x", 0, 0, 12},
      {"<e=b;e=i;size=20>x", 0, "x", 0x010101, NODE_BOLD | NODE_ITALIC, 20},
      {"<e=u>x", 0, "x", 0x010101, NODE_UNDERLINE, 12},
      {"<c=255;z=pic>x", 0, "x", 255, 0, 12},
      {"<#R>x", 0, "x", 0x0000FF, 0, 12},
      {"<url=page1>", kLinks, "page1", 0xFF0000, NODE_LINK | NODE_UNDERLINE | NODE_LINK_FIRST, 12},
      {"<url=page1>", 0, "page1", 0x010101, 0, 12},
      {"<url_text=http://a,go>", kLinks, "go", 0xFF0000, NODE_LINK | NODE_LINK_FIRST, 12},
      {"<url_text=page1>", kLinks, "<url_text=page1>", 0x010101, 0, 12},
      {"<abc>", 0, "<abc>", 0x010101, 0, 12},
      {"a<b", 0, "a<b", 0x010101, 0, 12},
      {"x<notify>y", 0, "xy", 0x010101, 0, 12},
      {"<c=255;notify>y", 0, "y", 0x010101, 0, 12},  // notify wins: nothing applied
      {"a\r\nb", 0, "a\nb", 0x010101, 0, 12},
      {"a\xB0", 0, "a", 0x010101, 0, 12},           // a lead byte at the end is no character
      {"<url=>x", kLinks, "x", 0x010101, 0, 12},     // an empty link text makes no link
      {"<url_load=a,b>x", RTS_URL_LOAD, "<url_load=a,b>x", 0x010101, 0, 12},  // the base hook says 0
      {"<>x", 0, "x", 0x010101, 0, 12},
      // A tag whose url text took effect stays recognised whatever the hook
      // says: no copy of the text for every "<" before it.
      {"<<<url=ab;url_load=c,d>", RTS_URL_LOAD, "ab", 0x010101, 0, 12},
      {"<c=255>", 0, "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    Model m(c.style);
    m.ParseMarkup(c.text);
    EXPECT_EQ(m.Shown(), c.shown) << c.text;
    if (*c.shown == '\0') {
      EXPECT_EQ(m.GetNodeCount(), 0) << c.text;
      continue;
    }
    const RichNode* first = m.FirstNode();
    ASSERT_NE(first, nullptr) << c.text;
    EXPECT_EQ(first->colour, c.firstColour) << c.text;
    EXPECT_EQ(first->flags & c.firstFlags, c.firstFlags) << c.text;
    EXPECT_EQ(first->height, c.firstHeight) << c.text;
    // A text's tags never reach the next text.
    EXPECT_EQ(m.GetColour(), RichTextModel::kDefaultColour) << c.text;
    EXPECT_EQ(m.GetFontSize(), 12) << c.text;
  }
}

TEST(ChatMarkup, StyleDetailsLinksAndFaces) {
  Model m(RTS_LINKS);
  m.ParseMarkup("<c=255>red<>black");
  const auto nodes = m.Nodes();
  ASSERT_EQ(nodes.size(), 8u);
  EXPECT_EQ(nodes[2]->colour, 255u);
  EXPECT_EQ(nodes[3]->colour, RichTextModel::kDefaultColour);

  Model link(RTS_LINKS);
  link.ParseMarkup("<url=page1>");
  const auto ln = link.Nodes();
  ASSERT_EQ(ln.size(), 5u);
  for (const RichNode* n : ln) EXPECT_EQ(n->flags & 0x2020u, 0x2020u);
  EXPECT_TRUE(ln.front()->flags & NODE_LINK_FIRST);
  EXPECT_TRUE(ln.back()->flags & NODE_LINK_LAST);
  EXPECT_EQ(link.LinkMap().size(), 1u);
  EXPECT_NE(link.FindLinkForNode(ln[3]), 0);

  Model face;
  face.ParseMarkup("<face=黑体;size=16>x<face=0123456789012345678901234567890123456789>y");
  EXPECT_STREQ(face.FirstNode()->face, "黑体");
  EXPECT_EQ(face.FirstNode()->height, 16);
  EXPECT_EQ(std::string(face.LastNode()->face).size(), 31u);
  EXPECT_EQ(face.GetFaceCount(), 3);
  face.ClearNodes();
  EXPECT_EQ(face.GetFaceCount(), 2);
}

TEST(ChatMarkup, ObjectTagValuesAreBounded) {
  Model m(RTS_LINKS);
  bool recognised = false;
  RichObjectSpec s = m.ReadObjectTag("z=pic,-7,5000,-3", recognised);
  EXPECT_TRUE(recognised);
  EXPECT_EQ(s.kind, RichObjectSpec::PICTURE);
  EXPECT_EQ(s.frame, -7);  // the view takes it modulo the frame count
  EXPECT_EQ(s.width, RichTextModel::kMaxObjectSide);
  EXPECT_EQ(s.height, 0);
  s = m.ReadObjectTag("url_btn=http://a,btn,-5,99999", recognised);
  EXPECT_TRUE(recognised);
  EXPECT_EQ(s.width, 0);
  EXPECT_EQ(s.height, RichTextModel::kMaxObjectSide);
  s = m.ReadObjectTag("url_btn=http://a", recognised);
  EXPECT_FALSE(recognised);
  m.SetStyleWord(0);
  s = m.ReadObjectTag("url_btn=http://a,btn", recognised);
  EXPECT_FALSE(recognised);
  s = m.ReadObjectTag("z=", recognised);
  EXPECT_FALSE(recognised);
}

TEST(ChatMarkup, AnimationsAndLinksAreCappedPerText) {
  Model m(RTS_LINKS, 100000, 300);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "<m=anim><url=u>";
  m.ParseMarkup(text);
  int objects = 0;
  for (const RichNode* n : m.Nodes()) objects += (n->flags & NODE_OBJECT) != 0;
  EXPECT_EQ(objects, RichTextModel::kMaxAnimationsPerText);
  EXPECT_EQ(static_cast<int>(m.LinkMap().size()), RichTextModel::kMaxLinksPerText);
  // The links past the cap still show their text.
  EXPECT_EQ(m.GetNodeCount(), RichTextModel::kMaxAnimationsPerText + 40);
  // The next text has its own allowance.
  m.ParseMarkup("<m=anim>");
  EXPECT_TRUE(m.LastNode()->flags & NODE_OBJECT);
}

TEST(ChatMarkup, BudgetCutsTheIncomingTextOnAWholeCharacter) {
  const struct {
    const char* text;
    int budget;
    const char* shown;
  } cases[] = {
      {"abcde", 4, "abcd"}, {"ab中c", 3, "ab"}, {"中", 1, ""},
      {"<c=255>abcd", 4, "abcd"},  // tags cost nothing
      {"a<z=p>b", 4, "a"},          // an object costs 6
  };
  for (const auto& c : cases) {
    Model m;
    m.SetParseBudget(c.budget);
    m.ParseMarkup(c.text);
    EXPECT_EQ(m.Shown(), c.shown) << c.text;
  }
}

TEST(RichLayout, CellsSpacingAndLineHeights) {
  Model m;
  m.SetLetterSpacing(1);
  m.ParseMarkup("abc中");
  auto n = m.Nodes();
  ASSERT_EQ(n.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(n[i]->x, 7 * i);
    EXPECT_EQ(n[i]->width, 6);
    EXPECT_EQ(n[i]->height, 12);
  }
  EXPECT_EQ(n[3]->x, 21);
  EXPECT_EQ(n[3]->width, 12);
  EXPECT_EQ(n[3]->spacing, 2);

  Model tall;
  tall.ParseMarkup("a<size=24>b");
  n = tall.Nodes();
  EXPECT_EQ(n[0]->y, n[0]->lineTop + 12);
  EXPECT_EQ(n[1]->y, n[1]->lineTop);
  EXPECT_EQ(n[0]->Bottom(), 24);

  const struct {
    double spacing;
    int next;
  } gaps[] = {{0.2, 24}, {-5, 25}, {0, 20}};
  for (const auto& g : gaps) {
    Model s;
    s.SetLineSpacingFactor(g.spacing);
    s.ParseMarkup("<size=20>a\nb");
    EXPECT_EQ(s.LastNode()->lineTop, g.next) << g.spacing;
  }
}

TEST(RichLayout, WrappingWidePicturesAndAppendsAcrossCalls) {
  Model m(kDefaultRichTextStyle, 30, 300);  // five one-byte cells of 6
  m.ParseMarkup("abcdefg");
  auto n = m.Nodes();
  EXPECT_EQ(n[4]->lineTop, 0);
  EXPECT_EQ(n[5]->x, 0);
  EXPECT_GT(n[5]->lineTop, 0);

  Model w(kDefaultRichTextStyle, 30, 300);
  w.ParseMarkup("a<z=pic,0,50,20>b");  // the model's own object node: 50 x 20
  n = w.Nodes();
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[1]->x, 0);
  EXPECT_GT(n[1]->lineTop, n[0]->lineTop);
  EXPECT_GT(n[2]->lineTop, n[1]->lineTop);
  EXPECT_EQ(n[2]->x, 0);

  // A second append continues the line, and a taller node lifts the whole line.
  Model c;
  c.ParseMarkup("ab");
  RichNode* a = c.FirstNode();
  c.ParseMarkup("<size=24>c");
  EXPECT_EQ(a->lineTop, 0);
  EXPECT_EQ(a->y, 12);
  EXPECT_EQ(c.LastNode()->x, 12);
  EXPECT_EQ(c.GetNodeCount(), 3);
}

TEST(RichLayout, LineLimitDropsTheFirstLineWithoutMovingOthers) {
  Model m;
  m.SetLineLimit(2);
  m.ParseMarkup("a\nb\n");
  EXPECT_EQ(m.GetLineCount(), 2);
  RichNode* second = m.NodeAtIndex(2);
  const int secondTop = second->lineTop;
  const int firstBottom = m.FirstNode()->Bottom();
  const int height = m.GetContentHeight();
  m.ParseMarkup("c\n");
  EXPECT_EQ(m.GetLineCount(), 2);
  EXPECT_EQ(m.FirstNode(), second);
  EXPECT_EQ(second->lineTop, secondTop);
  EXPECT_EQ(m.GetTopInset(), firstBottom);
  EXPECT_EQ(m.Shown(), "b\nc\n");
  EXPECT_GT(m.GetContentHeight(), 0);
  EXPECT_LT(m.GetContentHeight(), height + 20);
}

TEST(RichLayout, InsertAtTheCaretRemoveAndRelayout) {
  Model m;
  m.ParseMarkup("ad");
  m.SetCaretNode(m.LastNode());
  m.ParseMarkup("bc");
  EXPECT_EQ(m.Shown(), "abcd");
  EXPECT_EQ(m.GetNodeCount(), 4);
  auto n = m.Nodes();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(n[i]->x, 6 * i);
  m.RemoveNodes(n[1], n[3]);
  EXPECT_EQ(m.Shown(), "ad");
  EXPECT_EQ(m.LastNode()->x, 6);
  EXPECT_EQ(m.GetCaretNode(), m.LastNode());
  m.RemoveNodeAt(5);  // beyond the count: nothing
  EXPECT_EQ(m.GetNodeCount(), 2);
  m.HideNodeAt(0);
  m.RelayoutAll();
  EXPECT_EQ(m.LastNode()->x, 0);
  m.ShowAllNodes();
  m.RelayoutAll();
  EXPECT_EQ(m.LastNode()->x, 6);
  EXPECT_EQ(m.GetTextLength(), 2);
}

TEST(RichLayout, HitTestsForTheCaret) {
  Model m;
  m.ParseMarkup("ab\ncd");
  auto n = m.Nodes();  // a b \n c d
  EXPECT_EQ(m.NodeAt(1, 5), n[0]);
  EXPECT_EQ(m.NodeAtCaret(1, 5), n[0]);
  EXPECT_EQ(m.NodeAtCaret(4, 5), n[1]);
  EXPECT_EQ(m.NodeAtCaret(200, 5), n[2]);  // right of the line: its break
  EXPECT_EQ(m.NodeAtCaretEnd(200, 5), n[3]);
  EXPECT_EQ(m.LastOfLine(n[3]), n[4]);
  EXPECT_EQ(m.NodeBelow(13), n[3]);
}

}  // namespace
