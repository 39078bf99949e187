/*
 * Brings the silver in hand to a target by saving the excess or taking the shortfall from the safe
 * box. A save ends within SaveToAmount. A take first records user and target as pending, and goes
 * either straight to TakeToAmount or by way of AskKeyResult and OnKeyResult. TakeToAmount ends the
 * pending state before it moves silver. The two functions at the end keep the quick amounts in an
 * ini file.
 */
#include "frame/silver_transfer.h"

#include <cstdio>

#include "frame/amount_text.h"
#include "platform/bytes.h"
#include "platform/ini.h"

namespace {

constexpr const char* kSection = "FIXDEPOSIT";

std::string Key(int i) { return "Fix" + std::to_string(i); }

std::string Done(const char* head, int32_t amount, const std::string& game, int32_t target) {
  return std::string("设定成功。\r\n\r\n(") + head + std::to_string(amount) + " 两，" + game + "当前有银子 " +
         std::to_string(target) + " 两)";
}

}  // namespace

void SilverTransfer::SaveToAmount(int32_t target) {
  // Dropped before the range check, so even a refused target cancels an earlier request that still
  // waits for its result.
  keyResult_ = 0;
  pendingUser_ = 0;
  if (target < kMinAmount || target > kMaxAmount) return;
  const int32_t user = host_->OwnUserId();
  const std::optional<int32_t> silver = host_->SilverOf(user);
  if (!silver) return;
  if (*silver == target) {
    host_->ShowMessage("当前银子等于设定值。");
    return;
  }
  std::string text;
  if (target < *silver) {
    host_->StatusText("正在存银子，请您稍候......");
    // Holding 1500 with a target of 1000 saves 500. On failure the text filled in by the host is
    // shown instead.
    const bool ok = host_->Save(&text, *silver - target);
    host_->StatusText("");
    host_->ShowMessage(ok ? Done("已经存入保险箱 ", *silver - target, host_->GameName(), target) : text);
    return;
  }
  // Recorded before the query, because both ways on, at once or after the player's answer, call
  // TakeToAmount with target 0 and read these fields.
  pendingUser_ = user;
  pendingTarget_ = target;
  std::array<uint8_t, 24> reply{};
  int32_t code = 0;
  host_->StatusText("正在查询保护密码，请稍等......");
  const bool hasCode = host_->QueryProtection(&text, &reply, &code);
  host_->StatusText("");
  if (hasCode) {
    host_->AskKeyResult(platform::GetLeI32(reply.data()));
    return;
  }
  TakeToAmount(0, 0);
}

void SilverTransfer::PickAmount(int index) {
  if (index < 0 || index >= static_cast<int>(amounts_.size())) return;
  chosen_ = index;
  SaveToAmount(amounts_[static_cast<size_t>(index)]);
}

void SilverTransfer::OnKeyResult(int32_t keyResult) {
  if (!Pending()) return;
  keyResult_ = keyResult;
  TakeToAmount(0, keyResult);
}

void SilverTransfer::TakeToAmount(int32_t target, int32_t keyResult) {
  int32_t user = host_->OwnUserId();
  if (target == 0) {
    if (!Pending()) return;
    target = pendingTarget_;
    user = pendingUser_;
  }
  // Ended before the host is called, so a second result for the same request finds nothing pending
  // and cannot take twice.
  pendingUser_ = 0;
  keyResult_ = 0;
  // The transfer was asked for another user (the seat changed hands): drop it.
  if (user != host_->OwnUserId()) return;
  // Read afresh, since the silver may have changed while the player was answering. With a target
  // of 1000 and 400 in hand it takes 600; with 1000 or more it takes nothing.
  const std::optional<int32_t> silver = host_->SilverOf(user);
  if (!silver || *silver >= target) return;
  std::string text;
  host_->StatusText("正在取银子，请您稍等......");
  const bool ok = host_->Take(&text, target - *silver, keyResult);
  host_->StatusText("");
  host_->ShowMessage(ok ? Done("已经从保险箱中取出 ", target - *silver, host_->GameName(), target) : text);
}

std::array<int32_t, 6> LoadQuickAmounts(const std::string& userDataPath) {
  if (platform::IniReadString(userDataPath, kSection, Key(5), "").empty()) return SilverTransfer::kDefaultAmounts;
  std::array<int32_t, 6> a{};
  for (int i = 0; i < 6; ++i)
    a[static_cast<size_t>(i)] = ParseAmount(platform::IniReadString(userDataPath, kSection, Key(i), "")).value_or(0);
  return a;
}

bool StoreQuickAmounts(const std::string& userDataPath, const std::array<int32_t, 6>& amounts) {
  bool ok = true;
  for (int i = 0; i < 6; ++i) {
    const int32_t v = amounts[static_cast<size_t>(i)];
    // The write stands before "&& ok" so that one failure does not skip the remaining keys.
    ok = platform::IniWriteInt(userDataPath, kSection, Key(i), v >= kMinAmount && v <= kMaxAmount ? v : 0) && ok;
  }
  return ok;
}
