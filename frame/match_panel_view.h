// CMatchPanelView: the widgets that draw the match panel's model over the
// table area. Each widget is made the first time the model shows it, takes
// a new picture or text only when the model's changes, and is placed on the
// table area by the frame's layout rules every time the model is applied.
#pragma once

#include <string>

#include "engine/page_object.h"
#include "frame/match_panel.h"

class CButtonObject;
class CImageFontObject;
class CRichTextObject;
class CanvasObject;
class GameObject;
class SpriteObject;

class CMatchPanelView {
 public:
  // Depths of the panel's parts. The result dialog and its dim layer lie at
  // these until shown; then they take the frame's box depth.
  static constexpr double kWaitZ = 51000, kAnimationZ = 52000, kLabelZ = 51500, kButtonZ = 51600;
  static constexpr double kDimZ = 50000, kResultZ = 60000;
  static constexpr uint32_t kFrameMs = 120, kFadeMs = 30;
  static constexpr double kFadeStep = -0.02;

  // The owner (the frame object) holds the widgets and receives their clicks.
  explicit CMatchPanelView(GameObject* owner) : owner_(owner) {}

  void Apply(const MatchPanelModel& model, const PageRect& area);

  SpriteObject* WaitSprite() const { return wait_; }
  SpriteObject* AnimationSprite() const { return animation_; }
  CButtonObject* SignUpButton() const { return signUp_; }
  CButtonObject* GiveUpButton() const { return giveUp_; }
  CImageFontObject* CountdownLabel() const { return countdown_; }
  CanvasObject* ResultDialog() const { return result_; }
  CanvasObject* DimLayer() const { return dim_; }
  CRichTextObject* AwardText() const { return awardText_; }
  // The character drawn on the dialog (-1 before the dialog is made).
  int DrawnCharacter() const { return characterShown_; }

 private:
  SpriteObject* Sprite(SpriteObject** sprite, const std::string& picture, std::string* shown, double z);
  CButtonObject* Button(CButtonObject** button, const char* picture, int code, double z);
  CImageFontObject* Label(CImageFontObject** label, const char* characters, const char* glyphs);
  void SetLabel(CImageFontObject* label, const std::string& text, std::string* shown, bool visible, double x, double y);
  void ApplyResult(const MatchPanelModel& model, const PageRect& area);
  void MakeResultDialog();
  void DrawCharacter();
  void RaiseResult(double z);

  GameObject* owner_;
  SpriteObject* wait_ = nullptr;
  SpriteObject* animation_ = nullptr;
  CButtonObject* signUp_ = nullptr;
  CButtonObject* giveUp_ = nullptr;
  CImageFontObject* countdown_ = nullptr;
  CImageFontObject* fee_ = nullptr;
  CImageFontObject* knockout_ = nullptr;
  CImageFontObject* rest_ = nullptr;
  CanvasObject* result_ = nullptr;
  CanvasObject* dim_ = nullptr;
  CImageFontObject* rank_ = nullptr;
  CButtonObject* award_ = nullptr;
  CButtonObject* exchange_ = nullptr;
  CButtonObject* close_ = nullptr;
  CRichTextObject* awardText_ = nullptr;
  std::string awardShown_;
  int characterShown_ = -1;
  std::string waitShown_, animationShown_, countdownShown_, feeShown_, knockoutShown_, restShown_, rankShown_;
  bool fading_ = false;
  bool resultRaised_ = false;  // the dialog shown and raised since it was last hidden
};
