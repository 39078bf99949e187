/*
 * Runs saving and taking as a small state machine whose questions, requests and messages go
 * through the host. Saving passes from OnSaveOk through kSaveConfirm to OnSaveConfirmed; taking
 * asks for a protection code first and then goes through kTakeKey and OnKeyResult, or straight to
 * DoTake. The parsed amount waits in a member between the steps. The step moves on before the
 * transfer request is sent, so a repeated answer finds another step and does nothing.
 */
#include "frame/safe_box_flow.h"

#include <cstdio>

#include "frame/amount_text.h"
#include "platform/bytes.h"

namespace {

constexpr const char* kNoAmount = "请输入银子数额。";
constexpr const char* kBadKey = "保护密码计算结果错误。";
constexpr const char* kOpenFailed = "保险箱打开失败。";
constexpr const char* kSaving = "正在存银子，请您稍候......";
constexpr const char* kQuerying = "正在查询保护密码，请稍等......";
constexpr const char* kTaking = "正在取银子，请您稍等......";
constexpr const char* kSaved = "银子已经存入保险箱！";

}  // namespace

std::string FormatRandomCode(int32_t code) {
  // Widened first because the lowest int32_t has no positive counterpart in 32 bits: -2147483648
  // becomes 2147483648, the remainder is 47483648 and the text "4748+3648".
  int64_t v = code;
  if (v < 0) v = -v;
  v %= 100000000;
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08lld", static_cast<long long>(v));
  return std::string(digits, 4) + "+" + std::string(digits + 4, 4);
}

// The host is used at once and kept as a plain pointer, so it must not be null and must outlive
// the flow.
SafeBoxFlow::SafeBoxFlow(SafeBoxFlowHost* host) : host_(host) {
  const std::string ini = host_->GameIniPath();
  if (!ini.empty()) {
    saveHistory_.Load(ini, kSaveKey);
    takeHistory_.Load(ini, kTakeKey);
  }
}

bool SafeBoxFlow::RefreshBalance() {
  std::string text;
  std::array<uint8_t, 32> reply{};
  if (!host_->QuerySafeBox(&text, &reply)) {
    host_->ShowMessage(kOpenFailed);
    return false;
  }
  const int32_t balance = platform::GetLeI32(reply.data());
  // The balance is the first four bytes of the reply, little-endian. A negative one leaves the old
  // balance, yet the query counts as successful.
  if (balance >= 0) balance_ = balance;
  return true;
}

void SafeBoxFlow::OnSaveOk(const std::string& amountText) {
  const auto amount = ParseAmount(amountText);
  if (!amount) {
    host_->ShowMessage(kNoAmount);
    return;
  }
  saveAmount_ = *amount;
  // Set before asking, so that a host answering from within Confirm already finds the right step.
  step_ = Step::kSaveConfirm;
  host_->Confirm("确定要从【" + host_->GameName() + "】划出【" + std::to_string(*amount) + "两】银子到保险箱?");
}

void SafeBoxFlow::OnSaveConfirmed() {
  if (step_ != Step::kSaveConfirm) return;
  step_ = Step::kDone;
  std::string text;
  host_->StatusText(kSaving);
  lastOk_ = host_->Save(&text, saveAmount_);
  host_->StatusText("");
  if (!lastOk_) {
    host_->ShowMessage(text);
    return;
  }
  // A failed query shows its own message, but the save still counts and is remembered.
  RefreshBalance();
  Remember(saveHistory_, kSaveKey, saveAmount_);
  host_->ShowSuccess(kSaved);
}

void SafeBoxFlow::OnTakeOk(const std::string& amountText) {
  const auto amount = ParseAmount(amountText);
  if (!amount) {
    host_->ShowMessage(kNoAmount);
    return;
  }
  takeAmount_ = *amount;
  std::string text;
  std::array<uint8_t, 24> reply{};
  int32_t code = 0;
  host_->StatusText(kQuerying);
  const bool hasCode = host_->QueryProtection(&text, &reply, &code);
  host_->StatusText("");
  if (hasCode) {
    step_ = Step::kTakeKey;
    host_->AskKeyResult(platform::GetLeI32(reply.data()));
    return;
  }
  // This code means no calculation result is needed, so the take goes out with 0. Any other
  // failure shows the host's text and ends the attempt.
  if (code == kNoProtectionCode) {
    DoTake(0);
    return;
  }
  step_ = Step::kIdle;
  host_->ShowMessage(text);
}

void SafeBoxFlow::OnKeyResult(const std::string& resultText) {
  if (step_ != Step::kTakeKey) return;
  const auto result = ParseKeyResult(resultText);
  // The step stays kTakeKey, so the player can enter the result again.
  if (!result) {
    host_->ShowMessage(kBadKey);  // the key-result dialog stays
    return;
  }
  DoTake(*result);
}

void SafeBoxFlow::DoTake(int32_t keyResult) {
  step_ = Step::kDone;
  std::string text;
  host_->StatusText(kTaking);
  lastOk_ = host_->Take(&text, takeAmount_, keyResult);
  host_->StatusText("");
  if (!lastOk_) {
    host_->ShowMessage(text);
    return;
  }
  Remember(takeHistory_, kTakeKey, takeAmount_);
  RefreshBalance();
  host_->ShowSuccess("银子已经成功划入 " + host_->GameName());
}

void SafeBoxFlow::Remember(DepositHistory& h, const char* key, int32_t amount) {
  // Writes the ini only when the history reports true; with an empty path the amount stays in
  // memory.
  if (!h.Remember(amount)) return;
  const std::string ini = host_->GameIniPath();
  if (!ini.empty()) h.Store(ini, key);
}
