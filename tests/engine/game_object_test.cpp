// The object interface in a core with the resource and object modules:
// global properties and the host event, the counts of resource folders and
// packs, the page's rectangle and layout hook, the figures note and the text
// board, deferred removal and the shadow's blurred silhouette.
#include "engine/game_object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/engine_log.h"
#include "engine/image_record.h"
#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/page_object.h"
#include "engine/paint_module.h"
#include "engine/pps_codec.h"
#include "engine/resource_module.h"
#include "engine/support/manual_core_clock.h"
#include "engine/support/test_home.h"

namespace {

// The trailing slash lets a test append a pack's file name directly. The path starts at
// ZORP_SOURCE_DIR, so it does not depend on the working directory.
const std::string kPacks = std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/packs/";

// Records each event's code before handing the record to GameObject, so the base class still
// handles the event and its answer is returned unchanged.
class EventProbe : public GameObject {
 public:
  int OnEvent(const EventRecord* rec) override {
    codes.push_back(rec->code);
    return GameObject::OnEvent(rec);
  }
  std::vector<int> codes;
};

class GameObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    core_.Init(nullptr);
    resources_ = new ResourceModule;
    objects_ = new ObjectModule;
    // The assertions end SetUp at the first module that fails to load, so the camera, the view and
    // self_ are set up only on loaded modules.
    ASSERT_EQ(core_.LoadModule(resources_, true, false), ORBILON_RETURN_SUCCESS);
    ASSERT_EQ(core_.LoadModule(objects_, true, false), ORBILON_RETURN_SUCCESS);
    objects_->SetCamera(100, 100);
    objects_->SetViewSize(200, 200);
    self_ = new EventProbe;
    objects_->AddObject(self_, nullptr);
  }
  void TearDown() override { core_.UnloadAllModules(); }
  // The clock moves before the run, so whatever is due within these ms is already due when the
  // core looks at the time.
  void Frame(int64_t ms) {
    clock_.ms += ms;
    core_.Run();
  }
  // Time passes in 20 ms frames, so timed work sees many small steps instead of one jump. A
  // duration that is no multiple of 20 is rounded up: 50 runs three frames, 60 ms in all.
  void RunFor(int64_t ms) {
    for (int64_t t = 0; t < ms; t += 20) Frame(20);
  }

  // Declaration order matters: core_ is given the address of clock_, so the clock must be
  // constructed first and destroyed last. The raw pointers below are not deleted by the fixture
  // and must not be used after TearDown.
  TestHome home_{"gameobj_"};
  ManualCoreClock clock_;
  GameCore core_{&clock_};
  ResourceModule* resources_ = nullptr;
  ObjectModule* objects_ = nullptr;
  EventProbe* self_ = nullptr;
};

TEST_F(GameObjectTest, GlobalPropertiesAndTheHostEvent) {
  GameObject loose;  // not registered: no core
  EXPECT_EQ(loose.GetGlobalInt(3), -2);
  EXPECT_EQ(loose.GetGlobalString(3), nullptr);
  // The two failures differ: -2 means the object has no core, while -1 means the core is there but
  // nothing was stored under the key.
  EXPECT_EQ(self_->GetGlobalInt(4242), -1);
  self_->SetGlobalString(4243, "abc");
  EXPECT_STREQ(self_->GetGlobalString(4243), "abc");

  auto* target = new EventProbe;
  objects_->AddObject(target, nullptr);
  self_->SetGlobalInt(GameObject::kHostEventTargetKey, 0);
  EXPECT_EQ(self_->SendHostEvent(1, 2), 0) << "no target: nothing is sent";
  self_->SetGlobalInt(GameObject::kHostEventTargetKey, target->GetId());
  self_->SetGlobalInt(GameObject::kHostEventCodeKey, 777);
  EXPECT_EQ(self_->SendHostEvent(1, 2), 1);
  // No frame runs between sending and this check, so the event arrives inside the call. Its code
  // is the 777 stored under kHostEventCodeKey; 1 and 2 are not the code. The probe saw nothing
  // else, so the attempt without a target left no event behind.
  EXPECT_EQ(target->codes, (std::vector<int>{777}));
}

TEST_F(GameObjectTest, ResourceFoldersAndPacksReportHowManyWereIndexed) {
  const auto folder = home_.Path() / "res";
  std::filesystem::create_directories(folder);
  // Each temporary stream is closed at the end of its statement, so all three files are complete
  // on disk before the folder is indexed.
  for (const char* name : {"a.txt", "b.ini", "c.wav"}) std::ofstream(folder / name) << "x";
  EXPECT_EQ(self_->AddResourceDirectory(folder.string().c_str()), 3);
  EXPECT_EQ(self_->LoadResourcePack((kPacks + "skin_a.obr").c_str()), 3);
  EXPECT_EQ(self_->LoadResourcePack((kPacks + "missing.obr").c_str()), 0);
  EXPECT_NE(self_->GetResourceBytes("c.sound"), nullptr);
  EXPECT_EQ(self_->GetResourceBytes("none.sound"), nullptr);
}

TEST_F(GameObjectTest, SetRectAlwaysLaysOutAndKeepsTheRectangle) {
  struct Page : CPageObject {
    // Returns the running count of layouts. SetRect passes this answer on, so 1 and then 2 show
    // that each call laid the page out exactly once.
    int OnLayout() override { return ++layouts; }
    int layouts = 0;
  } page;
  const PageRect r{1, 2, 30, 40};
  EXPECT_EQ(page.SetRect(&r), 1);
  EXPECT_EQ(page.SetRect(&r), 2) << "an unchanged rectangle is laid out again";
  PageRect out;
  EXPECT_EQ(*page.GetRect(&out), r);
  CPageObject plain;
  // Without an override the base layout hook answers 0, and SetRect returns that.
  EXPECT_EQ(plain.SetRect(&r), 0);
}

TEST_F(GameObjectTest, TheFiguresNoteKeepsOneRefreshUntilItIsHidden) {
  self_->ShowSystemNote(true);
  self_->ShowSystemNote(true);
  Frame(20);
  SceneObject* note = self_->FindObjectByName("object_systemnote");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->IsShown());
  // Two shows leave one queued event: the second call does not add another refresh beside the
  // first.
  EXPECT_EQ(objects_->GetEventCount(), 1);
  self_->ShowSystemNote(false);
  Frame(20);
  EXPECT_EQ(objects_->GetEventCount(), 0);
  // The pointer found earlier is still read here, because hiding ends the refresh but keeps the
  // note object in the scene.
  EXPECT_FALSE(note->IsShown());
}

TEST_F(GameObjectTest, WithoutTheUiLayerThereIsNoMessageBoxAndTheDetailsAreACanvas) {
  EventRecord ok;
  // MakeEventRecord fills ok and returns a pointer to it, which is why ok can be passed again
  // further down. With no box maker set, the answer is 0.
  EXPECT_EQ(self_->ShowMessageBox("text", MakeEventRecord(&ok, 1, 2, 0, 0), nullptr, 0), 0u);
  const int before = objects_->GetObjectCount();
  self_->ShowSystemDetails();
  EXPECT_EQ(objects_->GetObjectCount(), before + 1);
  RunFor(600);
  EXPECT_EQ(objects_->GetEventCount(), 0) << "faded in";
  // Static, so the lambda below can write to it without a capture; a lambda that captures could
  // not become a plain function pointer.
  static GameObject* seen = nullptr;
  SetSystemBoxMakers({[](GameObject* g, const char*, const EventRecord*, const EventRecord*, int) -> uint64_t {
                        seen = g;
                        return 77;
                      },
                      nullptr});
  EXPECT_EQ(self_->ShowMessageBox("text", &ok, nullptr, 3), 77u);
  EXPECT_EQ(seen, self_);
  // The makers are set through a free function and not on the core, so they are cleared here to
  // keep the lambda from answering in later tests.
  SetSystemBoxMakers({});
}

TEST_F(GameObjectTest, TheBoardHidesAfterItsFirstWaitEvenWhenShownAgain) {
  EXPECT_EQ(self_->GetSystemBoard(), nullptr);
  EXPECT_NE(self_->ShowSystemBoard("hello", 3), 0u);
  RunFor(2000);
  SceneObject* board = self_->GetSystemBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->IsShown());
  EXPECT_DOUBLE_EQ(board->GetAlpha(), 1.0);
  // This second show comes at 2.0 s. The board is still up at 2.9 s and gone at 3.1 s; had the
  // wait started again, it would have stayed until 5 s.
  self_->ShowSystemBoard(nullptr, 3);
  RunFor(900);
  EXPECT_TRUE(board->IsShown());
  RunFor(200);
  EXPECT_FALSE(board->IsShown()) << "the first wait ends 3 s after the first show";
  self_->ShowSystemBoard(nullptr, 0);
  // Hiding in the same frame as the show wins: after the next run the board is not visible.
  self_->HideSystemBoard();
  Frame(20);
  EXPECT_FALSE(board->IsShown());
}

TEST_F(GameObjectTest, DeferredRemovalHidesAtOnceAndRemovesOnTheNextRuns) {
  SceneObject* victim = self_->CreateObject();
  ASSERT_NE(victim, nullptr);
  victim->Show();
  // The id is read while the object exists, since victim must not be used once the removal has
  // been carried out. The later lookups go by id alone.
  const int id = victim->GetId();
  self_->RemoveObject(victim, true);
  EXPECT_FALSE(victim->IsShown());
  EXPECT_EQ(self_->FindObjectById(id), victim);
  Frame(20);  // the action posts the removal
  Frame(20);  // the removal is drained
  EXPECT_EQ(self_->FindObjectById(id), nullptr);
  SceneObject* now = self_->CreateObject();
  const int nowId = now->GetId();
  // With false the object is gone when the call returns, so no frame is needed before the lookup.
  self_->RemoveObject(now, false);
  EXPECT_EQ(self_->FindObjectById(nowId), nullptr);
}

TEST_F(GameObjectTest, TheShadowIsTheBoxBlurredAlphaOfTheImageOneCellOut) {
  CanvasObject* card = self_->CreateCanvas(1, 1, 0xFF00FF);
  ASSERT_NE(card, nullptr);
  card->SetPixel(0, 0, 0x123456);  // opaque
  card->MoveTo(50, 60);
  card->Show();
  CanvasObject* shadow = self_->CreateShadow(card);
  ASSERT_NE(shadow, nullptr);
  // One cell is added on each side: 1 + 2 = 3 wide. In the 3 x 3 pixels, index 4 is the centre,
  // over the card's only pixel, and index 0 is a corner. The centre averages nine cells, 255 / 9 =
  // 28, and the corner only the four inside the picture, 255 / 4 = 63, so the corner comes out
  // denser.
  ASSERT_EQ(shadow->GetPixelWidth(), 3);
  EXPECT_EQ(shadow->GetPixels()[4] >> 24, 255u / 9) << "the centre shares its box with eight empty cells";
  EXPECT_EQ(shadow->GetPixels()[0] >> 24, 255u / 4) << "a corner's box is cut to four cells";
  EXPECT_EQ(shadow->GetPixels()[4] & 0xFFFFFF, 0u) << "black";
  EXPECT_LT(shadow->GetZ(), card->GetZ());
  EXPECT_TRUE(card->HasChild(shadow->GetId()));
  EXPECT_EQ(self_->CreateShadow(self_), nullptr) << "no image, no shadow";
}

}  // namespace

namespace {

TEST(GameObjectWithPainter, ImagesByNameSaveAndFillTheViewAndAMissingOneIsLogged) {
  TestHome home("gameobj_paint_");
  ManualCoreClock clock;
  // The clock and the presenter are declared before the core and so outlive it; the core and the
  // paint module hold their addresses.
  HeadlessPresenter screen;
  GameCore core(&clock);
  core.Init(nullptr);
  auto* resources = new ResourceModule;
  auto* objects = new ObjectModule;
  auto* paint = new GdiPaintModule(&screen);
  ASSERT_EQ(core.LoadModule(resources, true, true), ORBILON_RETURN_SUCCESS);
  ASSERT_EQ(core.LoadModule(objects, true, false), ORBILON_RETURN_SUCCESS);
  ASSERT_EQ(core.LoadModule(paint, true, true), ORBILON_RETURN_SUCCESS);
  paint->SetSize(64, 48);
  auto* self = new GameObject;
  objects->AddObject(self, nullptr);
  EXPECT_EQ(self->GetViewWidth(), 64);
  EXPECT_EQ(self->GetViewHeight(), 48);

  std::vector<uint32_t> px(16, 0xFF00FF00u);
  ImageRecord record;
  record.width = record.height = 4;
  // The record only borrows the pixels of px, so it must not be passed to FreeImageRecord. Its 64
  // bytes are 4 x 4 pixels of 4 bytes.
  record.pixels = reinterpret_cast<uint8_t*>(px.data());
  record.byteCount = 64;
  record.frameCount = 1;
  record.framesPerRow = 1;
  uint32_t size = 0;
  uint8_t* pps = EncodePpsImage(&record, nullptr, 1, &size);
  ASSERT_NE(pps, nullptr);
  resources->AddMemory(nullptr, "green.pps", pps, size);

  ImageInfo info;
  // The image was added as "green.pps" but is asked for without its extension.
  self->GetImageInfo(&info, "green", 0);
  ASSERT_NE(info.record, nullptr);
  EXPECT_EQ(info.width, 4);
  const std::string saved = (home.Path() / "green_copy.pps").string();
  EXPECT_EQ(self->SaveImage("green", saved.c_str()), 1);
  EXPECT_FALSE(ReadFileBytes(saved).empty());

  self->GetImageInfo(&info, "nothing", 0);
  // The same info held the green image a moment ago; a failed lookup clears the record instead of
  // leaving the old one.
  EXPECT_EQ(info.record, nullptr);
  EXPECT_EQ(self->SaveImage("nothing", saved.c_str()), 0);
  // A path that cannot be written fails the save.
  EXPECT_EQ(self->SaveImage("green", (home.Path() / "no_such_folder" / "green.pps").string().c_str()), 0);
  EXPECT_NE(ReadFileBytes(RunLogPath()).find("res \"nothing\" does not exists!"), std::string::npos);

  self->FillScreen(0x0000FF);  // COLORREF red
  SurfaceInfo surface;
  paint->GetBufferInfo(&surface);
  ASSERT_NE(surface.pixels, nullptr);
  // The colour argument has red in its low byte, while the surface has red in bits 16 to 23, so
  // 0x0000FF is read back as 0xFF0000. The mask ignores the top byte.
  EXPECT_EQ(surface.pixels[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(self->UnloadImage("green", true), 1);
  EXPECT_EQ(self->UnloadImage("green", true), 0) << "already gone";
  core.UnloadAllModules();
}

}  // namespace
