// RichTextModel: the content of a rich-text view without its surfaces: the
// node list from a block pool, the face table, the chat mark-up scanner and
// its style-tag interpreter, the line layout on the text renderer's cells
// (half a font size for a one-byte character, a full one for a two-byte
// character), the line limit and the node look-ups. The view adds drawing,
// scrolling, input and the scene objects behind links and inline objects
// through the hooks below. Every read of mark-up is bounded by the text's
// length: the mark-up comes from other players.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/block_pool.h"
#include "ui/rich_node.h"

// What an object tag asks for, after its values were cut to sane bounds.
struct RichObjectSpec {
  enum Kind { NONE, PICTURE, ANIMATION, BUTTON } kind = NONE;
  std::string image;
  std::string url;  // buttons only
  int frame = 0;    // pictures only; may be negative, the view takes it modulo
  int width = 0;    // 0: the image's own
  int height = 0;
};

class RichTextModel {
 public:
  static constexpr int kFaceCount = 20;
  static constexpr int kFaceLength = 32;
  static constexpr int kNodesPerBlock = 1024;
  static constexpr int kDefaultLineLimit = 1000;
  static constexpr int kDefaultSizeCap = 1000;
  static constexpr int kMinFontSize = 1;
  static constexpr uint32_t kDefaultColour = 0x010101;
  static constexpr double kDefaultLineSpacing = 0.2;
  // Bounds on what one text may ask for.
  static constexpr int kMaxObjectSide = 1000;
  static constexpr int kMaxAnimationsPerText = 8;
  static constexpr int kMaxLinksPerText = 16;
  // A "<" whose ">" lies further than this is no tag: keeps a text of many
  // "<" linear.
  static constexpr size_t kMaxTagLength = 512;
  // GetTextLength units of a node that is no character.
  static constexpr int kObjectLength = 6;

  RichTextModel();
  virtual ~RichTextModel();
  RichTextModel(const RichTextModel&) = delete;
  RichTextModel& operator=(const RichTextModel&) = delete;

  // ---- Mark-up --------------------------------------------------------------
  // Scans the text (up to its terminating zero) and lays its nodes out.
  virtual void ParseMarkup(const char* text);
  void ParseMarkup(std::string_view text);
  // 1 when recognised. The tag is the text between "<" and ">", or a
  // two-character "#" code.
  virtual int ParseStyleTag(std::string_view tag);
  // 1 when recognised; the base makes pictures, animations and url buttons
  // through MakeObject. The tag is between "<" and ">", or a five-character
  // "#" code.
  virtual int ParseObjectTag(std::string_view tag);
  virtual int LoadUrl(const std::string& /*second*/, const std::string& /*first*/, int /*flag*/,
                      const std::string* /*fourth*/) {
    return 0;
  }
  // What the object attributes of a tag ask for; NONE when it holds none that
  // counts. recognised tells whether the tag counts as recognised.
  RichObjectSpec ReadObjectTag(std::string_view tag, bool& recognised) const;
  // One character node in the current style from the bytes at p (avail of
  // them); the bytes consumed.
  int AddCharNode(const char* p, size_t avail);

  // ---- Faces ------------------------------------------------------------------
  int AddFace(const char* name);
  const char* FindOrAddFace(const char* name);
  int GetFaceCount() const { return faceCount_; }
  const char* GetFace(int i) const { return i >= 0 && i < faceCount_ ? faces_[i] : nullptr; }

  // ---- Current style -------------------------------------------------------------
  void SetFontSize(int size);
  int GetFontSize() const { return fontSize_; }
  void SetFaceName(const char* face);
  const char* GetFaceName() const { return faceName_; }
  void SetColour(uint32_t colour) { colour_ = colour; }
  uint32_t GetColour() const { return colour_; }
  uint32_t GetStyleBits() const { return styleBits_; }
  void SetStyleBits(uint32_t bits) { styleBits_ = bits; }
  void SetMaxFontSize(int cap);
  int GetMaxFontSize() const { return sizeCap_; }
  void SetLetterSpacing(int pixels) { letterSpacing_ = pixels; }
  int GetLetterSpacing() const { return letterSpacing_; }
  // Zero or positive: a fraction of the line height; negative: pixels.
  void SetLineSpacingFactor(double spacing) { lineSpacing_ = spacing; }
  double GetLineSpacing() const { return lineSpacing_; }
  uint32_t GetStyle() const { return style_; }

  // ---- Content and layout ----------------------------------------------------------
  void SetTextArea(int width, int height);
  int GetAreaWidth() const { return areaWidth_; }
  int GetAreaHeight() const { return areaHeight_; }
  // Nodes out, pen back to the top; the first two faces stay.
  void ClearNodes();
  // Lays the pending nodes of a parse into the list (at the caret, or at the
  // end) and trims the lines.
  void LayoutPending();
  // pen = (x, y); returns the new pen in x, y.
  void LayoutNodes(int& x, int& y, RichNode* first, int count);
  void DetachFrom(RichNode* node);
  void AppendAndLayout(RichNode* chain);
  void RecountLines();
  void TrimLines();
  bool DropFirstLine();
  void RelayoutAll();
  void RemoveNodes(RichNode* from, RichNode* to);
  void RemoveNode(RichNode* node) { RemoveNodes(node, node ? node->next : nullptr); }
  void RemoveNodeAt(int index);
  void HideNodeAt(int index);
  void ShowNodeAt(int index);
  void ShowAllNodes();
  // A ready node onto the pending list.
  void AppendNode(RichNode* node);
  RichNode* NewNode();
  void FreeNode(RichNode* node);

  RichNode* NodeAtIndex(int index) const;
  RichNode* LastNode() const { return last_; }
  RichNode* FirstNode() const { return first_; }
  RichNode* NodeBelow(int y) const;
  RichNode* NextVisibleNode(RichNode* node) const;
  RichNode* NodeAt(int x, int y) const;
  RichNode* NodeAtCaret(int x, int y) const;
  RichNode* NodeAtCaretEnd(int x, int y) const;
  RichNode* LastOfLine(RichNode* node) const;
  RichNode* NodeBefore(const RichNode* node) const;
  // The gap below a line of that height.
  int LineGap(int lineHeight) const;
  int NodeGap(const RichNode* n) const { return LineGap(n->Bottom() - n->lineTop); }

  // ---- Links -------------------------------------------------------------------------
  void AddLinkEntry(RichNode* first, int linkId);
  int LinkObjectAt(const RichNode* node) const;
  int FindLinkForNode(const RichNode* node) const;
  const std::map<const RichNode*, int>& LinkMap() const { return links_; }

  // ---- Text --------------------------------------------------------------------------------
  // 2 per two-byte character, 1 per one-byte character, 6 per other node.
  int GetTextLength() const;
  // The nodes from `from` up to (not including) `to` as text: characters as
  // their bytes, every other node as ObjectLabel.
  std::string NodeText(const RichNode* from, const RichNode* to) const;
  // The largest GetTextLength units the next parse may add (-1: any).
  void SetParseBudget(int units) { budget_ = units; }

  int GetNodeCount() const { return nodeCount_; }
  int GetLineCount() const { return lineCount_; }
  int GetLineLimit() const { return lineLimit_; }
  void SetLineLimit(int limit) { lineLimit_ = limit; }
  int GetContentHeight() const { return contentHeight_; }
  int GetContentWidth() const { return contentWidth_; }
  int GetTopInset() const { return topInset_; }
  int GetScrollX() const { return scrollX_; }
  int GetScrollY() const { return scrollY_; }
  RichNode* GetCaretNode() const { return caret_; }
  void SetCaretNode(RichNode* node) { caret_ = node; }
  int PenX() const { return penX_; }
  int PenY() const { return penY_; }

 protected:
  // Hooks for the view. A link whose url or text is shown in blue; its id, 0
  // for none (the text is then plain).
  virtual int MakeLink(const std::string& url, const std::string& hoverImage);
  // An inline object node for what the tag asks, or null.
  virtual RichNode* MakeObject(const RichObjectSpec& spec);
  // The scene objects of a node that leaves the list.
  virtual void ReleaseNode(RichNode* /*node*/) {}
  // The text an object node adds to NodeText.
  virtual std::string ObjectLabel(const RichNode* node) const;
  // Nodes already drawn may have moved or changed their visibility: a
  // continued line grew taller and was placed again, nodes were cut off to be
  // laid out anew, hidden or shown.
  virtual void OnLayoutChanged() {}
  // Whether the view shows a caret (room for a new line under the limit).
  virtual bool HasCaretSurface() const { return false; }

  void ApplyLink(const std::string& url, std::string_view text, const std::string& hover);
  // While a tag in angle brackets is parsed: the text after its ">" (empty
  // otherwise), and how much of it the tag takes with it (the scan goes on
  // after that).
  std::string_view TextAfterTag() const { return afterTag_; }
  void TakeAfterTag(size_t bytes) { afterTagTaken_ = bytes; }
  void SetStyleWord(uint32_t style) { style_ = style; }
  void SetScrollX(int x) { scrollX_ = x; }
  void SetScrollY(int y) { scrollY_ = y; }
  void SetContentWidth(int w) { contentWidth_ = w; }
  void SetContentHeight(int h) { contentHeight_ = h; }
  // The nodes of the parse in progress.
  RichNode* PendingFirst() const { return pendFirst_; }
  int animationsThisText_ = 0;
  int linksThisText_ = 0;

 private:
  struct SavedStyle {
    int size;
    char face[kFaceLength];
    uint32_t colour;
    uint32_t bits;
  };
  SavedStyle SaveStyle() const;
  void RestoreStyle(const SavedStyle& s);
  void LinkChain(RichNode* chain);  // after the last node, or as the first
  // Places the nodes [from, to) of one line from x, on top, line height h.
  void PlaceLine(RichNode* from, RichNode* to, int x, int top, int h);
  int NodeCost(const RichNode* n) const;
  bool Spend(int cost);

  BlockPool pool_;
  RichNode* first_ = nullptr;
  RichNode* last_ = nullptr;
  RichNode* lineFirst_ = nullptr;  // first node of the line in progress
  RichNode* caret_ = nullptr;
  mutable RichNode* belowHint_ = nullptr;  // the last NodeBelow answer
  RichNode* pendFirst_ = nullptr;
  RichNode* pendLast_ = nullptr;
  int pendCount_ = 0;
  std::string_view afterTag_;
  size_t afterTagTaken_ = 0;
  int nodeCount_ = 0;
  int lineCount_ = 0;
  int lineLimit_ = kDefaultLineLimit;
  int penX_ = 0, penY_ = 0, lineHeight_ = 0;
  int topInset_ = 0, scrollX_ = 0, scrollY_ = 0;
  int contentHeight_ = 0, contentWidth_ = 0;
  int areaWidth_ = 0, areaHeight_ = 0;
  int letterSpacing_ = 0;
  double lineSpacing_ = kDefaultLineSpacing;
  uint32_t style_ = kDefaultRichTextStyle;
  int fontSize_ = 12;
  char faceName_[kFaceLength] = {};
  uint32_t colour_ = kDefaultColour;
  uint32_t styleBits_ = 0;
  int sizeCap_ = kDefaultSizeCap;
  int budget_ = -1;
  bool budgetSpent_ = false;
  char faces_[kFaceCount][kFaceLength] = {};
  int faceCount_ = 0;
  std::map<const RichNode*, int> links_;
  int nextFakeId_ = 1;
};
