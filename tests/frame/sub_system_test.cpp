// The side bar's container on a headless engine: a peer's chat record with
// mark-up shows as plain text in the chat box; a typed line goes out once,
// cut on a whole GBK character, and a second one inside two seconds stays
// in the input; a picked face is sent at once or inserted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/input_module_events.h"
#include "engine/resource_module.h"
#include "frame/chat_box.h"
#include "frame/chat_view.h"
#include "frame/sub_system.h"
#include "frame/advert_bar.h"
#include "frame/advert_html_ctrl.h"
#include "frame/domain_list.h"
#include "frame/game_frame_wnd.h"
#include "frame/html_picture.h"
#include "frame/user_list.h"
#include "frame/user_list_bar.h"
#include "session/game_connection.h"
#include "frame/support/local_site.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/pump.h"
#include "session/game_app.h"
#include "session/platform_settings.h"
#include "session/game_records.h"
#include "session/frame_events.h"
#include "ui/rich_edit_object.h"
#include "ui/support/ui_scene.h"

namespace {

class TestSubSystem : public CSubSystem {
 public:
  std::vector<std::string> sent, lines;
  std::map<int32_t, std::string> names{{501, "me"}, {502, "<c=255>#r peer"}};
  uint32_t now = 10000;

 protected:
  int32_t OwnUserId() override { return 501; }
  std::string UserName(int32_t id) override { return names[id]; }
  bool IsMember(int32_t id) override { return id == 502; }
  bool IsOffline() override { return false; }
  bool HandleLocalCommand(const std::string&) override { return false; }
  bool SendToServer(const std::string& text) override {
    sent.push_back(text);
    return true;
  }
  uint32_t Now() override { return now; }
  void AddSystemLine(const std::string& markup) override { lines.push_back(markup); }
  std::string DisplayName(int32_t id) override { return names[id] + "[x]"; }
  bool IsPrivileged(int32_t id) override { return id == 503; }
  int32_t CurrentBaseSilver() override { return baseSilver; }
  void StartNoticeDownload() override { ++noticeStarts; }

 public:
  int32_t baseSilver = 100;
  int noticeStarts = 0;
};

struct Side {
  ui_test::UiScene scene{320, 600};
  TestSubSystem* side = nullptr;
  Side() {
    auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
    if (res) {
      EXPECT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
    }
    side = scene.Add(new TestSubSystem);
    PageRect r{0, 0, 250, 600};
    side->SetRect(&r);
  }
  std::string Chat() const {
    CChatView* v = side->GetChatBox()->GetView();
    return v->NodeText(v->FirstNode(), nullptr);
  }
  std::string Input() const {
    char* t = side->GetInput()->GetPlainText();
    std::string s(t);
    std::free(t);
    return s;
  }
  void Type(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      MouseState m;
      m.character[0] = static_cast<unsigned char>(text[i]);
      if (m.character[0] > 0x80 && i + 1 < text.size()) m.character[1] = static_cast<unsigned char>(text[++i]);
      side->GetInput()->OnChar(m);
    }
  }
};

TEST(SubSystem, PeerChatIsPlainText) {
  Side s;
  ASSERT_NE(s.side->GetChatBox(), nullptr);
  ASSERT_TRUE(s.side->Boxes().chat);
  std::vector<uint8_t> rec(128, 0);
  rec[0] = 502 & 0xFF;
  rec[1] = 502 >> 8;
  const std::string evil = "<url=http://x.example>go#r<size=5000>";
  std::copy(evil.begin(), evil.end(), rec.begin() + 48);
  EventRecord e;
  MakeEventRecord(&e, s.side->GetId(), EVENT_CHAT_MESSAGE, reinterpret_cast<std::intptr_t>(rec.data()),
                  static_cast<std::intptr_t>(rec.size()));
  s.side->OnEvent(&e);
  EXPECT_NE(s.Chat().find("<c=255>#r peer说: " + evil), std::string::npos) << s.Chat();
}

TEST(SubSystem, TypedChatGoesOutOnceAndCutOnAWholeCharacter) {
  Side s;
  s.Type(std::string(59, 'a') + "中文");
  s.side->GetInput()->Submit();
  ASSERT_EQ(s.side->sent.size(), 1u);
  EXPECT_EQ(s.side->sent[0], std::string(59, 'a'));
  EXPECT_EQ(s.Input(), "");
  s.side->now += 1999;
  s.Type("again");
  s.side->GetInput()->Submit();
  EXPECT_EQ(s.side->sent.size(), 1u);
  EXPECT_EQ(s.Input(), "again");  // dropped lines stay in the input
  s.side->now += 1;
  s.side->GetInput()->Submit();
  ASSERT_EQ(s.side->sent.size(), 2u);
  EXPECT_EQ(s.side->sent[1], "again");
}

TEST(SubSystem, PickedFacesAreSentOrInserted) {
  Side s;
  EventRecord e;
  static const char kFace[] = "#开心";
  MakeEventRecord(&e, s.side->GetId(), EVENT_FACE_PICKED, reinterpret_cast<std::intptr_t>(kFace), 0);
  s.side->OnEvent(&e);
  ASSERT_EQ(s.side->sent.size(), 1u);
  EXPECT_EQ(s.side->sent[0], "#开心");
  s.Type("hi");
  s.side->now += 5000;
  s.side->OnEvent(&e);
  EXPECT_EQ(s.side->sent.size(), 1u);
  EXPECT_EQ(s.Input(), "hi#开心");
}

// A game's own stacking through the layout hook: the mahjong bars are
// eight pixels narrower than the area.
class NarrowSubSystem : public TestSubSystem {
 protected:
  SideBarBoxes LayoutBoxes(const SideBarMetrics& m, int left, int top, int width, int height) override {
    return LayoutMahjongSideBar(m, left, top, width, height, 9);
  }
};

TEST(SubSystem, AGameStacksTheBarsItsOwnWay) {
  ui_test::UiScene scene{320, 600};
  auto* side = scene.Add(new NarrowSubSystem);
  PageRect r{0, 0, 250, 600};
  side->SetRect(&r);
  ASSERT_TRUE(side->Boxes().input && side->Boxes().chat);
  EXPECT_EQ(side->Boxes().input->w, 242);
  EXPECT_EQ(side->Boxes().chat->w, 242);
  EXPECT_TRUE(side->Boxes().divider);
}

}  // namespace

namespace {

// Arrivals and departures as chat lines: a leaving player's record is
// cleared; a privileged onlooker comes and goes without a line; a peer's
// name in them shows as itself.
TEST(SubSystem, PlayersAndOnlookersComingAndGoing) {
  Side s;
  const auto user = [](int32_t id, int32_t table) {
    UserRecord u;
    u.SetWord(UserRecord::kUserId, id);
    u.SetWord(UserRecord::kTable, table);
    return u;
  };
  const auto send = [&](int code, UserRecord* u) {
    EventRecord e;
    s.side->OnEvent(MakeEventRecord(&e, s.side->GetId(), code, reinterpret_cast<std::intptr_t>(u), 0));
  };
  UserRecord peer = user(502, 6), privileged = user(503, 6);
  send(EVENT_USER_ENTER, &peer);
  send(EVENT_LOOKER_ENTER, &privileged);
  send(EVENT_LOOKER_LEAVE, &privileged);
  send(EVENT_LOOKER_ENTER, &peer);
  send(EVENT_USER_LEAVE, &peer);
  send(EVENT_USER_LEAVE, nullptr);
  ASSERT_EQ(s.side->lines.size(), 3u);
  EXPECT_EQ(s.side->lines[0], FormatUserEnterLine("<c=255>#r peer[x]", 6));
  EXPECT_EQ(s.side->lines[1], FormatLookerLine("<c=255>#r peer[x]", true));
  EXPECT_EQ(s.side->lines[2], FormatUserLeaveLine("<c=255>#r peer[x]", 6));
  EXPECT_NE(s.side->lines[0].find("##r"), std::string::npos) << "the name is escaped";
  EXPECT_EQ(peer.UserId(), 0) << "the leaving player's record is cleared";
  EXPECT_EQ(privileged.UserId(), 503);
}

}  // namespace

namespace {

// Room messages: the room's own text as it was written, a user's line with
// the user's name and text escaped, unknown senders and other kinds not at
// all, a record without its terminating zero read within its length.
TEST(SubSystem, RoomMessages) {
  Side s;
  const auto send = [&](int32_t sender, int32_t kind, const std::string& text, size_t length) {
    std::vector<uint8_t> rec(std::max<size_t>(length, 36), 0);
    rec[0] = static_cast<uint8_t>(sender & 0xFF);
    rec[1] = static_cast<uint8_t>(sender >> 8);
    rec[8] = static_cast<uint8_t>(kind);
    std::copy(text.begin(), text.begin() + std::min(text.size(), rec.size() - 36), rec.begin() + 36);
    EventRecord e;
    s.side->OnEvent(MakeEventRecord(&e, s.side->GetId(), EVENT_SYSTEM_CHAT, reinterpret_cast<std::intptr_t>(rec.data()),
                                    static_cast<std::intptr_t>(length)));
  };
  send(502, 8, "<size=5000>hi", 60);
  send(999, 8, "from nobody", 60);
  send(502, 3, "other kind", 60);
  send(501, 2, "<c=255>room", 36 + 11);  // no zero inside the record
  send(501, 2, "short", 20);
  const std::string shown = s.Chat();
  EXPECT_NE(shown.find("<c=255>#r peer说: <size=5000>hi"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("nobody"), std::string::npos);
  EXPECT_EQ(shown.find("other kind"), std::string::npos);
  EXPECT_NE(shown.find("room"), std::string::npos) << "the room's text, its mark-up applied";
  EXPECT_EQ(shown.find("<c=255>room"), std::string::npos);
  EXPECT_EQ(shown.find("short"), std::string::npos);
}

}  // namespace

namespace {

// The screenshot button: the chat says where the picture went, the folder
// a link labelled "临时目录" (the capture itself is the screenshot module's).
TEST(SubSystem, ScreenshotLine) {
  Side s;
  EventRecord e;
  s.side->OnEvent(MakeEventRecord(&e, s.side->GetId(), CSubSystem::kScreenshot, 0, 0));
  const std::string shown = s.Chat();
  EXPECT_NE(shown.find("游戏截图已保存到"), std::string::npos) << shown;
  EXPECT_NE(shown.find("临时目录"), std::string::npos) << shown;
}

}  // namespace

namespace {

// The member amulet notice: a line for each member whose amount is above
// zero, the name escaped; without the flag, or past a short record, none.
TEST(SubSystem, MemberAmuletLines) {
  Side s;
  std::vector<uint8_t> rec(68, 0);
  const auto word = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) rec[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  word(4 + 4 * 0, 501), word(36 + 4 * 0, 30);  // not a member
  word(4 + 4 * 1, 502), word(36 + 4 * 1, 25);
  word(4 + 4 * 2, 502), word(36 + 4 * 2, 0);   // nothing to give back
  const auto send = [&](size_t length) {
    EventRecord e;
    s.side->OnEvent(MakeEventRecord(&e, s.side->GetId(), EVENT_MEMBER_AMULET, reinterpret_cast<std::intptr_t>(rec.data()),
                                    static_cast<std::intptr_t>(length)));
  };
  send(rec.size());
  EXPECT_EQ(s.Chat().find("护身符"), std::string::npos) << "no results without the flag";
  word(0, 1);
  send(40);  // too short for chair 1's amount
  EXPECT_EQ(s.Chat().find("护身符"), std::string::npos);
  send(rec.size());
  const std::string shown = s.Chat();
  const std::string line = "<c=255>#r peer发动会员积分护身符技能，补回25分";
  const size_t first = shown.find(line);
  ASSERT_NE(first, std::string::npos) << shown;
  EXPECT_EQ(shown.find("护身符", first + line.size()), std::string::npos) << "one line only";
}

}  // namespace

namespace {

// Safe-box notices: a take and a save name the user (escaped) with the
// amount and the balance; a new base silver adds its line, the current one
// none; another kind writes nothing; a record shorter than the notice is
// not read at all.
TEST(SubSystem, SafeBoxNoticeLines) {
  Side s;
  const auto send = [&](int32_t user, int32_t kind, int32_t amount, int32_t balance, int32_t base, size_t length) {
    SafeBoxNoticeRecord n;
    n.SetWord(SafeBoxNoticeRecord::kUserId, user);
    n.SetWord(4, 0x7777);  // the word nobody reads
    n.SetWord(SafeBoxNoticeRecord::kKind, kind);
    n.SetWord(SafeBoxNoticeRecord::kAmount, amount);
    n.SetWord(SafeBoxNoticeRecord::kBalance, balance);
    n.SetWord(SafeBoxNoticeRecord::kBaseSilver, base);
    std::vector<uint8_t> rec(n.bytes.begin(), n.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(length, n.kSize)));
    EventRecord e;
    s.side->OnEvent(MakeEventRecord(&e, s.side->GetId(), EVENT_SAFEBOX_NOTICE,
                                    reinterpret_cast<std::intptr_t>(rec.data()), static_cast<std::intptr_t>(length)));
  };
  send(502, SafeBoxNoticeRecord::kTake, 300, 1200, 100, 24);
  send(501, SafeBoxNoticeRecord::kSave, 50, 1250, 200, 24);
  send(501, 3, 50, 1250, 0, 24);
  send(502, SafeBoxNoticeRecord::kTake, 999, 999, 999, 20);  // the chair-value part only
  send(502, SafeBoxNoticeRecord::kTake, 999, 999, 999, 0);
  const std::vector<std::string> want = {
      FormatSafeBoxNoticeLine(1, "<c=255>#r peer", 300, 1200),
      FormatSafeBoxNoticeLine(2, "me", 50, 1250),
      FormatBaseSilverLine(200),
  };
  EXPECT_EQ(s.side->lines, want);
  EXPECT_NE(want[0].find("##r peer<>从保险箱中取出<c=255>300<>两银子, 现有<c=255>1200<>"), std::string::npos) << want[0];
  EXPECT_NE(want[1].find("me<>存入<c=255>50<>两银子到保险箱"), std::string::npos) << want[1];
}

}  // namespace

namespace {

class RoomApp : public CGameApp {
 public:
  explicit RoomApp(const std::string& advertHost) : CGameApp("zorp", 21464, 1, 0) {
    room_.SetText(RoomBlock::kAdvertHost, 64, advertHost.c_str());
  }
  int GetChairCount() override { return 4; }
};

bool PumpUntil(const std::function<bool()>& done, uint32_t ms = 20000) {
  const uint32_t start = platform::TickCount();
  while (!done()) {
    if (platform::TickCount() - start > ms) return false;
    platform::PumpOnce(5);
  }
  return true;
}

// The room's web host comes with the game data, after the side bar was
// made: the window's init-done loads the advert page from it (the web view
// made only then), a ranking page the server names later opens in the same
// view, and an address off the advert domain list opens in neither way.
TEST(SubSystem, InitDoneLoadsTheAdvertPageFromTheRoomsHost) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(ZORP_BINARY_DIR) / "tests" / ("sub_system_advert_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  WriteTextFile((dir / "site/rank.htm").string(), "<html><body>rank</body></html>");
  WriteTextFile((dir / "site/evil.htm").string(), "<html><body>evil</body></html>");
  {
    LocalSite site((dir / "site").string());
    ASSERT_GT(site.Port(), 0) << "python3 http.server did not start";
    RoomApp app("127.0.0.1:" + std::to_string(site.Port()));
    const std::string page = "/advert/window/" + std::to_string(app.GetGameID()) + "/ob.htm";
    WriteTextFile((dir / "site").string() + page, "<html><body>advert</body></html>");
    Side s;
    // The hall's folder (the scene's writable folder names it) holds the
    // advert domain list.
    ASSERT_TRUE(platform::IniWriteString(GetPlatformIniPath(), "SYSTEM", "ExePath", (dir / "hall/hall.bin").string()));
    fs::create_directories(fs::path(GetAdvertDomainFile()).parent_path());
    ASSERT_TRUE(WriteDomainList(GetAdvertDomainFile(), DefaultDomainListKey(), {"127.0.0.1"}));
    CAdvertBar* bar = s.side->GetAdvertBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetWebView(), nullptr) << "no address yet when the bar is made";
    s.side->OnGameDataReady();
    CGameFrameWnd::LoadAdvertPage(s.scene.Root());
    ASSERT_NE(bar->GetWebView(), nullptr);
    const auto at = [&] { return bar->GetWebView()->GetLocationURL(); };
    const std::string advert = site.Url(page);
    EXPECT_TRUE(PumpUntil([&] { return at() == advert; })) << at();
    ASSERT_NE(bar->GetPage(), nullptr);
    EXPECT_FALSE(bar->GetPage()->IsShown()) << "the bar starts on the score table";
    const auto ranking = [&](const std::string& url) {
      char* copy = static_cast<char*>(std::malloc(url.size() + 1));
      std::memcpy(copy, url.c_str(), url.size() + 1);
      EventRecord e;
      s.side->OnEvent(MakeEventRecord(&e, s.side->GetId(), EVENT_ADVERT_URL, reinterpret_cast<std::intptr_t>(copy), 0));
    };
    ranking(site.Url("/rank.htm"));
    EXPECT_TRUE(PumpUntil([&] { return at() == site.Url("/rank.htm"); })) << at();
    PumpUntil([] { return false; }, 800);
    EXPECT_EQ(at(), site.Url("/rank.htm"));
    const std::string outside = "http://localhost:" + std::to_string(site.Port()) + "/evil.htm";
    ranking(outside);
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(at(), site.Url("/rank.htm")) << "a host off the list never loads";
  }
  {
    // A room without a web host (nor a set address) makes no page at all.
    RoomApp app("");
    Side s;
    s.side->OnGameDataReady();
    CGameFrameWnd::LoadAdvertPage(s.scene.Root());
    EXPECT_EQ(s.side->GetAdvertBar()->GetWebView(), nullptr);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The game data start the room's notice download, once.
TEST(SubSystem, GameDataStartTheNoticeDownload) {
  RoomApp app("");
  Side s;
  EXPECT_EQ(s.side->noticeStarts, 0);
  s.side->OnGameDataReady();
  EXPECT_EQ(s.side->noticeStarts, 1);
}

// The watch permissions, granted through the user list's menu, recorded
// instead of sent.
class WatchConnection : public CGameConnection {
 public:
  WatchConnection() : CGameConnection(&host_) {}
  bool SetWatchPermission(int32_t, int32_t) override { return true; }

 private:
  GameConnectionHost host_;
};

class WatchApp : public RoomApp {
 public:
  WatchApp() : RoomApp("") {}
  GameServerLink* GetConnection() override { return &connection; }
  bool IsGamePlaying() override { return true; }
  void Onlooker(int i, int32_t id) {
    UserRecord& u = lookers_[static_cast<size_t>(i)];
    u.SetWord(UserRecord::kUserId, id);
    u.SetWord(UserRecord::kLookOn, 1);
  }
  WatchConnection connection;
};

// An onlooker who leaves takes the permission to see the tiles along: one
// who comes back is forbidden until allowed again; a privileged onlooker,
// who leaves unannounced, loses it all the same.
TEST(SubSystem, ALeavingOnlookerLosesThePermissionToSeeTheTiles) {
  for (int32_t id : {2001, 503}) {
    WatchApp app;
    app.Onlooker(0, id);
    ui_test::UiScene scene{320, 600};
    auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
    for (const char* pack : {"/app/skins/frame.obr", "/app/skins/side.obr"})
      ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + pack).c_str()), 0) << pack;
    auto* side = scene.Add(new TestSubSystem);
    PageRect r{0, 0, 250, 600};
    side->SetRect(&r);
    CUserList* list = side->GetUserListBar()->GetList();
    ASSERT_NE(list, nullptr);
    side->GetUserListBar()->RefreshUsers();
    int row = -1;
    for (int i = 0; i < list->GetRowCount(); ++i)
      if (list->GetRowUserId(i) == id) row = i;
    ASSERT_GE(row, 0) << id;
    list->SelectRow(row);
    EventRecord e;
    list->OnEvent(MakeEventRecord(&e, list->GetId(), CUserList::kToggleWatch, 0, 0));
    ASSERT_TRUE(list->IsWatchAllowed(id)) << id;
    UserRecord gone;
    gone.SetWord(UserRecord::kUserId, id);
    side->OnEvent(MakeEventRecord(&e, side->GetId(), EVENT_LOOKER_LEAVE, reinterpret_cast<std::intptr_t>(&gone), 0));
    EXPECT_FALSE(list->IsWatchAllowed(id)) << id;
  }
}

}  // namespace
