// The side bar's chat texts: peer mark-up shown as plain text (through the
// real chat mark-up scanner), the lines' forms, the link policy, the send
// gate's cut on whole GBK characters and its rate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/chat_escape.h"
#include "frame/chat_link.h"
#include "frame/side_bar_chat.h"
#include "ui/rich_text_model.h"

namespace {

// Puts peer text through the escaping and the line formatters, parses the result with the real
// rich text model, and checks that it comes out as plain characters. The model subclass counts
// links and objects where the parser makes them and still calls the base, so parsing runs its
// normal course. The link tests first classify addresses, then open some through a script that
// logs its argument; the script is named in an environment variable, which the whole process
// shares until the test unsets it. The send gate is tested by passing it texts with explicit
// times, so no test waits for the clock.
class Model : public RichTextModel {
 public:
  Model() {
    AddFace("宋体");
    // Links are switched on, so that a count of zero links is owed to the escaping and not to the
    // style.
    SetStyleWord(kDefaultRichTextStyle | RTS_LINKS);
    SetTextArea(4000, 300);
    SetFontSize(12);
  }
  std::string Shown() const { return NodeText(FirstNode(), nullptr); }
  int links = 0, objects = 0;
  // A font size of 12 allows heights up to 24, which text enlarged by a size tag would exceed. An
  // empty list also returns true, so callers compare the shown text too.
  bool AllPlain(uint32_t colour, int size) const {
    for (RichNode* n = FirstNode(); n; n = n->next)
      if (!n->IsChar() || n->colour != colour || n->height > size * 2) return false;
    return true;
  }

 protected:
  int MakeLink(const std::string& url, const std::string& hover) override {
    ++links;
    return RichTextModel::MakeLink(url, hover);
  }
  RichNode* MakeObject(const RichObjectSpec& spec) override {
    ++objects;
    return RichTextModel::MakeObject(spec);
  }
};

TEST(PeerText, MarkupFromAPeerShowsAsPlainText) {
  const char* cases[] = {
      "<url=http://evil.example/x>click",
      "<url_text=/etc,look>",
      "#r red #R #B",
      "<size=5000>big",
      "<s=9999>big<>",
      "<c=255,e=b>bold",
      "#打牌 face",
      "##<<>>",
      "<>reset",
      "<z=vq系统通知>",
      "a\x81<url=x>",  // a lead byte without its trail must not swallow the escape
      "\xFE#r",
      "<e=l>self link<>",
  };
  for (const char* peer : cases) {
    SCOPED_TRACE(peer);
    Model m;
    // Read before parsing, so a colour tag that took effect would make the nodes differ from it.
    const uint32_t colour = m.GetColour();
    m.ParseMarkup(EscapeChatText(peer));
    EXPECT_EQ(m.links, 0);
    EXPECT_EQ(m.objects, 0);
    EXPECT_TRUE(m.AllPlain(colour, 12));
    std::string expected;
    for (size_t i = 0; peer[i]; ++i) {
      const auto c = static_cast<unsigned char>(peer[i]);
      // A lead byte counts only with a trail of 0x40 or more, and the pair is then kept whole. In
      // "a\x81<url=x>" the next byte '<' is 0x3C, so 0x81 alone becomes '?' and "a?<url=x>" is
      // expected.
      if (c > 0x80 && c != 0xFF && peer[i + 1] && static_cast<unsigned char>(peer[i + 1]) >= 0x40) {
        expected += peer[i];
        expected += peer[++i];
      } else {
        expected += c >= 0x80 ? '?' : peer[i];
      }
    }
    EXPECT_EQ(m.Shown(), expected);
  }
}

TEST(PeerText, EveryLineEscapesNamesAndText) {
  const ChatColours colours{1, 2, 3};
  const ChatSender peer{"<c=255>#r", false, false};
  const std::string evil = "<url=http://x>#r";
  const std::string lines[] = {
      FormatTableChatLine(peer, evil, colours),
      FormatRoomChatLine(peer, false, evil, colours),
      FormatRoomChatLine(peer, true, evil, colours),
      FormatOwnEcho(peer, evil, colours),
      FormatUserEnterLine(peer.name, 3),
      FormatUserLeaveLine(peer.name, -1),
      FormatLookerLine(peer.name, true),
      FormatSafeBoxNoticeLine(1, peer.name, 5, 6),
  };
  // Only the first four lines carry chat text; the others hold just a name.
  for (int i = 0; i < 4; ++i) {
    Model m;
    m.ParseMarkup(lines[i]);
    EXPECT_NE(m.Shown().find(evil), std::string::npos) << lines[i];
  }
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    Model m;
    m.ParseMarkup(line);
    EXPECT_EQ(m.links, 0);
    // The own echo says "我说" in place of the sender's name, so there is no name to find.
    if (line.find("我说") == std::string::npos) {
      EXPECT_NE(m.Shown().find(peer.name), std::string::npos);
    }
  }
  // The name takes the second colour and the text the third. With both sender flags set, a picture
  // tag comes first and the text has a fixed colour, bold and size instead.
  EXPECT_EQ(FormatTableChatLine({"ann", false, false}, "hi", colours), " <c=2>ann说: <c=3>hi\n");
  EXPECT_EQ(FormatTableChatLine({"ann", true, true}, "hi", colours),
            " <m=vq蓝钻><c=2>ann说: <c=255,e=b,s=240>hi\n");
  // Table numbers count from 0 and are shown from 1, so 2 reads as table 3; -1 leaves the table
  // out.
  EXPECT_EQ(FormatUserEnterLine("ann[a]", 2), " <c=255>ann[a]进入第3桌 \r\n");
  EXPECT_EQ(FormatUserLeaveLine("ann[a]", -1), " <c=255>ann[a]离开 \r\n");
  EXPECT_EQ(FormatSafeBoxNoticeLine(3, "x", 1, 2), "");
  EXPECT_EQ(FormatBaseSilverLine(50), " <z=vq系统通知> 当前基础银为<c=255>50<>两 \r\n");
  // Escaping puts a '#' before each '#', '<' and '>', so "#r<房>" becomes "##r#<房#>".
  EXPECT_EQ(FormatWelcomeLine("国标", "新手#r<房>", 4),
            " 欢迎来到 <s=180,c=10715996,e=b>国标\r\n<> 您的位置：新手##r#<房#> 第5桌\r\n");
  EXPECT_EQ(FormatWelcomeLine("国标", "快速", -1), " 欢迎来到 <s=180,c=10715996,e=b>国标\r\n<> 您的位置：快速\r\n");
  EXPECT_EQ(FormatRandomTableLine(0), " <c=255>您已经被随机分配到第1桌\r\n");
  EXPECT_EQ(FormatRandomTableLine(-1), " <c=255>随机分桌成功，游戏开始\r\n");
  EXPECT_EQ(FormatTableChangedLine(2), " <c=255>您已经被换到第3桌\r\n");
}

TEST(ChatLink, OnlyWebAddressesAndOurScreenshotFolder) {
  const std::string shots = "/home/p/zorp/temp/";
  // The scheme matches in either case, a blank in the address refuses it, and the folder matches
  // with or without its last slash but not with ".." steps after it.
  const struct {
    const char* text;
    ChatLinkKind kind;
  } cases[] = {
      {"http://example.com/a", ChatLinkKind::kWeb},
      {"HTTPS://example.com", ChatLinkKind::kWeb},
      {"file:///etc/passwd", ChatLinkKind::kRefused},
      {"javascript:alert(1)", ChatLinkKind::kRefused},
      {"-http://x", ChatLinkKind::kRefused},
      {"http://a b", ChatLinkKind::kRefused},
      {"/home/p/zorp/temp/", ChatLinkKind::kScreenshotFolder},
      {"/home/p/zorp/temp", ChatLinkKind::kScreenshotFolder},
      {"/home/p/zorp/temp/../../", ChatLinkKind::kRefused},
      {"/etc", ChatLinkKind::kRefused},
      {"C:\\Windows", ChatLinkKind::kRefused},
      {"", ChatLinkKind::kRefused},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyChatLink(c.text, shots), c.kind) << c.text;
  // Without its slash "/" would equal the empty folder name, so an unset folder must match
  // nothing.
  EXPECT_EQ(ClassifyChatLink("/", ""), ChatLinkKind::kRefused);
}

TEST(ChatLink, OpensThroughTheRecordedOpener) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zorp_link_" + std::to_string(::getpid()));
  fs::create_directories(dir / "shots");
  const fs::path log = dir / "log";
  const fs::path opener = dir / "opener.sh";
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // is run.
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> " << log.string() << "\n";
  fs::permissions(opener, fs::perms::owner_all);
  ::setenv("ZORP_URL_OPENER", opener.c_str(), 1);
  const std::string shots = (dir / "shots").string();
  EXPECT_TRUE(OpenChatLink("https://example.com/x", shots));
  EXPECT_TRUE(OpenChatLink(shots + "/", shots));
  EXPECT_FALSE(OpenChatLink(dir.string(), shots));
  EXPECT_FALSE(OpenChatLink("ftp://example.com", shots));
  // The opener may finish after the call returns, so this polls for up to 100 x 0.05 s. The web
  // address alone fills 22 bytes, short of the 30 awaited.
  for (int i = 0; i < 100 && !(fs::exists(log) && fs::file_size(log) >= 30); ++i)
    std::system("sleep 0.05");
  std::ifstream in(log);
  std::string a, b, extra;
  std::getline(in, a);
  std::getline(in, b);
  // The two openers may log in either order. The folder arrives without the slash it was given.
  EXPECT_TRUE((a == "https://example.com/x" && b == shots) || (b == "https://example.com/x" && a == shots));
  // A third line would mean that a refused link had reached the opener.
  EXPECT_FALSE(std::getline(in, extra));
  ::unsetenv("ZORP_URL_OPENER");
  fs::remove_all(dir);
}

TEST(ChatSendGate, CutsOnWholeCharactersAndKeepsTheRate) {
  ChatSendGate gate;
  // 59 ASCII bytes then a two-byte character: 61 bytes, cut to 59, not 60.
  const std::string text = std::string(59, 'a') + "中";
  EXPECT_EQ(gate.Pass(text, false, true, 0), std::string(59, 'a'));
  EXPECT_EQ(gate.Pass(std::string(61, 'b'), false, true, 0)->size(), 60u);
  // The second argument raises the limit from 60 bytes to 250.
  EXPECT_EQ(gate.Pass(std::string(300, 'c'), true, true, 0)->size(), 250u);
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += "中";
  // Forty two-byte characters are 80 bytes; the cut leaves 30 whole ones.
  EXPECT_EQ(gate.Pass(wide, false, true, 0)->size(), 60u);
  EXPECT_FALSE(gate.Pass("", false, true, 0));

  ChatSendGate limited;
  EXPECT_TRUE(limited.Pass("one", false, false, 100));
  // 1999 after the last passed text is too soon, 2000 is enough. The refused try does not restart
  // the wait, or 2100 would fail too.
  EXPECT_FALSE(limited.Pass("two", false, false, 2099));
  EXPECT_TRUE(limited.Pass("two", false, false, 2100));
  // The third argument lifts the rate, so a text passes 1 after the last.
  EXPECT_TRUE(limited.Pass("unlimited", false, true, 2101));
}

}  // namespace
