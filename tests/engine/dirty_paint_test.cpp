// Painting by dirty rectangles against a full repaint: two engines get the
// same scene and the same changes; one presents only what the object module
// marked, the other repaints the whole view every frame. Their screens must
// agree byte for byte after every frame, whatever the positions (fractional,
// negative, just below an integer), angles, sizes, clips and view sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/game_core.h"
#include "engine/image_ref.h"
#include "engine/object_module.h"
#include "engine/paint_module.h"
#include "engine/resource_module.h"
#include "engine/sprite_object.h"
#include "engine/support/blit_reference_scene.h"
#include "engine/support/manual_core_clock.h"
#include "engine/support/test_home.h"

namespace {

const char* const kPictures[] = {"alpha", "still", "yellow", "red"};

// One engine as the host window sets it up for a w x h client area.
class Stage {
 public:
  Stage(int w, int h, bool fullRepaint) : full_(fullRepaint) {
    core_.Init(nullptr);
    auto* resources = new ResourceModule;
    objects_ = new ObjectModule;
    paint_ = new GdiPaintModule(&screen_);
    ok_ = core_.LoadModule(resources, true, true) == ORBILON_RETURN_SUCCESS &&
          core_.LoadModule(objects_, true, false) == ORBILON_RETURN_SUCCESS &&
          core_.LoadModule(paint_, true, true) == ORBILON_RETURN_SUCCESS &&
          resources->LoadPack(ScenePackPath().c_str()) == 4;
    paint_->SetSize(w, h);
    paint_->Fill(kSceneFill);
    objects_->SetCamera(w / 2, h / 2);
    objects_->SetViewSize(w, h);
    objects_->SetFullRedraw(full_ ? 1 : 0);
    objects_->RedrawAll();
  }
  ~Stage() { core_.UnloadAllModules(); }

  bool Ok() const { return ok_; }
  SpriteObject* Add(const char* picture) {
    ImageInfo info;
    paint_->GetImageInfo(&info, picture, 0);
    SpriteObject* s = objects_->CreateSprite(&info, nullptr);
    sprites_.push_back(s);
    return s;
  }
  SpriteObject* Sprite(size_t i) { return sprites_[i]; }
  // One engine frame; the reference repaints everything after it.
  void Frame() {
    clock_.ms += 20;
    core_.Run();
    if (full_) objects_->RedrawAll();
  }
  std::vector<uint32_t> Screen() const { return screen_.Picture(); }

 private:
  bool full_;
  bool ok_ = false;
  ManualCoreClock clock_;
  HeadlessPresenter screen_;
  GameCore core_{&clock_};
  ObjectModule* objects_ = nullptr;
  GdiPaintModule* paint_ = nullptr;
  std::vector<SpriteObject*> sprites_;
};

// One change made the same way on both stages.
struct Change {
  size_t sprite;
  double x, y, w, h, angle, alpha;
  uint32_t flags;
  bool shown;
  bool clip;
  ViewRect clipRect;
};

void Apply(Stage& stage, const Change& c) {
  SpriteObject* s = stage.Sprite(c.sprite);
  s->SetFlags(c.flags);
  s->MoveTo(c.x, c.y);
  s->SetSize(c.w, c.h);
  s->SetAngle(c.angle);
  s->SetAlpha(c.alpha);
  if (c.clip) s->SetClipRect(c.clipRect.left, c.clipRect.top, c.clipRect.right, c.clipRect.bottom);
  if (c.shown) s->Show();
  else s->Hide();
  s->Update();
}

// The first differing pixel, or "" when the screens agree.
std::string Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w) {
  if (a.size() != b.size()) return "sizes differ";
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    char text[96];
    std::snprintf(text, sizeof text, "pixel %d,%d: %08x, full repaint %08x", static_cast<int>(i % w),
                  static_cast<int>(i / w), a[i], b[i]);
    return text;
  }
  return "";
}

// Runs changes on a pair of stages, comparing after every frame.
void RunFrames(int w, int h, size_t sprites, const std::vector<std::vector<Change>>& frames, const std::string& what) {
  Stage dirty(w, h, false), full(w, h, true);
  ASSERT_TRUE(dirty.Ok() && full.Ok());
  for (size_t i = 0; i < sprites; ++i) {
    dirty.Add(kPictures[i % std::size(kPictures)]);
    full.Add(kPictures[i % std::size(kPictures)]);
  }
  for (size_t f = 0; f < frames.size(); ++f) {
    for (const Change& c : frames[f]) {
      Apply(dirty, c);
      Apply(full, c);
    }
    dirty.Frame();
    full.Frame();
    const std::string diff = Difference(dirty.Screen(), full.Screen(), w);
    ASSERT_EQ(diff, "") << what << ", view " << w << "x" << h << ", frame " << f;
  }
}

Change Plain(size_t sprite, double x, double y, double w, double h, double angle = 0) {
  return {sprite, x, y, w, h, angle, 1.0, 0, true, false, {}};
}

TEST(DirtyPaint, TheCasesThatLeftStalePixels) {
  TestHome home("dirty_");
  // A 15 x 10 sprite turned 90 degrees about a negative fractional centre,
  // then moved away.
  RunFrames(64, 48, 1, {{Plain(0, 30, -6.4, 15, 10, 90)}, {Plain(0, 30, 20, 15, 10, 90)}}, "turned, y -6.4");
  // A centre just below an integer.
  RunFrames(64, 48, 1, {{Plain(0, 20, 6.9999999999999991, 15, 10)}, {Plain(0, 40, 30, 15, 10)}}, "y just below 7");
  RunFrames(64, 48, 1, {{Plain(0, 20, 6.9999999999999991, 15, 10, 30)}, {Plain(0, 40, 30, 15, 10, 30)}},
      "turned, y just below 7");
  // Odd windows: the view starts at -1.
  RunFrames(63, 47, 1, {{Plain(0, 10.5, 10.5, 12, 9)}, {Plain(0, 30, 20, 12, 9)}, {Plain(0, -0.5, -0.5, 12, 9, 45)},
                  {Plain(0, 31, 23, 12, 9)}},
      "odd view");
  // A clipped object in an odd window.
  Change clipped = Plain(0, 20, 20, 20, 16);
  clipped.flags = OBJ_CLIP;
  clipped.clip = true;
  clipped.clipRect = {14, 14, 25, 22};
  Change moved = clipped;
  moved.x = 40;
  RunFrames(63, 47, 1, {{clipped}, {moved}}, "clipped, odd view");
}

TEST(DirtyPaint, RandomChangesMatchAFullRepaint) {
  TestHome home("dirty_random_");
  // ZORP_DIRTY_SEED picks another sequence (the default one is kept).
  std::mt19937 rng(std::getenv("ZORP_DIRTY_SEED") ? static_cast<unsigned>(std::atoi(std::getenv("ZORP_DIRTY_SEED"))) : 9u);
  const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const uint32_t flagChoices[] = {0, OBJ_SMOOTH_ROTATE, OBJ_SMOOTH_SCALE, OBJ_MASK_MODE,
                                  OBJ_SMOOTH_ROTATE | OBJ_SMOOTH_SCALE, OBJ_INVERT};
  const double angles[] = {0, 0, 90, 180, 270, 45, 30, -15};
  for (int round = 0; round < 60; ++round) {
    const int w = 21 + pick(44), h = 17 + pick(36);  // odd and even
    const size_t sprites = 1 + static_cast<size_t>(pick(6));
    std::vector<std::vector<Change>> frames(24);
    for (auto& frame : frames) {
      const int changes = 1 + pick(3);
      for (int k = 0; k < changes; ++k) {
        Change c;
        c.sprite = static_cast<size_t>(pick(static_cast<int>(sprites)));
        // Positions: anywhere about the view, often on or just off a pixel edge.
        c.x = uniform(-12, w + 12);
        c.y = uniform(-12, h + 12);
        switch (pick(4)) {
          case 0: c.x = std::floor(c.x), c.y = std::floor(c.y); break;
          case 1: c.x = std::nextafter(std::round(c.x), -1e9), c.y = std::nextafter(std::round(c.y), -1e9); break;
          case 2: c.x = std::round(c.x) + 0.5, c.y = std::round(c.y) - 0.5; break;
          default: break;
        }
        c.w = uniform(1, 30);
        c.h = uniform(1, 24);
        if (pick(3) == 0) c.w = std::floor(c.w), c.h = std::floor(c.h);
        c.angle = pick(3) == 0 ? uniform(-180, 180) : angles[pick(static_cast<int>(std::size(angles)))];
        c.alpha = pick(3) == 0 ? uniform(0.2, 1) : 1.0;
        c.flags = flagChoices[pick(static_cast<int>(std::size(flagChoices)))];
        c.shown = pick(8) != 0;
        c.clip = pick(4) == 0;
        if (c.clip) {
          const int l = pick(w) - 4, t = pick(h) - 4;
          c.clipRect = {l, t, l + 1 + pick(30), t + 1 + pick(24)};
          c.flags |= OBJ_CLIP;
        }
        frame.push_back(c);
      }
    }
    RunFrames(w, h, sprites, frames, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
