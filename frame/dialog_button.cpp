/*
 * Holds the building steps the dialogs share: one function sets up the panel with its name, frame,
 * background and title, the other adds a picture button that reports a given code to the dialog.
 * Placing the button is left to the caller.
 */
#include "frame/dialog_button.h"

#include "engine/canvas_object.h"
#include "frame/skin_panel.h"
#include "ui/button_object.h"

namespace {
constexpr double kAboveContent = 0.02;
}

CButtonObject* MakeDialogButton(GameObject* dialog, CanvasObject* content, const char* image, const char* text,
                                int code) {
  ImageInfo info;
  dialog->GetImageInfo(&info, image, 0);
  auto* button = AddPictureButton(dialog, info, dialog->GetId(), code);
  // Callers must be ready for null before they move the button.
  if (!button) return nullptr;
  button->SetSound(CButtonObject::kSoundEnter, "SndTouchButton");
  button->SetSound(CButtonObject::kSoundPress, "SndHitButton");
  button->SetText(text, kDialogButtonText, kDialogButtonTextSize);
  // Without a content canvas the button is still shown, but it is not linked to one or raised
  // above it.
  if (content) {
    button->SetZ(content->GetZ() + kAboveContent);
    content->AddChild(button, LINK_FOLLOW_ALL);
  }
  button->Show();
  return button;
}

void CreateDialogPanel(CSkinPanel* dialog, const char* name, const char* title, int width, int height) {
  dialog->SetName(name);
  ImageInfo frame, back;
  dialog->GetImageInfo(&frame, "系统信息框模板", 0);
  // The same template supplies both pictures: index 0 the frame, index 1 the background.
  dialog->GetImageInfo(&back, "系统信息框模板", 1);
  dialog->CreateWithBack(&frame, &back, width, height);
  dialog->SetTitle(title);
}
