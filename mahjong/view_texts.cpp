/*
 * Builds the marked-up chat lines of the table as byte strings ready for the chat view. The line
 * functions share Format for the printf work and pass each name through EscapeMarkup first;
 * numbers go in as they are. Nothing is kept between calls, so any line can be built at any time.
 */
#include "mahjong/view_texts.h"

#include <cstdio>

namespace mahjong {

namespace {

constexpr uint32_t kGrey = 8421504;
constexpr uint32_t kSeeCardsColour = 2906200;
constexpr uint32_t kHeaderColour = 0xff0000;

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0) return {};
  // snprintf returns the length the whole text would need, so a longer line is cut to the 511
  // bytes that fit.
  return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

}  // namespace

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // "a<b" becomes "a#<b", and a lone '#' becomes "##".
    if (c == '#' || c == '<' || c == '>') out += '#';
    out += c;
  }
  return out;
}

std::string PlayerReadyLine(std::string_view name) {
  return Format("<c=%u> %s 已经开始\r\n", kGrey, EscapeMarkup(name).c_str());
}

std::string PlayerOfflineLine(std::string_view nickname) {
  return Format(" <z=vq系统通知> <c=%d>%s掉线了!\r\n", 0, EscapeMarkup(nickname).c_str());
}

std::string PlayerBackLine(uint32_t colour, std::string_view nickname) {
  return Format(" <z=vq系统通知> <c=%u>%s重新回到了游戏!\r\n", colour, EscapeMarkup(nickname).c_str());
}

std::string AskSeeCardsLine(std::string_view watched) {
  return Format(" <c=%u>请求%s给我看牌\r\n", kSeeCardsColour, EscapeMarkup(watched).c_str());
}

std::string ShowCardsPermissionLine(std::string_view player, bool allow, std::string_view looker) {
  return Format(" <c=%u>%s%s%s看牌 \r\n", kSeeCardsColour, EscapeMarkup(player).c_str(), allow ? "允许" : "禁止",
                EscapeMarkup(looker).c_str());
}

std::string RoundHeaderLines(int table, int hand, bool silverRoom, int base) {
  std::string s = Format("\r\n<c=%u><size=16><第%d桌,第%d局>\r\n", kHeaderColour, table, hand);
  if (silverRoom) s += Format("\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n", hand, base);
  else s += Format("\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n", hand, base);
  return s;
}

std::string AutoPlayWaitLine(uint32_t stoppedAt, uint32_t now) {
  const uint32_t since = now - stoppedAt;  // wraps with the tick counter
  if (since >= kAutoPlayPauseMs) return {};
  // Rounds up so that the last moments read 1 and not 0: 2500 ms after the stop gives 2500 / 1000
  // + 1 = 3, and 4999 ms gives 1.
  const uint32_t seconds = (kAutoPlayPauseMs - since) / 1000 + 1;
  return Format(" <z=vq系统通知> #b您还需要%u秒才能再次开启托管功能!\r\n", seconds);
}

}  // namespace mahjong
