// CChatView: the text view of the chat box and of the key-result dialog.
// The rich-text view with the chat additions: faces "#" + code shown as the
// animated picture "obf" + code, sizes "s=" in twentieths of a point, bold
// text one size larger, and a link opener that opens web addresses and our
// own screenshot folder only (every other link text is refused: links in a
// chat view can come from other players' lines).
#pragma once

#include <string>
#include <string_view>

#include "ui/rich_text_object.h"

// Text colour black and the chat font (宋体 12, neither bold, italic nor
// underlined): the chat view's and the match list's starting look.
void ResetChatFont(CRichTextObject& view);

class CChatView : public CRichTextObject {
 public:
  static constexpr const char* kFacePrefix = "obf";
  // A style tag holding either makes the text up to the next "<>" a link to itself.
  static constexpr const char* kSelfLinkTag = "e=l";
  static constexpr const char* kSelfLinkUrl = "url=l";
  static constexpr const char* kFont = "宋体";
  static constexpr int kFontSize = 12;
  // Twentieths of a point to pixels at 96 dpi.
  static constexpr int kTwipsPerPoint = 1440, kDpi = 96;

  // Text colour black and the chat font (宋体 12, normal).
  virtual void ResetFont();
  // The folder our screenshots go to: the one local folder a link may open.
  void SetScreenshotFolder(const std::string& folder) { screenshotFolder_ = folder; }
  const std::string& GetScreenshotFolder() const { return screenshotFolder_; }

  // The vertical bar stands kBarShift pixels further right than the
  // view's own edge, over the box's inner margin.
  static constexpr int kBarShift = 5;
  void ResizeView(int width, int height) override;

  int ParseStyleTag(std::string_view tag) override;
  int ParseObjectTag(std::string_view tag) override;
  void OnLostFocus() override;
  void DrawBackImage(const ImageInfo& info, int x, int y, int width, int height) override;

 protected:
  bool OpenUrl(const std::string& url) override;
  // A face's picture is labelled with its code, so that a copy of the line
  // gives back the five bytes that were sent.
  RichNode* MakeObject(const RichObjectSpec& spec) override;

 private:
  std::string screenshotFolder_;
  std::string faceLabel_;  // the face being made, while ParseObjectTag runs
};
