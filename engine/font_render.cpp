/*
 * Lays text out character by character and blends glyph coverage into a 32-bit pixel buffer,
 * reading style tags as it goes. A drawn line is walked twice: the first pass finds where the line
 * ends and how tall it gets, then RestartLine rewinds position and style and the second pass
 * paints. NewLine switches between the two passes, while a measuring call walks each line once and
 * paints nothing. The layout fields are shared by Layout, NewLine, DrawChar and the tag handlers,
 * so one call must finish before another starts. Create has to succeed before glyphs appear.
 * FitLabelText stands apart and only computes a style and offsets for a label in a box.
 */
#include "engine/font_render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/engine_log.h"
#include "engine/engine_tools.h"
#include "platform/font.h"

namespace {

bool IsDoubleByteLead(char c) { return static_cast<unsigned char>(c) > 0x80; }

// Every field zero, as the renderer starts.
TextStyle ZeroStyle() {
  TextStyle z;
  z.size = z.wideAdvance = z.weight = z.wrap = z.alpha = 0;
  return z;
}

// Copies at most 31 bytes and zero-fills the rest, so the result is terminated. The fill comes
// first, so src must not point into dst.
void CopyFace(char (&dst)[32], const char* src) {
  std::memset(dst, 0, sizeof dst);
  if (src) std::memcpy(dst, src, strnlen(src, sizeof dst - 1));
}

}  // namespace

FontRender::FontRender() = default;
FontRender::~FontRender() { Destroy(); }

bool FontRender::Create() {
  style_ = ZeroStyle();
  fonts_ = std::make_unique<platform::FontRasterizer>();
  // Makes the next SetFont go through even if its arguments equal the zeroed style.
  fontSet_ = false;
  SetColor(0xFF7D327D);
  style_.pitch = 0;
  style_.rowSpace = 0;
  scripts_.clear();
  scriptIndex_ = -1;
  lineStartStyle_ = ZeroStyle();
  created_ = fonts_->Ok();
  if (!created_) {
    WriteErrorLog("字体创建错误，m_hBitmap==NULL||m_data==NULL (%s)", fonts_->LastError().c_str());
    ShowLastErrorBox("字体创建");
  }
  return created_;
}

void FontRender::Destroy() {
  fonts_.reset();
  created_ = false;
  fontSet_ = false;
}

void FontRender::UpdateAdvances() {
  // Rounds up for odd sizes: size 15 gives a half cell of 8 and a full cell of 15.
  halfAdvance_ = (style_.size + 1) / 2;
  style_.wideAdvance = style_.size;
}

void FontRender::SetFont(int size, int weight, const char* face, int italic, int underline) {
  const char* f = face ? face : "";
  size = std::min(size, kMaxSize);
  if (fontSet_ && size == style_.size && weight == style_.weight && italic == style_.italic &&
      underline == style_.underline && std::strncmp(f, style_.face, sizeof style_.face) == 0)
    return;
  // The face may point into style_.face itself, as it does from SetSize, and CopyFace clears its
  // destination first. The detour through a local copy keeps the name from being wiped.
  char copy[32];
  CopyFace(copy, f);
  style_.size = size;
  style_.weight = weight;
  style_.italic = italic;
  style_.underline = underline;
  CopyFace(style_.face, copy);
  fontSet_ = true;
  UpdateAdvances();
}

// Passes zero for italic and underline, so changing the size also switches both off.
void FontRender::SetSize(int size) { SetFont(size, style_.weight, style_.face, 0, 0); }

void FontRender::SetColor(uint32_t colour) {
  style_.colour = colour;
  // Red sits in the lowest byte: 0x0000FF is pure red. The top byte stays in style_.colour but
  // takes no part in drawing.
  blue_ = static_cast<uint8_t>(colour >> 16);
  green_ = static_cast<uint8_t>(colour >> 8);
  red_ = static_cast<uint8_t>(colour);
}

void FontRender::SetStyle(const TextStyle& s) {
  SetFont(s.size, s.weight, s.face, s.italic, s.underline);
  SetColor(s.colour);
  // SetFont has limited the size to kMaxSize, and copying the whole style would undo that. The
  // limited size is put back and the advances derived again, so s.wideAdvance has no effect.
  const int size = style_.size;
  style_ = s;
  style_.size = size;
  UpdateAdvances();
}

void FontRender::DrawText(uint32_t* pixels, int width, int height, int x, int y, const char* text) {
  Layout(pixels, width, height, x, y, text, false, true);
}

void FontRender::DrawPlainText(uint32_t* pixels, int width, int height, int x, int y, const char* text) {
  Layout(pixels, width, height, x, y, text, false, false);
}

// Starts at y = 0, so the bottom of the last line is the height. The height limit in Layout
// applies to drawing passes only and cannot cut a measurement short.
int FontRender::MeasureHeight(int width, const char* text) {
  Layout(nullptr, width, 999999, 0, 0, text, true, true);
  return resultHeight_;
}

void FontRender::RestartLine() {
  // The style is rewound with the position because tags on the line are applied again in the
  // second pass. lineHeight_ and lineBottom_ are left alone: they are what the first pass was for.
  index_ = lineStartIndex_;
  penX_ = lineStartX_;
  SetStyle(lineStartStyle_);
}

// In a drawing call this runs twice for each finished line: after the first pass it rewinds, after
// the second it moves down. A measuring call moves down each time.
bool FontRender::NewLine() {
  if (!measuring_ && !drawing_) {
    // End of the measuring pass: draw the same characters again on the line,
    // unless a tag on it pushed its start past the room there is.
    drawing_ = true;
    RestartLine();
    return lineStartX_ <= width_ - style_.rightMargin;
  }
  // A line that took nothing from the text would be followed by the same
  // line again forever; so would one that does not move the next line down.
  const int step = style_.rowSpace + lineHeight_;
  if (index_ == lineStartIndex_ || step <= 0) return false;
  lineTop_ += step;
  penX_ = lineStartX_ = style_.leftMargin;
  if (measuring_) {
    lineHeight_ = 1;
    lineBottom_ = lineTop_ + 1;
  } else {
    lineHeight_ = style_.size;
    lineBottom_ = lineTop_ + style_.size;
  }
  lineStartIndex_ = index_;
  drawing_ = false;
  // The style in force at the break carries over, so a colour opened on one line continues on the
  // next.
  lineStartStyle_ = style_;
  // No character fits on a line that starts past the room there is.
  return lineStartX_ <= width_ - style_.rightMargin;
}

void FontRender::DrawChar(const char* ch, int count) {
  const int advance = count == 1 ? halfAdvance_ : style_.wideAdvance;
  const int size = style_.size;
  // The tallest character sets the line height. With the line top at 5, sizes 12 and 20 give a
  // bottom of 25.
  if (size > lineHeight_) {
    lineHeight_ = size;
    lineBottom_ = lineTop_ + size;
  }
  const bool blank = count == 1 && ch[0] == ' ';
  // A plain space needs no glyph, but an underlined one does, or the underline would have gaps.
  if (drawing_ && target_ && created_ && !(blank && !style_.underline) && size > 0 && advance > 0) {
    const std::string_view face(style_.face, strnlen(style_.face, sizeof style_.face));
    platform::FontSpec spec{face, size, style_.weight, style_.italic != 0, style_.underline != 0};
    const platform::Glyph* g = fonts_->Render(spec, static_cast<unsigned char>(ch[0]),
                                              count == 2 ? static_cast<unsigned char>(ch[1]) : 0, advance);
    if (g) {
      // Characters stand on the common line bottom: with a bottom of 25, size 12 starts at row 13
      // and size 20 at row 5. This needs the finished height, hence the earlier pass.
      const int top = lineBottom_ - size;
      // Outside 0..255 the scaled coverage would overrun a byte in the blend.
      const int alpha = std::clamp(style_.alpha, 0, 255);
      const uint32_t tr = red_, tg = green_, tb = blue_;
      // Clips the cell to the buffer before any pixel is touched. A cell with top -3 starts at its
      // row 3, and one that lies wholly outside gives an empty range.
      const int r0 = std::max(0, -top), r1 = std::min(size, height_ - top);
      const int c0 = std::max(0, -penX_), c1 = std::min(advance, width_ - penX_);
      for (int r = r0; r < r1; ++r) {
        const size_t rowStart = static_cast<size_t>(top + r) * static_cast<size_t>(width_);
        const uint8_t* cov = g->coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(g->width);
        for (int c = c0; c < c1; ++c) {
          uint32_t k = cov[c];
          if (k == 0) continue;
          // Full alpha skips the scaling because the shift would lose a step: 255 * 255 >> 8 is
          // 254. At alpha 128, coverage 255 becomes 127.
          if (alpha != 255) k = (k * static_cast<uint32_t>(alpha)) >> 8;
          uint32_t& p = target_[rowStart + static_cast<size_t>(penX_ + c)];
          const uint32_t a = p >> 24;
          // An empty pixel has no colour worth mixing, so it takes the text colour unmixed, with
          // the coverage as its alpha.
          if (a == 0) {
            p = (k << 24) | (tr << 16) | (tg << 8) | tb;
          } else {
            // The weights add up to 255, so a channel reaches at most 255 * 255 >> 8 = 254 and
            // cannot spill into its neighbour. Alpha keeps the larger of the two values, so text
            // does not make a covered pixel more transparent.
            const uint32_t inv = 255 - k;
            const uint32_t nr = (tr * k + ((p >> 16) & 0xFF) * inv) >> 8;
            const uint32_t ng = (tg * k + ((p >> 8) & 0xFF) * inv) >> 8;
            const uint32_t nb = (tb * k + (p & 0xFF) * inv) >> 8;
            p = (std::max(a, k) << 24) | (nr << 16) | (ng << 8) | nb;
          }
        }
      }
    }
  }
  // The pen moves even when nothing was painted, so both passes place characters alike.
  penX_ += advance;
}

void FontRender::Layout(uint32_t* pixels, int width, int height, int x, int y, const char* text, bool measuring,
                        bool tags) {
  resultHeight_ = 0;
  // On this early return PenX still reports the position from the previous call.
  if (style_.size >= kMaxSize || !text) return;
  target_ = pixels;
  width_ = width;
  height_ = height;
  measuring_ = measuring;
  // Closing tags such as /size go back to this copy, and so does the whole style when the call
  // ends early.
  start_ = style_;
  previousColour_ = style_.colour;
  UpdateAdvances();
  penX_ = x;
  if (style_.leftMargin > 0 && x < style_.leftMargin) penX_ = style_.leftMargin;
  lineStartX_ = penX_;
  lineStartStyle_ = style_;
  lineTop_ = y;
  lineHeight_ = 1;
  lineBottom_ = y + 1;
  lineStartIndex_ = 0;
  index_ = 0;
  drawing_ = false;

  const size_t length = std::strlen(text);
  size_t stopAt = SIZE_MAX;  // where a cut line's drawing pass ends (no wrap)
  bool ended = false;
  while (!ended && index_ < length) {
    // Only set for an unwrapped line that was too long: the drawing pass ends at the character the
    // first pass could not fit.
    if (drawing_ && index_ >= stopAt) {
      ended = true;
      break;
    }
    const char c = text[index_];
    if (c == '\n') {
      // The break is consumed before NewLine, so an empty line still counts as having taken
      // something from the text and layout goes on.
      ++index_;
      ended = !NewLine();
      continue;
    }
    if (c == '<' && tags) {
      // A tag needs a '>' within the next 256 bytes, at least one byte between.
      size_t close = SIZE_MAX;
      for (size_t j = index_ + 1; j < length && j <= index_ + 256; ++j) {
        if (text[j] == '>') {
          close = j;
          break;
        }
      }
      // When ParseTag returns 0 the '<' falls through and is laid out as an ordinary character.
      if (close != SIZE_MAX && close > index_ + 1 &&
          ParseTag(text + index_ + 1, static_cast<int>(close - index_ - 1))) {
        index_ = close + 1;
        // A break tag puts the pen exactly on this limit, which is how it ends the line here.
        if (penX_ >= width_ - style_.rightMargin)
          ended = !NewLine();
        else if (!measuring_ && !drawing_ && index_ >= length)
          ended = !NewLine();
        continue;
      }
    }
    // A lead byte that is the last byte of the text has no partner and takes a half cell.
    const int count = IsDoubleByteLead(c) && index_ + 1 < length ? 2 : 1;
    const int advance = count == 1 ? halfAdvance_ : style_.wideAdvance;
    int left = penX_;
    // Pitch goes before a character, twice for a full cell, and is left out at the line start.
    // With size 12 and pitch 2, the second of two one-byte characters starts 8 pixels in.
    if (penX_ != lineStartX_) left += count == 1 ? style_.pitch : 2 * style_.pitch;
    if (left + advance > width_ - style_.rightMargin) {
      if (!style_.wrap) {
        if (drawing_ || measuring_) {
          ended = true;
        } else {
          // Draw the line up to the last character that fits, then stop.
          stopAt = index_;
          drawing_ = true;
          RestartLine();
          if (index_ >= stopAt) ended = true;
        }
        continue;
      }
      // Stops once another line of the current size would not fit below. With height 40, size 16
      // and no row space, the second line starts at 16 and a third would end at 48, so two are
      // drawn.
      if (drawing_ && lineTop_ + lineHeight_ + style_.rowSpace + style_.size > height_) {
        ended = true;
        continue;
      }
      // After a first pass NewLine merely rewinds, so the line is not new and the width test below
      // would be premature.
      const bool freshLine = drawing_ || measuring_;
      ended = !NewLine();
      // A character wider than an empty line can never be placed.
      if (freshLine && penX_ + advance > width_ - std::max(0, style_.rightMargin)) ended = true;
      continue;
    }
    penX_ = left;
    DrawChar(text + index_, count);
    index_ += static_cast<size_t>(count);
    if (index_ >= length && !measuring_ && !drawing_) ended = !NewLine();
  }
  // An early end puts the starting style back. A text that runs to its end leaves its tag changes
  // in force for the next call.
  if (ended) {
    resultHeight_ = lineBottom_;
    SetStyle(start_);
  } else {
    resultHeight_ = lineBottom_;
  }
  target_ = nullptr;
}

int FontRender::ParseTag(const char* text, int length) {
  if (length < 1 || length > 255) return 0;
  char buf[256];
  std::memcpy(buf, text, static_cast<size_t>(length));
  buf[length] = '\0';
  LowerAscii(buf);
  const std::string tag(buf);
  // First word: leading blanks skipped, up to ':' or '>' or the end.
  size_t p = 0;
  while (p < tag.size() && tag[p] == ' ') ++p;
  size_t q = p;
  while (q < tag.size() && tag[q] != ':' && tag[q] != '>') ++q;
  const std::string first = tag.substr(p, q - p);
  // The whole tag is kept for ScriptTags and draws nothing. Only Create empties the list.
  if (first == "script") {
    scripts_.push_back(tag);
    scriptIndex_ = 0;
    return 1;
  }
  // Swallows a remark: "//:note" has "//" as its first word, so nothing of it is shown.
  if (first == "//") return 1;

  int applied = 0;
  size_t pos = 0;
  const size_t n = tag.size();
  // Attributes are separated by ';'. In "size=20;bold" the first round gives key "size" and value
  // "20", the second "bold" with an empty value. Blanks before a key are skipped, but those
  // between key and '=' stay in the key and keep it from matching.
  while (pos < n) {
    while (pos < n && (tag[pos] == ' ' || tag[pos] == ';')) ++pos;
    if (pos >= n) break;
    size_t k = pos;
    while (k < n && tag[k] != '=' && tag[k] != '>' && tag[k] != ';') ++k;
    const std::string key = tag.substr(pos, k - pos);
    std::string value;
    pos = k;
    if (pos < n) {
      while (pos < n && (tag[pos] == ' ' || tag[pos] == '=')) ++pos;
      size_t v = pos;
      while (v < n && tag[v] != ';' && tag[v] != '>') ++v;
      value = tag.substr(pos, v - pos);
      pos = v;
    }
    // An unknown key ends the tag, yet attributes already applied stay. One success is enough for
    // the tag to count as recognised and be hidden.
    if (!ApplyTagAttribute(key, value)) break;
    ++applied;
  }
  return applied > 0 ? 1 : 0;
}

int FontRender::ApplyTagAttribute(const std::string& key, const std::string& value) {
  // Missing or non-numeric values become 0.
  const int number = std::atoi(value.c_str());
  if (key == "color" || key == "c") {
    previousColour_ = style_.colour;
    SetColor(static_cast<uint32_t>(number));
  } else if (key == "rgb") {
    std::vector<std::string> parts;
    if (SplitCommaList(value, parts) != 3) return 0;
    previousColour_ = style_.colour;
    // Each part keeps its low byte only, so 256 becomes 0. For "255,128,0" the packed colour is
    // 0x0080FF, with red lowest as SetColor expects.
    const uint32_t r = static_cast<uint32_t>(std::atoi(parts[0].c_str())) & 0xFF;
    const uint32_t g = static_cast<uint32_t>(std::atoi(parts[1].c_str())) & 0xFF;
    const uint32_t b = static_cast<uint32_t>(std::atoi(parts[2].c_str())) & 0xFF;
    SetColor(r | g << 8 | b << 16);
  } else if (key == "/color") {
    SetColor(previousColour_);
  } else if (key == "size") {
    SetSize(number);
  } else if (key == "/size") {
    SetSize(start_.size);
  } else if (key == "fontname") {
    const std::string face = StripQuotes(value);
    // Face, size and bold changes clear italic and underline, while the italic and underline tags
    // keep each other. Order therefore matters: "bold;italic" gives both, "italic;bold" only bold.
    SetFont(style_.size, style_.weight, face.c_str(), 0, 0);
  } else if (key == "/fontname") {
    char face[32];
    std::memcpy(face, start_.face, sizeof face);
    face[31] = '\0';
    SetFont(style_.size, style_.weight, face, 0, 0);
  } else if (key == "bold") {
    SetFont(style_.size, value.empty() ? 700 : number, style_.face, 0, 0);
  } else if (key == "/bold") {
    SetFont(style_.size, start_.weight, style_.face, 0, 0);
  } else if (key == "underline") {
    SetFont(style_.size, style_.weight, style_.face, style_.italic, 1);
  } else if (key == "/underline") {
    SetFont(style_.size, style_.weight, style_.face, style_.italic, 0);
  } else if (key == "italic") {
    SetFont(style_.size, style_.weight, style_.face, 1, style_.underline);
  } else if (key == "/italic") {
    SetFont(style_.size, style_.weight, style_.face, 0, style_.underline);
  } else if (key == "rowspace") {
    style_.rowSpace = number;
  } else if (key == "/rowspace") {
    style_.rowSpace = start_.rowSpace;
  } else if (key == "pitch") {
    style_.pitch = number;
  } else if (key == "/pitch") {
    style_.pitch = start_.pitch;
  } else if (key == "rightmargin") {
    style_.rightMargin = number;
  } else if (key == "/rightmargin") {
    style_.rightMargin = start_.rightMargin;
  } else if (key == "leftmargin") {
    style_.leftMargin = number;
    // A larger margin also moves the start of the current line. The pen does not jump now; it
    // lands there when RestartLine rewinds for the drawing pass.
    if (number > lineStartX_) lineStartX_ = number;
  } else if (key == "/leftmargin") {
    style_.leftMargin = start_.leftMargin;
  } else if (key == "break") {
    // Only moves the pen to the right limit; Layout sees it there after the tag and starts the new
    // line.
    penX_ = width_ - style_.rightMargin;
  } else {
    return 0;
  }
  return 1;
}

namespace {

// Among the last four bytes, an odd count of high bytes means a character
// straddles the cut: three bytes go; else four. ".." takes their place.
void CutWithEllipsis(std::string& label) {
  const size_t n = label.size();
  const size_t from = n >= 4 ? n - 4 : 0;
  int high = 0;
  for (size_t i = from; i < n; ++i) high += static_cast<unsigned char>(label[i]) >= 0x80;
  // For six bytes made of one single, two doubles and one single, with both bytes of each double
  // high, the last four hold three high bytes: three go and the first two characters remain. The
  // label shrinks by at least one byte when it had more than four, so the callers' loops come to
  // an end.
  const size_t drop = (high % 2) ? 3 : 4;
  label.resize(n > drop ? n - drop : 0);
  label += "..";
}

}  // namespace

// Picks the largest even size that fits, spreads the spare width as pitch, and tries again with a
// shorter label while the size is too small. An empty label returns zero offsets.
LabelOffset FitLabelText(int W, int H, std::string& label, TextStyle& style, int padX, int padY, int fixedSize) {
  LabelOffset out;
  bool shortened = false;
  while (!label.empty()) {
    const int len = static_cast<int>(label.size());
    int hp = padX;
    const int vp = padY;
    // Text is size * len / 2 wide. Without padding, half a size is reserved on each side, which
    // adds 2 to len: W = 100 and four bytes give 200 / 6 = 33.
    int r = padX ? (2 * W - 4 * hp) / len : 2 * W / (len + 2);
    const int t = padY ? H - 2 * vp : H * 2 / 3;
    r = std::min(r, t);
    if (!padX) hp = r / 2;
    int size = fixedSize ? fixedSize : r;
    // An even size makes the half cell exactly half, so the width sums below match what Layout
    // advances.
    size = std::max(0, size / 2 * 2);
    style.size = size;
    const int least = std::max(12, std::min(W, H) / 5);

    if (fixedSize) {
      while (!label.empty() && W - 2 * hp - size * static_cast<int>(label.size()) / 2 < 0) {
        const size_t l = label.size();
        if (l <= 2) {
          label.clear();
          return out;
        }
        if (l <= 4) {
          // With three or four bytes there is no room for dots, so just the first character is
          // kept.
          label.resize(static_cast<unsigned char>(label[0]) >= 0x80 ? 2 : 1);
        } else {
          CutWithEllipsis(label);
        }
        shortened = true;
      }
    }
    const int bytes = static_cast<int>(label.size());
    int singles = 0, doubles = 0;
    bool firstDouble = false;
    for (size_t i = 0; i < label.size();) {
      const bool dbl = static_cast<unsigned char>(label[i]) >= 0x80 && i + 1 < label.size();
      if (i == 0) firstDouble = dbl;
      (dbl ? doubles : singles) += 1;
      i += dbl ? 2 : 1;
    }
    const bool hasSingle = singles > 0;
    const int characters = singles + doubles;
    (firstDouble ? doubles : singles) -= 1;
    // Counts pitch units the way Layout spends them: none for the first character, one for a later
    // single, two for a later double.
    const int gaps = singles + 2 * doubles;

    const int w = size * bytes / 2;
    // Margins and gaps share the spare width evenly, but a margin is at least hp. For "ABCD" with
    // W = 100, size 20 and hp 10: w = 40, gaps = 3, side = 60 / 5 = 12, pitch = (100 - 24 - 40) /
    // 3 = 12 and x = 12.
    int side = std::max(hp, (W - w) / (gaps + 2));
    out.y = (H - size) / 2;
    int pitch = 0;
    if ((bytes > 2 || (bytes == 2 && hasSingle)) && gaps > 0) pitch = (W - 2 * side - w) / gaps;
    style.pitch = std::max(0, pitch);
    style.rowSpace = 0;
    out.x = (W - gaps * style.pitch - w) / 2;
    style.leftMargin = out.x;

    // An even number of double characters can be split into two equal rows, which is tried when
    // the label is uncut and no size is imposed.
    if (bytes % 4 == 0 && !hasSingle && !shortened && !fixedSize) {
      int c = padX ? (4 * W - 8 * hp) / bytes : 2 * W / (bytes / 2 + 2);
      const int d = padY ? (H - 2 * padY) / 2 : H / 3;
      c = std::min(c, d);
      if (!padX) hp = c / 2;
      // Two rows win if their characters are no smaller. For four characters in 40 x 60 one row
      // allows 8, two rows allow 13, rounded to 12. Then pitch is 2, x is 6, y is 12 and rowSpace
      // is 12.
      if (c >= size) {
        const int two = std::max(0, c / 2 * 2);
        style.size = two;
        // Pitch units in one row: half the characters less the first, two units each.
        const int k = characters - 2;
        const int f = two * bytes / 4;
        side = std::max(hp, (W - f) / (k + 2));
        out.y = std::max(padY, (H - 2 * two) / 3);
        style.pitch = bytes > 4 && k > 0 ? std::max(0, (W - 2 * side - f) / k) : 0;
        out.x = (W - k * style.pitch - f) / 2;
        style.leftMargin = out.x;
        style.rowSpace = std::max(0, H - 2 * (two + out.y));
      }
    }
    // Below the legible minimum the label is cut and everything is computed anew. Labels of four
    // bytes or fewer are accepted at whatever size they got.
    if (!fixedSize && style.size < least && bytes > 4) {
      CutWithEllipsis(label);
      shortened = true;
      continue;
    }
    return out;
  }
  return out;
}
