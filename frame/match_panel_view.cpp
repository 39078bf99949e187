/*
 * Draws a MatchPanelModel as sprites, buttons, labels and a result dialog on the owning frame.
 * Apply takes the model and the table's rectangle, makes each object when it is first needed and
 * afterwards only moves, shows or hides it. Remembered copies of the last picture names, texts and
 * flags tell a real change from a mere redraw, so animations and fades are not started again by
 * each call. The central picture is handled first because the sign-up button and the rest-table
 * line take their place from it, and the result dialog comes last.
 */
#include "frame/match_panel_view.h"

#include <initializer_list>

#include "engine/canvas_object.h"
#include "engine/game_object.h"
#include "engine/object_flags.h"
#include "engine/sprite_object.h"
#include "frame/box_depth.h"
#include "frame/statistics_panel.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "ui/button_object.h"
#include "ui/image_font_object.h"
#include "ui/rich_text_object.h"

namespace {

// Labels: the cell of an image font and its flags (centred, proportional).
constexpr int kCellWidth = 40, kCellHeight = 42, kLabelFlags = 0x12;
constexpr const char* kCountdownGlyphs = "比赛倒计时:天时分秒小";
// Begins with the whole countdown list, since both labels pass the same picture,
// word_waitmatchstart, with their characters; a change to the shared part belongs in both.
constexpr const char* kFeeGlyphs = "比赛倒计时:天时分秒小报名费银两通宝";
constexpr const char* kKnockoutGlyphs = "定局淘汰第轮";
constexpr const char* kRestGlyphs = "还有桌游戏中前名晋级，";
constexpr const char* kDigits = "0123456789";
// The result dialog's parts, relative to its top-left corner.
constexpr int kRankX = 170, kRankY = 30, kCloseInset = 20, kButtonBottom = 10, kRankCell = 36;
// The award lines: a rich text centred at (140, 140) of the dialog, white
// 12-point text on the dialog's key colour.
constexpr int kAwardWidth = 220, kAwardHeight = 100, kAwardX = 140, kAwardY = 140;
constexpr uint32_t kAwardStyle = 0x409, kAwardExtra = 0x200, kAwardColour = 0xFFFFFF;
constexpr int kAwardFontSize = 12, kAwardSizeCap = 30;
// The player's own 48 x 48 character picture at (15, 15).
constexpr int kCharacterSize = 48, kCharacterX = 15, kCharacterY = 15, kCharacterType = 2;
constexpr double kDimAlpha = 0.7;
constexpr uint32_t kDialogKey = 0xFF00FF;

// The callers test record for null to learn that the picture could not be had.
ImageInfo PictureOf(GameObject* owner, const char* name) {
  ImageInfo info;
  owner->GetImageInfo(&info, name, 0);
  return info;
}

// Dividing by 2.0 keeps the half pixel of an odd width: 0 to 801 gives 400.5.
double CentreX(const PageRect& a) { return a.left + (a.right - a.left) / 2.0; }
double Height(const PageRect& a) { return a.bottom - a.top; }

// Takes null, so callers can pass parts whose creation failed.
void Visible(SceneObject* o, bool on) {
  if (!o) return;
  if (on) o->Show(); else o->Hide();
  o->Update();
}

}  // namespace

// Makes the sprite for its first picture and swaps the image later. With an empty name or a
// picture that cannot be found, the sprite and the shown name stay as they were. Callers compare
// the shown name before and after the call to see whether the picture changed.
SpriteObject* CMatchPanelView::Sprite(SpriteObject** sprite, const std::string& picture, std::string* shown,
                                      double z) {
  if (picture.empty()) return *sprite;
  const ImageInfo info = PictureOf(owner_, picture.c_str());
  if (!info.record) return *sprite;
  if (!*sprite) {
    *sprite = owner_->CreateSprite(&info);
    if (!*sprite) return nullptr;
    (*sprite)->SetZ(z);
    *shown = picture;
    return *sprite;
  }
  if (*shown != picture) {
    // The old picture's running animation or fade has to end first, or it would go on working on
    // the new image; the alpha is reset because a fade may have lowered it.
    owner_->CancelObjectActions((*sprite)->GetId());
    (*sprite)->SetImage(&info, true);
    (*sprite)->SetAlpha(1.0);
    *shown = picture;
  }
  return *sprite;
}

// A failure leaves the pointer null, so the next call tries again.
CButtonObject* CMatchPanelView::Button(CButtonObject** button, const char* picture, int code, double z) {
  if (*button) return *button;
  const ImageInfo info = PictureOf(owner_, picture);
  if (!info.record) return nullptr;
  auto* b = AddPictureButton(owner_, info, owner_->GetId(), code);
  if (!b) return nullptr;
  b->SetZ(z);
  *button = b;
  return b;
}

CImageFontObject* CMatchPanelView::Label(CImageFontObject** label, const char* characters, const char* glyphs) {
  if (*label) return *label;
  auto* l = new CImageFontObject;
  owner_->AddObject(l);
  // An object the frame did not register is still ours to delete; the member stays null and the
  // label is tried again on the next call.
  if (!l->IsRegistered()) {
    delete l;
    return nullptr;
  }
  l->Create(kCellWidth, kCellHeight, kLabelFlags);
  l->AddGlyphs(characters, glyphs);
  l->AddGlyphs(kDigits, "digit_waitmatchstart");
  l->SetZ(kLabelZ);
  *label = l;
  return l;
}

// Sets the text only when it differs from the one last set, and hides the label for an empty text
// even when visible is true.
void CMatchPanelView::SetLabel(CImageFontObject* label, const std::string& text, std::string* shown, bool visible,
                               double x, double y) {
  if (!label) return;
  if (*shown != text) {
    label->SetText(text.c_str());
    *shown = text;
  }
  label->MoveTo(x, y);
  Visible(label, visible && !text.empty());
}

void CMatchPanelView::Apply(const MatchPanelModel& m, const PageRect& a) {
  const double cx = CentreX(a), h = Height(a);
  // The central picture loops while shown.
  if (m.waitShown || wait_) {
    // Copied before the call because Sprite overwrites waitShown_.
    const std::string before = waitShown_;
    if (SpriteObject* w = Sprite(&wait_, m.waitPicture, &waitShown_, kWaitZ)) {
      w->MoveTo(cx, a.top + h / 2);
      // The loop starts only for a new picture or one coming back from hidden; otherwise every
      // redraw would throw it back to its start.
      if (m.waitShown && (before != waitShown_ || !w->IsVisible()))
        owner_->AnimateFrames(w, 0, -1, 0, kFrameMs, nullptr);
      if (!m.waitShown) owner_->CancelObjectActions(w->GetId());
      Visible(w, m.waitShown);
    }
  }
  // The begin and end shows play once; the begin show then fades.
  if (m.animationShown || animation_) {
    const std::string before = animationShown_;
    if (SpriteObject* s = Sprite(&animation_, m.animation, &animationShown_, kAnimationZ)) {
      s->MoveTo(cx, a.top + h / 3);
      if (m.animationShown && before != animationShown_) {
        s->SetFrame(0);
        owner_->AnimateFrames(s, 4, s->GetFrameCount() - 1, 0, kFrameMs, nullptr);
      }
      // fading_ still holds the flag of the previous call, so the fade starts only on the change
      // from false to true.
      if (m.animationFading && !fading_) owner_->FadeTo(s, kFadeStep, 0, kFadeMs, nullptr);
      if (!m.animationShown) {
        owner_->CancelObjectActions(s->GetId());
        s->SetAlpha(1.0);
        // Forgetting the name makes the next show count as new, even when it uses the same
        // picture.
        animationShown_.clear();
      }
      Visible(s, m.animationShown);
    }
  }
  fading_ = m.animationFading;
  if (m.signUpShown || signUp_) {
    if (CButtonObject* b = Button(&signUp_, "btn_signup", EVENT_SIGN_UP, kButtonZ)) {
      // Positions are centres. A picture at y 300 with height 200 and a button 40 high give 440,
      // so the button's top at 420 lies half a button below the picture's bottom at 400.
      const double by = wait_ ? wait_->GetY() + wait_->GetHeight() / 2 + b->GetHeight() : a.top + h * 2 / 3;
      b->MoveTo(wait_ ? wait_->GetX() : cx, by);
      b->Enable(m.signUpEnabled ? 1 : 0);
      Visible(b, m.signUpShown);
      if (m.feeShown || fee_) {
        // The line's width is known once it has its text.
        CImageFontObject* fee = Label(&fee_, kFeeGlyphs, "word_waitmatchstart");
        SetLabel(fee, m.feeText, &feeShown_, m.feeShown && m.signUpShown, 0, 0);
        if (fee) {
          // Puts the fee's left edge feeGap pixels right of the button: button at 400 and 100
          // wide, fee 60 wide, gap 10 give 400 + 50 + 30 + 10 = 490, so the fee starts at 460.
          fee->MoveTo(b->GetX() + b->GetWidth() / 2 + fee->GetWidth() / 2 + m.feeGap, b->GetY());
          fee->Update();
        }
      }
    }
  }
  if (m.giveUpShown || giveUp_) {
    if (CButtonObject* b = Button(&giveUp_, "btn_giveup", EVENT_GIVE_UP, kButtonZ)) {
      b->MoveTo(a.left + b->GetWidth() / 2, a.bottom - b->GetHeight() / 2);
      b->Enable(m.giveUpEnabled ? 1 : 0);
      Visible(b, m.giveUpShown);
    }
  }
  if (m.countdownShown || countdown_)
    SetLabel(Label(&countdown_, kCountdownGlyphs, "word_waitmatchstart"), m.countdownText, &countdownShown_,
             m.countdownShown, cx, a.top + h / 2);
  if (m.knockoutShown || knockout_)
    SetLabel(Label(&knockout_, kKnockoutGlyphs, "word_washturn"), m.knockoutText, &knockoutShown_, m.knockoutShown, cx,
             a.top + h / 2);
  if (m.restShown || rest_) {
    CImageFontObject* rest = Label(&rest_, kRestGlyphs, "word_resttable");
    // The line ends 5 pixels above the central picture: with its top at 200 and a label 42 high,
    // the label's centre is at 174 and its bottom at 195.
    const double top = wait_ ? wait_->GetY() - wait_->GetHeight() / 2 : a.top + h / 2;
    const double rh = rest ? rest->GetHeight() : 0;
    SetLabel(rest, m.restText, &restShown_, m.restShown, wait_ ? wait_->GetX() : cx, top - rh / 2 - 5);
  }
  ApplyResult(m, a);
}

// Builds the dialog once; if the picture or the canvas fails, result_ stays null and ApplyResult
// tries again next time. The parts are linked as children of the canvas, and one that fails stays
// null and is skipped later.
void CMatchPanelView::MakeResultDialog() {
  const ImageInfo info = PictureOf(owner_, "MatchResultDlg");
  if (!info.record) return;
  result_ = owner_->CreateCanvas(info.width, info.height, kDialogKey);
  if (!result_) return;
  result_->DrawImage(&info, 0, 0, info.width, info.height, 0, 1.0);
  result_->SetZ(kResultZ);
  result_->SetDraggable(true);
  rank_ = new CImageFontObject;
  owner_->AddObject(rank_);
  if (!rank_->IsRegistered()) {
    delete rank_;
    rank_ = nullptr;
  } else {
    rank_->Create(kRankCell, kRankCell, kLabelFlags);
    rank_->AddGlyphs(kDigits, "digit_MatchRank");
    rank_->AddGlyphs("第", "char_第");
    rank_->AddGlyphs("名", "char_名");
    rank_->SetZ(kResultZ + 0.01);
    result_->AddChild(rank_, LINK_FOLLOW_ALL);
  }
  // The int braces give all three tuples one type, which the braced list needs.
  for (auto [button, picture, code] : {std::tuple{&close_, "btn_redcrossEx", int{EVENT_CLOSE_FRAME}},
                                       std::tuple{&award_, "btn_Award", int{EVENT_OPEN_AWARD}},
                                       std::tuple{&exchange_, "btn_ExChange", int{EVENT_OPEN_EXCHANGE}}}) {
    if (CButtonObject* b = Button(button, picture, code, kResultZ + 0.02)) result_->AddChild(b, LINK_FOLLOW_ALL);
  }
  auto* text = new CRichTextObject;
  owner_->AddObject(text);
  if (!text->IsRegistered()) {
    delete text;
  } else {
    text->Create(kAwardWidth, kAwardHeight, kAwardStyle, kAwardExtra);
    text->SetBackgroundColour(kDialogKey);
    text->SetMaxFontSize(kAwardSizeCap);
    text->SetFontSize(kAwardFontSize);
    text->SetColour(kAwardColour);
    text->SetZ(kResultZ + 0.01);
    result_->AddChild(text, LINK_FOLLOW_ALL);
    awardText_ = text;
  }
}

// The own character's picture, drawn once on the dialog's face.
void CMatchPanelView::DrawCharacter() {
  CGameApp* app = CGameApp::Current();
  const UserRecord* own = app ? app->FindUserRecord(app->GetUserID()) : nullptr;
  const int id = own ? own->Word(UserRecord::kValue76) : 0;
  if (!result_ || id == characterShown_) return;
  const std::string name = LoadCharacterImage(owner_, id, kCharacterType);
  // Stored before loading, so a picture that fails is not loaded again on every redraw for the
  // same id.
  characterShown_ = id;
  if (name.empty()) return;
  const ImageInfo info = PictureOf(owner_, name.c_str());
  if (!info.record) return;
  // The small character pictures are 48 x 48 already.
  result_->DrawImage(&info, kCharacterX, kCharacterY, kCharacterSize, kCharacterSize, 0, 1.0);
  result_->Update();
}

// The final result must not lie under the last bout's result board, which
// stays up when the match ends: each showing takes the frame's box depth,
// above every board and every older box, with the dim layer just under it.
void CMatchPanelView::RaiseResult(double z) {
  result_->SetZ(z);
  for (SceneObject* o : std::initializer_list<SceneObject*>{rank_, awardText_})
    if (o) o->SetZ(z + 0.01);
  for (SceneObject* o : std::initializer_list<SceneObject*>{close_, award_, exchange_})
    if (o) o->SetZ(z + 0.02);
  if (dim_) dim_->SetZ(z - kBoxDepthStep / 2);
}

void CMatchPanelView::ApplyResult(const MatchPanelModel& m, const PageRect& a) {
  // Nothing is built before the first result; once the dialog exists, hidden states must still
  // pass through here to hide its parts.
  if (!m.resultShown && !result_) return;
  if (!result_) MakeResultDialog();
  if (!result_) return;
  if (!dim_) {
    dim_ = owner_->CreateCanvas(static_cast<int>(a.right - a.left), static_cast<int>(a.bottom - a.top), 0);
    if (dim_) {
      dim_->SetAlpha(kDimAlpha);
      dim_->EnableInput(true);
      dim_->SetZ(kDimZ);
    }
  }
  const double cx = CentreX(a), top = a.top + Height(a) * 3 / 5;
  result_->MoveTo(cx, top);
  // Turns the dialog's centre into its top-left corner, from which the part offsets count; it must
  // be read after the move.
  const double left = result_->GetX() - result_->GetWidth() / 2, rtop = result_->GetY() - result_->GetHeight() / 2;
  if (rank_) {
    if (rankShown_ != m.resultRankText) {
      rank_->SetText(m.resultRankText.c_str());
      rankShown_ = m.resultRankText;
    }
    rank_->MoveTo(left + kRankX, rtop + kRankY);
    Visible(rank_, m.resultShown);
  }
  if (m.resultShown) DrawCharacter();
  if (awardText_) {
    if (awardShown_ != m.resultAwardText) {
      awardText_->Clear();
      awardText_->AppendText(m.resultAwardText.c_str());
      awardShown_ = m.resultAwardText;
    }
    awardText_->MoveTo(left + kAwardX, rtop + kAwardY);
    Visible(awardText_, m.resultShown);
  }
  if (close_) close_->MoveTo(left + result_->GetWidth() - kCloseInset, rtop + kCloseInset);
  for (CButtonObject* b : {award_, exchange_}) {
    if (!b) continue;
    b->MoveTo(cx, rtop + result_->GetHeight() - b->GetHeight() / 2 - kButtonBottom);
    // Exactly one of the two shows with the result: for exchange_ the inner comparison is false,
    // so it appears when resultAwardButton is false.
    Visible(b, m.resultShown && (b == award_) == m.resultAwardButton);
  }
  // A new depth is taken only when the dialog goes from hidden to shown; taking one on each redraw
  // would keep lifting it over boxes opened later.
  if (m.resultShown && !resultRaised_) RaiseResult(NextBoxDepth(owner_));
  resultRaised_ = m.resultShown;
  Visible(close_, m.resultShown);
  Visible(result_, m.resultShown);
  if (dim_) {
    dim_->MoveTo(cx, a.top + Height(a) / 2);
    Visible(dim_, m.dimShown);
  }
}
