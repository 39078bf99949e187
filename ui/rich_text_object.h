// CRichTextObject: the scrollable rich-text view behind every chat line,
// notice and input line. Its content (nodes, layout, mark-up) is the
// RichTextModel it derives from; the view adds the surfaces (background,
// text, selection and caret canvases, scroll bars), drawing glyph by glyph,
// scrolling, the links and inline objects as scene objects, the mouse,
// caret, selection and clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image_record.h"
#include "ui/rich_item_object.h"
#include "ui/rich_text_model.h"
#include "ui/ui_object.h"

class CanvasObject;
class CScrollBarObject;
class CLinkObject;

// The view's own event codes (EVENT_FIT_ITEM and EVENT_LINK_OPEN: rich_item_object.h).
inline constexpr int EVENT_VIEW_REDRAW = 80000002;
inline constexpr int EVENT_VIEW_COPY = 80000003;
inline constexpr int EVENT_VIEW_COMMAND = 80000004;
inline constexpr int EVENT_VIEW_CLEAR = 80000005;
inline constexpr int EVENT_VIEW_OPEN_RUN = 80000006;
inline constexpr int EVENT_VIEW_APPEND = 80000008;

class CRichTextObject : public CUIObject, public RichTextModel {
 public:
  static constexpr uint32_t kBackKey = 0xFFFFFF;
  static constexpr uint32_t kTextKey = 0xFF00FF;
  static constexpr uint32_t kSelectionColour = 0x7CA781;
  static constexpr uint32_t kRedrawDelayMs = 5;
  static constexpr uint32_t kCaretBlinkMs = 500;
  // At most one missing-picture line per this many ms.
  static constexpr uint32_t kMissingLogIntervalMs = 10000;

  CRichTextObject();
  ~CRichTextObject() override;

  int OnEvent(const EventRecord* rec) override;
  void MoveTo(double x, double y) override;
  void MoveBy(double dx, double dy) override;
  void Scale(double sx, double sy) override;
  void Resize(double w, double h) override;
  void SetDraggable(bool on) override;

  // ---- Creation and look -------------------------------------------------------
  virtual void Create(int width, int height, uint32_t style, int value);
  virtual void SetStyle(uint32_t style);
  // Style 0x8's hook: a derived view makes its extra object here and hands
  // it to SetExtraPart; the view removes it when the style is cleared.
  virtual void CreateExtraPart() {}
  virtual void CreateScrollBars();
  virtual void DrawBackground();
  virtual void ResizeView(int width, int height);
  virtual void RefreshLater() { Refresh(); }
  virtual void SetMaxLines(int limit);
  virtual void ResizeBackground(int width, int height);
  virtual void SetBackgroundColour(uint32_t colour);
  virtual void SetBackgroundImage(const char* name);
  virtual void DrawBackImage(const ImageInfo& info, int x, int y, int width, int height);
  virtual double GetObjectZ();
  void SetMargins(int x, int y);
  void SetTextColor(uint32_t colour);
  void SetLineSpacing(int pixels) { SetLineSpacingFactor(-static_cast<double>(pixels < 0 ? -pixels : pixels)); }
  void EnableLinks(bool on);
  void SetInputRouting(bool on);
  int GetTextAreaWidth() const { return GetAreaWidth(); }
  int GetTextAreaHeight() const { return GetAreaHeight(); }
  ViewRect GetTextRect();
  CanvasObject* GetBackSurface() const { return back_; }
  CanvasObject* GetTextSurface() const { return text_; }
  CanvasObject* GetSelectionSurface() const { return selection_; }
  CanvasObject* GetCaretSurface() const { return caretCanvas_; }
  CScrollBarObject* GetVScrollBar() const { return vbar_; }
  // The object of the extra-part hook, null when there is none (or it went).
  SceneObject* GetExtraPart();
  bool IsVScrollBarShown() const { return vbarShown_; }
  int GetCreateValue() const { return value_; }

  // ---- Content ----------------------------------------------------------------------
  virtual void AppendText(const char* text);
  // Appends, then frees the std::malloc'd text (it belongs to the receiver).
  virtual void AppendPostedText(char* text);
  virtual void AppendObject(CRichItemObject* item);
  virtual void Clear();
  // Removes the node of that inline object; with deleteObject false the
  // object survives and belongs to the caller.
  virtual void RemoveObjectNode(int objectId, bool deleteObject);
  int ParseObjectTag(std::string_view tag) override;

  // ---- Drawing and scrolling ------------------------------------------------------
  virtual void Refresh();
  virtual void Redraw(bool useCache);
  virtual void UpdateScrollBars();
  virtual void AutoScroll();
  void ScrollTo(int position);
  virtual void ScrollLineUp();
  virtual void ScrollLineDown();
  void ScrollToTop();
  void ScrollToEnd();

  // ---- Input, caret, selection ---------------------------------------------------------
  virtual void OnMouseMove(int x, int y);
  virtual void OnDragSelect(int x, int y);
  virtual void OnMouseDown(int x, int y);
  virtual void OnMouseUp(int x, int y);
  virtual void OnKeyDown(unsigned key, uint32_t flags);
  virtual void OnDoubleClick(int x, int y);
  virtual void OnLostFocus();
  virtual void OnExtraCommand(int /*x*/, int /*y*/) {}
  virtual void CreateCaret();
  virtual void PlaceCaret(RichNode* node);
  virtual void HideCaret();
  virtual void ShowHandCursor() { RequestCursor(true); }
  virtual void ShowArrowCursor() { RequestCursor(false); }
  void SetCaretColour(uint32_t colour);
  bool IsCaretShown();
  void CaretLeft();
  void CaretRight();
  void CaretUp();
  void CaretDown();
  void SelectRange(RichNode* from, RichNode* to);
  void SelectWord(int x, int y);
  void SelectAll();
  void ClearSelection();
  void RedrawSelection();
  bool HasSelection() const { return selStart_ != nullptr || selEnd_ != nullptr; }
  RichNode* GetSelectionStart() const { return selStart_; }
  RichNode* GetSelectionEnd() const { return selEnd_; }
  // The selected text as CopySelection puts it on the clipboard.
  std::string SelectedText();
  virtual void CopySelection();
  virtual void Paste();
  virtual void Backspace();
  virtual void DeleteForward();
  void OpenUrlRun(RichNode* node);
  // Opens http and https addresses in the browser; derived views route
  // their own schemes. Returns whether it was opened.
  virtual bool OpenUrl(const std::string& url);
  // View to content coordinates.
  void ToContent(int& x, int& y);
  CLinkObject* GetHoverLink() const { return hoverLink_; }
  // What the view logged about missing pictures (tests).
  int MissingPictureLines() const { return missingLogged_; }
  // Characters the last redraw copied from the pixel cache (tests).
  int CachedNodes() const { return cachedNodes_; }

 protected:
  int MakeLink(const std::string& url, const std::string& hoverImage) override;
  RichNode* MakeObject(const RichObjectSpec& spec) override;
  void ReleaseNode(RichNode* node) override;
  std::string ObjectLabel(const RichNode* node) const override;
  void OnLayoutChanged() override { cacheMarkX_ = cacheMarkY_ = -1; }
  bool HasCaretSurface() const override { return caretCanvas_ != nullptr; }
  // The node of an item, appended to the pending list by the caller.
  RichNode* MakeObjectNode(CRichItemObject* item, uint32_t extraFlags, int spacing);
  // The selection is deleted (with the caret) or forgotten before an append.
  void PrepareAppend();
  // The picture of that name and frame, without a log line for each miss.
  bool FindPicture(const std::string& name, int frame, ImageInfo& out);
  void UpdateClipRects();
  void DrawNode(RichNode* node);
  // Copies a character drawn by the last redraw to its new place; false when
  // it must be drawn.
  bool CopyFromCache(const RichNode* node, int oldScrollY);
  void PlaceObject(RichNode* node);
  void UnplaceObjects();
  void ResizeInlineObjects();
  CLinkObject* LinkById(int id);
  void SetExtraPart(SceneObject* part);
  void RemoveExtraPart();

 private:
  CanvasObject* back_ = nullptr;
  CanvasObject* text_ = nullptr;
  CanvasObject* selection_ = nullptr;
  CanvasObject* caretCanvas_ = nullptr;
  CScrollBarObject* vbar_ = nullptr;
  CScrollBarObject* hbar_ = nullptr;
  bool vbarShown_ = false, hbarShown_ = false;
  bool updatingBars_ = false;
  int value_ = 0;
  // Kept by id: the object may leave the scene by its own links first.
  int extraPartId_ = 0;
  int refreshPending_ = 0;
  uint32_t lastRedraw_ = 0;
  int requestedW_ = 0, requestedH_ = 0;
  std::string backImage_;
  int marginX_ = 0, marginY_ = 0;
  int lastScrollY_ = 0xF000000;
  std::vector<int> placed_;
  // The last node the last redraw reached (x, line top): nodes up to it are in the cache.
  int cacheMarkX_ = -1, cacheMarkY_ = -1;
  int lastScrollX_ = 0;
  std::vector<uint32_t> cache_;
  int cachedNodes_ = 0;
  RichNode* selStart_ = nullptr;
  RichNode* selEnd_ = nullptr;
  CLinkObject* hoverLink_ = nullptr;
  int selStartX_ = 0, selStartY_ = 0, selEndX_ = 0, selEndY_ = 0;
  bool selecting_ = false;
  uint32_t caretColour_ = kDefaultColour;
  uint32_t lastMissingLog_ = 0;
  int missingLogged_ = 0;
  bool missingLoggedOnce_ = false;
};
