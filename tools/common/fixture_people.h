// Who the two fixtures, the scripted hall and the table server, agree the
// players are: the robots' user ids, what every user brings to the table,
// and the titles of the score levels. The hall lists the users with these
// values and the server plays them, so the scores, silver and titles the
// client shows stay one story from the hall's list through every bout.
#pragma once

#include <array>
#include <cstdint>

namespace fixture {

// The table server's robots are user kRobotUserBase + chair.
inline constexpr int32_t kRobotUserBase = 9000;

inline int32_t StartScore(int32_t user) { return 100 + user % 100; }
inline int32_t StartSilver(int32_t user) { return 10000 + user; }

// One title per score level (the level of a score is the table's, from its
// thresholds 0, 10, 30, 60, 100, ...); a start score is a "高手".
inline constexpr std::array<const char*, 20> kLevelTitles = {
    "新手", "入门", "学徒", "熟手", "高手", "好手", "能手", "老手", "强手", "名手",
    "专家", "大家", "宗师", "大师", "国手", "圣手", "雀王", "雀圣", "雀神", "至尊"};

}  // namespace fixture
