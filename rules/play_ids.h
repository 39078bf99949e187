// The ids of the play protocol between a mahjong table and its server: the
// requests of every play action, the notifications of a bout, the answers of
// the play requests and the inner ids of game messages. They are wire
// protocol: the client (mahjong/) and our table server (tools/tableserver)
// both take them from here.
#pragma once

#include <cstdint>

namespace play {

// Requests.
inline constexpr int32_t kReqThrow = 222080;
inline constexpr int32_t kReqCatch = 229000;
inline constexpr int32_t kReqPass = 229005;
inline constexpr int32_t kReqPengClaim = 229010;
inline constexpr int32_t kReqGangClaim = 229015;
inline constexpr int32_t kReqChiClaim = 229020;
inline constexpr int32_t kReqPengExecute = 229025;
inline constexpr int32_t kReqChiExecute = 229030;
inline constexpr int32_t kReqMnGang = 229045;
inline constexpr int32_t kReqAnGang = 229047;
inline constexpr int32_t kReqPnGang = 229049;
inline constexpr int32_t kReqFlower = 229060;
inline constexpr int32_t kReqHu = 229080;
inline constexpr int32_t kReqGameMessage = 229510;
inline constexpr int32_t kReqSeeCards = 229550;
inline constexpr int32_t kReqWatchPermission = 229560;
// The report of a notification the client failed to handle.
inline constexpr int32_t kReqDispatchError = 201162;

// Notifications.
inline constexpr int32_t kNtfPlayerReady = 201160;
inline constexpr int32_t kNtfThrown = 222170;
inline constexpr int32_t kNtfDrawn = 229160;
inline constexpr int32_t kNtfPassed = 229165;
inline constexpr int32_t kNtfPengClaimed = 229170;
inline constexpr int32_t kNtfChiClaimed = 229175;
inline constexpr int32_t kNtfGangClaimed = 229180;
inline constexpr int32_t kNtfPengDone = 229185;
inline constexpr int32_t kNtfChiDone = 229190;
inline constexpr int32_t kNtfMnGangDone = 229195;
inline constexpr int32_t kNtfAnGangDone = 229197;
inline constexpr int32_t kNtfPnGangDone = 229199;
inline constexpr int32_t kNtfFlower = 229210;
inline constexpr int32_t kNtfGameMessage = 229500;
inline constexpr int32_t kNtfPlayerOffline = 211240;
inline constexpr int32_t kNtfAskSeeCards = 229550;
inline constexpr int32_t kNtfShowPermission = 229570;
inline constexpr int32_t kNtfShowCards = 229580;
inline constexpr int32_t kNtfTableRefresh = 211300;

// Answers of the play requests.
inline constexpr int32_t kAnswerDone = 10;
inline constexpr int32_t kAnswerRefused = 10100;
inline constexpr int32_t kAnswerPending = 210050;
inline constexpr int32_t kAnswerNoTile = 229101;

// Inner ids of game messages (request 229510, notification 229500).
inline constexpr int32_t kMsgPlayerBack = 19840324;
inline constexpr int32_t kMsgViewRebuilt = 19840325;
inline constexpr int32_t kMsgClockOut = 19840327;
inline constexpr int32_t kMsgAutoPlayOn = 19840329;
inline constexpr int32_t kMsgAutoPlayOff = 19840330;

}  // namespace play
