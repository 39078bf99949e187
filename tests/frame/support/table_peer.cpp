/*
 * Plays a second user over a real game connection. Host answers the connection's questions about
 * that user with fixed values, and Ear receives its messages and keeps the chat texts. The
 * constructor ties both to the connection before Join can use it.
 */
#include "frame/support/table_peer.h"

#include <cstring>

#include "platform/bytes.h"

namespace {

constexpr int32_t kPeerUser = 2000;
constexpr int32_t kTable = 7;
constexpr int32_t kChair = 0;
constexpr int32_t kChatNotice = 201210;
constexpr int32_t kChatTextAt = 48;

}  // namespace

int32_t TablePeer::Host::GetUserID() { return kPeerUser; }
int32_t TablePeer::Host::GetTableNO() { return kTable; }
int32_t TablePeer::Host::GetChairNO() { return kChair; }
bool TablePeer::Host::GetOwnUserFlags(int32_t* flags) { return *flags = 0, true; }
bool TablePeer::Host::MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) {
  block->fill(0);
  platform::PutLeI32(block->data(), kPeerUser);
  return true;
}

bool TablePeer::Ear::PostNetMessage(QmtNetHeader* header, QmtMessage* message) {
  // The same lock guards Lines(), so a test can read the lines while messages arrive on another
  // thread.
  std::lock_guard<std::mutex> hold(lock_);
  if (message->header.Id() == kChatNotice && message->dataLength > kChatTextAt) {
    const auto* text = reinterpret_cast<const char*>(message->data + kChatTextAt);
    // The length is bounded by the data, so a text without an end byte is not read past it: 60
    // bytes of data leave at most 12 for the text.
    lines_.emplace_back(text, strnlen(text, static_cast<size_t>(message->dataLength) - kChatTextAt));
  }
  // Both records are deleted whatever the message was, so the text has to be copied before this.
  QmtDeleteNetRecords(header, message);
  return true;
}

std::vector<std::string> TablePeer::Ear::Lines() {
  std::lock_guard<std::mutex> hold(lock_);
  return lines_;
}

TablePeer::TablePeer() : connection_(&host_) {
  connection_.SetNotifyThread(&ear_);
  connection_.InitCodec();
}

bool TablePeer::Join(int port, std::string* text) {
  // EnterGame is not tried when Connect fails, and the text then stays as the caller left it.
  return connection_.Connect("local", "127.0.0.1", port, nullptr) && connection_.EnterGame(text);
}

std::vector<std::string> TablePeer::ChatLines() { return ear_.Lines(); }
