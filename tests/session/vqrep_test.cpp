// Replays: both file forms written and read back into a fresh application,
// a table of damaged files refused with a message, playback reaching only
// the table's and the chat's handlers, the spacing of the records with the
// longest wait and the marked record, and steps back that cost the same
// wherever they are while giving the state the forward play had.
#include <gtest/gtest.h>

#include "platform/ini.h"
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "session/support/replay_fixture.h"
#include "engine/support/test_home.h"
#include "session/vqrep_match_recorder.h"
#include "session/vqrep_recorder.h"

namespace {



Bytes Words(std::initializer_list<int32_t> words, size_t size = 0) {
  Bytes b(std::max(size, words.size() * 4), 0);
  size_t at = 0;
  for (int32_t w : words) platform::PutLeI32(b.data() + at, w), at += 4;
  return b;
}

// A throw record of chair with tile.
Bytes Throw(int32_t chair, int32_t tile) {
  Bytes b(88, 0);
  platform::PutLeI32(b.data() + 4, chair);
  platform::PutLeI32(b.data() + 84, tile);
  return b;
}

Bytes Start(std::initializer_list<int32_t> hand) {
  Bytes b(948, 0);
  for (size_t k = 0; k < 32; ++k) platform::PutLeI32(b.data() + 212 + 4 * k, -1);
  size_t k = 0;
  for (int32_t t : hand) platform::PutLeI32(b.data() + 212 + 4 * k++, t);
  return b;
}

struct Event {
  uint32_t after;  // ms after the one before
  int32_t type;
  Bytes data;
};

// Records the events on a normal table of four and saves the file; its bytes.
Bytes RecordFile(const std::vector<Event>& events, std::function<void(CVqRepPlayer&)> extra = {}) {
  platform::ManualClock clock;
  platform::ScopedClock use(&clock);
  ReplayApp app;
  SeatFourUsers(app);
  RecordingSite site;
  CVqRepRecorder r(app, &site);
  r.BeginRecord();
  EXPECT_EQ(r.WriteGameRecord(), 4);
  for (const Event& e : events) {
    clock.Advance(e.after);
    r.AddRecord(e.type, e.data.data(), static_cast<uint32_t>(e.data.size()));
  }
  if (extra) extra(r);
  const std::string path = r.Save(true);
  EXPECT_FALSE(r.IsRecording());
  EXPECT_EQ(r.GetSize(), 0u);
  const std::string bytes = ReadFileBytes(path);
  return Bytes(bytes.begin(), bytes.end());
}

Bytes Inflate(const Bytes& file, size_t header) {
  Bytes body(platform::GetLe32(file.data() + (header == 108 ? 64 : 60)));
  uLongf n = body.size();
  EXPECT_EQ(uncompress(body.data(), &n, file.data() + header, file.size() - header), Z_OK);
  Bytes image(file.begin(), file.begin() + static_cast<long>(header));
  image.insert(image.end(), body.begin(), body.end());
  return image;
}

std::vector<Event> ShortBout() {
  return {{0, 211040, Start({11, 12, 13})}, {250, 222170, Throw(0, 12)}, {300, 229160, Words({1, 200, 5}, 16)},
          {400, 222170, Throw(1, 33)}};
}

TEST(VqRep, NormalFileWrittenAndReadBack) {
  TestHome home("vqrep");
  const Bytes file = RecordFile(ShortBout());
  ASSERT_GT(file.size(), 108u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 6), std::string("VqRep\0", 6));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 6)), "zorp");
  EXPECT_EQ(platform::GetLeI32(file.data() + 52), 4);      // records
  EXPECT_EQ(platform::GetLeI32(file.data() + 56), 950);    // last record's time
  EXPECT_EQ(platform::GetLeI32(file.data() + 60), -1);     // no marked record
  EXPECT_EQ(platform::GetLeI32(file.data() + 68), 501);
  const Bytes image = Inflate(file, 108);
  // The first event record sits after the game record and four player records.
  EXPECT_EQ(platform::GetLeI32(image.data() + 1092 + 4), 211040);
  EXPECT_EQ(platform::GetLeI32(image.data() + 1092 + 8), 948);
  EXPECT_EQ(platform::GetLeI32(image.data() + 108 + 8), 4);    // chair count
  EXPECT_EQ(platform::GetLeI32(image.data() + 108 + 28), 3);   // round number from the game data
  EXPECT_EQ(platform::GetLeI32(image.data() + 108 + 216 + 192 * 2), 503);
  EXPECT_EQ(ReadFileBytes(home.Path() / "replays/501/user.text"), "player0");

  ReplayApp fresh;
  RecordingSite site;
  CVqRepRecorder player(fresh, &site);
  const std::filesystem::path path = home.Path() / "played.vqrep";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  ASSERT_TRUE(player.OpenFile(path.string()));
  EXPECT_TRUE(fresh.IsReplayMode());
  EXPECT_TRUE(fresh.IsOfflineMode());
  EXPECT_EQ(fresh.GetUserID(), 501);
  EXPECT_EQ(fresh.GetChairNO(), 0);
  EXPECT_EQ(site.restored, 2);  // the load and the reset
  ReplayApp original;
  SeatFourUsers(original);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(fresh.Seat(c).Nickname(), original.Seat(c).Nickname());
    EXPECT_EQ(fresh.Seat(c).SecondName(), original.Seat(c).SecondName());
    EXPECT_EQ(fresh.Seat(c).Score(), original.Seat(c).Score());
    EXPECT_EQ(fresh.Seat(c).Silver(), original.Seat(c).Silver());
    EXPECT_EQ(fresh.Seat(c).TitleText(), original.Seat(c).TitleText());
    EXPECT_EQ(fresh.Seat(c).Word(UserRecord::kSeconds), original.Seat(c).Word(UserRecord::kSeconds));
  }
  EXPECT_EQ(fresh.GetPlayerCount(), 4);
  // The reset played the first record: the own hand is dealt.
  EXPECT_EQ(player.RecordIndex(), 1);
  EXPECT_EQ(fresh.model.hand, (std::vector<int32_t>{11, 12, 13}));
  EXPECT_EQ(site.buttons, (VqRepButtons{true, true, true, true}));
  EXPECT_EQ(player.GetPlayerRecord(4), nullptr);
  EXPECT_TRUE(fresh.boxes.empty());
}

TEST(VqRep, MatchFileWrittenAndReadBack) {
  TestHome home("vqrep");
  platform::ManualClock clock;
  platform::ScopedClock use(&clock);
  Bytes file;
  Bytes table(244 + 3 * 288, 0);
  auto put = [&](size_t at, int32_t v) { platform::PutLeI32(table.data() + at, v); };
  put(0, 9), put(4, 77), put(8, 12), put(12, 3), put(116, 1160), put(140, 1);
  std::memcpy(table.data() + 144, "round one", 9);
  for (int i = 0; i < 3; ++i) {
    const size_t p = 244 + 288 * static_cast<size_t>(i);
    put(p, 700 + i), put(p + 96, 40 + i), put(p + 184, 5 - i), put(p + 264, 2640 + i);
    std::memcpy(table.data() + p + 20, "racer", 5);
  }
  {
    ReplayApp app;
    app.match_ = 1;
    app.SetUserID(701);
    app.OnTableInfo(table.data(), table.size());
    RecordingSite site;
    CVqRepMatchRecorder r(app, &site);
    r.BeginRecord();
    EXPECT_EQ(r.WriteGameRecord(), 3);
    clock.Advance(20);
    const Bytes start = Start({1});
    r.AddRecord(211040, start.data(), static_cast<uint32_t>(start.size()));
    const std::string bytes = ReadFileBytes(r.Save(true));
    file.assign(bytes.begin(), bytes.end());
  }
  ASSERT_GT(file.size(), 172u);
  // The magic runs into the code name.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 9), "VqRepzorp");
  EXPECT_EQ(platform::GetLeI32(file.data() + 48), 1);
  EXPECT_EQ(platform::GetLeI32(file.data() + 52), 20);
  EXPECT_EQ(platform::GetLeI32(file.data() + 64), 701);
  EXPECT_EQ(platform::GetLeI32(file.data() + 68), 1);
  EXPECT_EQ(platform::GetLeI32(file.data() + 152), 77);
  const Bytes image = Inflate(file, 172);
  EXPECT_EQ(platform::GetLeI32(image.data() + 424 + 180 * 3 + 4), 211040);
  EXPECT_EQ(platform::GetLeI32(image.data() + 172 + 16), 1160);

  ReplayApp fresh;
  fresh.match_ = 1;
  RecordingSite site;
  CVqRepMatchRecorder player(fresh, &site);
  ASSERT_TRUE(player.Load(file.data(), file.size()));
  EXPECT_EQ(site.knockouts, 1);
  EXPECT_EQ(fresh.GetUserID(), 701);
  EXPECT_EQ(fresh.GetChairNO(), 1);
  EXPECT_EQ(fresh.GetTableHeader().TableNo(), 12);
  EXPECT_EQ(fresh.GetTableHeader().Text(144, 16), "round one");
  EXPECT_EQ(fresh.GetTableHeader().ReplayUpload(), 1);
  EXPECT_EQ(fresh.GetTableInfoWord(), 77);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fresh.ServerPlayer(i).Word(96), 40 + i);
    EXPECT_EQ(fresh.ServerPlayer(i).Word(264), 2640 + i);
    EXPECT_EQ(fresh.Seat(i).UserId(), 700 + i);
    EXPECT_EQ(fresh.Seat(i).Nickname(), "racer");
  }
}

// Every damaged file is refused with a message and leaves the replay that
// was loaded before as it was.
TEST(VqRep, DamagedFilesAreRefused) {
  TestHome home("vqrep");
  const Bytes good = RecordFile(ShortBout(), [](CVqRepPlayer& r) {
    const Bytes marked = [] {
      Bytes m(12 + 48, 0);
      platform::PutLeI32(m.data() + 4, 201210);
      platform::PutLe32(m.data() + 8, 48);
      return m;
    }();
    r.AppendMarked(marked.data(), static_cast<uint32_t>(marked.size()));
  });
  const Bytes image = Inflate(good, 108);
  const int32_t marked = platform::GetLeI32(good.data() + 60);
  ASSERT_GT(marked, 1092);
  auto header = [&](size_t at, uint32_t v) {
    Bytes f = good;
    platform::PutLe32(f.data() + at, v);
    return f;
  };
  // A body change goes through zlib again, so only the field lies.
  auto body = [&](size_t at, uint32_t v) {
    Bytes i = image;
    platform::PutLe32(i.data() + at, v);
    return MakeVqRepFile(VqRepForm::kNormal, i);
  };
  Bytes cutBody(good.begin(), good.end() - 7);
  Bytes trailing = good;
  trailing.insert(trailing.end(), {1, 2, 3});
  Bytes flipped = good;
  flipped[flipped.size() / 2 + 60] ^= 0x55;
  Bytes foreign = good;
  std::memcpy(foreign.data() + 6, "other", 6);
  const struct {
    const char* what;
    Bytes file;
    const char* message;
  } cases[] = {
      {"empty", {}, "录像文件不完整，无法播放。"},
      {"cut header", Bytes(good.begin(), good.begin() + 60), "录像文件不完整，无法播放。"},
      {"header only", Bytes(good.begin(), good.begin() + 108), "录像文件已损坏，无法播放。"},
      {"cut body", cutBody, "录像文件已损坏，无法播放。"},
      {"bytes after the body", trailing, "录像文件已损坏，无法播放。"},
      {"damaged stream", flipped, "录像文件已损坏，无法播放。"},
      {"body longer than stated", header(64, static_cast<uint32_t>(image.size() - 108 - 1)),
       "录像文件已损坏，无法播放。"},
      {"body shorter than stated", header(64, static_cast<uint32_t>(image.size() - 108 + 1)),
       "录像文件已损坏，无法播放。"},
      {"huge body length", header(64, 0xFFFFFFF0u), "录像文件已损坏，无法播放。"},
      {"one record more", header(52, 5), "录像文件已损坏，无法播放。"},
      {"one record fewer", header(52, 3), "录像文件已损坏，无法播放。"},
      {"huge record count", header(52, 0xFFFFFFFFu), "录像文件已损坏，无法播放。"},
      {"own chair past the table", header(72, 4), "录像文件已损坏，无法播放。"},
      {"negative own chair", header(72, 0xFFFFFFFFu), "录像文件已损坏，无法播放。"},
      {"marked past the end", header(60, static_cast<uint32_t>(image.size())), "录像文件已损坏，无法播放。"},
      {"marked far past the end", header(60, 0x7FFFFFF0u), "录像文件已损坏，无法播放。"},
      {"marked in the header", header(60, 10), "录像文件已损坏，无法播放。"},
      {"nine chairs", body(108 + 8, 9), "录像文件已损坏，无法播放。"},
      {"no chairs", body(108 + 8, 0), "录像文件已损坏，无法播放。"},
      {"payload past the end", body(1092 + 8, 0xFFFFFF00u), "录像文件已损坏，无法播放。"},
      {"payload one byte long", body(1092 + 8, 949), "录像文件已损坏，无法播放。"},
      {"marked payload past the end", body(static_cast<size_t>(marked) + 8, 49), "录像文件已损坏，无法播放。"},
      {"another game", foreign, "游戏类型不符，请选择本游戏的Replay"},
  };
  ReplayApp app;
  RecordingSite site;
  CVqRepRecorder player(app, &site);
  ASSERT_TRUE(player.Load(good.data(), good.size()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.boxes.clear();
    EXPECT_FALSE(player.Load(c.file.data(), c.file.size()));
    EXPECT_EQ(app.boxes, (std::vector<std::string>{std::string(c.message) + "|10"}));
    EXPECT_TRUE(player.IsLoaded());
    EXPECT_EQ(player.RecordCount(), 4);
  }
  // Another version plays, after saying so: ours first, the file's second.
  app.boxes.clear();
  const Bytes older = header(20, 2);
  EXPECT_TRUE(player.Load(older.data(), older.size()));
  EXPECT_EQ(app.boxes, (std::vector<std::string>{"当前游戏版本:1,0，录像版本:2,0,可能出现无法预料的观看错误!|10"}));
}

// Live, every notification reaches its handler; from a file only the
// table's and the chat's do: a disconnect order, a link that disconnects, a
// hall relay and an exit request stay unplayed.
TEST(VqRep, PlaybackReachesOnlyTableAndChat) {
  TestHome home("vqrep");
  Bytes link(40, 0);
  std::memcpy(link.data(), "http://example.invalid/", 23);
  const std::vector<Event> events = {
      {0, 211040, Start({5})},       {10, 201210, Bytes(48, 0)},   {10, 211000, {}},
      {10, 211410, link},            {10, 211025, Words({3})},      {10, 201212, Bytes(20, 0)},
      {10, 211120, {}},              {10, 222170, Throw(2, 7)},
  };
  ReplayApp live;
  SeatFourUsers(live);
  for (const Event& e : events) live.tracker.Dispatch(e.type, e.data.data(), static_cast<int32_t>(e.data.size()));
  EXPECT_GT(live.host.acted, 0);
  EXPECT_GE(live.host.closed, 1);

  const Bytes file = RecordFile(events);
  ReplayApp app;
  RecordingSite site;
  CVqRepRecorder player(app, &site);
  ASSERT_TRUE(player.Load(file.data(), file.size()));
  player.SeekToIndex(player.RecordCount());
  EXPECT_EQ(player.RecordIndex(), 8);
  EXPECT_EQ(app.host.acted, 0);
  EXPECT_EQ(app.host.closed, 0);
  EXPECT_EQ(app.host.chat, (std::vector<std::string>{"SubSystem"}));
  EXPECT_EQ(app.model.discards[2], (std::vector<int32_t>{7}));
  EXPECT_EQ(app.model.dispatched, 3);
}

// The records keep their spacing, records of one millisecond play without a
// wait, no wait is longer than the longest gap, and every bout start is
// followed by the marked record.
TEST(VqRep, PlaybackSpacingAndMarkedRecord) {
  TestHome home("vqrep");
  const std::vector<Event> events = {
      {0, 211040, Start({1})}, {0, 222170, Throw(0, 1)}, {100, 222170, Throw(1, 2)},
      {60000, 211040, Start({3})}, {0, 222170, Throw(1, 3)},
  };
  Bytes marked(12 + 48, 0);
  platform::PutLeI32(marked.data() + 4, 201210);
  platform::PutLe32(marked.data() + 8, 48);
  const Bytes file = RecordFile(events, [&](CVqRepPlayer& r) {
    r.AppendMarked(marked.data(), static_cast<uint32_t>(marked.size()));
  });
  const Bytes plain = RecordFile(events);
  for (int gap : {CVqRepPlayer::kDefaultMaxGap, CVqRepPlayer::kTableSceneMaxGap}) {
    SCOPED_TRACE(gap);
    ReplayApp app;
    RecordingSite site;
    CVqRepRecorder player(app, &site);
    if (gap != CVqRepPlayer::kDefaultMaxGap) player.SetMaxGap(gap);
    ASSERT_TRUE(player.Load(file.data(), file.size()));
    EXPECT_EQ(player.RecordCount(), 5);  // the marked record is not among them
    player.Reset();                      // plays the first bout start and the marked record
    EXPECT_EQ(app.host.chat.size(), 1u);
    player.TogglePlay();
    EXPECT_TRUE(site.playing);
    EXPECT_EQ(site.waits, (std::vector<uint32_t>{100}));
    player.ScheduleNextStep();  // the wait ended
    EXPECT_EQ(site.waits, (std::vector<uint32_t>{100, static_cast<uint32_t>(gap)}));
    player.ScheduleNextStep();  // the second bout and its throw of the same millisecond
    EXPECT_EQ(site.waits.size(), 2u) << site.waits.back();
    EXPECT_EQ(player.RecordIndex(), 5);
    EXPECT_EQ(app.host.chat.size(), 2u);
    EXPECT_TRUE(player.IsPlaying());  // until the button is pressed
    player.TogglePlay();
    EXPECT_FALSE(site.playing);
  }
  ReplayApp app;
  CVqRepRecorder player(app, nullptr);
  ASSERT_TRUE(player.Load(plain.data(), plain.size()));
  player.SeekToIndex(5);
  EXPECT_TRUE(app.host.chat.empty());
}

// A long bout: the state after a step back equals the state the forward
// play had at that record, and each step back plays at most one
// checkpoint's span of records, at the start, in the middle and at the end.
TEST(VqRep, StepBackUsesCheckpoints) {
  TestHome home("vqrep");
  std::vector<Event> events = {{0, 211040, Start({1, 2, 3, 4})}};
  for (int i = 0; i < 600; ++i) {
    events.push_back({7, 229160, Words({i % 4, i % 4 ? 200 : 40 + i, i}, 16)});
    events.push_back({5, 222170, Throw(i % 4, i % 4 ? i : 40 + i)});
  }
  const Bytes file = RecordFile(events);
  ReplayApp app;
  RecordingSite site;
  CVqRepRecorder player(app, &site);
  ASSERT_TRUE(player.Load(file.data(), file.size()));
  std::vector<Bytes> forward = {app.model.Bytes()};
  while (player.RecordIndex() < player.RecordCount()) {
    player.NextStep();
    forward.push_back(app.model.Bytes());
  }
  EXPECT_FALSE(site.buttons.nextStep);
  for (int at : {1, 2, 33, 64, 65, 600, 1201}) {
    SCOPED_TRACE(at);
    player.SeekToIndex(at);
    ASSERT_EQ(player.RecordIndex(), at);
    ASSERT_EQ(app.model.Bytes(), forward[static_cast<size_t>(at)]);
    const int before = app.calls;
    site.mutes.clear();
    player.PrevStep();
    EXPECT_EQ(player.RecordIndex(), at - 1);
    EXPECT_EQ(app.model.Bytes(), forward[static_cast<size_t>(at - 1)]);
    // Restored to the checkpoint below, then played on: never more than a span.
    EXPECT_LT(app.calls - before, CVqRepPlayer::kCheckpointEvery);
    EXPECT_EQ(site.mutes, (std::vector<bool>{true, false}));
  }
  player.SeekToIndex(1);
  player.PrevStep();
  EXPECT_EQ(player.RecordIndex(), 0);
  EXPECT_EQ(app.model.Bytes(), forward[0]);
  EXPECT_FALSE(site.buttons.prevStep);
  EXPECT_EQ(player.CheckpointCount(), 1201u / CVqRepPlayer::kCheckpointEvery + 1);
  // A reset in the middle starts from the table as loaded, keeping the checkpoints.
  player.SeekToIndex(700);
  player.Reset();
  EXPECT_EQ(player.RecordIndex(), 1);
  EXPECT_EQ(app.model.Bytes(), forward[1]);
  EXPECT_EQ(player.CheckpointCount(), 1201u / CVqRepPlayer::kCheckpointEvery + 1);
  player.SeekToIndex(0);
  EXPECT_EQ(app.model.Bytes(), forward[0]);
  // The step-back lock keeps the button disabled.
  player.SeekToIndex(10);
  player.AllowStepBack(false);
  EXPECT_FALSE(site.buttons.prevStep);
  player.AllowStepBack(true);
  EXPECT_TRUE(site.buttons.prevStep);
}

// Dragging the bar: back from the start, forward from the current record;
// the progress text in two fields, and three from an hour.
TEST(VqRep, SeekAndProgressText) {
  TestHome home("vqrep");
  std::vector<Event> events = {{0, 211040, Start({1})}};
  for (int i = 1; i <= 13; ++i) events.push_back({5000, 222170, Throw(1, i)});
  const Bytes file = RecordFile(events);
  ReplayApp app;
  RecordingSite site;
  CVqRepRecorder player(app, &site);
  ASSERT_TRUE(player.Load(file.data(), file.size()));
  player.Reset();
  player.DrawProgressText();
  EXPECT_EQ(site.text, "00:00/01:05");
  player.OnSliderPos(0.5);  // 32.5 s: the records before it are played
  EXPECT_EQ(player.RecordIndex(), 7);
  EXPECT_EQ(app.model.discards[1].size(), 6u);
  EXPECT_EQ(site.text, "00:30/01:05");
  player.OnSliderPos(0.1);
  EXPECT_EQ(player.RecordIndex(), 2);
  EXPECT_EQ(app.model.discards[1], (std::vector<int32_t>{1}));
  player.OnSliderPos(1.0);
  EXPECT_EQ(player.RecordIndex(), 13);

  const Bytes hour = RecordFile({{0, 211040, Start({1})}, {3600000, 222170, Throw(0, 1)}});
  ASSERT_TRUE(player.Load(hour.data(), hour.size()));
  player.DrawProgressText();
  EXPECT_EQ(site.text, "00:00/01:00:00");
  const Bytes minute = RecordFile({{0, 211040, Start({1})}, {3599999, 222170, Throw(0, 1)}});
  ASSERT_TRUE(player.Load(minute.data(), minute.size()));
  player.DrawProgressText();
  EXPECT_EQ(site.text, "00:00/59:59");
}

}  // namespace

namespace {

// In a room that records replays, the notifications as they arrive make a
// file per bout (normal) or one for the match, ending at the result or the
// match's end; playback and rooms without the flag record nothing.
TEST(VqRep, LiveNotificationsAreRecordedPerBoutOrMatch) {
  TestHome home("vqrep");
  const Bytes start = Start({9}), thrown = Throw(0, 9), result(432, 0), end(40, 0);
  auto feed = [&](CVqRepPlayer& r, std::initializer_list<std::pair<int32_t, const Bytes*>> list) {
    for (const auto& [id, data] : list) r.RecordLive(id, data->data(), static_cast<int32_t>(data->size()));
  };
  auto files = [&] {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.Path()))
      if (e.path().extension() == ".vqrep") found.push_back(e.path());
    return found;
  };
  {
    ReplayApp app;
    SeatFourUsers(app);
    CVqRepRecorder r(app, nullptr);
    feed(r, {{211040, &start}, {211080, &result}});
    EXPECT_TRUE(files().empty()) << "a room without the flag";
    app.Room().SetWord(RoomBlock::kRoomExtraFlags, kRoomExtraRecordReplay);
    feed(r, {{222170, &thrown}, {211040, &start}, {222170, &thrown}, {211080, &result}});
    EXPECT_FALSE(r.IsRecording());
  }
  const std::vector<std::filesystem::path> normal = files();
  ASSERT_EQ(normal.size(), 1u);
  ReplayApp watch;
  CVqRepRecorder player(watch, nullptr);
  ASSERT_TRUE(player.OpenFile(normal[0].string()));
  EXPECT_EQ(player.RecordCount(), 3);
  // Playback never records.
  watch.Room().SetWord(RoomBlock::kRoomExtraFlags, kRoomExtraRecordReplay);
  player.RecordLive(211040, start.data(), static_cast<int32_t>(start.size()));
  EXPECT_FALSE(player.IsRecording());
}

}  // namespace

// The replay-collection host comes from the game ini and must be a host
// name or an address and nothing more: anything else means no upload.
TEST(VqRepUploadHost, OnlyAPlainHostNameIsTaken) {
  TestHome home("vqrep_host");
  const struct {
    const char* written;
    const char* taken;
  } cases[] = {
      {"replays.example.com", "replays.example.com"},
      {"10.0.0.7", "10.0.0.7"},
      {"a-b.c1", "a-b.c1"},
      {"", ""},
      {"ftp://replays.example.com", ""},
      {"user@replays.example.com", ""},
      {"replays.example.com:2121", ""},
      {"replays.example.com/dir", ""},
      {"-oProxyCommand=x", ""},
      {"host-.example", ""},
      {"two..dots", ""},
      {"with space", ""},
      {"\xC2\xCE.example", ""},
  };
  for (const auto& c : cases) {
    TestGameApp app;
    platform::IniWriteString(app.GetGameIniPath(), "REPLAY", "UploadHost", c.written);
    EXPECT_EQ(app.GetReplayUploadHost(), c.taken) << c.written;
  }
  EXPECT_FALSE(IsSafeUploadHost(std::string(64, 'a') + ".example"));  // a label of 64
  EXPECT_TRUE(IsSafeUploadHost(std::string(63, 'a') + ".example"));
  EXPECT_FALSE(IsSafeUploadHost(std::string(254, 'a')));
}
