/*
 * Start opens the scripted hall first, since the application parses the command line that the hall
 * gives out, then starts the communication thread and creates the main window. TearDown stops the
 * thread and the window before it drops the hall. Snapshot flattens the shared records into bytes
 * that a test can compare.
 */
#include "frame/support/frame_fixture.h"

void FrameTest::Start(bool waitStart) {
  hall = std::make_unique<ScriptedHall>(options);
  ASSERT_TRUE(hall->Open());
  app.SetCommandLine(hall->CommandLine());
  ASSERT_TRUE(app.ParseCommandLine());
  app.SetMainWndClass([](CGameApp& a) {
    auto w = std::make_unique<CGameFrameWnd>(a);
    w->SetInitialSize(64, 48);
    return w;
  });
  app.SetCommThreadClass([](CGameApp& a) { return std::make_unique<CGameCommThread>(a); });
  ASSERT_TRUE(app.StartCommThread());
  ASSERT_TRUE(app.CreateMainWnd());
  if (waitStart) {
    HallEvent* none = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return hall->WaitFor(HallEvent::StartSent, 0, none); }));
    // OnGameDataReady raises this count, so the wait ends once the data have reached the frame,
    // not merely when the hall has sent them.
    ASSERT_TRUE(PumpUntil([&] { return app.frame.ready > 0; }));
  }
}

void FrameTest::TearDown() {
  app.StopCommThread();
  app.DestroyMainWnd();
  platform::ResetQuit();
  hall.reset();
}

bool FrameTest::PumpUntil(const std::function<bool()>& done, uint32_t timeoutMs) {
  const uint32_t start = platform::TickCount();
  while (!done()) {
    if (platform::TickCount() - start > timeoutMs) return false;
    platform::PumpOnce(5);
  }
  return true;
}

std::vector<uint8_t> FrameTest::Snapshot() {
  std::vector<uint8_t> s(app.GetRoom().bytes.begin(), app.GetRoom().bytes.end());
  s.insert(s.end(), app.GetTable().bytes.begin(), app.GetTable().bytes.end());
  for (int i = 0; i < kMaxSeats; ++i) s.insert(s.end(), app.Seat(i).bytes.begin(), app.Seat(i).bytes.end());
  for (int i = 0; i < kMaxLookers; ++i) s.insert(s.end(), app.Looker(i).bytes.begin(), app.Looker(i).bytes.end());
  // Only the number of titles goes in, cut to its low byte: 256 titles would look like none.
  s.push_back(static_cast<uint8_t>(app.GetTitles().size()));
  return s;
}
