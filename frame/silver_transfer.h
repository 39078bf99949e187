// Moving the game's silver to a target through the safe box: the quick
// amounts of the input bar's menu and the offer of the silver-limit notice.
// The target and the user it was made for are kept until the transfer ends,
// so a seat list that changes while the player types the calculation result
// cannot redirect it, and each new request starts with no calculation result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class SilverTransferHost {
 public:
  virtual ~SilverTransferHost() = default;
  virtual int32_t OwnUserId() = 0;
  // The silver the user holds at this table, looked up by user id.
  virtual std::optional<int32_t> SilverOf(int32_t userId) = 0;
  virtual std::string GameName() = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  // The wait text; empty switches it off.
  virtual void StatusText(const std::string& text) = 0;
  virtual bool Save(std::string* text, int32_t amount) = 0;
  virtual bool QueryProtection(std::string* text, std::array<uint8_t, 24>* reply, int32_t* code) = 0;
  virtual bool Take(std::string* text, int32_t amount, int32_t keyResult) = 0;
  // Asks the player for the calculation result of this random code.
  virtual void AskKeyResult(int32_t randomCode) = 0;
};

class SilverTransfer {
 public:
  static constexpr std::array<int32_t, 6> kDefaultAmounts = {100, 200, 500, 1000, 10000, 30000};

  explicit SilverTransfer(SilverTransferHost* host) : host_(host) {}

  // Brings the silver in hand to target: saves the excess, or asks for the
  // protection code's calculation and takes the shortfall.
  void SaveToAmount(int32_t target);
  // A quick amount of the menu (index 0-5).
  void PickAmount(int index);
  // The calculation result the player confirmed for the pending transfer.
  void OnKeyResult(int32_t keyResult);
  // The take to the pending target with that result; target 0 = the pending
  // one.
  void TakeToAmount(int32_t target, int32_t keyResult);

  void SetAmounts(const std::array<int32_t, 6>& a) { amounts_ = a; }
  const std::array<int32_t, 6>& Amounts() const { return amounts_; }
  int ChosenIndex() const { return chosen_; }
  bool Pending() const { return pendingUser_ != 0; }
  int32_t PendingTarget() const { return pendingTarget_; }
  int32_t KeyResult() const { return keyResult_; }

 private:
  SilverTransferHost* host_;
  std::array<int32_t, 6> amounts_ = kDefaultAmounts;
  int chosen_ = 0;
  int32_t pendingUser_ = 0;
  int32_t pendingTarget_ = 0;
  int32_t keyResult_ = 0;
};

// The six quick amounts of the user data file ("FIXDEPOSIT", Fix0..Fix5):
// the defaults when Fix5 is empty; a value that is no amount reads as 0.
std::array<int32_t, 6> LoadQuickAmounts(const std::string& userDataPath);
// Writes them; a value outside the amount range is stored as 0.
bool StoreQuickAmounts(const std::string& userDataPath, const std::array<int32_t, 6>& amounts);
