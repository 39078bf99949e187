// The engine's message box and details panel, built from the controls and
// handed to GameObject::ShowMessageBox and ShowSystemDetails.
#pragma once

// Registers the makers with the engine; the program calls it once at start.
void InstallSystemBoxes();
