// The one depth rule of the frame's boxes. Every message box, leave notice,
// link box and request box takes the next number of the engine-wide box
// counter and lies at 90000 + 10 x that number, so a newer box is always
// above every older one whatever kind each is (two rules for two kinds let
// an old request box cover a newer message box).
#pragma once

class GameObject;

inline constexpr double kBoxBaseDepth = 90000.0;
inline constexpr double kBoxDepthStep = 10.0;

// Counts the box and returns its depth.
double NextBoxDepth(GameObject* any);
