// The engine kernel: loading and unloading, frames and intervals, sent and
// posted messages, queues, guarded modules, the clock and the properties.
#include "engine/game_core.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/engine_log.h"
#include "engine/engine_tools.h"
#include "engine/support/manual_core_clock.h"
#include "engine/support/test_home.h"
#include "platform/clock.h"

namespace {

// Collects entries such as "1002:init" from several modules in one order. It outlives the modules,
// so their destructors can be checked too.
struct Record {
  std::vector<std::string> events;
};

// A module whose behaviour is set through public fields and which notes what the core does to it.
// The lifecycle goes to the shared Record, while runs and messages stay in the module and are lost
// when it is deleted.
class TestModule : public Module {
 public:
  TestModule(int id, Record* rec, const char* name = "TestModule") : id_(id), rec_(rec), name_(name) {}
  ~TestModule() override { Log("dtor"); }
  bool Init() override {
    Log("init");
    return initOk;
  }
  bool Release() override {
    Log("release");
    return true;
  }
  int Run() override {
    // Noted before the throw, so a run that fails still counts.
    runs.push_back(GetLastRunTime());
    if (throwOnRun) throw std::runtime_error("boom");
    // Posted messages wait in the module's queue until a run drains them, so a module that is not
    // due can hold messages that are not yet in received.
    if (drain) DrainMessages();
    return 0;
  }
  int GetModuleID() override { return id_; }
  const char* GetModuleName() override { return name_; }
  // Keeps the message and its first parameter only. The answer decides what SendMessage returns to
  // the sender.
  int OnMessage(int message, std::intptr_t p1, std::intptr_t) override {
    received.push_back({message, p1});
    return answer;
  }
  int GetMaxQueue() override { return maxQueue; }

  bool initOk = true;
  bool throwOnRun = false;
  bool drain = true;
  int answer = ORBILON_RETURN_SUCCESS;
  int maxQueue = 8192;
  std::vector<uint32_t> runs;
  std::vector<std::pair<int, std::intptr_t>> received;

 private:
  void Log(const char* what) {
    // A null Record is allowed and turns the lifecycle notes off for tests that do not need them.
    if (rec_) rec_->events.push_back(std::to_string(id_) + ":" + what);
  }
  int id_;
  Record* rec_;
  const char* name_;
};

class GameCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHandler([this](const std::string& text, const std::string&, int) {
      boxes.push_back(text);
      // core is still null while make_unique builds the core, and null again while reset destroys
      // it; a box shown then is noted with -1.
      boxLockCount.push_back(core ? core->GetLockCount() : -1);
    });
    core = std::make_unique<GameCore>(&clock);
    core->Init(nullptr);
  }
  void TearDown() override {
    // The core goes first, so a box it shows while closing still reaches the fixture. The handler
    // captures this and must be removed before the fixture is destroyed.
    core.reset();
    SetMessageBoxHandler(nullptr);
  }
  std::string ErrorLog() { return ReadFileBytes(ErrorLogPath(platform::Now())); }
  // Sets an absolute time and runs exactly one frame; frames between two calls do not happen.
  void RunAt(int64_t ms) {
    clock.ms = ms;
    core->Run();
  }

  TestHome home_{"zorp_core_"};
  // The core holds this clock's address, so it is declared first and outlives the core.
  ManualCoreClock clock;
  std::unique_ptr<GameCore> core;
  std::vector<std::string> boxes;
  std::vector<int> boxLockCount;
};

TEST_F(GameCoreTest, LoadAndUnloadResults) {
  Record rec;
  auto* first = new TestModule(MODULE_OBJECT, &rec);
  // The two flags are enabled and guarded, in that order, as the checks on noInit below show.
  EXPECT_EQ(core->LoadModule(first, true, false), ORBILON_RETURN_SUCCESS);
  EXPECT_EQ(first->GetRefCount(), 1);
  EXPECT_EQ(first->GetCore(), core.get());

  // A second module with the same id is deleted and the first stays.
  EXPECT_EQ(core->LoadModule(new TestModule(MODULE_OBJECT, &rec), true, false), ORBILON_RETURN_MODULE_CRASH);
  EXPECT_EQ(core->GetModule(MODULE_OBJECT), first);
  EXPECT_NE(ErrorLog().find("GameCore::LoadModule---->ORBILON_RETURN_MODULE_CRASH"), std::string::npos);

  auto* failing = new TestModule(MODULE_MUSIC, &rec, "MusicModule");
  failing->initOk = false;
  EXPECT_EQ(core->LoadModule(failing, true, false), ORBILON_RETURN_MODULE_INITIAL_FAILD);
  EXPECT_EQ(core->GetModule(MODULE_MUSIC), nullptr);
  const std::string log = ErrorLog();
  const size_t a = log.find("GameCore::LoadModule---->ORBILON_RETURN_MODULE_INITIAL_FAILD");
  const size_t b = log.find("ErrorModuleMusicModule");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // The result line is written before the line that names the module. Both positions are asserted
  // first because npos would make the comparison meaningless.
  EXPECT_LT(a, b);

  // A module with the no-init flag is loaded without Init.
  auto* noInit = new TestModule(MODULE_INPUT, &rec);
  // Added to the existing flags so that the module's defaults stay set.
  noInit->SetFlags(noInit->GetFlags() | MODULE_FLAG_NO_INIT);
  // If Init were called after all, this would make the load fail.
  noInit->initOk = false;
  EXPECT_EQ(core->LoadModule(noInit, false, true), ORBILON_RETURN_SUCCESS);
  EXPECT_FALSE(noInit->IsEnabled());
  EXPECT_TRUE(noInit->IsGuarded());

  EXPECT_EQ(core->UnloadModule(4711), ORBILON_RETURN_MODULE_NOT_FOUND);
  EXPECT_EQ(core->UnloadModule(MODULE_OBJECT), ORBILON_RETURN_SUCCESS);
  EXPECT_EQ(core->GetModule(MODULE_OBJECT), nullptr);

  // Init failure: deleted without Release; duplicate: deleted without Init.
  const std::vector<std::string> expected = {"1002:init", "1002:dtor", "1004:init", "1004:dtor",
                                             "1002:release", "1002:dtor"};
  // The first module logs init; its duplicate only dtor; the failing one init and dtor; then the
  // first is released and deleted. noInit adds nothing because it is still loaded.
  EXPECT_EQ(rec.events, expected);
  // noInit still points to rec, a local that is gone by the time TearDown runs. Unloading here
  // lets its destructor log while rec exists.
  core->UnloadAllModules();
}

TEST_F(GameCoreTest, UnloadAllGoesInReverseLoadOrder) {
  Record rec;
  for (int id : {MODULE_RESOURCE, MODULE_OBJECT, MODULE_PAINT}) core->LoadModule(new TestModule(id, &rec), true, false);
  // Drops the init entries so that only the unloading is compared.
  rec.events.clear();
  core->UnloadAllModules();
  const std::vector<std::string> expected = {"1003:release", "1003:dtor", "1002:release",
                                             "1002:dtor",    "1001:release", "1001:dtor"};
  EXPECT_EQ(rec.events, expected);
  EXPECT_TRUE(core->GetModules().empty());
}

TEST_F(GameCoreTest, ModuleUnloadingItselfInItsFrameGoesWhenTheFrameEnds) {
  struct Quitter : TestModule {
    using TestModule::TestModule;
    int Run() override {
      // Sent, not posted, so the core handles it while this Run is still on the stack. Deleting
      // the module at once would make the next line write into a destroyed object.
      SendMessage(MODULE_CORE, MSG_UNLOAD_MODULE, GetModuleID(), 0);
      runs.push_back(GetLastRunTime());  // still alive on its own stack
      return 0;
    }
  };
  Record rec;
  core->LoadModule(new Quitter(MODULE_MUSIC, &rec), true, false);
  // Loaded behind the quitter, so the frame still has a module to visit after the unload request.
  auto* after = new TestModule(MODULE_INPUT, nullptr);
  core->LoadModule(after, true, false);
  rec.events.clear();
  RunAt(100);
  EXPECT_EQ(core->GetModule(MODULE_MUSIC), nullptr);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"1004:release", "1004:dtor"}));
}

TEST_F(GameCoreTest, IntervalTenRunsAgainAfterElevenMilliseconds) {
  auto* m = new TestModule(MODULE_OBJECT, nullptr);
  core->LoadModule(m, true, false);
  // A run is due only when more than 10 ms have passed: 110 - 100 is exactly 10 and is skipped,
  // 111 runs; 121 - 111 is 10 again, so the next run is at 122.
  for (int64_t t : {100, 105, 110, 111, 121, 122}) RunAt(t);
  EXPECT_EQ(m->runs, (std::vector<uint32_t>{100, 111, 122}));

  auto* slow = new TestModule(MODULE_MUSIC, nullptr);
  slow->SetInterval(100);
  core->LoadModule(slow, false, false);
  RunAt(300);
  EXPECT_TRUE(slow->runs.empty()) << "a disabled module never runs";
  core->SendMessage(MODULE_CORE, MSG_ENABLE_MODULE, MODULE_MUSIC, 0);
  RunAt(301);
  // 400 - 301 is 99 and not due; 402 - 301 is 101 and past the interval of 100.
  RunAt(400);
  RunAt(402);
  EXPECT_EQ(slow->runs, (std::vector<uint32_t>{301, 402}));
}

TEST_F(GameCoreTest, SentAndPostedCoreMessages) {
  auto* music = new TestModule(MODULE_MUSIC, nullptr);
  auto* late = new TestModule(MODULE_INPUT, nullptr);
  core->LoadModule(music, true, false);
  core->LoadModule(late, true, false);

  EXPECT_EQ(core->SendMessage(MODULE_CORE, MSG_DISABLE_MODULE, MODULE_MUSIC, 0), 1);
  EXPECT_FALSE(music->IsEnabled()) << "a sent core message acts at once";

  core->PostMessage(MODULE_CORE, MSG_ENABLE_MODULE, MODULE_MUSIC, 0);
  // Posting only queues the message; the state changes when a frame carries it out.
  EXPECT_FALSE(music->IsEnabled());
  RunAt(100);
  EXPECT_TRUE(music->IsEnabled()) << "a posted core message acts at the end of the frame";
  EXPECT_TRUE(music->runs.empty()) << "...after the modules have ticked";

  // Send to a module: 1 only when it answers success; 0 for nobody.
  EXPECT_EQ(core->SendMessage(MODULE_INPUT, 1043, 7, 0), 1);
  // Any answer other than success makes SendMessage return 0, the same value as for a module that
  // is not loaded.
  late->answer = 0;
  EXPECT_EQ(core->SendMessage(MODULE_INPUT, 1043, 8, 0), 0);
  EXPECT_EQ(core->SendMessage(4711, 1043, 9, 0), 0);
  EXPECT_EQ(core->SendMessage(MODULE_CORE, 4242, 0, 0), 1) << "unknown core ids are ignored";

  // Load and unload through posted core messages.
  core->PostMessage(MODULE_CORE, MSG_LOAD_MODULE, reinterpret_cast<std::intptr_t>(new TestModule(MODULE_PAINT, nullptr)),
                    0);
  RunAt(200);
  ASSERT_NE(core->GetModule(MODULE_PAINT), nullptr);
  // A module loaded by message starts disabled and guarded, so it has to be enabled before it can
  // run.
  EXPECT_FALSE(core->GetModule(MODULE_PAINT)->IsEnabled());
  EXPECT_TRUE(core->GetModule(MODULE_PAINT)->IsGuarded());
  core->PostMessage(MODULE_CORE, MSG_UNLOAD_MODULE, MODULE_PAINT, 0);
  RunAt(300);
  EXPECT_EQ(core->GetModule(MODULE_PAINT), nullptr);
}

TEST_F(GameCoreTest, PostedMessagesArriveInOrderAndByLoadPosition) {
  auto* early = new TestModule(MODULE_RESOURCE, nullptr);
  auto* later = new TestModule(MODULE_OBJECT, nullptr);
  core->LoadModule(early, true, false);
  core->LoadModule(later, true, false);
  for (int i = 0; i < 5; ++i) core->PostMessage(MODULE_OBJECT, 1015, i, 0);
  core->PostMessage(4711, 1, 0, 0);  // for a module not loaded: waits
  RunAt(100);
  // Asserted, because the loop below indexes five entries.
  ASSERT_EQ(later->received.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(later->received[static_cast<size_t>(i)].second, i);
  // The one message left is the one for 4711; the core keeps it rather than dropping it.
  EXPECT_EQ(core->GetPostedCount(), 1u);

  // Posted during a frame: a later module gets it in the same frame, an
  // earlier one in the next.
  struct Poster : TestModule {
    using TestModule::TestModule;
    int Run() override {
      // The targets lie on both sides of the poster: MODULE_RESOURCE was loaded first and
      // MODULE_PAINT is loaded last.
      PostMessage(MODULE_RESOURCE, 1038, 1, 0);
      PostMessage(MODULE_PAINT, 1033, 2, 0);
      return TestModule::Run();
    }
  };
  auto* poster = new Poster(MODULE_MUSIC, nullptr);
  auto* paint = new TestModule(MODULE_PAINT, nullptr);
  // Leaves the load order resource, music, paint.
  core->UnloadModule(MODULE_OBJECT);
  core->LoadModule(poster, true, false);
  core->LoadModule(paint, true, false);
  early->received.clear();
  RunAt(200);
  EXPECT_EQ(paint->received.size(), 1u);
  EXPECT_TRUE(early->received.empty());
  // Only 2 ms after the last frame the poster is not due either, so early's queue receives exactly
  // the one message from frame 200.
  RunAt(202);  // early does not run yet, but pulls
  EXPECT_EQ(early->GetQueue().GetCount(), 1u);
  // early runs before the poster, so what the poster sends in this frame comes too late to be
  // counted here.
  RunAt(300);
  EXPECT_EQ(early->received.size(), 1u);
}

TEST_F(GameCoreTest, ReportsToErrorModuleAreNotKept) {
  auto* m = new TestModule(MODULE_MUSIC, nullptr);
  core->LoadModule(m, true, false);
  // Disabled first, so that the enable message behind the report has a visible effect.
  m->Disable();
  core->PostMessage(MODULE_ERROR, ERROR_MODULE_CRASHED, MODULE_MUSIC, 0);
  core->PostMessage(MODULE_CORE, MSG_ENABLE_MODULE, MODULE_MUSIC, 0);
  RunAt(100);
  EXPECT_TRUE(m->IsEnabled()) << "core messages behind a report are carried out";
  EXPECT_EQ(core->GetPostedCount(), 0u);
}

TEST_F(GameCoreTest, QueueDoublesBeforeItFillsAndKeepsOrder) {
  MessageQueue q;
  for (int i = 0; i < 15; ++i) q.Push(ModuleMessage{1, 1, i, 0});
  EXPECT_EQ(q.GetCapacity(), 16u);
  // The queue grows before it would become full, so a capacity of 16 holds 15 messages at most.
  q.Push(ModuleMessage{1, 1, 15, 0});
  EXPECT_EQ(q.GetCapacity(), 32u) << "the 16th message doubles the queue first";
  for (int i = 16; i < 40; ++i) q.Push(ModuleMessage{1, 1, i, 0});
  // The 32nd message doubled it again, from 32 to 64; the total pushed is 40.
  EXPECT_EQ(q.GetCapacity(), 64u);
  EXPECT_EQ(q.GetCount(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(q.Pop().param1, i);
  EXPECT_EQ(q.GetCount(), 0u);
  EXPECT_EQ(q.Pop().message, 0) << "popping an empty queue gives nothing";

  // Single pops between pushes wrap the ring; order and count still hold.
  MessageQueue r;
  int next = 0, expect = 0;
  // Each round leaves two more messages. In the fourth the count passes 15, so the queue grows
  // after 27 pops, when its contents no longer start where a new queue's would. In all 66 go in,
  // 54 come out here and 12 remain.
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 11; ++i) r.Push(ModuleMessage{1, 1, next++, 0});
    for (int i = 0; i < 9; ++i) ASSERT_EQ(r.Pop().param1, expect++);
    ASSERT_EQ(r.GetCount(), static_cast<uint32_t>(next - expect));
  }
  while (r.GetCount()) ASSERT_EQ(r.Pop().param1, expect++);
  EXPECT_EQ(expect, next);
}

TEST_F(GameCoreTest, DisabledModuleDropsItsQueueBeyondTheLimit) {
  auto* m = new TestModule(MODULE_INPUT, nullptr);
  m->maxQueue = 3;
  core->LoadModule(m, false, false);
  for (int i = 0; i < 4; ++i) core->PostMessage(MODULE_INPUT, 1043, i, 0);
  RunAt(100);
  // The limit of 3 is not applied to messages as they move in: the queue was empty when this frame
  // began, so all four are taken.
  EXPECT_EQ(m->GetQueue().GetCount(), 4u);
  core->PostMessage(MODULE_INPUT, 1043, 99, 0);
  // Now the queue starts the frame with 4, above the limit, and is emptied before the new message
  // is taken.
  RunAt(200);
  ASSERT_EQ(m->GetQueue().GetCount(), 1u) << "the old queue is dropped, the new message moved in";
  m->Enable();
  RunAt(300);
  ASSERT_EQ(m->received.size(), 1u);
  EXPECT_EQ(m->received[0].second, 99);
}

TEST_F(GameCoreTest, ThrowingGuardedModuleIsDisabledAndNamedAfterTheFrame) {
  auto* bad = new TestModule(MODULE_PAINT, nullptr, "PaintModule");
  auto* after = new TestModule(MODULE_MUSIC, nullptr);
  core->LoadModule(bad, true, true);
  core->LoadModule(after, true, false);
  bad->throwOnRun = true;
  RunAt(100);
  EXPECT_FALSE(bad->IsEnabled());
  EXPECT_EQ(core->GetModule(MODULE_PAINT), bad) << "it stays loaded";
  EXPECT_EQ(after->runs.size(), 1u) << "later modules still run in the same frame";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "模块:<PaintModule>因故障关闭!");
  // The handler noted the count while the box was being shown; a box shown under the lock would
  // have given a higher number.
  EXPECT_EQ(boxLockCount[0], 0) << "the box is shown after the core lock is let go";
  EXPECT_NE(ErrorLog().find("模块:<PaintModule>因故障关闭!"), std::string::npos);
  RunAt(200);
  // Still one entry: the run at 100 was noted before it threw, and the disabled module did not run
  // at 200.
  EXPECT_EQ(bad->runs.size(), 1u);
  EXPECT_EQ(boxes.size(), 1u);

  // Unguarded: the exception reaches the caller.
  auto* wild = new TestModule(MODULE_INPUT, nullptr);
  wild->throwOnRun = true;
  core->LoadModule(wild, true, false);
  // Set directly instead of through RunAt, so that only Run is inside the throw check.
  clock.ms = 300;
  EXPECT_THROW(core->Run(), std::runtime_error);
}

TEST_F(GameCoreTest, ClockNeverRunsBackwards) {
  clock.ms = 50;
  EXPECT_EQ(core->GetTime(), 50u);
  // The counter goes back: the tick count stands in.
  clock.ms = 10;
  clock.ticks = 70;
  EXPECT_EQ(core->GetTime(), 70u);
  // Once the counter has passed its earlier value again, it is used in place of the tick count.
  clock.ms = 80;
  EXPECT_EQ(core->GetTime(), 80u);

  ManualCoreClock wrap;
  wrap.ticks = 0xFFFFFFF0u;
  wrap.ms = 1000;
  // Built after the clock is set, so the core starts from 1000 ms and a tick count just below the
  // 32-bit limit.
  GameCore c2(&wrap);
  wrap.ms = 900;
  wrap.ticks = 0x10;
  // 0xF ticks up to the limit plus 0x10 after it give 31. The elapsed ticks count, not the raw
  // tick value.
  EXPECT_EQ(c2.GetTime(), 0xFFFFFFFFu - 0xFFFFFFF0u + 0x10u) << "the tick count wrapped";
}

TEST_F(GameCoreTest, PropertiesAndTheirDefaults) {
  EXPECT_EQ(core->GetIntProperty(12345), -1);
  EXPECT_EQ(core->GetIntProperty(17), 19840388);
  const std::pair<int, int> ints[] = {{3, 22}, {4, 16}, {5, 14},        {6, 12},     {7, 40},
                                      {8, 0xFFFFFF}, {9, 0x8000}, {10, 0}, {11, 0xFF0080}, {16, 0}};
  // The key is printed on failure, since all the pairs share this one line.
  for (auto [k, v] : ints) EXPECT_EQ(core->GetIntProperty(k), v) << k;
  EXPECT_STREQ(core->GetStringProperty(22), "ScrollBar_VertBack");
  EXPECT_STREQ(core->GetStringProperty(31), "ScrollBar_HorzRightBtn");
  // An unset string gives null, while an unset integer gives -1.
  EXPECT_EQ(core->GetStringProperty(32), nullptr);
  core->SetIntProperty(50007, 3);
  EXPECT_EQ(core->GetIntProperty(50007), 3);
  std::string text = "mine";
  core->SetStringProperty(50008, text.c_str());
  text = "changed";
  EXPECT_STREQ(core->GetStringProperty(50008), "mine") << "the core keeps its own copy";
}

TEST_F(GameCoreTest, InitStartsTheRunLog) {
  const std::string log = ReadFileBytes(RunLogPath());
  EXPECT_EQ(log.find("GameCore Start\r\n"), 28u) << log;
  EXPECT_NE(log.find("OrbilonVesion:1.000000\r\n"), std::string::npos);
  EXPECT_NE(log.find("OrbilonLastBulid:<"), std::string::npos);
  // A second start empties it again.
  GameCore again(&clock);
  again.Init(nullptr);
  const std::string second = ReadFileBytes(RunLogPath());
  // The first and last positions are the same, so the text of the earlier start is no longer in
  // the file.
  EXPECT_EQ(second.find("GameCore Start"), second.rfind("GameCore Start"));
}

}  // namespace
