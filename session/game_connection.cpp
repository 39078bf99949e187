/*
 * Carries a game client's requests to its server over one socket, reached directly or through a
 * proxy tunnel whose socket is taken over once it is open. Connect has to succeed first; after
 * that a method packs ids and settings read from the host application into a little-endian body
 * and hands it to Request, mostly through Ask (waits for the reply) or SendOnly (does not).
 * Replies come back as a result code plus bytes, which the methods turn into a bool, a message for
 * the player and calls on the host application. Answered requests also feed the response-time
 * counters that ReportNetStats sends and empties.
 */
#include "session/game_connection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/qmt_log.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "rules/play_ids.h"

namespace {

// The chat records hold 61 bytes of text: cut on a whole GBK character so
// the peers never receive half of one.
std::string ChatField(const std::string& text) {
  // The text fields are 62 bytes wide, so a limit of 61 leaves at least one zero byte after the
  // text.
  constexpr size_t kChatBytes = 61;
  size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    const size_t step = platform::IsGbkLead(text[i]) ? 2 : 1;
    // Stops before a character that would cross the limit: after 60 single bytes a two-byte
    // character would end at 62, so the result stays at 60 bytes. The second test drops a lead
    // byte that ends the text without its partner.
    if (i + step > kChatBytes || i + step > text.size()) break;
    i += step;
  }
  return text.substr(0, i);
}

constexpr int kConnectSeconds = 10;
constexpr uint32_t kGreetingWaitMs = 10000;
// How long a wait with a hook sleeps between two calls of it.
constexpr uint32_t kWaitSliceMs = 10;
constexpr size_t kMachineIdSize = 32;
constexpr size_t kSettingTextMax = 31;

// One row of the lookup tables below. The lookups scan linearly and take the first match, so a
// repeated code would hide the later row.
struct CodeText {
  int32_t code;
  const char* text;
};

constexpr CodeText kResultTexts[] = {
    {1000, "对象不存在。"},
    {1001, "对象已存在。"},
    {1010, "请求处理失败。"},
    {10000, "不支持的请求。"},
    {210008, "用户认证失败。"},
    {210010, "游戏还没有准备好,请稍候再旁观。"},
    {210020, "没有空余的旁观位置。"},
    {210060, "进入游戏失败，请重新开始。"},
    {210070, "进入游戏失败，请重新开始。"},
    {210078, "进入游戏失败，请重新开始。"},
    {210535, "进入游戏失败，请重新开始。"},
    {1030, "请求处理超时。"},
    {1031, "与服务器连接断开。"},
};

// Kept apart from kResultTexts because the lookups differ: a code absent here gets a general
// failure text, while a code absent there leaves the caller's text as it was.
constexpr CodeText kPlatformTexts[] = {
    {50998, "服务器繁忙！"},
    {60017, "该功能暂不支持。"},
    {60019, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {60023, "与服务器连接已经断开。"},
    {60027, "请求失败，请您重新登录大厅进行身份验证。"},
    {60038, "用户名位数不正确。"},
    {60039, "请先登录游戏大厅。"},
    {60040, "对不起，此房间已关闭，请到别的房间。"},
    {60050, "该房间暂时关闭，请换一个房间。"},
    {60078, "房间未开放。"},
    {60101, "帐户已被禁用，请与管理员联系。"},
};

// Match-entry results that the application acts on.
constexpr int32_t kMatchResults[] = {210500, 210521, 210530, 210531, 210533, 210534,
                                     210536, 210537, 210538, 210539, 210540};

constexpr char kNoObject[] = "对象不存在。";
constexpr char kNoEnterReply[] = "服务器未回应登入请求!";

// Grows the vector when the word does not fit, so a wrong offset lengthens the body that is sent
// instead of failing. Bodies are therefore created at full size first.
void Put(std::vector<uint8_t>& b, size_t at, int32_t v) {
  if (at + 4 > b.size()) b.resize(at + 4, 0);
  platform::PutLeI32(b.data() + at, v);
}
// Has no bounds check, unlike Put: the caller guarantees that at + 4 lies inside the buffer.
void PutArray(uint8_t* b, size_t at, int32_t v) { platform::PutLeI32(b + at, v); }
// A reply too short for the word reads as 0, which cannot be told from a real 0. Callers for whom
// that matters check the size first.
int32_t WordOf(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? platform::GetLeI32(b.data() + at) : 0;
}

// A text into a fixed field: cut to the field, zero after it.
void PutText(uint8_t* field, size_t size, const std::string& text) {
  // The size must be the true room left in the body, since nothing here checks it. A text as long
  // as the field fills it completely and leaves no terminating zero.
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size));
}

// The format has to match the overload's arguments exactly, as snprintf cannot check them. Output
// beyond 511 bytes is cut and still terminated.
std::string Format(const char* format, int32_t a) {
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), format, a);
  return buffer;
}

// Also serves formats that hold only %s: callers then pass 0 for the number, which snprintf
// ignores, because no overload takes a string alone.
std::string Format(const char* format, const std::string& s, int32_t a) {
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), format, s.c_str(), a);
  return buffer;
}

std::string Format(const char* format, const std::string& s, int32_t a, int32_t b) {
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), format, s.c_str(), a, b);
  return buffer;
}

}  // namespace

// ---- statistics -------------------------------------------------------------------

void ResponseStats::Add(uint32_t ms) {
  ++count_;
  total_ += ms;
  maximum_ = std::max(maximum_, ms);
}

// Reading empties the counters, so each call covers only the answers since the previous one. Times
// of 100, 200 and 600 ms give an average of 300 and a maximum of 600; a second call straight after
// gives 0 and 0. The average is capped in 64 bits before it is narrowed.
void ResponseStats::Take(uint32_t* average, uint32_t* maximum) {
  *average = count_ ? static_cast<uint32_t>(std::min<int64_t>(total_ / count_, kCapMs)) : 0;
  *maximum = count_ ? std::min(maximum_, kCapMs) : 0;
  total_ = 0;
  count_ = 0;
  maximum_ = 0;
}

// ---- set-up ------------------------------------------------------------------------

CGameConnection::CGameConnection(GameConnectionHost* host)
    : CQmtSocket(nullptr, 0, 0, 0, 1, QMT_MAX_PART_LENGTH),
      host_app_(host),
      key_(QmtDefaultPacketKey()),
      proxy_(std::make_unique<CProxyConnectSocket>()) {}

// The wait hooks hold a pointer to this object, so the tunnel is destroyed and the socket closed
// here, while the other members still exist.
CGameConnection::~CGameConnection() {
  proxy_.reset();
  Close();
}

void CGameConnection::InitCodec() { SetCodec(key_.data(), 128, QMT_CIPHER_AES, 0); }

void CGameConnection::Disconnect() {
  proxy_->Close();
  Close();
}

// A key missing from the PROXY section falls back to the default given here, so without "Need" the
// connection is direct. The values have no effect on an open connection; Connect reads them.
void CGameConnection::LoadProxySettings(const std::string& iniPath) {
  auto text = [&](const char* key) {
    std::string v = platform::IniReadString(iniPath, "PROXY", key, "");
    if (v.size() > kSettingTextMax) v.resize(kSettingTextMax);
    return v;
  };
  SetProxy(platform::IniReadInt(iniPath, "PROXY", "Need", 0), platform::IniReadInt(iniPath, "PROXY", "Sock", PROXY_SOCKS5),
           text("Host"), platform::IniReadInt(iniPath, "PROXY", "Port", 1080), text("User"), text("pwd"));
}

void CGameConnection::SetProxy(int need, int kind, const std::string& host, int port, const std::string& user,
                               const std::string& password) {
  proxyNeed_ = need;
  proxyKind_ = kind;
  proxyHost_ = host.substr(0, kSettingTextMax);
  proxyPort_ = port;
  proxyUser_ = user.substr(0, kSettingTextMax);
  proxyPassword_ = password.substr(0, kSettingTextMax);
}

// Installs one callback for both kinds of wait, the proxy tunnel's and the socket's. It is called
// repeatedly during a wait, and returning false abandons that wait. An empty function removes it
// from both.
void CGameConnection::SetWaitHook(std::function<bool()> keepWaiting) {
  if (!keepWaiting) {
    SetWaitPump({});
    proxy_->SetMessagePump(-1, {}, 0);
    return;
  }
  // Records that the caller ended the wait, which Connect needs to tell a cancelled attempt from a
  // proxy failure. The lambda is copied for the second wait, so state that keepWaiting holds by
  // value is not shared between the two.
  auto hook = [this, keepWaiting = std::move(keepWaiting)] {
    if (keepWaiting()) return true;
    givenUp_ = true;
    return false;
  };
  // The tunnel's wait gives up on false by itself; the socket's once closed.
  proxy_->SetMessagePump(-1, hook, static_cast<int>(kWaitSliceMs));
  SetWaitPump(
      [this, hook] {
        if (!hook()) Close();
      },
      kWaitSliceMs);
}

// Drops the current connection, then opens a new one, through the proxy if one is set. proxyFailed
// is set only when the tunnel could not be opened; if the tunnel opens but the greeting exchange
// fails, the result is false with proxyFailed still false.
bool CGameConnection::Connect(const std::string& serverName, const std::string& host, int port, bool* proxyFailed) {
  if (proxyFailed) *proxyFailed = false;
  if (IsAwaitedHere()) {
    // From the hook of a request that waits on this connection: closing it
    // for a new one would end that request under its feet.
    QmtLog("a connect from inside a request that waits on the game server is refused");
    return false;
  }
  // Must be cleared before each attempt: a flag left from an earlier cancelled wait would hide a
  // real proxy failure.
  givenUp_ = false;
  Close();
  int ok = 0;
  if (proxyNeed_) {
    // The ranges are checked before the casts to 16 bits, where 65536 would silently become 0. A
    // port out of range takes the same exit as a tunnel that fails.
    if (port <= 0 || port > 65535 || proxyPort_ <= 0 || proxyPort_ > 65535 ||
        !proxy_->ConnectWithTimeout(host, static_cast<uint16_t>(port), proxyKind_, proxyHost_,
                                    static_cast<uint16_t>(proxyPort_), proxyUser_, proxyPassword_,
                                    kConnectSeconds)) {
      // A wait given up by its caller is no refusal of the proxy.
      if (proxyFailed) *proxyFailed = !givenUp_;
      return false;
    }
    // The tunnel gives up its socket and this object goes on with it. From here the greeting and
    // its time limit are the same as on the direct path.
    ok = AttachConnected(proxy_->Detach(), sink_, 0, QMT_GREETING, QMT_GREETING_LENGTH, kGreetingWaitMs);
  } else {
    ok = CQmtSocket::Connect(host.c_str(), port, kConnectSeconds, sink_, 0, QMT_GREETING, QMT_GREETING_LENGTH,
                             kGreetingWaitMs);
  }
  // The port and names below are stored only on success, so after a failed attempt they still
  // describe the last connection that was made.
  if (!ok) return false;
  port_ = port;
  serverName_ = serverName.substr(0, kSettingTextMax);
  host_ = host.substr(0, kSettingTextMax);
  return true;
}

// ---- the request -------------------------------------------------------------------------

int CGameConnection::GetRequestTimeout(int32_t id) const {
  if (id == 200110 || id == 201220) return 30;
  if (id == 201001) return 15;
  if (id == 201130 || id > 220000) return 5;
  return 10;
}

// An unknown code leaves the text untouched, so a caller who needs a message for every code sets
// one itself or uses GetPlatformResultText.
void CGameConnection::GetResultText(std::string* text, int32_t code) const {
  for (const CodeText& c : kResultTexts)
    if (c.code == code) {
      *text = c.text;
      return;
    }
}

// Always writes a text, replacing what Request may have put there.
void CGameConnection::GetPlatformResultText(std::string* text, int32_t code) const {
  for (const CodeText& c : kPlatformTexts)
    if (c.code == code) {
      *text = c.text;
      return;
    }
  *text = "操作失败！";
}

// The single way out for every request here. With wait set, true means only that some reply
// arrived; whether the server agreed is in code. Without it, true means the message was sent.
// length is the body size going in and, after a reply, the reply's size coming out, so a caller
// cannot reuse it unchanged for a second request.
bool CGameConnection::Request(std::string* text, int32_t id, int32_t* length, const uint8_t* body,
                              int32_t* code, std::vector<uint8_t>* reply, int wait) {
  std::string localText;
  int32_t localCode = 0, localLength = 0;
  // Missing outputs are pointed at locals so that the paths below can write without testing for
  // null.
  text = text ? text : &localText;
  code = code ? code : &localCode;
  length = length ? length : &localLength;
  if (!IsConnected()) {
    *code = kCodeDisconnected;
    *text = "与服务器连接断开。";
    return false;
  }
  QmtNetHeader delivery;
  delivery.socket = GetSocket();
  delivery.replyWanted = wait ? 1 : 0;
  QmtMessage request;
  request.header.SetId(id);
  // A length without bytes sends nothing rather than reading from null.
  request.dataLength = body ? std::max<int32_t>(*length, 0) : 0;
  request.data = request.dataLength ? const_cast<uint8_t*>(body) : nullptr;
  QmtMessage answer;
  int timedOut = 0;
  const uint32_t start = platform::TickCount();
  const int sent = SendRequest(delivery, request, wait ? &answer : nullptr, &timedOut,
                               static_cast<uint32_t>(GetRequestTimeout(id)) * 1000u, 0, 0, 1);
  // The bytes belong to the caller. The pointer is dropped before any return below, so the message
  // never outlives the call while pointing at them.
  request.data = nullptr;  // borrowed
  if (!sent) {
    if (timedOut) {
      *code = kCodeTimedOut;
      *text = "请求处理超时。";
    } else {
      // A request that never left is a definite failure, not the last result.
      *code = kCodeFailed;
      *text = "请求发送失败。";
    }
    return false;
  }
  // Leaves before the statistics: only answered requests are timed, and neither one-way messages
  // nor timeouts count.
  if (!wait) return true;
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives 32
  // ms.
  stats_.Add(platform::TickCount() - start);
  *length = answer.dataLength;
  *code = answer.header.Id();
  // The bytes are copied out because the answer is freed on the next line; a negative length
  // yields an empty reply.
  if (reply) reply->assign(answer.data, answer.data + std::max<int32_t>(answer.dataLength, 0));
  QmtFreeMessage(&answer);
  GetResultText(text, *code);
  return true;
}

// Builds the common start of table requests: user, room, table and chair as four words, then zeros
// up to the wanted size. The size is raised to at least 16 because PutArray does not check its
// bounds. Callers put their own fields from offset 16 on.
std::vector<uint8_t> CGameConnection::TableHead(size_t total) const {
  std::vector<uint8_t> b(std::max<size_t>(total, 16), 0);
  PutArray(b.data(), 0, host_app_->GetUserID());
  PutArray(b.data(), 4, host_app_->GetRoomID());
  PutArray(b.data(), 8, host_app_->GetTableNO());
  PutArray(b.data(), 12, host_app_->GetChairNO());
  return b;
}

// Remembers the outcome in lastSendOk_ because ReportNetStats returns nothing and
// ReportNetStatsIfDue still has to pass the result on.
bool CGameConnection::SendOnly(int32_t id, const std::vector<uint8_t>& body) {
  int32_t length = static_cast<int32_t>(body.size());
  lastSendOk_ = Request(nullptr, id, &length, body.data(), nullptr, nullptr, 0);
  return lastSendOk_;
}

// True for any reply, refusals included, so callers must go on to test the code.
bool CGameConnection::Ask(std::string* text, int32_t id, const std::vector<uint8_t>& body, int32_t* code,
                          std::vector<uint8_t>* reply) {
  int32_t length = static_cast<int32_t>(body.size());
  return Request(text, id, &length, body.data(), code, reply, 1);
}

// ---- enter and version ----------------------------------------------------------------------

bool CGameConnection::CheckVersion(std::string* text, int* requiredMajor, int* requiredMinor) {
  std::vector<uint8_t> reply;
  int32_t code = 0;
  // No reply and a reply too short for two words are treated alike, and the message from Request
  // is replaced.
  if (!Ask(text, 201001, {}, &code, &reply) || reply.size() < 8) {
    *text = "服务器繁忙，请稍候再试。";
    return false;
  }
  const int major = WordOf(reply, 0), minor = WordOf(reply, 4);
  const int ownMajor = host_app_->GetVersionMajor(), ownMinor = host_app_->GetVersionMinor();
  if (major == ownMajor && minor == ownMinor) return true;
  if (ownMajor < major) {
    *text = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
    if (requiredMajor) *requiredMajor = major;
  } else if (ownMajor > major) {
    *text = "服务正在更新中，请稍候再试。";
  } else if (ownMinor < minor) {
    *text = "您的游戏程序需要更新。";
    if (requiredMinor) *requiredMinor = minor;
  } else {
    *text = "服务正在更新中，请稍候再试。";
  }
  return false;
}

// Fails when the host application cannot supply the user's own flags. Bytes without a field stay
// zero from the fill. The machine id takes 24 to 55, so the watcher flag follows directly at 56.
bool CGameConnection::MakeLoginBlock(std::array<uint8_t, 108>* block) {
  int32_t flags = 0;
  if (!host_app_->GetOwnUserFlags(&flags)) return false;
  block->fill(0);
  uint8_t* b = block->data();
  PutArray(b, 0, host_app_->GetUserID());
  PutArray(b, 4, flags);
  PutArray(b, 8, host_app_->GetGameID());
  PutArray(b, 12, host_app_->GetRoomID());
  PutArray(b, 16, host_app_->GetTableNO());
  PutArray(b, 20, host_app_->GetChairNO());
  PutText(b + 24, kMachineIdSize, host_app_->GetMachineId());
  PutArray(b, 56, host_app_->IsLookOn() ? 1 : 0);
  PutArray(b, 72, host_app_->GetQuickCatchOption());
  PutArray(b, 88, host_app_->GetRoomBlockWord(304));
  return true;
}

// Not the same layout as MakeLoginBlock: an extra word at 12 moves the room, table, chair, machine
// id and watcher flag four bytes further on.
bool CGameConnection::MakeMatchLoginBlock(std::array<uint8_t, 176>* block) {
  int32_t flags = 0;
  if (!host_app_->GetOwnUserFlags(&flags)) return false;
  block->fill(0);
  uint8_t* b = block->data();
  PutArray(b, 0, host_app_->GetUserID());
  PutArray(b, 4, flags);
  PutArray(b, 8, host_app_->GetGameID());
  PutArray(b, 12, host_app_->GetTableInfoWord());
  PutArray(b, 16, host_app_->GetRoomID());
  PutArray(b, 20, host_app_->GetTableNO());
  PutArray(b, 24, host_app_->GetChairNO());
  PutText(b + 28, kMachineIdSize, host_app_->GetMachineId());
  PutArray(b, 60, host_app_->IsLookOn() ? 1 : 0);
  PutArray(b, 64, host_app_->GetRoomBlockWord(296));
  PutArray(b, 68, host_app_->GetRoomBlockWord(304));
  return true;
}

// Sends the login and passes the table's state on according to the reply code. The host
// application's data is updated before its OnEnterGame callback runs, so the callback already sees
// the new state. text must not be null, as the failure paths write to it.
bool CGameConnection::EnterGame(std::string* text) {
  std::array<uint8_t, 108> login{};
  std::array<uint8_t, 136> player{};
  if (!MakeLoginBlock(&login) || !host_app_->MakeOwnPlayerBlock(&player)) {
    *text = kNoObject;
    return false;
  }
  std::vector<uint8_t> body(login.begin(), login.end());
  // The room setting decides the body size: 108 bytes, or 108 + 136 = 244 with the player block.
  // The block must be obtainable either way, since the test above fails without it.
  if (host_app_->GetRoomConfig() & 0x40) body.insert(body.end(), player.begin(), player.end());
  std::vector<uint8_t> reply;
  int32_t code = 0;
  if (!Ask(text, 200110, body, &code, &reply)) {
    *text = kNoEnterReply;
    return false;
  }
  switch (code) {
    case 210200:
      host_app_->SetInBout(false);
      if (!reply.empty()) host_app_->StoreTableInfo(reply.data(), reply.size());
      host_app_->OnEnterGameIdle(reply.data(), reply.size());
      return true;
    case 210210: {
      // Someone who only watches is not counted as in the bout, even though one is running.
      host_app_->SetInBout(!host_app_->IsLookOn());
      size_t skip = 0;
      if (host_app_->GetRoomConfig() & 0x8) {
        // Hidden-table rooms put the player list first.
        const int32_t n = WordOf(reply, 8);
        // The count comes from the reply, so it is bounded before it is used as a size; a negative
        // one has to be caught before the cast makes it huge. Three players need 60 + 3 * 136 =
        // 468 bytes.
        if (n < 0 || n > 8 || 60 + 136 * static_cast<size_t>(n) > reply.size()) {
          QmtLog("enter reply 210210: player list of %d entries in %zu bytes dropped", n, reply.size());
          return false;
        }
        host_app_->UpdatePlayersFromList(reply.data(), reply.size());
        skip = 60 + 136 * static_cast<size_t>(n);
      }
      // With three players a 600-byte reply leaves 132 bytes of game state, starting at 468. The
      // callback below still gets the whole reply, list included.
      if (reply.size() > skip) host_app_->StoreGameState(reply.data() + skip, reply.size() - skip);
      host_app_->OnEnterGameRunning(reply.data(), reply.size());
      return true;
    }
    case 210220:
      host_app_->SetInBout(false);
      if (!reply.empty()) host_app_->StoreGameState(reply.data(), reply.size());
      host_app_->OnEnterGameRestored(reply.data(), reply.size());
      return true;
    default:
      return false;
  }
}

// True means the code is one the host application handles in OnMatchReply, not that the match was
// entered. Other codes return false without a callback.
bool CGameConnection::EnterMatch(std::string* text) {
  std::array<uint8_t, 176> login{};
  if (!MakeMatchLoginBlock(&login)) {
    *text = kNoObject;
    return false;
  }
  std::vector<uint8_t> reply;
  int32_t code = 0;
  if (!Ask(text, 201220, std::vector<uint8_t>(login.begin(), login.end()), &code, &reply)) {
    *text = kNoEnterReply;
    return false;
  }
  for (int32_t known : kMatchResults)
    if (code == known) {
      host_app_->OnMatchReply(code, reply.data(), reply.size());
      return true;
    }
  return false;
}

// ---- table requests ------------------------------------------------------------------------

bool CGameConnection::QueryGameRunning() {
  std::vector<uint8_t> reply;
  int32_t code = 0;
  std::string text;
  if (!Ask(&text, 201130, TableHead(32), &code, &reply)) return false;
  // Taken whatever the result code is. The size test keeps a short reply from overwriting the
  // option with WordOf's 0.
  if (reply.size() >= 4) host_app_->SetRoomOption(WordOf(reply, 0));
  return code == 210030;
}

bool CGameConnection::QueryGameState(std::vector<uint8_t>* state) {
  std::vector<uint8_t> reply;
  int32_t code = 0;
  std::string text;
  if (!Ask(&text, 201140, TableHead(32), &code, &reply) || code != kCodeOk || reply.empty()) return false;
  // The state is stored before the reply is moved out to the caller, as the vector cannot be
  // relied on afterwards.
  host_app_->StoreGameState(reply.data(), reply.size());
  if (state) *state = std::move(reply);
  return true;
}

// Only an accepted request stops the idle kick. The two silver refusals go to the host application
// with the reply bytes, and the method still returns false.
bool CGameConnection::RequestReady(std::string* text) {
  std::vector<uint8_t> reply;
  int32_t code = 0;
  if (!Ask(text, 201165, TableHead(32), &code, &reply)) return false;
  if (code == kCodeOk) {
    host_app_->StopIdleKick();
    return true;
  }
  if (code == 210541) host_app_->OnSilverTooLow(reply.data(), reply.size());
  if (code == 210542) host_app_->OnSilverTooHigh(reply.data(), reply.size());
  return false;
}

bool CGameConnection::RequestReadyEx(std::string* text) {
  // Both bits of 0x82 are required: a setting with 0x80 alone gives 0x80 and is turned away. This
  // exit sends nothing and leaves the text alone.
  if (host_app_->IsLookOn() || (host_app_->GetRoomConfig() & 0x82) != 0x82) return false;
  std::vector<uint8_t> reply;
  int32_t code = 0;
  if (!Ask(text, 201302, TableHead(32), &code, &reply)) return false;
  if (code == kCodeOk) {
    host_app_->StopIdleKick();
    return true;
  }
  if (code == 210541) host_app_->OnSilverTooLow(reply.data(), reply.size());
  if (code == 210542) host_app_->OnSilverTooHigh(reply.data(), reply.size());
  return false;
}

bool CGameConnection::ChangeTable(std::string* text) {
  if (host_app_->IsLookOn()) return false;
  std::vector<uint8_t> reply;
  int32_t code = 0;
  if (!Ask(text, 201300, TableHead(32), &code, &reply)) return false;
  if (code == kCodeOk) return true;
  if (code == 210550) host_app_->AddSystemText(" <z=vq系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n");
  return false;
}

namespace {

// Describes a leave of userId at the given chair, reported by this user. The word at 16 is 1 when
// the two differ, and the words from 20 hold the reporter's own table, chair and id.
std::vector<uint8_t> LeaveBody(GameConnectionHost* app, int32_t userId, int32_t chair) {
  std::vector<uint8_t> b(96, 0);
  Put(b, 0, userId);
  Put(b, 4, app->GetRoomID());
  Put(b, 8, app->GetTableNO());
  Put(b, 12, chair);
  Put(b, 16, userId != app->GetUserID() ? 1 : 0);
  Put(b, 20, app->GetTableNO());
  Put(b, 24, app->GetChairNO());
  Put(b, 28, app->GetUserID());
  PutText(b.data() + 32, kMachineIdSize, app->GetMachineId());
  return b;
}

}  // namespace

// The result reads the other way round from most methods here: true means the server gave one of
// two reasons to stay, with the text filled in. False covers any other answer and also a request
// that failed, so it does not prove that the server agreed.
bool CGameConnection::RequestLeave(std::string* text, int32_t userId, int32_t chair) {
  std::vector<uint8_t> reply;
  int32_t code = 0;
  if (!Ask(text, 201125, LeaveBody(host_app_, userId, chair), &code, &reply)) return false;
  if (code == 210086) {
    *text = "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
    return true;
  }
  // The first word of the reply is the number of seconds left: 15 there gives a text that says 15.
  if (code == 210085) {
    *text = Format("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。", WordOf(reply, 0));
    return true;
  }
  return false;
}

// Makes two blocking requests in turn, with limits of 5 and 10 seconds. The first only informs the
// caller and, through QueryGameRunning, refreshes the room option; its answer does not stop the
// second. The result has RequestLeave's meaning.
bool CGameConnection::AskToLeave(std::string* text, bool* boutRuns) {
  const bool runs = QueryGameRunning();
  if (boutRuns) *boutRuns = runs;
  return RequestLeave(text, host_app_->GetUserID(), host_app_->GetChairNO());
}

// Goes to Request directly instead of SendOnly so that the caller gets the text of a failed send.
// It does not wait, so a refusal by the server is not seen here, and lastSendOk_ stays unchanged.
bool CGameConnection::SendStart(std::string* text) {
  int32_t length = 32;
  const std::vector<uint8_t> body = TableHead(32);
  return Request(text, 201160, &length, body.data(), nullptr, nullptr, 0);
}

bool CGameConnection::SendRequest201161(std::string* text) {
  int32_t length = 32;
  const std::vector<uint8_t> body = TableHead(32);
  return Request(text, 201161, &length, body.data(), nullptr, nullptr, 0);
}

// Uses the same body as RequestLeave under another id, but waits for no answer and reports no
// failure.
void CGameConnection::SendLeaveTable(int32_t userId, int32_t chair) {
  SendOnly(201120, LeaveBody(host_app_, userId, chair));
}

bool CGameConnection::SendText201210(const std::string& text) {
  std::vector<uint8_t> b = TableHead(128);
  PutText(b.data() + 16, kMachineIdSize, host_app_->GetMachineId());
  // The text field runs from 48 to 109, after the machine id at 16 to 47. SendChat uses the same
  // layout and differs only in its id.
  PutText(b.data() + 48, 62, ChatField(text));
  return SendOnly(201210, b);
}

bool CGameConnection::SendChat(const std::string& text) {
  std::vector<uint8_t> b = TableHead(128);
  PutText(b.data() + 16, kMachineIdSize, host_app_->GetMachineId());
  PutText(b.data() + 48, 62, ChatField(text));
  return SendOnly(201211, b);
}

bool CGameConnection::CallPlayer(int32_t userId, int32_t chair) {
  std::vector<uint8_t> b = TableHead(40);
  Put(b, 16, userId);
  Put(b, 20, chair);
  return SendOnly(201200, b);
}

bool CGameConnection::SendRequest201180(int32_t value) {
  std::vector<uint8_t> b = TableHead(36);
  Put(b, 16, value);
  return SendOnly(201180, b);
}

// Taking the figures empties the counters, so a report covers the time since the last one. With
// nothing answered in between it sends zeros.
void CGameConnection::ReportNetStats() {
  uint32_t average = 0, maximum = 0;
  stats_.Take(&average, &maximum);
  std::vector<uint8_t> b(16, 0);
  Put(b, 0, host_app_->GetUserID());
  Put(b, 4, static_cast<int32_t>(average));
  Put(b, 8, static_cast<int32_t>(maximum));
  SendOnly(201020, b);
}

// Meant to be called again and again with the current tick; true only when a report was due and
// was sent. The first call just starts the period.
bool CGameConnection::ReportNetStatsIfDue(uint32_t nowTick) {
  if (!reported_) {
    reported_ = true;
    lastReport_ = nowTick;
    return false;
  }
  // The unsigned difference keeps the period right when the tick counter wraps.
  if (nowTick - lastReport_ < kStatsPeriodMs) return false;
  // Set before sending, so after a failed send the next try comes a full period later instead of
  // on the next call.
  lastReport_ = nowTick;
  ReportNetStats();
  return lastSendOk_;
}

bool CGameConnection::SendRequest201221() {
  std::vector<uint8_t> b(32, 0);
  Put(b, 0, host_app_->GetUserID());
  Put(b, 4, host_app_->GetTableInfoWord());
  Put(b, 8, host_app_->GetRoomID());
  Put(b, 12, host_app_->GetRoomBlockWord(304));
  return SendOnly(201221, b);
}

// Reports a message that could not be handled by its id and length only; its bytes are not sent.
// The host application's last four message words follow from offset 36, and the word at 24 stays
// zero.
void CGameConnection::ReportDispatchError(int32_t id, const uint8_t* /*data*/, int32_t length) {
  const std::array<int32_t, 4> last = host_app_->GetLastMessage();
  std::vector<uint8_t> b(128, 0);
  Put(b, 0, host_app_->GetUserID());
  Put(b, 4, host_app_->GetRoomID());
  Put(b, 8, host_app_->GetTableNO());
  Put(b, 12, host_app_->GetChairNO());
  Put(b, 16, host_app_->IsLookOn() ? 1 : 0);
  Put(b, 20, id);
  Put(b, 28, length);
  Put(b, 32, static_cast<int32_t>(platform::TickCount()));
  for (size_t i = 0; i < 4; ++i) Put(b, 36 + 4 * i, last[i]);
  SendOnly(play::kReqDispatchError, b);
}

// The room comes before the user here, the reverse of the table head, so TableHead cannot be used
// for this body.
bool CGameConnection::SendRequest201230(int32_t value) {
  std::vector<uint8_t> b(32, 0);
  Put(b, 0, host_app_->GetRoomID());
  Put(b, 4, host_app_->GetUserID());
  Put(b, 8, value);
  return SendOnly(201230, b);
}

bool CGameConnection::MatchSignUp() {
  std::vector<uint8_t> b(56, 0);
  Put(b, 0, host_app_->GetUserID());
  Put(b, 4, host_app_->GetGameID());
  Put(b, 8, host_app_->GetRoomID());
  return SendOnly(201231, b);
}

// The body matches MatchSignUp's word for word; only the id tells them apart.
bool CGameConnection::MatchGiveUp() {
  std::vector<uint8_t> b(56, 0);
  Put(b, 0, host_app_->GetUserID());
  Put(b, 4, host_app_->GetGameID());
  Put(b, 8, host_app_->GetRoomID());
  return SendOnly(201232, b);
}

// The word at 16 stays zero and the reason starts at 20. PutText does not know the body's size, so
// kForceExitReasonBytes may not exceed 84 - 20 = 64 unless the body grows with it.
bool CGameConnection::RequestForceExit(const std::string& reason) {
  std::vector<uint8_t> b = TableHead(84);
  // The peers draw the reason: a cut never leaves half a character.
  PutText(b.data() + 20, kForceExitReasonBytes, platform::GbkCut(reason, kForceExitReasonBytes));
  return SendOnly(201212, b);
}

bool CGameConnection::AnswerExitRequest(int32_t userId, int32_t answer) {
  std::vector<uint8_t> b = TableHead(40);
  Put(b, 16, userId);
  Put(b, 20, answer);
  return SendOnly(201213, b);
}

bool CGameConnection::SetWatchPermission(int32_t userId, int32_t allow) {
  std::vector<uint8_t> b = TableHead(40);
  Put(b, 16, userId);
  Put(b, 20, allow);
  return SendOnly(play::kReqWatchPermission, b);
}

// ---- safe box ---------------------------------------------------------------------------------

bool CGameConnection::QuerySafeBox(std::string* text, std::array<uint8_t, 32>* record) {
  if (host_app_->IsLookOn()) return false;
  std::vector<uint8_t> b(76, 0);
  Put(b, 0, host_app_->GetUserID());
  Put(b, 4, host_app_->GetGameID());
  PutText(b.data() + 12, kMachineIdSize, host_app_->GetMachineId());
  std::vector<uint8_t> reply;
  int32_t code = 0;
  if (Ask(text, 200040, b, &code, &reply) && code == kCodeOk && reply.size() >= record->size()) {
    std::copy_n(reply.begin(), record->size(), record->begin());
    return true;
  }
  GetPlatformResultText(text, code);
  return false;
}

bool CGameConnection::QueryProtectionCode(std::string* text, std::array<uint8_t, 24>* record, int32_t* code) {
  std::vector<uint8_t> b(76, 0);
  Put(b, 0, host_app_->GetUserID());
  Put(b, 4, host_app_->GetGameID());
  PutText(b.data() + 12, kMachineIdSize, host_app_->GetMachineId());
  std::vector<uint8_t> reply;
  int32_t local = 0;
  // The code is needed below for the test and the text even if the caller did not ask for it.
  code = code ? code : &local;
  if (Ask(text, 200043, b, code, &reply) && *code == kCodeOk && reply.size() >= record->size()) {
    std::copy_n(reply.begin(), record->size(), record->begin());
    return true;
  }
  GetPlatformResultText(text, *code);
  return false;
}

namespace {

// Shared by both directions of transfer. The words from 24 to 47 stay zero unless the caller fills
// them, and the user's current silver follows the machine id at 80.
std::vector<uint8_t> SafeBoxBody(GameConnectionHost* app, int32_t amount) {
  std::vector<uint8_t> b(112, 0);
  Put(b, 0, app->GetUserID());
  Put(b, 4, app->GetGameID());
  Put(b, 8, app->GetRoomID());
  Put(b, 12, app->GetTableNO());
  Put(b, 16, app->GetChairNO());
  Put(b, 20, amount);
  PutText(b.data() + 48, kMachineIdSize, app->GetMachineId());
  Put(b, 80, app->GetOwnSilver());
  return b;
}

}  // namespace

// Moves silver from the box to the game; only code 10 is success. The calculation is the player's
// answer for the protection password and goes into the word at 24. When the box is disabled it
// returns false without sending or setting a text.
bool CGameConnection::TakeSilverFromSafeBox(std::string* text, int32_t amount, int32_t calculation) {
  if (!host_app_->IsSafeBoxEnabled()) return false;
  std::vector<uint8_t> b = SafeBoxBody(host_app_, amount);
  Put(b, 24, calculation);
  std::vector<uint8_t> reply;
  int32_t code = 0;
  if (!Ask(text, 200041, b, &code, &reply)) return false;
  const std::string game = host_app_->GetGameName();
  switch (code) {
    case 10: *text = "银子已经成功划入您指定的游戏。"; return true;
    case 1011: *text = "保护密码计算结果错误。"; break;
    case 60005: *text = "您的保险箱里的银子不够。"; break;
    case 60029: *text = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"; break;
    case 60042: *text = Format("系统禁止在【%s】里存放银子。", game, 0); break;
    case 60086: {
      // The reply holds the amount already moved today and the daily limit. With 300 of 1000 moved
      // the text offers 700 more; with 1000 moved nothing is left and it points to tomorrow.
      const int32_t moved = WordOf(reply, 0), limit = WordOf(reply, 4);
      if (limit - moved <= 0)
        *text = Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。", game, limit);
      else
        *text = Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%d两。", game, limit, limit - moved);
      break;
    }
    case 229600: *text = "已经准备的游戏不能划帐。"; break;
    case 229601: *text = "正在玩的游戏不能划帐。"; break;
    case 229604: *text = Format("高于房间最高银子限制【%d两】。", WordOf(reply, 0)); break;
    default: GetPlatformResultText(text, code); break;
  }
  return false;
}

// The opposite direction, with no calculation, so the word at 24 stays zero. Unlike the
// withdrawal, success sets no message of its own.
bool CGameConnection::SaveSilverToSafeBox(std::string* text, int32_t amount) {
  if (!host_app_->IsSafeBoxEnabled()) return false;
  std::vector<uint8_t> reply;
  int32_t code = 0;
  if (!Ask(text, 200042, SafeBoxBody(host_app_, amount), &code, &reply)) return false;
  const std::string game = host_app_->GetGameName();
  switch (code) {
    case 10: return true;
    case 60005: *text = "您的划帐数额超过现在拥有的金额。"; break;
    case 60042: *text = Format("系统禁止在【%s】里存放银子。", game, 0); break;
    case 60070: *text = Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。", WordOf(reply, 0)); break;
    case 60071: *text = Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。", WordOf(reply, 0)); break;
    case 229600: *text = "已经准备的游戏不能划帐。"; break;
    case 229601: *text = "正在玩的游戏不能划帐。"; break;
    case 229603: *text = Format("低于房间最低银子限制【%d两】。", WordOf(reply, 0)); break;
    default: GetPlatformResultText(text, code); break;
  }
  return false;
}
