// The chat lines of the side bar, as mark-up for the chat view, and the
// gate a line passes before it is sent. Every text that another player
// chose (the line, a nickname, a user name) is escaped before it joins the
// mark-up: a peer can colour, size or link nothing in our view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ChatColours {
  int own = 0;        // the own line (engine global 50013)
  int peerName = 0;   // another player's badge and name (50014)
  int peerText = 0;   // another player's text (50015)
};

struct ChatSender {
  std::string name;  // as the peer chose it; escaped here
  bool member = false;
  bool privileged = false;
};

// Table chat (notification 201210).
std::string FormatTableChatLine(const ChatSender& from, const std::string& text, const ChatColours& c);
// Room message of kind 8; own is true for the own user's line.
std::string FormatRoomChatLine(const ChatSender& from, bool own, const std::string& text,
                               const ChatColours& c);
// The offline echo of the own line.
std::string FormatOwnEcho(const ChatSender& self, const std::string& text, const ChatColours& c);
// Arrivals and departures; table < 0 for a room without table numbers.
std::string FormatUserEnterLine(const std::string& displayName, int table);
std::string FormatUserLeaveLine(const std::string& displayName, int table);
std::string FormatLookerLine(const std::string& displayName, bool enter);
// Safe-box notice: kind 1 take, 2 save, other kinds an empty text.
std::string FormatSafeBoxNoticeLine(int kind, const std::string& userName, int32_t amount, int32_t balance);

// The base silver line of a safe-box notice.
std::string FormatBaseSilverLine(int32_t baseSilver);
// The welcome line when the game data arrives; table < 0 for a room without
// table numbers. Area and room names come from the server and are escaped.
std::string FormatWelcomeLine(const std::string& area, const std::string& room, int table);
// Placed at a table by the server (random seating) or moved to another.
std::string FormatRandomTableLine(int table);
std::string FormatTableChangedLine(int table);

// Rate and length rules of the own chat.
class ChatSendGate {
 public:
  static constexpr size_t kMemberBytes = 250;
  static constexpr size_t kPlainBytes = 60;
  static constexpr uint32_t kIntervalMs = 2000;

  // The text to send (cut on a whole GBK character), or nothing when it is
  // empty or comes too soon; unlimited users pass any time. A line that
  // passes stores the tick.
  std::optional<std::string> Pass(const std::string& text, bool member, bool unlimited, uint32_t nowTick);

 private:
  uint32_t lastTick_ = 0;
  bool sentOnce_ = false;
};
