// The link between this program and the game hall: window handles that other
// processes can reach, posted messages and copy-data records with a reply.
//
// Each handle owner listens on a Unix SOCK_SEQPACKET socket at
// <HallDirectory()>/wnd-<handle>; the folder is the owner's only (0700) and a
// peer of another uid is refused (SO_PEERCRED). A frame is 36 bytes of
// little-endian words and its data: magic "HLNK", kind, sequence, target,
// sender, message id, wParam, lParam (the copy-data id for copy data), data
// length; at most 64 KiB in all. Posting never blocks; copy data waits for
// the reply of the same sequence up to its time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using HallHandle = uint32_t;

inline constexpr uint32_t kHallMagic = 0x4B4E4C48;  // "HLNK" as bytes
inline constexpr size_t kHallHeadSize = 36;
inline constexpr size_t kHallFrameMax = 65536;
inline constexpr size_t kHallDataMax = kHallFrameMax - kHallHeadSize;

enum HallFrameKind : uint32_t {
  kHallPost = 1,
  kHallCopyData = 2,
  kHallCopyDataReply = 3,
};

struct HallFrame {
  uint32_t kind = kHallPost;
  uint32_t sequence = 0;
  HallHandle target = 0;
  HallHandle sender = 0;
  uint32_t message = 0;
  uint32_t wparam = 0;
  uint32_t lparam = 0;  // the copy-data id of copy data, the result of a reply
  std::vector<uint8_t> data;
};

// Who is at the other end of a connection, as the kernel tells it.
struct HallPeer {
  int pid = 0;
  uint32_t uid = 0;
};

std::vector<uint8_t> EncodeHallFrame(const HallFrame& frame);
// False for a wrong magic or kind, a data length other than the bytes that
// follow the head, or more than kHallFrameMax bytes.
bool DecodeHallFrame(const uint8_t* bytes, size_t n, HallFrame& out);

// $XDG_RUNTIME_DIR/zorp-hall; else <WritableDir()>tmp/zorp-hall when ZORP_HOME
// is set (tests), else /tmp/zorp-hall-<uid>: one folder for hall and client.
std::string HallDirectory();
std::string HallEndpointPath(HallHandle handle);

// A handle of this process that the hall link reaches. The handler runs on
// the endpoint's own thread, one frame at a time in arrival order; for copy
// data its result goes back in the reply. Frames of a peer with another uid
// never reach it.
class HallEndpoint {
 public:
  using Handler = std::function<uint32_t(const HallFrame& frame, const HallPeer& peer)>;
  // A refused peer or frame, in words for the log.
  using RefusalLog = std::function<void(const std::string& what)>;

  HallEndpoint();
  ~HallEndpoint();
  HallEndpoint(const HallEndpoint&) = delete;
  HallEndpoint& operator=(const HallEndpoint&) = delete;

  // Listens under the wanted handle, or a fresh random one when 0. False when
  // the folder or socket cannot be made (or the wanted handle is taken).
  bool Open(Handler handler, HallHandle wanted = 0, RefusalLog log = nullptr);
  // Stops the thread and removes the socket file; no handler runs afterwards.
  void Close();
  HallHandle Handle() const;
  bool IsOpen() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Sends one post; false at once when the target does not take it.
bool HallPost(HallHandle target, HallHandle sender, uint32_t message, uint32_t wparam, uint32_t lparam,
              const void* data = nullptr, size_t n = 0);
// Sends copy data and waits up to timeoutMs for the reply; false when the
// target is absent, the send fails or no reply came in time.
bool HallSendCopyData(HallHandle target, HallHandle sender, uint32_t wparam, uint32_t id, const void* data,
                      size_t n, uint32_t timeoutMs, uint32_t* result = nullptr);
// The handle's endpoint accepts a connection.
bool HallWindowExists(HallHandle handle);
// The process that listens at the handle, as the kernel reports it; 0 when
// nothing listens there or it runs under another uid.
int HallEndpointPid(HallHandle handle);

}  // namespace platform
