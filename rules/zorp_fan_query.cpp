#include "rules/zorp_fan_query.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/text.h"
#include "rules/hand_notation.h"
#include "rules/zorp_hu_search.h"

namespace {

// Hands out distinct physical ids of a value, lowest first, so hand, melds,
// the winning tile and the tiles out of play never share a tile.
class IdPool {
 public:
  explicit IdPool(int tileCount) : tileCount_(std::min(tileCount, TILE_ID_COUNT)) {}
  TileId Take(TileValue value, int options) {
    for (TileId id = 0; id < tileCount_; ++id)
      if (!used_[id] && GetTileValue(id, options) == value) {
        used_[id] = true;
        return id;
      }
    return TILE_NONE;
  }

 private:
  int tileCount_;
  bool used_[TILE_ID_COUNT] = {};
};

struct Builder {
  ZorpScoreReport& r;
  IdPool ids;
  int melds = 0;

  bool Fail(std::string message) {
    r.ok = false;
    if (r.error.empty()) r.error = std::move(message);
    return false;
  }

  bool Values(const std::string& key, const std::string& text, std::vector<TileValue>& out) {
    ParsedHand h = ParseHand(text);
    if (!h.ok) return Fail(key + "=" + text + ": " + h.error);
    out = h.values;
    return true;
  }

  bool Take(const std::string& what, TileValue v, int status, TileId& id) {
    id = ids.Take(v, r.state.options);
    if (id == TILE_NONE) return Fail("no tile left for " + what + " (more than four of a tile?)");
    r.state.status[id] = status;
    return true;
  }

  // kind: "peng", "chi", "kong", "ankong", "addkong".
  bool Meld(const std::string& kind, const std::string& text) {
    // Counted by meld given: a raised peng stands in the peng list and in
    // the added kongs, yet is one meld.
    if (melds >= 4) return Fail("more than four melds");
    std::vector<TileValue> v;
    if (!Values(kind, text, v)) return false;
    ZorpChairState& s = r.state;
    const bool four = kind == "kong" || kind == "ankong" || kind == "addkong";
    if (v.size() != (four ? 4u : 3u))
      return Fail(kind + "=" + text + ": needs " + (four ? "four" : "three") + " tiles");
    std::sort(v.begin(), v.end());
    if (kind == "chi") {
      if (v[0] >= 30 || v[1] != v[0] + 1 || v[2] != v[0] + 2 || v[0] % 10 > 7)
        return Fail("chi=" + text + ": not a sequence of one suit");
    } else if (std::any_of(v.begin(), v.end(), [&](int x) { return x != v[0]; })) {
      return Fail(kind + "=" + text + ": tiles differ");
    }
    if (v[0] > 37) return Fail(kind + "=" + text + ": flowers do not meld");
    const int source = (s.chair + 1) % s.chairCount;  // the chair whose throws this one takes
    ZorpMeld m;
    m.source = source;
    bool ok = true;
    if (kind == "peng" || kind == "chi") {
      const int own = kind == "peng" ? WALL_PENG_OWN : WALL_CHI_OWN;
      const int claimed = kind == "peng" ? WALL_PENG_CLAIMED : WALL_CHI_CLAIMED;
      ok = Take(text, v[0], own, m.ids[0]) && Take(text, v[1], own, m.ids[1]) &&
           Take(text, v[2], claimed, m.ids[2]);
      if (ok) (kind == "peng" ? s.pengs : s.chis).Add(m);
    } else if (kind == "kong") {
      ok = Take(text, v[0], WALL_KONG_OWN, m.ids[0]) &&
           Take(text, v[1], WALL_KONG_OWN, m.ids[1]) &&
           Take(text, v[2], WALL_KONG_OWN, m.ids[2]) &&
           Take(text, v[3], WALL_KONG_CLAIMED, m.ids[3]);
      if (ok) s.kongsOnThrow.Add(m);
    } else if (kind == "ankong") {
      m.source = s.chair;
      for (int i = 0; i < 4 && ok; ++i) ok = Take(text, v[i], WALL_KONG_OWN, m.ids[i]);
      if (ok) s.concealedKongs.Add(m);
    } else {
      // A peng raised to a kong: the peng stays in the peng list with its
      // tiles now in kong status, and the kong list gains the four tiles.
      ok = Take(text, v[0], WALL_KONG_OWN, m.ids[0]) &&
           Take(text, v[1], WALL_KONG_OWN, m.ids[1]) &&
           Take(text, v[2], WALL_KONG_CLAIMED, m.ids[2]);
      if (ok) {
        s.pengs.Add(m);
        ok = Take(text, v[3], WALL_KONG_OWN, m.ids[3]);
        if (ok) s.addedKongs.Add(m);
      }
    }
    ++melds;
    return ok;
  }
};

bool ParseInt(const std::string& text, int lo, int hi, int& out) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

std::string ValueText(int v) {
  std::string text;
  if (v < 0) {
    text += '*';  // a joker standing in
    v = -v;
  }
  if (v <= 0 || v >= 50 || v % 10 == 0) return text + '?';
  text += static_cast<char>('0' + v % 10);
  text += "mspzf"[v / 10];
  return text;
}

}  // namespace

std::string ZorpScoreReport::FanList() const {
  std::string out;
  for (int fan = 0; fan < FAN_SLOTS; ++fan) {
    if (!fans[fan]) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(fan);
    if (fans[fan] != FanPointsOf(fan)) {
      out += '=';
      out += std::to_string(fans[fan]);
    }
  }
  return out;
}

ZorpScoreReport ScoreZorpHand(std::string_view text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
    if (i > start) tokens.emplace_back(text.substr(start, i - start));
  }
  return ScoreZorpHand(tokens);
}

ZorpScoreReport ScoreZorpHand(const std::vector<std::string>& tokens) {
  ZorpScoreReport r;
  r.ok = true;
  ZorpChairState& s = r.state;
  for (int id = 0; id < TILE_ID_COUNT; ++id)
    s.status[id] = id < s.tileCount ? WALL_IN_WALL : WALL_NOT_IN_WALL;
  Builder b{r, IdPool(s.tileCount)};

  std::string hand, win, out;
  bool haveHand = false;
  int minFans = 1;
  r.huKind = HU_KIND_THROW;
  std::vector<std::pair<std::string, std::string>> melds;
  for (const std::string& token : tokens) {
    size_t eq = token.find('=');
    std::string key = token.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : token.substr(eq + 1);
    if (key == "hand") {
      hand = value;
      haveHand = true;
    } else if (key == "win") {
      win = value;
    } else if (key == "by") {
      if (value == "throw")
        r.huKind = HU_KIND_THROW;
      else if (value == "self")
        r.huKind = HU_KIND_SELF_DRAWN;
      else if (value == "rob")
        r.huKind = HU_KIND_ROB_KONG;
      else
        b.Fail("by=" + value + ": expected throw, self or rob");
    } else if (key == "peng" || key == "chi" || key == "kong" || key == "ankong" ||
               key == "addkong") {
      melds.emplace_back(key, value);
    } else if (key == "seat") {
      static const std::string kSeats = "ESWN";
      size_t at = value.size() == 1 ? kSeats.find(value[0]) : std::string::npos;
      if (at == std::string::npos) {
        b.Fail("seat=" + value + ": expected E, S, W or N");
      } else {
        // Chair 0 sits at the wind asked for: east is the banker, south the
        // banker's next chair in turn order, north the one before it.
        s.banker = static_cast<int>(at);
      }
    } else if (key == "flowers") {
      if (!ParseInt(value, 0, 8, s.flowerCount)) b.Fail("flowers=" + value + ": expected 0 to 8");
    } else if (key == "out") {
      out = value;
    } else if (key == "last" && eq == std::string::npos) {
      s.wallExhausted = true;
    } else if (key == "afterkong" && eq == std::string::npos) {
      s.replacementStreak = 1;
    } else if (key == "minfans") {
      if (!ParseInt(value, 0, 1000, minFans)) b.Fail("minfans=" + value + ": expected a number");
    } else {
      b.Fail("unknown item '" + token + "'");
    }
  }
  if (!r.ok) return r;
  if (!haveHand) return b.Fail("hand=<tiles> is missing"), r;
  if (win.empty()) return b.Fail("win=<tile> is missing"), r;

  for (const auto& [kind, text] : melds)
    if (!b.Meld(kind, text)) return r;

  std::vector<TileValue> handValues, winValues, outValues;
  if (!b.Values("hand", hand, handValues) || !b.Values("win", win, winValues) ||
      !b.Values("out", out, outValues))
    return r;
  if (winValues.size() != 1) return b.Fail("win=" + win + ": needs exactly one tile"), r;
  const int expected = 13 - 3 * b.melds;
  if (static_cast<int>(handValues.size()) != expected)
    return b.Fail("hand=" + hand + ": holds " + std::to_string(handValues.size()) +
                  " tiles, but with " + std::to_string(b.melds) + " meld(s) it must hold " +
                  std::to_string(expected) + " before the winning tile"),
           r;
  for (TileValue v : handValues) {
    if (v > 37) return b.Fail("hand=" + hand + ": flowers are given as flowers=<n>"), r;
    TileId id;
    if (!b.Take("hand=" + hand, v, WALL_HELD, id)) return r;
    s.counts.Add(v, 1);
  }
  if (winValues[0] > 37) return b.Fail("win=" + win + ": a flower never wins"), r;
  const bool selfDrawn = r.huKind == HU_KIND_SELF_DRAWN;
  if (!b.Take("win=" + win, winValues[0], selfDrawn ? WALL_HELD : WALL_OUT,
              r.winTile))
    return r;
  if (selfDrawn) s.counts.Add(winValues[0], 1);
  for (TileValue v : outValues) {
    TileId id;
    if (!b.Take("out=" + out, v, WALL_OUT, id)) return r;
  }
  for (int k = 0; k < s.flowerCount; ++k) {
    TileId id;
    if (!b.Take("flowers", TILE_VALUE_FIRST_FLOWER + k, WALL_FLOWER, id)) return r;
    s.flowers[k] = id;
  }

  CZorpHuSearch search(s, minFans);
  r.score = search.FindBestHu(r.winTile, r.result, r.huKind, r.fans);
  r.hu = r.score > 0;
  return r;
}

const char* ZorpHandSyntax() {
  return "Tiles are digits followed by a suit letter: m characters, s bamboo, p circles,\n"
         "z honours (1-7: east south west north red green white), e.g. 123m 55z.\n"
         "Items, separated by spaces:\n"
         "  hand=<tiles>     concealed tiles before the winning tile (13 less 3 per meld)\n"
         "  win=<tile>       the winning tile\n"
         "  by=throw|self|rob  won on a throw (default), self-drawn, robbing a kong\n"
         "  peng=<3 tiles>   chi=<3 tiles>   kong=<4 tiles> (on a throw)\n"
         "  ankong=<4 tiles> (concealed)    addkong=<4 tiles> (a peng raised to a kong)\n"
         "  seat=E|S|W|N     seat wind (default E, the banker)\n"
         "  flowers=<0..8>   exposed flowers\n"
         "  out=<tiles>      tiles already out of play (thrown or melded by others)\n"
         "  last             the wall is exhausted\n"
         "  afterkong        the winning tile was drawn after a kong or flower\n"
         "  minfans=<n>      fans needed beyond the base fan and flowers (default 1)\n"
         "Example: hand=123m456m789m123p5p win=5p by=self\n";
}

std::string FormatZorpReport(const ZorpScoreReport& r) {
  if (!r.ok) return "error: " + r.error + "\n";
  if (!r.hu)
    return "not a hu: the hand does not win with " + ValueText(GetTileValue(r.winTile, 0)) +
           " (no reading forms a winning hand with the minimum fans)\n";
  std::string text = "reading:";
  for (int i = 0; i < StoredUnitCount(r.result); ++i) {
    const HuUnit& u = r.result.units[i];
    text += ' ';
    switch (u.type) {
      case HU_UNIT_KNITTED: text += "[knitted]"; continue;
      case HU_UNIT_SEVEN_HONORS: text += "[seven honours]"; continue;
      case HU_UNIT_ALL_HONORS: text += "[all honours]"; continue;
      case HU_UNIT_ALL_258: text += "[all 2-5-8]"; continue;
      default: break;
    }
    for (int v : u.values) {
      if (v == 0) continue;
      if (v < 0) text += '*';
      text += static_cast<char>('0' + std::abs(v) % 10);
    }
    text += "mspzf"[std::clamp(std::abs(u.values[0]) / 10, 0, 4)];
    if (u.melded) text += "(chi)";
  }
  if (r.result.waits & HU_WAIT_THIRTEEN_ORPHANS) text += " [thirteen orphans]";
  text += "\n";
  for (int fan = 0; fan < FAN_SLOTS; ++fan) {
    if (!r.fans[fan]) continue;
    char line[96];
    std::snprintf(line, sizeof line, "%2d  ", fan);
    text += line;
    text += platform::GbkToUtf8(FanNameOf(fan));
    std::snprintf(line, sizeof line, "  %d\n", r.fans[fan]);
    text += line;
  }
  text += "score " + std::to_string(r.score) + "\n";
  return text;
}
