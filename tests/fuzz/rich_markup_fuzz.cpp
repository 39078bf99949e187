// libFuzzer target: chat mark-up from a peer, parsed and laid out at a
// random text-area width and line limit, appended at the caret, relaid out
// at another width, trimmed, cut and read back as text. Any overrun, hang or
// broken list shows here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/rich_text_model.h"

namespace {

class Model : public RichTextModel {
 public:
  using RichTextModel::SetStyleWord;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int width = 1 + data[0] * 4 + (data[1] & 3) * 256;
  const int height = 1 + data[2] * 2;
  const uint32_t style = (data[3] & 1 ? RTS_LINKS : 0) | (data[3] & 2 ? RTS_HORIZONTAL : 0) |
                         (data[3] & 4 ? RTS_URL_LOAD : 0);
  const int limit = 1 + (data[4] & 31);
  const int budget = data[5] & 0x80 ? data[5] & 0x7F : -1;
  const std::string_view text(reinterpret_cast<const char*>(data + 6), size - 6);
  Model m;
  m.AddFace("a");
  m.AddFace("b");
  m.SetStyleWord(style);
  m.SetTextArea(width, height);
  m.SetFontSize(12);
  m.SetLetterSpacing(data[4] >> 6);
  m.SetLineSpacingFactor(data[4] & 0x20 ? -3 : 0.2);
  m.SetLineLimit(limit);
  m.SetParseBudget(budget);
  // The text in two appends, the second at a caret in the middle.
  const size_t half = text.size() / 2;
  m.ParseMarkup(text.substr(0, half));
  m.SetCaretNode(m.NodeAtIndex(m.GetNodeCount() / 2));
  m.ParseMarkup(text.substr(half));
  m.SetParseBudget(-1);
  m.SetTextArea(1 + width / 2, height);
  m.RelayoutAll();
  m.TrimLines();
  int count = 0;
  for (const RichNode* n = m.FirstNode(); n != nullptr; n = n->next) ++count;
  if (count != m.GetNodeCount()) __builtin_trap();
  const std::string shown = m.NodeText(m.FirstNode(), nullptr);
  if (m.GetTextLength() < 0 || shown.size() > text.size() * 8 + 64) __builtin_trap();
  if (RichNode* mid = m.NodeAtIndex(count / 3)) m.RemoveNodes(mid, m.NodeAtIndex(count / 2 + 1));
  (void)m.NodeAtCaret(width / 2, 20);
  (void)m.NodeAtCaretEnd(width, 40);
  if (m.FirstNode()) (void)m.FindLinkForNode(m.LastNode());
  m.ClearNodes();
  return 0;
}
