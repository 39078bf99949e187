// The game frame's connection to the game server: the set-up, directly or
// through a proxy, the codec key, one synchronous request with per-request
// time-outs and result texts, the request builders with their bodies and
// reply handling, and the response-time statistics with their report.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/proxy_socket.h"
#include "net/qmt_key.h"
#include "net/qmt_socket.h"
#include "session/game_links.h"

// What the connection reads and calls of the application. Every operation
// has a neutral default so a test host overrides only what it needs.
class GameConnectionHost {
 public:
  virtual ~GameConnectionHost() = default;
  virtual int32_t GetUserID() { return 0; }
  virtual int32_t GetRoomID() { return 0; }
  virtual int32_t GetTableNO() { return 0; }
  virtual int32_t GetChairNO() { return 0; }
  virtual bool IsLookOn() { return false; }
  virtual int32_t GetGameID() { return 0; }
  virtual uint32_t GetRoomConfig() { return 0; }
  // A word of the RoomBlock at a byte offset (+296, +304).
  virtual int32_t GetRoomBlockWord(size_t offset) { (void)offset; return 0; }
  virtual int32_t GetTableInfoWord() { return 0; }
  virtual std::string GetMachineId() { return {}; }
  virtual std::string GetGameName() { return {}; }
  virtual int GetVersionMajor() { return 1; }
  virtual int GetVersionMinor() { return 0; }
  // The flags of the own UserRecord; false when there is no such record.
  virtual bool GetOwnUserFlags(int32_t* flags) { (void)flags; return false; }
  // The own user as a 136-byte PlayerBlock; false when there is no record.
  virtual bool MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) { (void)block; return false; }
  virtual int32_t GetQuickCatchOption() { return 0; }
  virtual int32_t GetOwnSilver() { return 0; }
  virtual bool IsSafeBoxEnabled() { return false; }
  virtual void SetInBout(bool inBout) { (void)inBout; }
  virtual void StoreTableInfo(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void StoreGameState(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void UpdatePlayersFromList(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void OnEnterGameIdle(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void OnEnterGameRunning(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void OnEnterGameRestored(const uint8_t* data, size_t length) { (void)data, (void)length; }
  // One of the match-entry results (210500, 210521, 210530 .. 210540).
  virtual void OnMatchReply(int32_t code, const uint8_t* data, size_t length) { (void)code, (void)data, (void)length; }
  virtual void SetRoomOption(int32_t option) { (void)option; }
  virtual void StopIdleKick() {}
  virtual void OnSilverTooLow(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void OnSilverTooHigh(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void AddSystemText(const std::string& markup) { (void)markup; }
  // The dispatcher's last message {id, inner id, length, tick} for an error report.
  virtual std::array<int32_t, 4> GetLastMessage() { return {}; }
};

// Response times of the requests that waited for a reply, between reports.
class ResponseStats {
 public:
  static constexpr uint32_t kCapMs = 60000;
  void Add(uint32_t ms);
  // Average and maximum, each at most kCapMs (0 and 0 without a request); zeroes the figures.
  void Take(uint32_t* average, uint32_t* maximum);
  int32_t Count() const { return count_; }

 private:
  int64_t total_ = 0;
  int32_t count_ = 0;
  uint32_t maximum_ = 0;
};

inline constexpr int32_t kCodeOk = 10;
inline constexpr int32_t kCodeFailed = 1010;
inline constexpr int32_t kCodeTimedOut = 1030;
inline constexpr int32_t kCodeDisconnected = 1031;
inline constexpr int32_t kProgramMajorDefault = 1;

class CGameConnection : public CQmtSocket, public GameServerLink {
 public:
  static constexpr uint32_t kStatsPeriodMs = 60000;

  explicit CGameConnection(GameConnectionHost* host);
  ~CGameConnection() override;

  // The packet key: the built-in table unless a setting replaces it.
  void InitCodec() override;
  void SetPacketKey(const QmtKeyTable& key) { key_ = key; }
  void LoadPacketKey(const std::string& gameIniPath) override { key_ = QmtReadPacketKey(gameIniPath); }
  void Disconnect() override;
  bool Connect(const std::string& serverName, const std::string& host, int port, bool* proxyFailed) override;
  std::string GetProxyHost() const override { return proxyHost_; }
  void SetWaitHook(std::function<bool()> keepWaiting) override;
  void SetNotifyThread(QmtMessageSink* sink) override { sink_ = sink; }
  void LoadProxySettings(const std::string& iniPath) override;
  int32_t GetId() const override { return CQmtSocket::GetId(); }
  // The six proxy settings at once (what LoadProxySettings reads).
  void SetProxy(int need, int kind, const std::string& host, int port, const std::string& user,
                const std::string& password);

  // One request. wait 1: the reply's code and data come back; wait 0: sent
  // only. False when it did not go through; text tells why.
  virtual bool Request(std::string* text, int32_t id, int32_t* length, const uint8_t* body, int32_t* code,
                       std::vector<uint8_t>* reply, int wait);
  virtual int GetRequestTimeout(int32_t id) const;
  // Texts of the result codes; a code without a text leaves text unchanged.
  virtual void GetResultText(std::string* text, int32_t code) const;
  virtual void GetPlatformResultText(std::string* text, int32_t code) const;

  // Frame requests.
  bool QueryGameRunning() override;
  virtual bool QueryGameState(std::vector<uint8_t>* state);
  bool CheckVersion(std::string* text, int* requiredMajor, int* requiredMinor) override;
  bool EnterMatch(std::string* text) override;
  bool EnterGame(std::string* text) override;
  virtual bool RequestReady(std::string* text);
  virtual bool RequestReadyEx(std::string* text);
  virtual bool ChangeTable(std::string* text);
  // True when the server refuses the leave; text says why.
  bool RequestLeave(std::string* text, int32_t userId, int32_t chair) override;
  virtual bool SendStart(std::string* text);
  virtual bool SendRequest201161(std::string* text);
  // The send-only requests the application calls without a result; whether
  // the last one went out is LastSendOk().
  void SendLeaveTable(int32_t userId, int32_t chair) override;
  virtual bool SendText201210(const std::string& text);
  virtual bool SendChat(const std::string& text);
  virtual bool CallPlayer(int32_t userId, int32_t chair);
  virtual bool SendRequest201180(int32_t value);
  void ReportNetStats() override;
  virtual bool SendRequest201221();
  void ReportDispatchError(int32_t id, const uint8_t* data, int32_t length) override;
  virtual bool SendRequest201230(int32_t value);
  virtual bool MatchSignUp();
  virtual bool MatchGiveUp();
  // The reason field holds this many bytes of GBK text.
  static constexpr size_t kForceExitReasonBytes = 64;
  virtual bool RequestForceExit(const std::string& reason);
  virtual bool AnswerExitRequest(int32_t userId, int32_t answer);
  virtual bool SetWatchPermission(int32_t userId, int32_t allow);
  // Safe box.
  virtual bool QuerySafeBox(std::string* text, std::array<uint8_t, 32>* record);
  virtual bool QueryProtectionCode(std::string* text, std::array<uint8_t, 24>* record, int32_t* code);
  virtual bool TakeSilverFromSafeBox(std::string* text, int32_t amount, int32_t calculation);
  virtual bool SaveSilverToSafeBox(std::string* text, int32_t amount);

  // The closing steps while seated: asks whether a bout runs (201130), then
  // to leave (201125). True when the server refuses the leave.
  bool AskToLeave(std::string* text, bool* boutRuns);
  // The statistics report once its period passed (the frame's timer).
  bool ReportNetStatsIfDue(uint32_t nowTick);

  // Blocks of the enter requests; false (nothing built) without the own record.
  bool MakeLoginBlock(std::array<uint8_t, 108>* block);
  bool MakeMatchLoginBlock(std::array<uint8_t, 176>* block);

  const ResponseStats& Stats() const { return stats_; }
  bool LastSendOk() const { return lastSendOk_; }
  int ConnectedPort() const { return port_; }
  const std::string& ConnectedHost() const { return host_; }

 protected:
  GameConnectionHost* host_app_;
  // The 16-byte table head {user, room, table, chair} and n more bytes.
  std::vector<uint8_t> TableHead(size_t total) const;
  bool SendOnly(int32_t id, const std::vector<uint8_t>& body);
  bool Ask(std::string* text, int32_t id, const std::vector<uint8_t>& body, int32_t* code,
           std::vector<uint8_t>* reply);

 private:
  QmtKeyTable key_;
  QmtMessageSink* sink_ = nullptr;
  std::unique_ptr<CProxyConnectSocket> proxy_;
  bool givenUp_ = false;  // the wait hook gave the last wait up
  int port_ = 0;
  std::string serverName_, host_;
  int proxyNeed_ = 0;
  int proxyPort_ = 1080;
  int proxyKind_ = PROXY_SOCKS5;
  std::string proxyHost_, proxyUser_, proxyPassword_;
  ResponseStats stats_;
  uint32_t lastReport_ = 0;
  bool reported_ = false;
  bool lastSendOk_ = false;
};
