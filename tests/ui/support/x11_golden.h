// Helpers of the controls' tests in a real host window under an X server:
// xdotool, pumping the window's loop, and comparing the window's picture
// with the engine's and with a golden picture in tests/fixtures/ui/
// (ZORP_UPDATE_GOLDEN=1 rewrites it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class COrbilonWnd;

namespace ui_test {

void Xdotool(const std::string& args);
bool PumpUntil(const std::function<bool()>& done, uint32_t limitMs = 10000);
void PumpFor(uint32_t ms);
// The window's width x height picture equals the engine's composed one and
// the golden picture of that name in tests/fixtures/<fixtures>/; shots are
// written into dir.
void ExpectWindowPicture(COrbilonWnd& wnd, const std::filesystem::path& dir, const std::string& golden, int width,
                         int height, const std::string& fixtures = "ui");

}  // namespace ui_test
