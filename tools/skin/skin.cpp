// skin: draws the program's pictures and packs them into the skin packs.
//
//   skin <folder>               writes every pack of the table into the folder
//   skin <folder> --png <dir>   also writes each picture as <dir>/<name>.png
//                               (frames stacked top-down), for looking at them
//
// The art is ours and made here, at build time: nothing is read from outside
// but the CJK font the text renderer uses.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/font_render.h"
#include "engine/resource_key.h"
#include "engine/resource_pack.h"
#include "platform/png_file.h"
#include "platform/text.h"
#include "tools/skin/skin_table.h"

namespace fs = std::filesystem;

namespace {

// Renders each picture of the tables below and writes the results as resource packs, one file per
// distinct pack name. main groups the rows by file name, has Draw run the picture's own draw
// function for each frame, encodes the pixels and gathers the items of a pack in memory before
// WriteFile stores them. One font renderer, created before any drawing, is shared by all frames. A
// failure ends the run at once with status 1, and packs finished earlier stay in the folder.
constexpr skin::PackSpec kPacks[] = {
    {"common.obr", skin::CommonPictures},
    {"replay.obr", skin::ReplayPictures},
    {"mjtable.obr", skin::MahjongPictures},
    {"mjtable.obr", skin::ActionButtonPictures},
    {"mjtable.obr", skin::ToolPanelPictures},
    {"frame.obr", skin::FramePictures},
    {"side.obr", skin::SidePictures, "表情索引.text", skin::FaceIndexText},
    {"match.obr", skin::MatchPictures},
    {"frame.obr", skin::WidgetPictures},
    {"gameresult.obr", skin::ResultPictures},
};

skin::Picture Draw(const skin::PictureSpec& spec, FontRender* renderer) {
  skin::Picture p;
  p.name = spec.name;
  p.width = spec.width;
  p.height = spec.height;
  p.frames = spec.frames;
  p.hotX = spec.hotX;
  p.hotY = spec.hotY;
  // Each frame is drawn on a new canvas and appended, so frame i starts at i * width * height: an
  // 80 by 30 button with 4 frames holds 9600 pixels, and its frame 2 starts at 4800.
  for (int i = 0; i < spec.frames; ++i) {
    skin::Frame f(spec.width, spec.height, renderer);
    spec.draw(f, i, spec);
    p.pixels.insert(p.pixels.end(), f.Pixels(), f.Pixels() + size_t(spec.width) * spec.height);
  }
  return p;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffer, so a write that fails at the very end still
  // returns false.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--png")) {
    std::fprintf(stderr, "usage: skin <folder> [--png <dir>]\n");
    return 2;
  }
  const fs::path folder = argv[1];
  const fs::path pngDir = argc == 4 ? fs::path(argv[3]) : fs::path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!pngDir.empty()) fs::create_directories(pngDir, ec);
  FontRender renderer;
  if (!renderer.Create()) {
    std::fprintf(stderr, "skin: no font for the labels (install fonts-wqy-zenhei)\n");
    return 1;
  }
  // Each file once, with every table that names it.
  std::vector<std::pair<std::string, std::vector<const skin::PackSpec*>>> files;
  // WriteFile truncates its target, so writing row by row would leave a file with the pictures of
  // its last row alone. The rows of one file need not be adjacent: "frame.obr" stands in two
  // places.
  for (const skin::PackSpec& pack : kPacks) {
    auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == pack.file; });
    if (it == files.end()) files.push_back({pack.file, {&pack}});
    else it->second.push_back(&pack);
  }
  for (const auto& [packFile, tables] : files) {
    // Holds pointers, so each table's pictures must live until its pack is built, as the constant
    // array behind CommonPictures does.
    std::vector<const skin::PictureSpec*> specs;
    for (const skin::PackSpec* pack : tables)
      for (const skin::PictureSpec& spec : pack->pictures()) specs.push_back(&spec);
    std::vector<PackItem> items;
    for (const skin::PictureSpec* specp : specs) {
      const skin::PictureSpec& spec = *specp;
      const skin::Picture picture = Draw(spec, &renderer);
      const std::string file = picture.name + ".pps";
      PackItem item;
      // The key is hashed from the picture's name with ".pps" added, as btn_ok.pps, so renaming a
      // picture changes the key it is found by.
      item.key = ResourceKeyForFile(file);
      item.extensionHash = RSHashOf(ResourceFileExtension(file));
      item.data = skin::EncodePicture(picture);
      if (item.data.empty()) {
        std::fprintf(stderr, "skin: %s did not encode\n", spec.name);
        return 1;
      }
      items.push_back(std::move(item));
      // The frames lie one below the other in memory, so the PNG is simply height * frames tall:
      // 120 rows for 4 frames of 30.
      if (!pngDir.empty() &&
          !platform::WritePngFile((pngDir / (platform::GbkToUtf8(picture.name) + ".png")).string(),
                                  picture.pixels.data(), picture.width, picture.height * picture.frames,
                                  picture.width)) {
        std::fprintf(stderr, "skin: cannot write the picture %s\n", spec.name);
        return 1;
      }
    }
    for (const skin::PackSpec* pack : tables) {
      // Rows without a text function add nothing here; texts follow all the pictures of the pack.
      if (pack->text == nullptr) continue;
      const std::string text = pack->text();
      PackItem item;
      item.key = ResourceKeyForFile(pack->textName);
      item.extensionHash = RSHashOf(ResourceFileExtension(pack->textName));
      item.data.assign(text.begin(), text.end());
      items.push_back(std::move(item));
    }
    const fs::path target = folder / packFile;
    if (!WriteFile(target, BuildPack(items))) {
      std::fprintf(stderr, "skin: cannot write %s\n", target.string().c_str());
      return 1;
    }
  }
  return 0;
}
