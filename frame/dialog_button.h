// The safe-box dialogs' common parts: their panel on the frame's box
// template, and their text buttons: an image button that sends its
// code to the dialog, with the frame's sounds and its label in 宋体 12,
// hung on the dialog's content canvas just above it.
#pragma once

#include <cstdint>

class CanvasObject;
class CSkinPanel;
class CButtonObject;
class GameObject;

inline constexpr uint32_t kDialogButtonText = 0x2E23;  // COLORREF
inline constexpr int kDialogButtonTextSize = 12;

// Null when the button cannot be registered.
CButtonObject* MakeDialogButton(GameObject* dialog, CanvasObject* content, const char* image, const char* text,
                                int code);

// Names the dialog and builds its panel (frames 0 and 1 of "系统信息框模板")
// around a content of width x height, with its title.
void CreateDialogPanel(CSkinPanel* dialog, const char* name, const char* title, int width, int height);
