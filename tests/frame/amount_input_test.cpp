// Amount inputs and the stored amounts: typed key sequences through the
// character filter and the conversion, the deposit history's file form with
// damaged values, the quick amounts' file and the transfer to a target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frame/amount_text.h"
#include "frame/deposit_history.h"
#include "frame/silver_transfer.h"
#include "platform/bytes.h"
#include "platform/ini.h"

namespace {

// What an input with this filter and a maximum of `limit` bytes holds after
// the characters were typed, and what the dialog makes of it.
std::string Typed(const std::u32string& keys, size_t limit) {
  std::string text;
  for (char32_t c : keys)
    if (IsAmountChar(c) && text.size() < limit) text += static_cast<char>(c);
  return text;
}

TEST(AmountInput, TypedSequences) {
  const struct {
    std::u32string keys;  // the characters the keys produced
    size_t limit;
    const char* held;
    int64_t amount;  // 0: refused
  } cases[] = {
      {U"500", 8, "500", 500},
      {U"5a0b0", 8, "500", 500},          // letters refused
      {U"!@#", 8, "", 0},                 // Shift+1, Shift+2, Shift+3
      {U"1!2@3", 8, "123", 123},
      {U"\uFF11\uFF12", 8, "", 0},        // full-width digits
      {U"-5", 8, "5", 5},
      {U" 7", 8, "7", 7},
      {U"0", 8, "0", 0},                  // zero is no amount
      {U"00000001", 8, "00000001", 1},
      {U"99999999", 8, "99999999", 99'999'999},
      {U"123456789", 8, "12345678", 12'345'678},  // the ninth digit refused
  };
  for (const auto& c : cases) {
    const std::string held = Typed(c.keys, c.limit);
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(ParseAmount(held).value_or(0), c.amount) << held;
  }
}

TEST(AmountInput, ConversionLimits) {
  const struct {
    const char* text;
    int64_t amount;  // 0: refused
    int64_t key;     // as a calculation result
  } cases[] = {
      {"", 0, 0},
      {"100000000", 0, 100'000'000},
      {"2147483647", 0, 2'147'483'647},
      {"2147483648", 0, 0},
      {"99999999999", 0, 0},
      {"99999999999999999999", 0, 0},  // past 64 bits
      {"12a", 0, 0},
      {"+5", 0, 0},
      {"5 ", 0, 0},
      {"42", 42, 42},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseAmount(c.text).value_or(0), c.amount) << c.text;
    EXPECT_EQ(ParseKeyResult(c.text).value_or(0), c.key) << c.text;
  }
}

TEST(DepositHistory, FileForm) {
  DepositHistory h;
  h.Parse("5||0|abc|7");
  EXPECT_EQ(h.Entries(), (std::vector<int32_t>{5, 7}));
  EXPECT_EQ(h.Format(), "5|7|");
  h.Parse("|-3|100000000|12|99999999|4294967301|");
  EXPECT_EQ(h.Entries(), (std::vector<int32_t>{12, 99'999'999}));
  h.Parse("");
  EXPECT_TRUE(h.Entries().empty());

  EXPECT_TRUE(h.Remember(10));
  EXPECT_FALSE(h.Remember(10));  // the same amount twice leaves the key alone
  EXPECT_FALSE(h.Remember(0));
  for (int v = 11; v <= 16; ++v) EXPECT_TRUE(h.Remember(v));
  EXPECT_EQ(h.Format(), "11|12|13|14|15|16|");

  std::string many;
  for (int v = 1; v <= 150; ++v) many += std::to_string(v) + "|";
  h.Parse(many);  // at most 100 parts are read, the newest six kept
  EXPECT_EQ(h.Format(), "95|96|97|98|99|100|");
}

TEST(DepositHistory, IniKey) {
  namespace fs = std::filesystem;
  const fs::path ini = fs::temp_directory_path() / ("zorp_deposit_" + std::to_string(::getpid()) + ".ini");
  std::ofstream(ini) << "[DEPOSIT]\nSave=5||0|abc|7\n";
  DepositHistory h;
  h.Load(ini.string(), "Save");
  EXPECT_EQ(h.Entries(), (std::vector<int32_t>{5, 7}));
  ASSERT_TRUE(h.Remember(9));
  ASSERT_TRUE(h.Store(ini.string(), "Save"));
  EXPECT_EQ(platform::IniReadString(ini.string(), "DEPOSIT", "Save", ""), "5|7|9|");
  fs::remove(ini);
}

TEST(QuickAmounts, DefaultsUnlessFix5AndStoredRange) {
  namespace fs = std::filesystem;
  const fs::path dat = fs::temp_directory_path() / ("zorp_fix_" + std::to_string(::getpid()) + ".dat");
  std::ofstream(dat) << "[FIXDEPOSIT]\nFix0=1\nFix1=2\nFix2=3\nFix3=4\nFix4=5\n";
  EXPECT_EQ(LoadQuickAmounts(dat.string()), SilverTransfer::kDefaultAmounts);
  ASSERT_TRUE(StoreQuickAmounts(dat.string(), {1, 0, 100000000, -4, 99999999, 6}));
  EXPECT_EQ(LoadQuickAmounts(dat.string()), (std::array<int32_t, 6>{1, 0, 0, 0, 99999999, 6}));
  std::ofstream(dat) << "[FIXDEPOSIT]\nFix0=abc\nFix5=99999999999999999999\n";
  EXPECT_EQ(LoadQuickAmounts(dat.string()), (std::array<int32_t, 6>{}));
  fs::remove(dat);
}

class FakeHost : public SilverTransferHost {
 public:
  int32_t own = 7;
  std::map<int32_t, int32_t> silver{{7, 800}, {8, 5}};
  bool protectedBox = true;
  std::vector<std::string> log;
  int32_t OwnUserId() override { return own; }
  std::optional<int32_t> SilverOf(int32_t user) override {
    const auto it = silver.find(user);
    if (it == silver.end()) return std::nullopt;
    return it->second;
  }
  std::string GameName() override { return "G"; }
  void ShowMessage(const std::string& t) override {
    if (t.rfind("设定成功", 0) != 0) log.push_back("msg " + t);
  }
  void StatusText(const std::string&) override {}
  bool Save(std::string*, int32_t a) override {
    log.push_back("save " + std::to_string(a));
    return true;
  }
  bool QueryProtection(std::string*, std::array<uint8_t, 24>* r, int32_t* code) override {
    log.push_back("query");
    platform::PutLeI32(r->data(), 1234);
    *code = protectedBox ? 10 : 60000;
    return protectedBox;
  }
  bool Take(std::string*, int32_t a, int32_t k) override {
    log.push_back("take " + std::to_string(a) + " " + std::to_string(k));
    return true;
  }
  void AskKeyResult(int32_t code) override { log.push_back("ask " + std::to_string(code)); }
};

TEST(SilverTransfer, QuickAmountsAndTheOffer) {
  FakeHost host;
  SilverTransfer t(&host);
  t.PickAmount(2);  // 500 while holding 800
  EXPECT_EQ(host.log.at(0), "save 300");
  host.log.clear();

  host.silver[7] = 200;
  t.PickAmount(2);  // 500 while holding 200: the protection code first
  EXPECT_EQ(host.log, (std::vector<std::string>{"query", "ask 1234"}));
  t.OnKeyResult(4321);
  EXPECT_EQ(host.log.back(), "take 300 4321");
  EXPECT_FALSE(t.Pending());
  t.OnKeyResult(4321);  // a stale confirmation sends nothing
  EXPECT_EQ(host.log.size(), 3u);

  // The offer of the silver-limit notice keeps its own target, not the
  // last picked quick amount.
  host.log.clear();
  t.SaveToAmount(1000);
  t.OnKeyResult(1);
  EXPECT_EQ(host.log.back(), "take 800 1");

  // The seat changed hands while the result was typed: nothing is taken.
  host.log.clear();
  t.SaveToAmount(1000);
  host.own = 8;
  t.OnKeyResult(1);
  EXPECT_EQ(host.log, (std::vector<std::string>{"query", "ask 1234"}));
  host.own = 7;

  // A new request clears the previous result; no protection code takes at once.
  host.log.clear();
  host.protectedBox = false;
  t.SaveToAmount(1000);
  EXPECT_EQ(host.log.back(), "take 800 0");
  EXPECT_EQ(t.KeyResult(), 0);

  host.log.clear();
  t.SaveToAmount(200);
  EXPECT_EQ(host.log.back(), "msg 当前银子等于设定值。");
  t.SaveToAmount(100000000);  // out of range: nothing
  EXPECT_EQ(host.log.size(), 1u);
}

}  // namespace
