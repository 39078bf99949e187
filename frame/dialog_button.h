// The text buttons of the safe-box dialogs: an image button that sends its
// code to the dialog, with the frame's sounds and its label in 宋体 12,
// hung on the dialog's content canvas just above it.
#pragma once

#include <cstdint>

class CanvasObject;
class CButtonObject;
class GameObject;

inline constexpr uint32_t kDialogButtonText = 0x2E23;  // COLORREF
inline constexpr int kDialogButtonTextSize = 12;

// Null when the button cannot be registered.
CButtonObject* MakeDialogButton(GameObject* dialog, CanvasObject* content, const char* image, const char* text,
                                int code);
