// Event codes the controls send and take: their own looks (enabled,
// disabled), cursor requests, scroll and slider reports, arrow-button clicks
// and the message box's answers.
#pragma once

#include "engine/cursor_object.h"  // EVENT_CURSOR_HAND, EVENT_CURSOR_ARROW

inline constexpr int EVENT_ENABLED = 19840355;
inline constexpr int EVENT_DISABLED = 19840356;
inline constexpr int EVENT_SCROLL = 19840362;
inline constexpr int EVENT_SCROLL_RIGHT = 19840363;
inline constexpr int EVENT_SCROLL_LEFT = 19840364;
inline constexpr int EVENT_SCROLL_UP = 19840365;
inline constexpr int EVENT_SCROLL_DOWN = 19840366;
inline constexpr int EVENT_SLIDER_POS = 19840374;
inline constexpr int EVENT_MSGBOX_OK = 19840392;
inline constexpr int EVENT_MSGBOX_CANCEL = 19840393;
inline constexpr int EVENT_MSGBOX_TICK = 19840394;

// The virtual-key code of Enter.
inline constexpr unsigned kKeyEnter = 13;

