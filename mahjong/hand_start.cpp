/*
 * Works out the opening of a hand as plain values and draws nothing itself. The functions share no
 * state: one yields the dice with their pictures and the deal's start time, the others the seat
 * order and the image list for the info panel. A roll without a source, such as an offline replay
 * with no data, keeps its zeros and so has no pictures.
 */
#include "mahjong/hand_start.h"

#include "mahjong/mahjong_data.h"
#include "rules/random.h"
#include "session/format_text.h"

DiceRoll RollDice(CMahjongData* data, bool offline, bool replay) {
  DiceRoll r;
  if (offline && !replay) {
    for (int& v : r.values) v = RandomBetween(1, 6);
    r.line = FormatText("%d,%d,%d,%d\r\n", r.values[0], r.values[1], r.values[2], r.values[3]);
  } else if (data) {
    int32_t dice[4];
    data->GetDice(dice);
    for (int i = 0; i < 4; ++i) r.values[i] = dice[i];
  }
  for (int i = 0; i < 4; ++i) {
    const int v = r.values[i];
    // The table record's values come from outside: only faces 1..6 have pictures.
    if (v >= 1 && v <= 6) r.images[i] = FormatText(i % 2 == 0 ? "dice%d_00" : "dice%d_01", v);
  }
  // Both dice of the second pair need a value: 3, 5, 0, 0 counts as two dice and deals at 1000 ms.
  r.fourDice = r.values[2] >= 1 && r.values[3] >= 1;
  r.dealStartMs = r.fourDice ? 2000 : 1000;
  return r;
}

// Banker 0 gives 0, 3, 2, 1 with four chairs and 0, 3, 2 with three. A position outside 0..3 gives
// an empty order.
std::vector<int> DealOrder(int bankerPosition, int chairs) {
  std::vector<int> order;
  if (bankerPosition < 0 || bankerPosition > 3) return order;
  int p = bankerPosition;
  for (int i = 0; i < chairs && i < 4; ++i) {
    order.push_back(p);
    // The previous position; with three chairs the empty opposite seat is skipped.
    p = chairs == 3 && p == 2 ? 0 : (p + 3) % 4;
  }
  return order;
}

std::vector<InfoPart> InfoPanelParts(bool small, bool joker) {
  if (small) {
    if (joker) {
      return {{"gameinfo_bk_small", 0, 0}, {"info_deposite_small", 1, 3}, {"info_joker_small", 1, 25},
              {"digit_basesdeposit_small", 60, 10}};
    }
    return {{"gameinfo_bk_small", 0, 0}, {"info_deposite_small", 1, 15}, {"digit_basesdeposit_small", 60, 21}};
  }
  if (joker) {
    return {{"gameinfo_bk_big", 0, 0}, {"info_deposite_big", 5, 5}, {"info_joker_big", 5, 50},
            {"digit_basesdeposit_big", 75, 15}};
  }
  return {{"gameinfo_bk_big", 0, 0}, {"info_deposite_big", 5, 28}, {"digit_basesdeposit_big", 75, 37}};
}
