/*
 * Builds the side bar's chat lines as mark-up and decides whether the player's own text may go out
 * now. The Format functions keep no state: they wrap names and texts in colour and style tags, and
 * strings handed in pass through EscapeChatText first, so that a tag typed by a player is not read
 * as mark-up. Only ChatSendGate remembers something, the tick of the last rate-limited line that
 * passed.
 */
#include "frame/side_bar_chat.h"

#include <cstdio>

#include "frame/chat_escape.h"
#include "frame/gbk_cut.h"

namespace {

constexpr const char* kMemberBadge = " <m=vq蓝钻>";
constexpr const char* kPrivilegedStyle = "<c=255,e=b,s=240>";
constexpr int kNoticeColour = 255;
constexpr int kLookerColour = 2906200;

std::string Colour(int c) { return "<c=" + std::to_string(c) + ">"; }

std::string PeerBadge(const ChatSender& from, int colour) {
  return std::string(from.member ? kMemberBadge : " ") + Colour(colour);
}

// Tables count from 0 inside and from 1 on screen: 4 gives "第5桌". A negative table gives an empty
// text, so callers can append it without a check.
std::string TableSuffix(int table) {
  return table < 0 ? std::string() : "第" + std::to_string(table + 1) + "桌";
}

}  // namespace

std::string FormatTableChatLine(const ChatSender& from, const std::string& text, const ChatColours& c) {
  // The privileged style brings its own colour and so replaces the peer text colour.
  const std::string style = from.privileged ? kPrivilegedStyle : Colour(c.peerText);
  return PeerBadge(from, c.peerName) + EscapeChatText(from.name) + "说: " + style + EscapeChatText(text) + "\n";
}

std::string FormatRoomChatLine(const ChatSender& from, bool own, const std::string& text,
                               const ChatColours& c) {
  const std::string badge = from.member ? kMemberBadge : " ";
  // Without the privileged style no new tag is opened, so the text keeps the colour of the name
  // before it. The line also ends without a line break, unlike the table chat line.
  const std::string style = from.privileged ? kPrivilegedStyle : "";
  if (own) return badge + Colour(c.own) + "我说: " + style + EscapeChatText(text);
  return badge + Colour(c.peerName) + EscapeChatText(from.name) + "说: " + style + EscapeChatText(text);
}

std::string FormatOwnEcho(const ChatSender& self, const std::string& text, const ChatColours& c) {
  const std::string badge = self.member ? "<m=vq蓝钻>" : " ";
  const std::string style = self.privileged ? kPrivilegedStyle : Colour(c.own);
  // Two tags are open here, the own colour and the style, and each <> ends one.
  return badge + Colour(c.own) + "我说: " + style + EscapeChatText(text) + "<><>\r\n";
}

std::string FormatUserEnterLine(const std::string& displayName, int table) {
  return " " + Colour(kNoticeColour) + EscapeChatText(displayName) + "进入" + TableSuffix(table) + " \r\n";
}

std::string FormatUserLeaveLine(const std::string& displayName, int table) {
  return " " + Colour(kNoticeColour) + EscapeChatText(displayName) + "离开" + TableSuffix(table) + " \r\n";
}

std::string FormatLookerLine(const std::string& displayName, bool enter) {
  return " " + Colour(kLookerColour) + EscapeChatText(displayName) + (enter ? "进入旁观 \r\n" : "退出旁观 \r\n");
}

std::string FormatSafeBoxNoticeLine(int kind, const std::string& userName, int32_t amount, int32_t balance) {
  const std::string who = EscapeChatText(userName);
  const std::string a = std::to_string(amount), b = std::to_string(balance);
  if (kind == 1)
    return " <z=vq系统通知> <c=255>" + who + "<>从保险箱中取出<c=255>" + a + "<>两银子, 现有<c=255>" + b +
           "<>两银子 \r\n";
  if (kind == 2)
    return " <z=vq系统通知> <c=255>" + who + "<>存入<c=255>" + a + "<>两银子到保险箱, 现有<c=255>" + b +
           "<>两银子 \r\n";
  return {};
}

std::string FormatBaseSilverLine(int32_t baseSilver) {
  return " <z=vq系统通知> 当前基础银为<c=255>" + std::to_string(baseSilver) + "<>两 \r\n";
}

std::string FormatWelcomeLine(const std::string& area, const std::string& room, int table) {
  constexpr int kWelcomeColour = 10715996;
  // The <> after the line break ends the area's style, so the position below is plain text.
  std::string line = " 欢迎来到 <s=180,c=" + std::to_string(kWelcomeColour) + ",e=b>" + EscapeChatText(area) +
                     "\r\n<> 您的位置：" + EscapeChatText(room);
  if (table >= 0) line += " " + TableSuffix(table);
  return line + "\r\n";
}

std::string FormatRandomTableLine(int table) {
  // A negative table has no name to show, so it gets a sentence of its own.
  if (table < 0) return " <c=255>随机分桌成功，游戏开始\r\n";
  return " <c=255>您已经被随机分配到" + TableSuffix(table) + "\r\n";
}

std::string FormatTableChangedLine(int table) { return " <c=255>您已经被换到" + TableSuffix(table) + "\r\n"; }

std::optional<std::string> ChatSendGate::Pass(const std::string& text, bool member, bool unlimited,
                                              uint32_t nowTick) {
  // Drops everything from the first NUL, then cuts to the byte limit. With no NUL, find gives npos
  // and substr keeps the whole text. The plain limit of 60 bytes holds 30 two-byte characters.
  std::string cut = CutGbk(text.substr(0, text.find('\0')), member ? kMemberBytes : kPlainBytes);
  if (cut.empty()) return std::nullopt;
  if (!unlimited) {
    // Unsigned subtraction stays right when the tick wraps: from 0xFFFFFF00 to 0x00000100 is 512
    // ms, still too soon. sentOnce_ lets the first line through even at a tick below 2000.
    if (sentOnce_ && nowTick - lastTick_ < kIntervalMs) return std::nullopt;
    // Refused lines return before this, so trying again does not lengthen the wait. Unlimited
    // lines skip both the check and the stamp.
    lastTick_ = nowTick;
    sentOnce_ = true;
  }
  return cut;
}
