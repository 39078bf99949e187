// CRichEditObject: the text input on a rich-text view: a caret that takes
// typed characters and editing keys, a maximum length, a hint text until
// the user starts, a submit event on Enter, a bounded history of sent lines
// on the arrow keys, Tab to a partner box, paste and masked drawing. Typed
// and pasted text is parsed as chat mark-up but never makes inline objects.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "ui/rich_text_object.h"

struct MouseState;

class CRichEditObject : public CRichTextObject {
 public:
  // Styles every edit box has: keep the caret in view, selection, caret,
  // redraw at once.
  static constexpr uint32_t kEditStyle = 0x24006;
  static constexpr int kCreateValue = 512;
  // Sent lines kept for the arrow keys.
  static constexpr size_t kMaxHistory = 50;

  CRichEditObject() = default;
  ~CRichEditObject() override = default;

  int OnEvent(const EventRecord* rec) override;
  int ParseObjectTag(std::string_view) override { return 0; }
  void AppendText(const char* text) override;
  void OnMouseDown(int x, int y) override;

  virtual void Create(int width, int height, uint32_t style);
  virtual void SetSubmitEvent(int targetId, int code, int hideAfterSubmit);
  // 1 when the key was handled.
  virtual int OnKey(unsigned key, uint32_t flags);
  virtual void OnEnter();
  virtual void Submit();
  virtual void AddHistory(const std::string& text);
  virtual void OnChar(const MouseState& m);
  virtual void OnKeyEvent(const MouseState& m);
  void Paste() override;
  virtual void TabToPartner();
  virtual void DropFocus();
  virtual void OnMaxLength() {}
  // A std::malloc'd, zero-terminated copy: characters as their bytes, every
  // other node as "[控件]". The caller frees it.
  virtual char* GetPlainText();
  virtual void SetMasked(bool on);
  virtual void SetPartner(CRichEditObject* partner) { partner_ = partner; }
  virtual void Activate();
  virtual void DisableInput();
  virtual void EnableInput();
  virtual void SetHintText(const char* text, uint32_t colour);
  void SetMaxLength(int n) { maxLength_ = n; }
  int GetMaxLength() const { return maxLength_; }
  bool IsHintShown() const { return hintShown_ != 0; }
  const std::deque<std::string>& History() const { return history_; }
  int HistoryIndex() const { return historyIndex_; }

 protected:
  // Drops a showing hint text and its flag.
  void ClearHint();

 private:
  void RecallHistory(int step);

  int hintShown_ = 0;
  int hideAfterSubmit_ = 0;
  CRichEditObject* partner_ = nullptr;
  int submitTarget_ = 0;
  int submitCode_ = 0;
  std::deque<std::string> history_;
  int historyIndex_ = 0;
  int maxLength_ = -1;
};
