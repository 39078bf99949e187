/*
 * Parses chat mark-up into a linked list of nodes and places them in lines, in content
 * coordinates. ParseMarkup collects a pending chain through AddCharNode, ParseStyleTag and
 * ParseObjectTag; LayoutPending then puts it at the caret or the end, places it with LayoutNodes
 * and trims old lines. The pen (penX_, penY_, lineHeight_, lineFirst_) is kept between calls, so
 * an append can carry on in an open line. An edit in the middle cuts the list with DetachFrom,
 * which sets the pen back to the cut, and appends the rest again.
 */
#include "ui/rich_text_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// "#" + letter colours (COLORREF).
constexpr struct {
  char letter;
  // Red is in the low byte: 0x0000FF is red and 0xFF0000 is blue.
  uint32_t colour;
} kShortColours[] = {
    {'B', 0xFF0000}, {'G', 0x00FF00}, {'K', 0x000000}, {'R', 0x0000FF}, {'W', 0xFFFFFF}, {'Y', 0x00FFFF},
};
constexpr uint32_t kLinkColour = 0xFF0000;
constexpr char kObjectText[] = "[控件]";
// ClearNodes keeps this many entries at the front of the face table and gives up the rest.
constexpr int kFaceKeptByClear = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLead(unsigned char c) { return c > 0x80; }

// The value of an attribute: from after its "=" to the next ";" or the end.
bool FindValue(std::string_view tag, std::string_view key, std::string_view& value) {
  // The first occurrence of the key counts, wherever it is in the tag. "size=12;c=255" with the
  // key "c=" gives "255"; a key with nothing after it is found with an empty value.
  const size_t at = tag.find(key);
  if (at == std::string_view::npos) return false;
  std::string_view rest = tag.substr(at + key.size());
  const size_t end = rest.find(';');
  value = end == std::string_view::npos ? rest : rest.substr(0, end);
  return true;
}

// atoi of the text: leading blanks, a sign, digits; saturated.
int ToInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long v = 0;
  // Capping at each digit keeps v from overflowing however many digits follow. "12px" gives 12,
  // and a text without leading digits gives 0.
  for (; i < s.size() && IsDigit(s[i]); ++i) v = std::min<long long>(v * 10 + (s[i] - '0'), 0x7FFFFFFFLL);
  return static_cast<int>(negative ? -v : v);
}

// Comma parts; like the engine's value lists, an empty last part is dropped.
std::vector<std::string> SplitParts(std::string_view s) {
  std::vector<std::string> parts;
  size_t start = 0;
  // "a,,b," gives "a", "" and "b": an empty part in the middle keeps its place, so later parts
  // keep their index.
  while (start < s.size()) {
    const size_t comma = s.find(',', start);
    if (comma == std::string_view::npos) {
      parts.emplace_back(s.substr(start));
      break;
    }
    parts.emplace_back(s.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// A negative side becomes 0, which MakeObject takes as no size given.
int ClampSide(int v) { return std::clamp(v, 0, RichTextModel::kMaxObjectSide); }

void CopyFace(char* out, std::string_view name) {
  // A long name is cut to leave room for the zero. The source is a view and need not be terminated
  // itself.
  const size_t n = std::min(name.size(), static_cast<size_t>(RichTextModel::kFaceLength - 1));
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
}

}  // namespace

RichTextModel::RichTextModel() : pool_(sizeof(RichNode), kNodesPerBlock) {}

RichTextModel::~RichTextModel() {
  // Scene objects are the view's; only the pool goes here.
}

// ---- Faces -------------------------------------------------------------------------

int RichTextModel::AddFace(const char* name) {
  // A null name or a full table adds nothing, and the caller sees an unchanged count.
  if (faceCount_ < kFaceCount && name != nullptr) CopyFace(faces_[faceCount_++], name);
  return faceCount_;
}

const char* RichTextModel::FindOrAddFace(const char* name) {
  // Compares no more characters than CopyFace stores, so a name that was cut on entry is found
  // again. Nodes point into this table, so an entry in use must stay where it is and as it is.
  for (int i = 0; i < faceCount_; ++i)
    if (std::strncmp(faces_[i], name, kFaceLength - 1) == 0) return faces_[i];
  if (faceCount_ < kFaceCount) {
    CopyFace(faces_[faceCount_], name);
    return faces_[faceCount_++];
  }
  // A full table: the default face, so a text never changes a used entry.
  return faceCount_ > 0 ? faces_[0] : nullptr;
}

// ---- Style ------------------------------------------------------------------------------

void RichTextModel::SetFontSize(int size) { fontSize_ = std::clamp(size, kMinFontSize, sizeCap_); }
void RichTextModel::SetFaceName(const char* face) { CopyFace(faceName_, face ? face : ""); }
// Limits later calls of SetFontSize; the current size is not reduced here.
void RichTextModel::SetMaxFontSize(int cap) { sizeCap_ = std::clamp(cap, kMinFontSize, kDefaultSizeCap); }

RichTextModel::SavedStyle RichTextModel::SaveStyle() const {
  SavedStyle s{fontSize_, {}, colour_, styleBits_};
  std::memcpy(s.face, faceName_, sizeof s.face);
  return s;
}

void RichTextModel::RestoreStyle(const SavedStyle& s) {
  fontSize_ = s.size;
  std::memcpy(faceName_, s.face, sizeof faceName_);
  colour_ = s.colour;
  styleBits_ = s.bits;
}

// ---- Mark-up -----------------------------------------------------------------------------

void RichTextModel::ParseMarkup(const char* text) {
  if (text != nullptr) ParseMarkup(std::string_view(text, std::strlen(text)));
}

// Turns one text into nodes and lays them out. Style changes last until the end of this text: the
// style at entry is saved, comes back at "<>" and is restored after the layout. A "#" or "<" that
// starts nothing known is kept as a plain character.
void RichTextModel::ParseMarkup(std::string_view text) {
  const SavedStyle saved = SaveStyle();
  pendFirst_ = pendLast_ = nullptr;
  pendCount_ = 0;
  animationsThisText_ = linksThisText_ = 0;
  budgetSpent_ = false;
  // The scan stops at a terminating zero inside the view too.
  const char* p = text.data();
  const void* zero = text.empty() ? nullptr : std::memchr(p, '\0', text.size());
  const size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - p) : text.size();
  size_t i = 0;
  size_t noCloseFrom = std::string_view::npos;  // no ">" at or after this index
  while (i < n && !budgetSpent_) {
    const char c = p[i];
    if (c == '#' && i + 1 < n) {
      const char d = p[i + 1];
      if (d == '#' || d == '/' || d == '<' || d == '>') {
        // The "#" is dropped and the character after it is taken literally, so "#<" shows "<"
        // without opening a tag.
        AddCharNode(p + i + 1, 1);
        i += 2;
        continue;
      }
      // A "#" before two digits is shown as it is, and the digits follow as ordinary text.
      if (i + 2 < n && IsDigit(d) && IsDigit(p[i + 2])) {
        i += AddCharNode(p + i, 1);
        continue;
      }
      if (IsLetter(d)) {
        if (ParseStyleTag(std::string_view(p + i, 2))) i += 2;
        else i += AddCharNode(p + i, 1);
        continue;
      }
      // The short object form is five characters in all, "#" and four more. ParseObjectTag is
      // virtual, so a derived class decides what it accepts here.
      if (i + 4 < n && ParseObjectTag(std::string_view(p + i, 5))) {
        i += 5;
        continue;
      }
      i += AddCharNode(p + i, 1);
      continue;
    }
    if (c == '<') {
      size_t close = std::string_view::npos;
      // Once a search finds no ">", later "<" skip it, since none can follow them either.
      // Otherwise a long text of unclosed "<" would be scanned to its end for each one.
      if (noCloseFrom == std::string_view::npos || i < noCloseFrom) {
        const void* hit = std::memchr(p + i + 1, '>', n - i - 1);
        if (hit == nullptr) noCloseFrom = i;
        else close = static_cast<size_t>(static_cast<const char*>(hit) - p);
      }
      if (close == i + 1) {
        RestoreStyle(saved);
        i += 2;
        continue;
      }
      // With a longer tag just the "<" becomes text and the scan goes on behind it, so a "<"
      // further in can still open a tag.
      if (close != std::string_view::npos && close - i - 1 <= kMaxTagLength) {
        const std::string_view tag(p + i + 1, close - i - 1);
        // Tag handlers can read the text behind the tag and claim part of it through
        // afterTagTaken_. The claim is capped at what is there, and the view is reset because it
        // points into the caller's text.
        afterTag_ = std::string_view(p + close + 1, n - close - 1);
        afterTagTaken_ = 0;
        const bool known = ParseStyleTag(tag) || ParseObjectTag(tag);
        const size_t taken = std::min(afterTagTaken_, afterTag_.size());
        afterTag_ = {};
        afterTagTaken_ = 0;
        if (known) {
          i = close + 1 + taken;
          continue;
        }
      }
      i += AddCharNode(p + i, 1);
      continue;
    }
    // Dropped, so that "\r\n" makes a single line-break node from its "\n".
    if (c == '\r') {
      ++i;
      continue;
    }
    i += AddCharNode(p + i, n - i);
  }
  LayoutPending();
  RestoreStyle(saved);
}

// Returns the bytes used, also when no node was made, because the calling loops advance by this
// number. It is 0 only for empty input.
int RichTextModel::AddCharNode(const char* p, size_t avail) {
  if (avail == 0) return 0;
  const auto lead = static_cast<unsigned char>(p[0]);
  const bool wide = IsLead(lead);
  // A lead byte with nothing after it is no character.
  if (wide && (avail < 2 || p[1] == '\0')) return 1;
  if (!Spend(wide ? 2 : 1)) return wide ? 2 : 1;
  RichNode* node = NewNode();
  // A double-byte character is a square of the font size and a single-byte one half as wide: size
  // 16 gives 16 and 8.
  node->width = static_cast<uint16_t>(wide ? fontSize_ : fontSize_ / 2);
  node->height = static_cast<uint16_t>(fontSize_);
  node->spacing = wide ? letterSpacing_ * 2 : letterSpacing_;
  node->flags = styleBits_ | (wide ? NODE_DOUBLE : NODE_SINGLE) | (lead == 10 ? NODE_LINE_BREAK : 0u);
  // The first byte goes in the low half: the bytes D6 D0 become 0xD0D6, the order CharBytes reads
  // back.
  node->code = wide ? lead | (static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8) : lead;
  node->colour = colour_;
  node->face = FindOrAddFace(faceName_);
  AppendNode(node);
  return wide ? 2 : 1;
}

int RichTextModel::ParseStyleTag(std::string_view tag) {
  // Such a tag counts as recognised but changes nothing, so it vanishes from the text.
  if (tag.find("notify") != std::string_view::npos) return 1;
  int recognised = 0;
  std::string_view v;
  if (tag.find("e=b") != std::string_view::npos) styleBits_ |= NODE_BOLD, recognised = 1;
  if (tag.find("e=u") != std::string_view::npos) styleBits_ |= NODE_UNDERLINE, recognised = 1;
  if (tag.find("e=i") != std::string_view::npos) styleBits_ |= NODE_ITALIC, recognised = 1;
  if (FindValue(tag, "c=", v)) colour_ = static_cast<uint32_t>(ToInt(v)), recognised = 1;
  if (const size_t at = tag.find("color="); at != std::string_view::npos) {
    // Six characters or fewer: a short value reads its missing digits as 0.
    const std::string_view hex = tag.substr(at + 6, 6);
    auto digit = [&](size_t k) { return k < hex.size() ? HexDigit(hex[k]) : 0; };
    // "FF8000" gives r = 255, g = 128, b = 0, stored as 0x0080FF because red is the low byte.
    const uint32_t r = digit(0) * 16 + digit(1), g = digit(2) * 16 + digit(3), b = digit(4) * 16 + digit(5);
    colour_ = r | g << 8 | b << 16;
    recognised = 1;
  }
  if (const size_t at = tag.find('#'); at != std::string_view::npos && at + 1 < tag.size()) {
    // Clearing bit 0x20 turns a lower-case letter into its capital, so "#r" and "#R" both mean
    // red.
    const char letter = static_cast<char>(tag[at + 1] & ~0x20);
    for (const auto& s : kShortColours)
      if (IsLetter(tag[at + 1]) && s.letter == letter) colour_ = s.colour, recognised = 1;
  }
  if (FindValue(tag, "size=", v)) SetFontSize(ToInt(v)), recognised = 1;
  if (FindValue(tag, "face=", v)) CopyFace(faceName_, v), recognised = 1;
  if (FindValue(tag, "url=", v)) {
    // The address serves as the visible text too.
    const std::string url(v);
    ApplyLink(url, v, std::string());
    recognised = 1;
  }
  if (FindValue(tag, "url_text=", v)) {
    const std::vector<std::string> parts = SplitParts(v);
    // The parts are url, text and an optional hover text. With fewer than two the attribute does
    // not count as recognised.
    if (parts.size() >= 2) {
      ApplyLink(parts[0], parts[1], parts.size() > 2 ? parts[2] : std::string());
      recognised = 1;
    }
  }
  if (FindValue(tag, "url_load=", v) && (style_ & RTS_URL_LOAD)) {
    const std::vector<std::string> parts = SplitParts(v);
    // The hook decides for a tag of its own; a tag whose other attributes
    // already took effect stays recognised, or each "<" before it would
    // show that effect once more.
    if (parts.size() >= 2)
      recognised |= LoadUrl(parts[1], parts[0], parts.size() > 2 ? ToInt(parts[2]) : 0,
                            parts.size() > 3 ? &parts[3] : nullptr);
  }
  return recognised;
}

void RichTextModel::ApplyLink(const std::string& url, std::string_view text, const std::string& hover) {
  // The text that fits what the box may still take; a link of no text would
  // be an object nothing can reach.
  size_t shown = 0;
  // Only measures; AddCharNode spends the budget later. With a budget of 5 and three double-byte
  // characters, left goes 5, 3, 1, -1, so four bytes are kept. A lead byte at the very end is left
  // out as well.
  for (int left = budget_; shown < text.size();) {
    const size_t len = IsLead(static_cast<unsigned char>(text[shown])) ? 2 : 1;
    if (shown + len > text.size()) break;
    if (budget_ >= 0 && (left -= static_cast<int>(len)) < 0) break;
    shown += len;
  }
  text = text.substr(0, shown);
  if (text.empty()) return;
  const bool link = (style_ & RTS_LINKS) && linksThisText_ < kMaxLinksPerText;
  const int id = link ? MakeLink(url, hover) : 0;
  // Without link style, past the limit per text or when MakeLink gives no id, the text still
  // appears, in the current style.
  if (id == 0) {
    for (size_t i = 0; i < text.size();) i += AddCharNode(text.data() + i, text.size() - i);
    return;
  }
  ++linksThisText_;
  const uint32_t colour = colour_, bits = styleBits_;
  colour_ = kLinkColour;
  styleBits_ |= kNodeLinkBits;
  // Remembers the end of the pending chain, so the first node of the link can be found behind it
  // once the characters are added.
  RichNode* before = pendLast_;
  for (size_t i = 0; i < text.size();) i += AddCharNode(text.data() + i, text.size() - i);
  RichNode* firstNode = before ? before->next : pendFirst_;
  if (firstNode != nullptr) {
    firstNode->flags |= NODE_LINK_FIRST;
    pendLast_->flags |= NODE_LINK_LAST;
    // The id is stored for the first node alone; FindLinkForNode gets there from any other node of
    // the link.
    AddLinkEntry(firstNode, id);
  }
  colour_ = colour;
  styleBits_ = bits;
}

RichObjectSpec RichTextModel::ReadObjectTag(std::string_view tag, bool& recognised) const {
  RichObjectSpec spec;
  recognised = false;
  std::string_view v;
  const auto sizes = [&](const std::vector<std::string>& parts) {
    // The size counts only when there are exactly four parts. "z=a,2,40,30" gives image a, frame
    // 2, width 40 and height 30, while "z=a,2,40" leaves both sides at the spec's defaults.
    if (parts.size() == 4) {
      spec.width = ClampSide(ToInt(parts[2]));
      spec.height = ClampSide(ToInt(parts[3]));
    }
  };
  if (FindValue(tag, "z=", v)) {
    const auto parts = SplitParts(v);
    if (parts.empty()) return spec;
    recognised = true;
    spec.kind = RichObjectSpec::PICTURE;
    spec.image = parts[0];
    spec.frame = parts.size() > 1 ? ToInt(parts[1]) : 0;
    sizes(parts);
  } else if (FindValue(tag, "m=", v)) {
    const auto parts = SplitParts(v);
    if (parts.empty()) return spec;
    recognised = true;
    spec.kind = RichObjectSpec::ANIMATION;
    spec.image = parts[0];
    sizes(parts);
  } else if (FindValue(tag, "url_btn=", v) && (style_ & RTS_LINKS)) {
    const auto parts = SplitParts(v);
    if (parts.size() < 2) return spec;
    recognised = true;
    spec.kind = RichObjectSpec::BUTTON;
    spec.url = parts[0];
    spec.image = parts[1];
    sizes(parts);
  }
  return spec;
}

int RichTextModel::ParseObjectTag(std::string_view tag) {
  bool recognised = false;
  const RichObjectSpec spec = ReadObjectTag(tag, recognised);
  if (!recognised) return 0;
  // Returning 1 without a node makes the surplus animation disappear, where 0 would show its tag
  // as text.
  if (spec.kind == RichObjectSpec::ANIMATION && animationsThisText_ >= kMaxAnimationsPerText) return 1;
  // An object that no longer fits ends the parse through budgetSpent_, and its tag is still not
  // shown.
  if (!Spend(kObjectLength)) return 1;
  if (RichNode* node = MakeObject(spec)) {
    if (spec.kind == RichObjectSpec::ANIMATION) ++animationsThisText_;
    AppendNode(node);
  }
  return 1;
}

// Without a scene, links get running numbers as ids. ApplyLink reads 0 as no link.
int RichTextModel::MakeLink(const std::string&, const std::string&) { return nextFakeId_++; }

RichNode* RichTextModel::MakeObject(const RichObjectSpec& spec) {
  // Without scene objects: a box of the asked size (or a 16 x 16 picture).
  RichNode* node = NewNode();
  node->width = static_cast<uint16_t>(spec.width > 0 ? spec.width : 16);
  node->height = static_cast<uint16_t>(spec.height > 0 ? spec.height : 16);
  node->flags = NODE_OBJECT | (spec.kind == RichObjectSpec::BUTTON ? NODE_URL_RUN_FIRST : 0u);
  node->spacing = spec.kind == RichObjectSpec::BUTTON ? 0 : letterSpacing_ * 2;
  node->code = static_cast<uint32_t>(nextFakeId_++);
  return node;
}

std::string RichTextModel::ObjectLabel(const RichNode*) const { return kObjectText; }

// ---- Nodes --------------------------------------------------------------------------------

RichNode* RichTextModel::NewNode() { return new (pool_.Alloc(sizeof(RichNode))) RichNode; }

// Collects on the pending chain; the node joins the text, and nodeCount_, in LayoutPending.
void RichTextModel::AppendNode(RichNode* node) {
  node->next = nullptr;
  if (pendLast_) pendLast_->next = node;
  else pendFirst_ = node;
  pendLast_ = node;
  ++pendCount_;
}

// Must agree with what is passed to Spend, since callers take GetTextLength from a maximum to get
// the budget.
int RichTextModel::NodeCost(const RichNode* n) const {
  return (n->flags & NODE_DOUBLE) ? 2 : (n->flags & NODE_SINGLE) ? 1 : kObjectLength;
}

bool RichTextModel::Spend(int cost) {
  if (budget_ < 0) return true;
  // Once something is refused, the rest is refused too. With 1 left, a double-byte character stops
  // the text, and a single-byte one behind it does not slip into the gap.
  if (budgetSpent_ || cost > budget_) {
    budgetSpent_ = true;
    return false;
  }
  budget_ -= cost;
  return true;
}

void RichTextModel::FreeNode(RichNode* node) {
  if (node == nullptr) return;
  // first_, last_ and nodeCount_ are the caller's to mend. node->next must still be valid here,
  // because the caret and lineFirst_ move on to it. The link entry is keyed by address and has to
  // go before the memory can be used for another node.
  ReleaseNode(node);
  links_.erase(node);
  if (caret_ == node) caret_ = node->next;
  if (lineFirst_ == node) lineFirst_ = node->next;
  if (belowHint_ == node) belowHint_ = nullptr;
  node->~RichNode();
  pool_.Free(node);
}

void RichTextModel::ClearNodes() {
  for (RichNode* n = first_; n != nullptr;) {
    RichNode* next = n->next;
    ReleaseNode(n);
    n = next;
  }
  links_.clear();
  first_ = last_ = lineFirst_ = caret_ = belowHint_ = nullptr;
  pendFirst_ = pendLast_ = nullptr;
  pendCount_ = nodeCount_ = lineCount_ = 0;
  penX_ = penY_ = lineHeight_ = 0;
  topInset_ = scrollX_ = scrollY_ = 0;
  contentHeight_ = contentWidth_ = 0;
  // Faces past the first two may now be overwritten, which works because the nodes that pointed at
  // them are dropped in the same call.
  faceCount_ = std::min(faceCount_, kFaceKeptByClear);
  pool_.Reset();
}

void RichTextModel::SetTextArea(int width, int height) {
  // Just stores the size, negative sides as 0. Nodes already placed stay put until RelayoutAll.
  areaWidth_ = std::max(width, 0);
  areaHeight_ = std::max(height, 0);
}

// ---- Layout ------------------------------------------------------------------------------------

int RichTextModel::LineGap(int h) const {
  // A spacing of 0 or more is a share of the line height, a negative one a fixed distance: for h =
  // 20, 0.5 gives 10 and -4 gives 4.
  const double gap = lineSpacing_ >= 0 ? h * lineSpacing_ : -lineSpacing_;
  return static_cast<int>(h + gap) - h;
}

void RichTextModel::PlaceLine(RichNode* from, RichNode* to, int x, int top, int h) {
  for (RichNode* n = from; n != to && n != nullptr; n = n->next) {
    if (n->Hidden()) continue;
    n->x = x;
    n->lineTop = top;
    n->y = top + h - n->height;
    x += n->width + n->spacing;
  }
}

// Places count nodes from first, starting at the pen, and leaves the pen where the next append
// goes on. In the horizontal style there is one endless row; otherwise lines wrap at areaWidth_.
// Hidden nodes use up count but take no room.
void RichTextModel::LayoutNodes(int& penX, int& penY, RichNode* first, int count) {
  if (style_ & RTS_HORIZONTAL) {
    lineHeight_ = areaHeight_;
    for (RichNode* n = first; n != nullptr && count-- > 0; n = n->next) {
      if (n->Hidden()) continue;
      n->x = penX;
      n->y = std::max(0, penY + areaHeight_ - n->height - 1);
      n->lineTop = penY;
      penX += n->width + n->spacing;
      contentWidth_ = std::max(contentWidth_, penX);
    }
    return;
  }
  int y = penY, lineW = penX, lineH = lineHeight_;
  bool continued = penX != 0;
  // The height of the line before this call, kept to tell whether the new nodes make it taller.
  const int storedH = lineHeight_;
  RichNode* lineFirst = nullptr;  // first node of this call in the line
  if (penX == 0) lineFirst_ = nullptr;
  const auto endLine = [&](RichNode* to) {
    if (lineFirst != nullptr) {
      // A taller node moves the shared bottom edge, so the whole line is placed again from
      // lineFirst_, including nodes from earlier calls. If the height holds, the new nodes are
      // simply set on from penX.
      if (continued && lineH > storedH && lineFirst_ != nullptr) {
        PlaceLine(lineFirst_, to, 0, y, lineH);
        OnLayoutChanged();
      } else {
        PlaceLine(lineFirst, to, continued ? penX : 0, y, lineH);
      }
    }
    ++lineCount_;
    // The next line starts below this one plus the gap: y = 100, height 20 and spacing 0.5 give
    // 130.
    y = static_cast<int>(y + lineH + (lineSpacing_ >= 0 ? lineH * lineSpacing_ : -lineSpacing_));
    lineW = lineH = 0;
    continued = false;
    lineFirst = nullptr;
    lineFirst_ = nullptr;
  };
  RichNode* n = first;
  while (n != nullptr && count > 0) {
    if (n->Hidden()) {
      n = n->next;
      --count;
      continue;
    }
    const int advance = n->width + n->spacing;
    if (lineW + advance > areaWidth_) {
      // The node is not used up here: it is tried again on the new, empty line, where it either
      // fits or is handled as too wide.
      if (lineFirst == nullptr && lineW > 0) {  // the pen was in the middle of a line
        endLine(n);
        continue;
      }
      if (lineFirst == nullptr) {  // wider than the area on its own
        // It gets a line of its own and sticks out on the right. Moving on past it is what keeps
        // the loop from trying the same node for ever.
        n->x = 0;
        n->lineTop = y;
        n->y = y;
        ++lineCount_;
        y += n->height;
        contentWidth_ = std::max(contentWidth_, n->Right());
        lineFirst_ = nullptr;
        n = n->next;
        --count;
        continue;
      }
      endLine(n);
      continue;
    }
    if (lineFirst == nullptr) {
      lineFirst = n;
      if (lineW == 0) lineFirst_ = n;
    }
    lineW += advance;
    lineH = std::max(lineH, static_cast<int>(n->height));
    RichNode* next = n->next;
    --count;
    // The break belongs to the line it ends, so an empty line still has the height of its break
    // node.
    if (n->flags & NODE_LINE_BREAK) endLine(next);
    n = next;
  }
  // The last line stays open: it is placed but not counted in lineCount_, and its width and height
  // go into the pen for the next call.
  if (lineFirst != nullptr) {
    if (continued && lineH > storedH && lineFirst_ != nullptr) {
      PlaceLine(lineFirst_, n, 0, y, lineH);
      OnLayoutChanged();
    } else {
      PlaceLine(lineFirst, n, continued ? penX : 0, y, lineH);
    }
    contentWidth_ = std::max(contentWidth_, lineW);
  }
  lineHeight_ = lineH;
  penX = lineW;
  penY = y;
}

void RichTextModel::LinkChain(RichNode* chain) {
  if (last_) last_->next = chain;
  else first_ = chain;
  RichNode* l = chain;
  while (l && l->next) l = l->next;
  if (l) last_ = l;
}

void RichTextModel::LayoutPending() {
  RichNode* chain = pendFirst_;
  const int count = pendCount_;
  pendFirst_ = pendLast_ = nullptr;
  pendCount_ = 0;
  if (chain == nullptr) return;
  // With a caret the text goes in before it: the nodes from the caret on are cut off, the new ones
  // appended, and the rest is appended and placed again behind them. A null caret means the end of
  // the text, where placing the new nodes is enough.
  if (caret_ != nullptr && first_ != nullptr) {
    RichNode* tail = caret_;
    DetachFrom(tail);
    AppendAndLayout(chain);
    AppendAndLayout(tail);
  } else {
    RichNode* from = chain;
    LinkChain(chain);
    LayoutNodes(penX_, penY_, from, count);
    nodeCount_ += count;
    contentHeight_ = last_->Bottom() - topInset_;
  }
  TrimLines();
}

RichNode* RichTextModel::NodeBefore(const RichNode* node) const {
  // Walks from the front. Null means either the first node or one that is not in the list, so
  // callers compare with first_ to tell them apart.
  RichNode* prev = nullptr;
  for (RichNode* n = first_; n != nullptr && n != node; n = n->next) prev = n;
  return prev;
}

void RichTextModel::DetachFrom(RichNode* node) {
  if (node == nullptr) return;
  belowHint_ = nullptr;  // the nodes are placed again
  OnLayoutChanged();

  int cut = 0;
  // The cut nodes stay chained from node on, and the caller has to append or free them.
  for (RichNode* n = node; n != nullptr; n = n->next) ++cut;
  nodeCount_ = std::max(0, nodeCount_ - cut);
  if (node == first_) {
    first_ = last_ = lineFirst_ = nullptr;
    penX_ = 0;
    // An empty list starts at topInset_, not at 0, because dropped lines keep their share of the
    // coordinates.
    penY_ = topInset_;
    lineHeight_ = 0;
    return;
  }
  RichNode* prev = NodeBefore(node);
  if (prev == nullptr) return;  // not in the list
  prev->next = nullptr;
  last_ = prev;
  // Same line top and x above 0 means the cut falls inside a line, and the pen goes to where the
  // cut node stood. Otherwise it starts a fresh line at that height.
  const bool sameLine = prev->lineTop == node->lineTop && node->x != 0;
  penX_ = sameLine ? node->x : 0;
  penY_ = node->lineTop;
  // Nodes of a line share their bottom edge, so the one before the cut gives the height of the
  // line.
  lineHeight_ = sameLine ? prev->Bottom() - prev->lineTop : 0;
  lineFirst_ = nullptr;
  if (sameLine)
    for (RichNode* n = first_; n != nullptr; n = n->next)
      if (!n->Hidden() && n->lineTop == node->lineTop) {
        // The start of the open line is found again, so that LayoutNodes can place the whole line
        // anew if it grows.
        lineFirst_ = n;
        break;
      }
}

void RichTextModel::AppendAndLayout(RichNode* chain) {
  if (chain == nullptr) return;
  int count = 0;
  for (RichNode* n = chain; n != nullptr; n = n->next) ++count;
  LinkChain(chain);
  LayoutNodes(penX_, penY_, chain, count);
  nodeCount_ += count;
  RecountLines();
}

// Counts from the placed nodes rather than adding up, since re-appending a tail would count its
// lines twice. Three rows give 2, as the last is still open, or 3 when a line break closes it.
void RichTextModel::RecountLines() {
  lineCount_ = 0;
  int width = 0, bottom = topInset_;
  bool any = false;
  int top = 0;
  for (RichNode* n = first_; n != nullptr; n = n->next) {
    if (n->Hidden()) continue;
    if (any && n->lineTop != top) ++lineCount_;
    any = true;
    top = n->lineTop;
    bottom = n->Bottom();
    width = std::max(width, n->Right());
  }
  // A closing line break completes its line, as the layout counts it.
  if (any && last_ != nullptr && !last_->Hidden() && (last_->flags & NODE_LINE_BREAK) && !(style_ & RTS_HORIZONTAL))
    ++lineCount_;
  contentHeight_ = any ? bottom - topInset_ : 0;
  if (!(style_ & RTS_HORIZONTAL)) contentWidth_ = width;
  else contentWidth_ = std::max(contentWidth_, width);
}

bool RichTextModel::DropFirstLine() {
  if (lineCount_ < 2 || first_ == nullptr) return false;
  const int bottom = first_->Bottom();
  const int top = first_->lineTop;
  // Stops at lineFirst_, so the line still being filled is not dropped.
  while (first_ != nullptr && first_ != lineFirst_ && first_->lineTop == top && first_->Bottom() <= bottom) {
    RichNode* n = first_;
    first_ = n->next;
    --nodeCount_;
    FreeNode(n);
  }
  if (first_ == nullptr) last_ = nullptr;
  contentHeight_ -= bottom - topInset_;
  // The remaining nodes keep their coordinates; the top of the content moves down instead. If the
  // dropped line ended at 20, the content now starts at 20, and the scroll position is brought at
  // least that far.
  topInset_ = bottom;
  scrollY_ = std::max(scrollY_, topInset_);
  --lineCount_;
  return true;
}

void RichTextModel::TrimLines() {
  // Also ends when DropFirstLine refuses, which it does below two counted lines, whatever the
  // limit.
  while (lineCount_ > lineLimit_ && DropFirstLine()) {
  }
  if (contentHeight_ > areaHeight_) {
    if (HasCaretSurface() && last_ != nullptr) {
      const int h = last_->Bottom() - last_->lineTop;
      // Leaves room for a caret line below the last one. LayoutPending works out contentHeight_
      // afresh before each call, so this does not add up.
      contentHeight_ += h + LineGap(h);
    }
  } else {
    scrollY_ = topInset_;
  }
}

void RichTextModel::RelayoutAll() {
  RichNode* all = first_;
  if (all == nullptr) return;
  DetachFrom(all);
  // In the horizontal style RecountLines only lets the width grow, so it has to start from 0 to be
  // able to shrink.
  contentWidth_ = 0;
  AppendAndLayout(all);
}

// Removes from up to but not including to; a null to means the end, and from == to means that
// single node. Otherwise to must lie behind from, or everything to the end is removed.
void RichTextModel::RemoveNodes(RichNode* from, RichNode* to) {
  if (from == nullptr) return;
  if (from == to) to = from->next;
  RichNode* before = NodeBefore(from);
  if (before == nullptr && from != first_) return;
  // Comes before the freeing, because it reads the position of from to set the pen back.
  DetachFrom(from);
  for (RichNode* n = from; n != nullptr && n != to;) {
    RichNode* next = n->next;
    if (caret_ == n) caret_ = to;
    FreeNode(n);
    n = next;
  }
  AppendAndLayout(to);
  // The caret ends up where the removed nodes were, with null standing for the end of the text.
  caret_ = to;
}

void RichTextModel::RemoveNodeAt(int index) {
  if (index < 0 || index >= nodeCount_) return;
  RemoveNode(NodeAtIndex(index));
}

// Only sets the flag; the other nodes close the gap at the next relayout. An index out of range
// hides nothing.
void RichTextModel::HideNodeAt(int index) {
  belowHint_ = nullptr;
  OnLayoutChanged();
  if (RichNode* n = index < nodeCount_ ? NodeAtIndex(index) : nullptr) n->flags |= NODE_HIDDEN;
}
void RichTextModel::ShowNodeAt(int index) {
  OnLayoutChanged();
  if (RichNode* n = index < nodeCount_ ? NodeAtIndex(index) : nullptr) n->flags &= ~NODE_HIDDEN;
}
void RichTextModel::ShowAllNodes() {
  belowHint_ = nullptr;
  OnLayoutChanged();
  for (RichNode* n = first_; n != nullptr; n = n->next) n->flags &= ~NODE_HIDDEN;
}

// ---- Look-ups -------------------------------------------------------------------------------

RichNode* RichTextModel::NodeAtIndex(int index) const {
  // Hidden nodes count too, so an index does not shift when nodes are hidden or shown.
  if (index < 0) return nullptr;
  RichNode* n = first_;
  while (n != nullptr && index-- > 0) n = n->next;
  return n;
}

RichNode* RichTextModel::NodeBelow(int y) const {
  // Bottoms grow along the list: a search may start after the node before
  // the last answer when that one still lies above y (a redraw asks for the
  // top row after every append).
  RichNode* n = belowHint_ != nullptr && belowHint_->Bottom() <= y ? belowHint_ : first_;
  RichNode* before = n == first_ ? nullptr : n;
  for (; n != nullptr; before = n, n = n->next)
    if (!n->Hidden() && n->Bottom() > y) break;
  // Holds the node before the answer, or the last node when nothing reaches below y, so nodes
  // appended later are looked at first the next time.
  belowHint_ = before;
  return n;
}

RichNode* RichTextModel::NextVisibleNode(RichNode* node) const {
  if (node == nullptr) return nullptr;
  RichNode* n = node->next;
  while (n != nullptr && n->Hidden()) {
    // Hidden nodes are skipped by the layout, so they are given the position of the visible node
    // before them.
    n->x = node->x;
    n->y = node->y;
    n->lineTop = node->lineTop;
    n = n->next;
  }
  return n;
}

RichNode* RichTextModel::NodeAt(int x, int y) const {
  for (RichNode* n = first_; n != nullptr; n = n->next) {
    if (n->Hidden()) continue;
    // The hit area runs from the top of the line, not of the node, and takes in the spacing to the
    // right and the gap below.
    if (x >= n->x && x < n->Right() && y >= n->lineTop && y < n->Bottom() + NodeGap(n)) return n;
  }
  return nullptr;
}

RichNode* RichTextModel::NodeAtCaret(int x, int y) const {
  const bool horizontal = style_ & RTS_HORIZONTAL;
  for (RichNode* n = first_; n != nullptr; n = n->next) {
    if (n->Hidden()) continue;
    const bool inRow = y >= n->lineTop && y < n->Bottom() + NodeGap(n);
    // The left half puts the caret before this node and the right half before the next: with x =
    // 100 and width 16, 107 gives this node and 108 its successor, which is null at the end of the
    // text.
    if (inRow && x >= n->x && x < n->x + n->width / 2) return n;
    if (inRow && x >= n->x + n->width / 2 && x < n->Right()) return n->next;
    // A point beside the characters of a row lands on the line break that ends it, so the caret
    // stands at the end of that line.
    if (!horizontal && (n->flags & NODE_LINE_BREAK) && y < n->Bottom()) return n;
  }
  return nullptr;
}

RichNode* RichTextModel::NodeAtCaretEnd(int x, int y) const {
  for (RichNode* n = first_; n != nullptr; n = n->next) {
    if (n->Hidden()) continue;
    const bool inRow = y >= n->lineTop && y < n->Bottom() + NodeGap(n);
    if (inRow && x >= n->x && x < n->x + n->width / 2) return n;
    if (inRow && x >= n->x + n->width / 2 && x < n->Right()) return n->next;
    // A point past the end of a row gives the first node of the following line. As the excluded
    // end of a range, that takes in the whole row.
    if (n->lineTop > y) return n;
  }
  return nullptr;
}

RichNode* RichTextModel::LastOfLine(RichNode* node) const {
  if (node == nullptr) return nullptr;
  RichNode* last = node;
  // Nodes belong to one line when their lineTop is equal, so the answer holds only for nodes
  // already laid out.
  for (RichNode* n = node->next; n != nullptr && n->lineTop == node->lineTop; n = n->next)
    if (!n->Hidden()) last = n;
  return last;
}

// ---- Links ---------------------------------------------------------------------------------------

void RichTextModel::AddLinkEntry(RichNode* first, int linkId) { links_.emplace(first, linkId); }

// Answers only for the first node of a link; others give 0.
int RichTextModel::LinkObjectAt(const RichNode* node) const {
  const auto it = links_.find(node);
  return it == links_.end() ? 0 : it->second;
}

// Expects a node inside a link. It pairs the latest first-node mark with the first last-node mark
// at or after the node, then looks up the id under that first node.
int RichTextModel::FindLinkForNode(const RichNode* node) const {
  const RichNode* candidate = nullptr;
  bool reached = false;
  for (const RichNode* n = first_; n != nullptr; n = n->next) {
    if (n->flags & NODE_LINK_FIRST) candidate = n;
    if (n == node) reached = true;
    if (reached && (n->flags & NODE_LINK_LAST)) return candidate ? LinkObjectAt(candidate) : 0;
  }
  return 0;
}

// ---- Text -----------------------------------------------------------------------------------------

int RichTextModel::GetTextLength() const {
  int length = 0;
  // Hidden nodes are included, while nodes still pending are not. "ab" and one double-byte
  // character make 4.
  for (const RichNode* n = first_; n != nullptr; n = n->next) length += NodeCost(n);
  return length;
}

// Gives the text from one node up to but not including another; a null end runs to the last node.
// Hidden nodes are included, and a line break comes out as a bare "\n", since the parser dropped
// the "\r".
std::string RichTextModel::NodeText(const RichNode* from, const RichNode* to) const {
  std::string out;
  for (const RichNode* n = from; n != nullptr && n != to; n = n->next) {
    if (n->IsChar()) {
      char bytes[2];
      out.append(bytes, n->CharBytes(bytes));
    } else {
      out += ObjectLabel(n);
    }
  }
  return out;
}
