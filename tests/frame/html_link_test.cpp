// Link schemes of the advert page, their actions, and the query appender.
#include "frame/html_link.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/advert_html_ctrl.h"
#include "session/append_url_query.h"
#include "frame/domain_list.h"
#include "frame/support/link_recorder.h"
#include "platform/pump.h"

namespace {

// The separator depends on whether the address already holds a question mark: "p" gets "?uid=1",
// "p?x=2" gets "&uid=1". An empty query adds no separator at all, while an empty address still
// gets its question mark.
TEST(AppendUrlQuery, JoinsWithQuestionMarkOrAmpersand) {
  EXPECT_EQ(AppendUrlQuery("http://a.com/p", "uid=1"), "http://a.com/p?uid=1");
  EXPECT_EQ(AppendUrlQuery("http://a.com/p?x=2", "uid=1"), "http://a.com/p?x=2&uid=1");
  EXPECT_EQ(AppendUrlQuery("http://a.com/p?x=2", ""), "http://a.com/p?x=2");
  EXPECT_EQ(AppendUrlQuery("", "uid=1"), "?uid=1");
}

// The scheme tests ignore case and need the colon, so bare "vqnold" matches none of them. The
// blank test compares the whole address, which is why "about:blank#x" fails it.
TEST(HtmlLink, SchemesAreTestedOnTheirFirstLettersInAnyCase) {
  struct Case {
    const char* url;
    int old_, new_, blank, http, app;
    const char* http_form;
  };
  // The last column is the address with everything before its first colon replaced by "http":
  // "VqnApp:run" becomes "http:run", and an address without a colon shrinks to "http".
  const Case cases[] = {
      {"vqnold://a.com/x", 1, 0, 0, 0, 0, "http://a.com/x"},
      {"VQNOLD://a.com/x", 1, 0, 0, 0, 0, "http://a.com/x"},
      {"vqnnew://a.com/y?z=1", 0, 1, 0, 0, 0, "http://a.com/y?z=1"},
      {"VqnApp:run", 0, 0, 0, 0, 1, "http:run"},
      {"http://a.com/", 0, 0, 0, 1, 0, "http://a.com/"},
      {"https://a.com/", 0, 0, 0, 0, 0, "http://a.com/"},
      {"about:blank", 0, 0, 1, 0, 0, "http:blank"},
      {"ABOUT:BLANK", 0, 0, 1, 0, 0, "http:BLANK"},
      {"about:blank#x", 0, 0, 0, 0, 0, "http:blank#x"},
      {"vqnold", 0, 0, 0, 0, 0, "http"},
      {"", 0, 0, 0, 0, 0, "http"},
  };
  for (const Case& c : cases) {
    // The link can live on the stack here because Post returns 0 without an owner, so nothing
    // takes the pointer over.
    CHtmlLink link(nullptr, c.url);
    EXPECT_EQ(link.IsOldScheme(), c.old_) << c.url;
    EXPECT_EQ(link.IsNewScheme(), c.new_) << c.url;
    EXPECT_EQ(link.IsBlank(), c.blank) << c.url;
    EXPECT_EQ(link.IsHttp(), c.http) << c.url;
    EXPECT_EQ(link.IsAppScheme(), c.app) << c.url;
    EXPECT_EQ(link.ToHttp(), c.http_form) << c.url;
    EXPECT_EQ(link.Post(), 0) << c.url;  // no owner to carry it
  }
}

class LinkActions : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory per test name keeps tests that run at the same time from overwriting each
    // other's domain list.
    const auto dir = std::filesystem::path(ZORP_BINARY_DIR) / "tests" /
                     ("html_link_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
    const std::string list = (dir / "domain.dat").string();
    // A fatal failure here also skips the test body, so no test runs against a control without its
    // list.
    ASSERT_TRUE(WriteDomainList(list, DefaultDomainListKey(), {"example.com"}));
    ctrl_.SetDomainListFile(list);
    ctrl_.SetLinkActions(&recorder_);
  }
  // Runs what the control posted to itself.
  void Deliver() {
    // Stops as soon as no link is pending; the limit of 20 rounds keeps a lost message from
    // hanging the test.
    for (int i = 0; i < 20 && ctrl_.PendingLinkCount(); ++i) platform::PumpOnce(1);
  }
  CAdvertHtmlCtrl ctrl_;
  LinkRecorder recorder_;
};

TEST_F(LinkActions, NewSchemeOpensOutsideSignedOnlyForListedHosts) {
  struct Case {
    const char* url;
    bool offline;
    const char* opened;
    bool sign;
  };
  const Case cases[] = {
      {"vqnnew://www.example.com/shop", false, "http://www.example.com/shop", true},
      {"vqnnew://www.example.com/shop", true, "http://www.example.com/shop", false},
      {"vqnnew://evil.org/steal", false, "http://evil.org/steal", false},
      {"vqnnew://example.com@evil.org/", false, "http://example.com@evil.org/", false},
      {"vqnnew://evil.org/?example.com", false, "http://evil.org/?example.com", false},
  };
  for (const Case& c : cases) {
    // The recorder is shared by all cases, so it is emptied for calls[0] to belong to this one.
    recorder_.calls.clear();
    recorder_.offline = c.offline;
    CHtmlLink link(&ctrl_, c.url);
    EXPECT_EQ(link.Execute(), 1);
    ASSERT_EQ(recorder_.calls.size(), 1u) << c.url;
    EXPECT_EQ(recorder_.calls[0].what, "open");
    EXPECT_EQ(recorder_.calls[0].url, c.opened);
    EXPECT_EQ(recorder_.calls[0].sign, c.sign) << c.url;
  }
}

TEST_F(LinkActions, OldSchemeSignsForTheViewAndOtherSchemesDoNothing) {
  CHtmlLink old(&ctrl_, "vqnold://ads.example.com/a?b=1");
  old.Execute();
  ASSERT_EQ(recorder_.calls.size(), 1u);
  EXPECT_EQ(recorder_.calls[0].what, "sign");
  EXPECT_EQ(recorder_.calls[0].url, "http://ads.example.com/a?b=1");
  EXPECT_TRUE(recorder_.calls[0].sign);
  recorder_.calls.clear();
  // An unlisted host is still passed on to the view, only without the signature.
  CHtmlLink other(&ctrl_, "vqnold://other.org/");
  other.Execute();
  ASSERT_EQ(recorder_.calls.size(), 1u);
  EXPECT_FALSE(recorder_.calls[0].sign);
  recorder_.calls.clear();
  // Execute returns 1 for these too, so only the empty recorder shows that nothing was done, even
  // for a plain link to a listed host.
  for (const char* url : {"vqnapp:x", "http://example.com/", "about:blank"}) {
    CHtmlLink link(&ctrl_, url);
    EXPECT_EQ(link.Execute(), 1);
  }
  EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(LinkActions, PostedLinksRunAfterTheQuestionAndDieWithTheControl) {
  // On the heap, because a successful Post hands the link to the control; the test must not delete
  // it.
  auto* link = new CHtmlLink(&ctrl_, "vqnnew://example.com/p");
  ASSERT_EQ(link->Post(), 1);
  EXPECT_TRUE(recorder_.calls.empty());  // not before the message arrives
  Deliver();
  ASSERT_EQ(recorder_.calls.size(), 1u);
  EXPECT_EQ(ctrl_.PendingLinkCount(), 0u);
  // A message with an address the control never posted is ignored.
  CHtmlLink stranger(&ctrl_, "vqnnew://example.com/q");
  // The control has to compare the address with its pending links: using this one would add a
  // second call, and freeing it would free a stack object.
  platform::PostWindowMessage(ctrl_.GetHandle(), WM_HTML_LINK, reinterpret_cast<std::intptr_t>(&stranger), 0);
  platform::PumpOnce(1);
  EXPECT_EQ(recorder_.calls.size(), 1u);
  {
    CAdvertHtmlCtrl shortLived;
    shortLived.SetLinkActions(&recorder_);
    ASSERT_EQ((new CHtmlLink(&shortLived, "vqnnew://example.com/r"))->Post(), 1);
  }  // the pending link is freed with its control (the sanitizer checks)
  // Gives a message left in the queue its chance to arrive after the control is gone; the count
  // stays at 1.
  platform::PumpOnce(1);
  EXPECT_EQ(recorder_.calls.size(), 1u);
}

TEST_F(LinkActions, SchemeNavigationsAreCancelledAndFailurePagesNoticed) {
  int cancel = 0;
  ctrl_.OnBeforeNavigate2("vqnnew://example.com/p", 0, "", {}, "", &cancel);
  EXPECT_EQ(cancel, 1);
  cancel = 0;
  // The engine's own page for a cancelled navigation marks the load as failed, and the mark
  // outlasts the document-complete call that follows.
  ctrl_.OnBeforeNavigate2("res://browser/NAVCANCL.htm", 0, "", {}, "", &cancel);
  EXPECT_EQ(ctrl_.IsLoadFailed(), 1);
  ctrl_.OnDocumentComplete("http://example.com/");
  EXPECT_EQ(ctrl_.IsLoaded(), 0);  // a failed load is never "loaded"
  // A new control is needed since the failure mark on the fixture's one would hide the result.
  // Blank and empty addresses do not count as a load.
  CAdvertHtmlCtrl fresh;
  fresh.OnDocumentComplete("about:blank");
  fresh.OnDocumentComplete("");
  EXPECT_EQ(fresh.IsLoaded(), 0);
  fresh.OnDocumentComplete("http://example.com/");
  EXPECT_EQ(fresh.IsLoaded(), 1);
  // Starts as true so that the check below proves the sink wrote false itself.
  bool errorCancel = true;
  fresh.NavigateErrorSink("http://example.com/x", "", 404, &errorCancel);
  EXPECT_FALSE(errorCancel);  // the engine shows its error page
  EXPECT_EQ(fresh.IsLoadFailed(), 1);
}

}  // namespace
