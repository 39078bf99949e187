// Without any font the renderer reports the failure in the error log and
// stays usable: layout still measures, drawing leaves the pixels alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine_log.h"
#include "engine/engine_tools.h"
#include "engine/font_render.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(FontMissingTest, NoFontGivesALogLineAndDrawsNothing) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / ("font_missing_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  setenv("ZORP_HOME", dir.c_str(), 1);
  // A fontconfig setup that knows no font folder at all.
  const fs::path conf = dir / "fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  std::vector<std::string> boxes;
  SetMessageBoxHandler([&](const std::string& text, const std::string&, int) { boxes.push_back(text); });

  FontRender render;
  EXPECT_FALSE(render.Create());
  const std::string log = ReadAll(ErrorLogPath(platform::Now()));
  EXPECT_NE(log.find("字体创建错误，m_hBitmap==NULL||m_data==NULL"), std::string::npos) << log;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("字体创建", 0), 0u);

  TextStyle s;
  s.size = 16;
  render.SetStyle(s);
  EXPECT_EQ(render.MeasureHeight(200, "中文 text"), 16);
  std::vector<uint32_t> px(64 * 32, 0x12345678);
  render.DrawText(px.data(), 64, 32, 0, 0, "中文<c=255>x");
  for (uint32_t p : px) ASSERT_EQ(p, 0x12345678u);
  EXPECT_EQ(render.PenX(), 16 + 16 + 8);

  SetMessageBoxHandler(nullptr);
  fs::remove_all(dir);
}

}  // namespace
