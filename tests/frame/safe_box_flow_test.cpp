// The safe box end to end: the dialogs' steps against the table server over
// a real connection (save, take with the server's protection code, a wrong
// calculation result refused, no protection code set), the dialogs' checks
// of what was typed, and the amount histories in the game ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/safe_box_flow.h"
#include "platform/ini.h"
#include "session/game_connection.h"
#include "tableserver/table_server.h"

namespace {

// Runs SafeBoxFlow against a real TableServer reached through CGameConnection on the loopback
// address, with a recording host in place of the dialogs. The tests that need the server start
// Running first, then hand its connection to Dialogs and Dialogs to SafeBoxFlow. The flow calls
// back into Dialogs, which forwards queries and transfers to the connection and keeps messages,
// confirmations and codes for the checks. With a protection code set, OnTakeOk has to come before
// OnKeyResult, because the key is worked out from the code given to AskKeyResult.
constexpr int32_t kProtection = 24681357;

// Presents one fixed player to the connection; zero flags and a zeroed player block are enough for
// the enter to succeed here.
class Host : public GameConnectionHost {
 public:
  int32_t GetUserID() override { return 501; }
  int32_t GetRoomID() override { return 1; }
  int32_t GetTableNO() override { return 1; }
  int32_t GetGameID() override { return 77; }
  std::string GetMachineId() override { return "MACHINE-1"; }
  std::string GetGameName() override { return "国标麻将"; }
  bool GetOwnUserFlags(int32_t* flags) override {
    *flags = 0;
    return true;
  }
  bool MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) override {
    block->fill(0);
    return true;
  }
  bool IsSafeBoxEnabled() override { return true; }
};

// Keeps a plain pointer to the connection, so the tests declare it after Running and it is
// destroyed first. Status texts are dropped and therefore not checked.
class Dialogs : public SafeBoxFlowHost {
 public:
  Dialogs(CGameConnection* c, std::string ini) : c_(c), ini_(std::move(ini)) {}
  void ShowMessage(const std::string& t) override { messages.push_back(t); }
  void Confirm(const std::string& t) override { confirms.push_back(t); }
  void StatusText(const std::string&) override {}
  void AskKeyResult(int32_t code) override { codes.push_back(code); }
  std::string GameName() override { return "国标麻将"; }
  std::string GameIniPath() override { return ini_; }
  bool QuerySafeBox(std::string* t, std::array<uint8_t, 32>* r) override { return c_->QuerySafeBox(t, r); }
  bool Save(std::string* t, int32_t a) override { return c_->SaveSilverToSafeBox(t, a); }
  bool QueryProtection(std::string* t, std::array<uint8_t, 24>* r, int32_t* code) override {
    return c_->QueryProtectionCode(t, r, code);
  }
  bool Take(std::string* t, int32_t a, int32_t k) override { return c_->TakeSilverFromSafeBox(t, a, k); }
  // What the player works out from the code and the protection code.
  std::string KeyFor(int32_t code) const {
    // The sum needs 64 bits: code 2147483647 plus 24681357 is 2172165004, too big for int32_t. The
    // modulus keeps the last eight digits, here 72165004, and a smaller result gets no leading
    // zeros.
    return std::to_string((int64_t{code} + kProtection) % 100000000);
  }
  std::vector<std::string> messages, confirms;
  std::vector<int32_t> codes;

 private:
  CGameConnection* c_;
  std::string ini_;
};

struct Running {
  explicit Running(int32_t protection) : server(Options(protection)) {}
  static tableserver::ServerOptions Options(int32_t protection) {
    tableserver::ServerOptions o;
    o.game.robots = 3;
    o.game.safeBox.balance = 1000;
    o.game.safeBox.protectionCode = protection;
    return o;
  }
  tableserver::TableServer server;
  // The connection below is built with this object's address, so host must stay declared before it
  // and then also outlives it.
  Host host;
  CGameConnection c{&host};
  // The order matters: the server runs before its port is used, and the codec is set up before
  // connecting. The first step that fails returns false.
  bool Start() {
    if (!server.Start()) return false;
    c.InitCodec();
    std::string text;
    return c.Connect("local", "127.0.0.1", server.Port(), nullptr) && c.EnterGame(&text);
  }
};

std::string TempIni(const char* name) {
  const auto p = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".ini");
  // The histories are compared as whole strings, so amounts left by an earlier process with the
  // same id must not remain.
  std::filesystem::remove(p);
  return p.string();
}

TEST(SafeBoxFlow, SaveAndTakeWithTheServersProtectionCode) {
  Running run(kProtection);
  ASSERT_TRUE(run.Start());
  const std::string ini = TempIni("zorp_safebox_");
  Dialogs d(&run.c, ini);
  SafeBoxFlow flow(&d);
  ASSERT_TRUE(flow.RefreshBalance());
  EXPECT_EQ(flow.Balance(), 1000);

  // Save 300: asked first, then sent.
  flow.OnSaveOk("300");
  ASSERT_EQ(d.confirms.size(), 1u);
  EXPECT_EQ(d.confirms[0], "确定要从【国标麻将】划出【300两】银子到保险箱?");
  flow.OnSaveConfirmed();
  EXPECT_TRUE(flow.LastSucceeded());
  EXPECT_EQ(flow.Balance(), 1300);
  EXPECT_EQ(d.messages.back(), "银子已经存入保险箱！");
  flow.OnSaveConfirmed();  // a second confirmation of the same request sends nothing
  EXPECT_EQ(flow.Balance(), 1300);

  // Take 500 with a wrong result: refused, balance unchanged.
  flow.OnTakeOk("500");
  ASSERT_EQ(d.codes.size(), 1u);
  // One more than the right key is wrong for whatever code the server drew; the modulus wraps
  // 99999999 to 0 instead of giving nine digits.
  flow.OnKeyResult(std::to_string((std::stoll(d.KeyFor(d.codes[0])) + 1) % 100000000));
  EXPECT_FALSE(flow.LastSucceeded());
  EXPECT_EQ(d.messages.back(), "保护密码计算结果错误。");
  // Asks the server again, so the 1300 below is its own figure and not just what the flow
  // remembered.
  ASSERT_TRUE(flow.RefreshBalance());
  EXPECT_EQ(flow.Balance(), 1300);

  // Again with the right one.
  flow.OnTakeOk("500");
  ASSERT_EQ(d.codes.size(), 2u);
  flow.OnKeyResult(d.KeyFor(d.codes[1]));
  EXPECT_TRUE(flow.LastSucceeded());
  EXPECT_EQ(flow.Balance(), 800);
  EXPECT_EQ(d.messages.back(), "银子已经成功划入 国标麻将");

  EXPECT_EQ(platform::IniReadString(ini, "DEPOSIT", "Save", ""), "300|");
  // 500 was asked for twice, once with the wrong key, yet the history holds it once.
  EXPECT_EQ(platform::IniReadString(ini, "DEPOSIT", "Take", ""), "500|");
  std::filesystem::remove(ini);
}

TEST(SafeBoxFlow, NoProtectionCodeTakesAtOnce) {
  Running run(0);
  ASSERT_TRUE(run.Start());
  Dialogs d(&run.c, "");
  SafeBoxFlow flow(&d);
  flow.OnTakeOk("250");
  EXPECT_TRUE(d.codes.empty());
  EXPECT_TRUE(flow.LastSucceeded());
  // No refresh came before the take, so the flow got this figure during the take itself: 1000 -
  // 250.
  EXPECT_EQ(flow.Balance(), 750);
  flow.OnTakeOk("5000");  // more than the box holds
  EXPECT_FALSE(flow.LastSucceeded());
  EXPECT_EQ(d.messages.back(), "您的保险箱里的银子不够。");
}

TEST(SafeBoxFlow, TypedAmountsAndResultsAreChecked) {
  Running run(kProtection);
  ASSERT_TRUE(run.Start());
  Dialogs d(&run.c, "");
  SafeBoxFlow flow(&d);
  // Covers the upper limit (nine digits are too many), a number beyond 64 bits, a sign and
  // trailing junk. Seven inputs through two calls give the 14 messages below.
  for (const char* bad : {"", "0", "abc", "100000000", "99999999999999999999", "-5", "1!"}) {
    flow.OnSaveOk(bad);
    flow.OnTakeOk(bad);
  }
  EXPECT_TRUE(d.confirms.empty());
  EXPECT_TRUE(d.codes.empty());
  EXPECT_EQ(d.messages.size(), 14u);
  for (const std::string& m : d.messages) EXPECT_EQ(m, "请输入银子数额。");

  flow.OnTakeOk("10");
  ASSERT_EQ(d.codes.size(), 1u);
  d.messages.clear();
  // 2147483648 is one above the largest int32_t, the type in which Take passes the key.
  for (const char* bad : {"", "0", "2147483648", "12a"}) flow.OnKeyResult(bad);
  EXPECT_EQ(d.messages, std::vector<std::string>(4, "保护密码计算结果错误。"));
  EXPECT_EQ(flow.CurrentStep(), SafeBoxFlow::Step::kTakeKey);  // the dialog stays
  flow.Cancel();
  // The key is the right one, so only the Cancel can keep this take from succeeding.
  flow.OnKeyResult(d.KeyFor(d.codes[0]));  // after Cancel nothing is sent
  EXPECT_FALSE(flow.LastSucceeded());
}

TEST(SafeBoxFlow, RandomCodeInTwoGroups) {
  EXPECT_EQ(FormatRandomCode(12345678), "1234+5678");
  EXPECT_EQ(FormatRandomCode(12345), "0001+2345");
  EXPECT_EQ(FormatRandomCode(0), "0000+0000");
  // Only the last eight digits are shown, as in KeyFor's modulus: the leading 21 is dropped.
  EXPECT_EQ(FormatRandomCode(2147483647), "4748+3647");
}

}  // namespace
