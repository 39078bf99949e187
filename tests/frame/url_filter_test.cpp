// The web view's domain filter: addresses taken apart by libcurl, hosts
// matched on label boundaries, http and https only; and the list file.
#include "frame/url_filter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "frame/domain_list.h"
#include "frame/fix_html_view.h"

namespace {

// The second entry is a sub-domain whose parent is not listed, so the cases can tell the two
// apart; the address is what the numeric spellings must come down to.
const std::vector<std::string> kList = {"example.com", "ads.example.net", "127.0.0.1"};

struct Case {
  const char* url;
  bool allowed;
};

TEST(UrlFilter, TrickyAddressesAreJudgedByTheirRealHost) {
  const Case cases[] = {
      {"http://example.com/", true},
      {"https://www.example.com/advert/ob.htm", true},
      {"http://WWW.Example.COM/x", true},          // three labels, mixed case, listed by two
      {"HTTP://example.com/", true},
      {"http://a.b.c.example.com:8080/", true},
      {"http://ads.example.net/", true},
      {"http://x.ads.example.net/", true},
      {"http://example.net/", false},              // only the sub-domain is listed
      {"http://badexample.com/", false},           // not on a label boundary
      {"http://example.com.evil.org/", false},
      {"http://example.com@evil.org/", false},     // userinfo: the host is evil.org
      {"http://user:pw@example.com/", false},      // no credentials in advert addresses
      {"http://evil.org?example.com", false},
      {"http://evil.org/?u=http://example.com/", false},
      {"http://evil.org#example.com", false},
      {"http://evil.org\\@example.com/", false},
      {"http://evil.org%2fexample.com/", false},
      {"http://example.com%2eevil.org/", false},
      {"http://%65xample.com/", true},             // the host the engine contacts
      {"http://exa%00mple.com/", false},
      {"http://example.com./", true},              // the same host written absolute
      {"http://example.com../", false},
      {"http://.example.com/", false},
      {"javascript:alert(1)", false},
      {"JavaScript://example.com/%0aalert(1)", false},
      {"ftp://example.com/", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<b>x</b>", false},
      {"vqnapp:open", false},
      {"example.com/page", false},                 // no scheme: nothing is guessed
      {"", false},
      {"http:///", false},
      {"http://127.0.0.1:8000/a.htm", true},
      {"http://127.0.0.2/", false},
      {"http://2130706433/", true},                // 127.0.0.1 as one number
      {"http://0x7f.0.0.1/", true},
      {"http://[::1]/", false},
      {"about:blank", true},                       // loads nothing from outside
  };
  for (const Case& c : cases) {
    // The address is printed with a failure because all the cases share this line; EXPECT rather
    // than ASSERT lets the remaining ones run.
    EXPECT_EQ(IsUrlInDomainList(c.url, kList), c.allowed) << c.url;
  }
}

TEST(UrlFilter, IpAddressesMatchOnlyThemselves) {
  EXPECT_FALSE(IsHostInDomainList("127.0.0.1", {"0.0.1"}));
  EXPECT_FALSE(IsHostInDomainList("10.0.0.1", {"0.1"}));
  EXPECT_TRUE(IsHostInDomainList("10.0.0.1", {"10.0.0.1"}));
  // Entries that could match on a broken boundary are never used.
  EXPECT_FALSE(IsHostInDomainList("evil.com", {".com", ""}));
  EXPECT_FALSE(IsHostInDomainList("", {"example.com"}));
}

TEST(UrlFilter, AnEmptyListRefusesEveryHost) {
  EXPECT_FALSE(IsUrlInDomainList("http://example.com/", {}));
  EXPECT_FALSE(IsUrlInDomainList("javascript:void(0)", {}));
  // Passes even with nothing listed, because it has no host to look up.
  EXPECT_TRUE(IsUrlInDomainList("about:blank", {}));
}

TEST(UrlFilter, SameOriginComparesSchemeHostAndPort) {
  // The case of the host does not matter, a missing port counts as the scheme's default of 80, and
  // path and query are left out of the comparison.
  EXPECT_TRUE(IsSameOrigin("http://Example.com/a", "http://example.com:80/b?c"));
  EXPECT_FALSE(IsSameOrigin("http://example.com/", "https://example.com/"));
  EXPECT_FALSE(IsSameOrigin("http://127.0.0.1:81/", "http://127.0.0.1:82/"));
  EXPECT_FALSE(IsSameOrigin("", "http://example.com/"));
}

// Gives each test a folder of its own in the build tree, named after the test, so that no test
// reads a list written by another.
class DomainListFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(ZORP_BINARY_DIR) / "tests" /
           ("domain_list_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Removed before the test, so a list left by an earlier run cannot stand in for the missing
    // file that some checks rely on.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "domain.dat").string();
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(DomainListFile, EntriesComeBackLowerCasedInOrder) {
  ASSERT_TRUE(WriteDomainList(path_, DefaultDomainListKey(), {"Example.COM", "ads.example.net"}));
  // Two entries make 128 bytes, 64 for each, however short the names are.
  EXPECT_EQ(std::filesystem::file_size(path_), 128u);
  std::vector<std::string> list;
  EXPECT_EQ(ReadDomainList(path_, DefaultDomainListKey(), list), 2);
  EXPECT_EQ(list, (std::vector<std::string>{"example.com", "ads.example.net"}));
  // The file is not readable text.
  std::ifstream in(path_, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("example"), std::string::npos);
}

TEST_F(DomainListFile, ShortTailMissingFileAndLongEntries) {
  ASSERT_TRUE(WriteDomainList(path_, DefaultDomainListKey(), {"example.com"}));
  {
    // The inner scope closes the stream, so the tail is in the file before it is read. The file is
    // then 64 + 40 = 104 bytes: one whole block, which still counts, and a rest that does not.
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    out << std::string(40, 'x');  // a short last block is ignored
  }
  std::vector<std::string> list;
  EXPECT_EQ(ReadDomainList(path_, DefaultDomainListKey(), list), 1);
  // The list still holds example.com from the read above; a missing file must empty it as well as
  // return 0, or old entries would go on allowing hosts.
  EXPECT_EQ(ReadDomainList((dir_ / "none.dat").string(), DefaultDomainListKey(), list), 0);
  EXPECT_TRUE(list.empty());
  // An entry of 64 characters is refused, although a block has 64 bytes.
  EXPECT_FALSE(WriteDomainList(path_, DefaultDomainListKey(), {std::string(64, 'a')}));
  // Another key gives entries that match nothing real.
  ASSERT_TRUE(WriteDomainList(path_, DefaultDomainListKey(), {"example.com"}));
  DomainListKey other = DefaultDomainListKey();
  // One changed bit is enough. The count returned by the read is not checked, since what matters
  // is that nothing in the list matches the real host.
  other[0] ^= 1;
  ReadDomainList(path_, other, list);
  EXPECT_FALSE(IsUrlInDomainList("http://example.com/", list));
}

// One view is kept through the whole test while the file and the switch change around it. The same
// address gives 0 before the list is written and 1 after, without another call of
// SetDomainListFile, so the view cannot be holding on to an earlier result.
TEST_F(DomainListFile, TheViewReadsItsListOnEveryCheck) {
  CFixHtmlView view;
  view.SetDomainListFile(path_);
  EXPECT_EQ(view.IsUrlAllowed("http://www.example.com/"), 0);  // no file yet
  ASSERT_TRUE(WriteDomainList(path_, DefaultDomainListKey(), {"example.com"}));
  EXPECT_EQ(view.IsUrlAllowed("http://www.example.com/"), 1);
  EXPECT_EQ(view.IsUrlAllowed("javascript:alert(1)"), 0);
  int cancel = 0;
  view.OnBeforeNavigate2("http://evil.org/", 0, "", {}, "", &cancel);
  EXPECT_EQ(cancel, 0);  // the filter is off
  // The switch governs navigation only: IsUrlAllowed already judged addresses by the list above
  // while it was off.
  view.EnableUrlFilter(1);
  view.OnBeforeNavigate2("http://evil.org/", 0, "", {}, "", &cancel);
  EXPECT_EQ(cancel, 1);
  // Cleared by hand, so that the 0 expected next is not hidden by the 1 left from the refused
  // navigation.
  cancel = 0;
  view.OnBeforeNavigate2("https://example.com/", 0, "", {}, "", &cancel);
  EXPECT_EQ(cancel, 0);
}

}  // namespace
