// What the safe-box dialogs do with the player's input, without their
// surfaces: the balance, saving with a confirmation, taking with the
// protection code's calculation result, and the two amount histories. The
// dialogs hand it the texts of their inputs; it answers through the host
// (messages, the confirmation, the wait text, the key-result dialog) and
// talks to the game server through the host's four requests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frame/deposit_history.h"

// The random code as the key-result dialog shows it: eight digits with
// leading zeros, in two groups of four ("0001+2345"); a code outside 0..99999999
// shows its last eight digits.
std::string FormatRandomCode(int32_t code);

class SafeBoxFlowHost {
 public:
  virtual ~SafeBoxFlowHost() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  // The notice of a save or take that went through; acknowledging it closes
  // the safe box.
  virtual void ShowSuccess(const std::string& text) { ShowMessage(text); }
  // Asks OK or Cancel; OK comes back as SafeBoxFlow::OnSaveConfirmed.
  virtual void Confirm(const std::string& text) = 0;
  virtual void StatusText(const std::string& text) = 0;
  // Asks for the calculation result of the code; it comes back as
  // SafeBoxFlow::OnKeyResult.
  virtual void AskKeyResult(int32_t randomCode) = 0;
  virtual std::string GameName() = 0;
  // The game ini of the amount histories; empty: not stored.
  virtual std::string GameIniPath() = 0;
  virtual bool QuerySafeBox(std::string* text, std::array<uint8_t, 32>* reply) = 0;
  virtual bool Save(std::string* text, int32_t amount) = 0;
  virtual bool QueryProtection(std::string* text, std::array<uint8_t, 24>* reply, int32_t* code) = 0;
  virtual bool Take(std::string* text, int32_t amount, int32_t keyResult) = 0;
};

class SafeBoxFlow {
 public:
  static constexpr int32_t kNoProtectionCode = 60000;
  static constexpr const char* kSaveKey = "Save";
  static constexpr const char* kTakeKey = "Take";

  enum class Step { kIdle, kSaveConfirm, kTakeKey, kDone };

  explicit SafeBoxFlow(SafeBoxFlowHost* host);

  // The balance query; false (balance kept) when it failed.
  bool RefreshBalance();
  int32_t Balance() const { return balance_; }

  // The save dialog's OK with its input text.
  void OnSaveOk(const std::string& amountText);
  void OnSaveConfirmed();
  // The take dialog's OK with its input text.
  void OnTakeOk(const std::string& amountText);
  // The key-result dialog's OK with its input text.
  void OnKeyResult(const std::string& resultText);
  // Cancel in any dialog drops what waits.
  void Cancel() { step_ = Step::kIdle; }

  Step CurrentStep() const { return step_; }
  // Whether the last save or take went through.
  bool LastSucceeded() const { return lastOk_; }
  const DepositHistory& SaveHistory() const { return saveHistory_; }
  const DepositHistory& TakeHistory() const { return takeHistory_; }

 private:
  void DoTake(int32_t keyResult);
  void Remember(DepositHistory& h, const char* key, int32_t amount);

  SafeBoxFlowHost* host_;
  int32_t balance_ = 0;
  int32_t saveAmount_ = 0;
  int32_t takeAmount_ = 0;
  Step step_ = Step::kIdle;
  bool lastOk_ = false;
  DepositHistory saveHistory_, takeHistory_;
};
