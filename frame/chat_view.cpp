/*
 * Adds the chat's own tags to the rich-text view. Style tags and object tags pass through here
 * first, and what is not the chat's own goes on to the base class. A face travels from
 * ParseObjectTag through the base parser into MakeObject, with faceLabel_ carrying its code
 * between them. Links are opened through OpenChatLink, which compares them with the screenshot
 * folder set beforehand.
 */
#include "frame/chat_view.h"

#include <charconv>
#include <cstring>

#include "engine/canvas_object.h"
#include "frame/chat_link.h"
#include "ui/rich_item_object.h"
#include "ui/rich_node.h"
#include "ui/scroll_bar_object.h"

namespace {

constexpr size_t kFaceCodeBytes = 4;

// The number of an "s=" attribute (at the tag's start or after a ','); -1
// when there is none.
int TwipsSize(std::string_view tag) {
  size_t at = 0;
  while ((at = tag.find("s=", at)) != std::string_view::npos) {
    // An "s=" inside a longer name, as in "bs=240", does not count and the search goes on.
    if (at == 0 || tag[at - 1] == ',') {
      int v = -1;
      const char* from = tag.data() + at + 2;
      const auto [end, ec] = std::from_chars(from, tag.data() + tag.size(), v);
      // The first proper "s=" decides: a missing, negative or overflowing number gives -1, and no
      // later one is tried. Reading stops at the first non-digit, so "s=240,x" gives 240.
      return ec == std::errc() && end != from && v >= 0 ? v : -1;
    }
    at += 2;
  }
  return -1;
}

ImageInfo Slice(const ImageInfo& info, int from, int width) {
  ImageInfo s = info;
  s.sourceX += from;
  s.width = width;
  return s;
}

}  // namespace

void ResetChatFont(CRichTextObject& view) {
  view.SetColour(0);
  // The colour is set above because this test does not cover it; the font setters are skipped when
  // face, size and style already match.
  if (view.GetFontSize() == CChatView::kFontSize && (view.GetStyleBits() & kNodeStyleBits) == 0 &&
      view.GetFaceName() != nullptr && std::strcmp(view.GetFaceName(), CChatView::kFont) == 0)
    return;
  view.SetFaceName(CChatView::kFont);
  view.SetFontSize(CChatView::kFontSize);
  view.SetStyleBits(view.GetStyleBits() & ~kNodeStyleBits);
}

void CChatView::ResetFont() { ResetChatFont(*this); }

void CChatView::ResizeView(int width, int height) {
  CRichTextObject::ResizeView(width, height);
  CScrollBarObject* bar = GetVScrollBar();
  if (bar == nullptr || !IsVScrollBarShown() || !(GetStyle() & RTS_SCROLL_BARS) || width <= 0 || height <= 0) return;
  // The shift is added to the bar's present x, so it relies on the base call having just put the
  // bar back at the edge; otherwise each resize would move it further.
  bar->MoveTo(bar->GetX() + kBarShift, bar->GetY());
  bar->Update();
}

int CChatView::ParseStyleTag(std::string_view tag) {
  int recognised = 0;
  // Taken before the tag changes anything, so that a self-link can put them back after its text.
  const uint32_t colour = GetColour(), bits = GetStyleBits();
  if (const int twips = TwipsSize(tag); twips >= 0) {
    // "s=240" gives 240 * 96 / 1440 = 16 pixels. The product is formed in 64 bits because a large
    // size times 96 would overflow an int.
    SetFontSize(static_cast<int>(static_cast<long long>(twips) * kDpi / kTwipsPerPoint));
    recognised = 1;
  }
  const size_t selfUrl = tag.find(kSelfLinkUrl);
  const bool selfLink = tag.find(kSelfLinkTag) != std::string_view::npos || selfUrl != std::string_view::npos;
  if (selfLink) {
    // "url=l" names no address: the url= rule would add a link reading "l".
    std::string rest(tag);
    if (selfUrl != std::string_view::npos) rest.replace(selfUrl, std::strlen(kSelfLinkUrl), "");
    recognised |= CRichTextObject::ParseStyleTag(rest);
  } else {
    recognised |= CRichTextObject::ParseStyleTag(tag);
  }
  // Stands after the base's parsing so that bold set by this same tag counts: size 16 becomes 17.
  if (recognised && (GetStyleBits() & NODE_BOLD)) SetFontSize(GetFontSize() + 1);
  if (!selfLink) return recognised;
  // The text up to the next "<>" links to itself. Opening it goes through
  // OpenUrl like every other link, so a peer's text can name only a web
  // address; the rest is refused there.
  const std::string_view after = TextAfterTag();
  const size_t open = after.find('<');
  // The first '<' must belong to the "<>", so text with another tag in between becomes no link.
  // For "abc<>d", open is 3, the link reads "abc", and five characters are taken.
  if ((GetStyle() & RTS_LINKS) && open != std::string_view::npos && open + 1 < after.size() && after[open + 1] == '>') {
    const std::string_view text = after.substr(0, open);
    ApplyLink(std::string(text), text, std::string());
    SetColour(colour);
    SetStyleBits(bits);
    TakeAfterTag(open + 2);
  }
  return 1;
}

int CChatView::ParseObjectTag(std::string_view tag) {
  // A face is '#' and exactly four bytes; a tag of another length goes to the base class.
  if (tag.size() == 1 + kFaceCodeBytes && tag[0] == '#') {
    const std::string image = kFacePrefix + std::string(tag.substr(1));
    ImageInfo info;
    GetImageInfo(&info, image.c_str(), 0);
    // Without a picture for the code the tag counts as not recognised, and no face is made.
    if (info.record == nullptr || info.width <= 0) return 0;
    faceLabel_ = std::string(tag);
    const int recognised = CRichTextObject::ParseObjectTag("m=" + image);
    // Cleared at once, or the next object made would carry this face's label too.
    faceLabel_.clear();
    return recognised;
  }
  return CRichTextObject::ParseObjectTag(tag);
}

RichNode* CChatView::MakeObject(const RichObjectSpec& spec) {
  RichNode* node = CRichTextObject::MakeObject(spec);
  if (node != nullptr && !faceLabel_.empty())
    if (auto* item = dynamic_cast<CRichItemObject*>(FindObjectById(static_cast<int>(node->code))))
      item->SetLabel(faceLabel_);
  return node;
}

void CChatView::OnLostFocus() {
  CRichTextObject::OnLostFocus();
  ClearSelection();
}

void CChatView::DrawBackImage(const ImageInfo& info, int x, int y, int width, int height) {
  if (info.width >= width) {
    CRichTextObject::DrawBackImage(info, x, y, width, height);
    return;
  }
  // A narrow strip: its halves at the two ends, its middle column stretched.
  const int half = info.width / 2;
  // A strip 20 wide in a view 100 wide has half = 10: columns 0 to 9 go to the left end, columns
  // 10 and 11 fill the 80 pixels between, and columns 10 to 19 end at the right edge.
  CRichTextObject::DrawBackImage(Slice(info, 0, half), x, y, half, height);
  CRichTextObject::DrawBackImage(Slice(info, half, 2), x + half, y, width - 2 * half, height);
  CRichTextObject::DrawBackImage(Slice(info, info.width - half, half), x + width - half, y, half, height);
}

bool CChatView::OpenUrl(const std::string& url) { return OpenChatLink(url, screenshotFolder_); }
