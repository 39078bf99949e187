// RichNode: one character or inline object of a rich-text view, taken from
// the view's block pool and chained in text order; its flags, and the
// style word of the view that the layout and the mark-up read.
#pragma once

#include <cstdint>

enum RichNodeFlag : uint32_t {
  NODE_SINGLE = 0x1,          // one-byte character
  NODE_DOUBLE = 0x2,          // two-byte (GBK) character
  NODE_OBJECT = 0x8,          // inline object; the code is its object id
  NODE_ITALIC = 0x10,
  NODE_UNDERLINE = 0x20,
  NODE_BOLD = 0x80,
  NODE_URL_RUN = 0x100,       // part of a clickable url text run
  NODE_URL_RUN_FIRST = 0x200, // first node of such a run; also url buttons
  NODE_LINK_FIRST = 0x400,
  NODE_LINK_LAST = 0x800,
  NODE_LINE_BREAK = 0x1000,
  NODE_LINK = 0x2000,
  NODE_NOT_DRAWN = 0x4000,
  NODE_HIDDEN = 0x8000,       // skipped by layout, drawing and hit tests
};
inline constexpr uint32_t kNodeStyleBits = NODE_ITALIC | NODE_UNDERLINE | NODE_BOLD;
inline constexpr uint32_t kNodeLinkBits = NODE_LINK | NODE_UNDERLINE;

enum RichTextStyle : uint32_t {
  RTS_SCROLL_BARS = 0x1,
  RTS_KEEP_IN_VIEW = 0x2,
  RTS_SELECT = 0x4,
  RTS_EXTRA_PART = 0x8,
  RTS_BACK_IMAGE = 0x100,
  RTS_BACK_COLOUR = 0x200,
  RTS_LINKS = 0x400,
  RTS_URL_LOAD = 0x800,
  RTS_HORIZONTAL = 0x2000,
  RTS_CARET = 0x4000,
  RTS_FOLLOW_CONTENT = 0x8000,
  RTS_MASKED = 0x10000,
  RTS_REDRAW_NOW = 0x20000,
  RTS_HISTORY = 0x40000,
  RTS_HIDE_ON_BLUR = 0x80000,
  RTS_SUBMIT_EACH_EDIT = 0x100000,
};
inline constexpr uint32_t kDefaultRichTextStyle = 0x202;

struct RichNode {
  int32_t x = 0;  // content coordinates of the top-left
  int32_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  int32_t lineTop = 0;
  int32_t spacing = 0;  // added after the node
  uint32_t flags = 0;   // RichNodeFlag
  uint32_t code = 0;    // the character's bytes in text order (low byte first), or the object id
  uint32_t colour = 0;  // COLORREF
  const char* face = nullptr;  // an entry of the view's face table
  RichNode* next = nullptr;

  int Bottom() const { return y + height; }
  int Right() const { return x + width + spacing; }
  bool Hidden() const { return (flags & NODE_HIDDEN) != 0; }
  bool IsChar() const { return (flags & (NODE_SINGLE | NODE_DOUBLE)) != 0; }
  // The character's bytes: 1 or 2, written to out (no terminator).
  int CharBytes(char out[2]) const {
    out[0] = static_cast<char>(code & 0xFF);
    out[1] = static_cast<char>((code >> 8) & 0xFF);
    return (flags & NODE_DOUBLE) ? 2 : 1;
  }
};
