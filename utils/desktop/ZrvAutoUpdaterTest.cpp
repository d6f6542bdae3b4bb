/*
 * Runs the updater against a local stub server and reads the results from two places: the log, and
 * the texts that the replaced notifier collects in shown. A test first lays out the replies, then
 * calls init, which already makes the first request, and then polls until the answers are handled.
 */
#include "utils/desktop/ZrvAutoUpdater.h"

#include "testing/LoopbackPorts.h"
#include "utils/net/HttpClientTestFixture.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Builds a feed from pairs of version and display version. The values go in unescaped, so they
// must not contain XML special characters.
std::string appcast(const std::vector<std::pair<std::string, std::string>>& versions) {
  std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>)";
  for (const auto& [version, shortVersion] : versions) {
    xml += "<item><title>Zorvane3D " + shortVersion + "</title><enclosure url=\"https://example.invalid/setup-" +
           version + ".exe\" sparkle:version=\"" + version + "\" sparkle:shortVersionString=\"" + shortVersion +
           "\" length=\"100\" type=\"application/octet-stream\"/></item>";
  }
  return xml + "</channel></rss>";
}

// The updater's state belongs to the process, not to a test, so each test has to set the notifier
// and clear everything again.
class ZrvAutoUpdaterTest : public HttpClientTest {
 protected:
  const std::string feedPath = "/updates/win/appcast.xml";
  std::vector<std::string> shown;

  void SetUp() override {
    ZrvAutoUpdater::setNotifier([this](const std::string& title, const std::string& text) {
      EXPECT_EQ(title, "Check for Updates");
      shown.push_back(text);
    });
  }
  // The notifier holds a pointer to this fixture and must be gone before the fixture is. cleanup
  // also makes answers still on their way harmless to the next test.
  void TearDown() override {
    ZrvAutoUpdater::cleanup();
    ZrvAutoUpdater::setNotifier({});
  }

  // Several replies for the feed are used up in the order they were added, one for each request.
  void serveFeed(StubReply reply) { server.reply("GET", feedPath, std::move(reply)); }
  void init() { ZrvAutoUpdater::init(*client, url(feedPath), "Zorvane3D", "2.2.1"); }
  // Polls until the feed has been asked for `count` times and answered.
  void awaitChecks(std::size_t count) {
    // Both conditions are needed: the server counts a request before the client has handled its
    // answer. The count covers the whole test, not just the latest check.
    ASSERT_TRUE(pollUntil([&] { return server.requestCount() >= count && !client->hasActiveRequests(); }));
  }
};

}  // namespace

TEST_F(ZrvAutoUpdaterTest, startupCheckLogsANewerVersionAndDownloadsNothing) {
  serveFeed(StubReply::text(200, appcast({{"2.2.0", "2.2.0"}, {"2.3.0.118", "2.3.0"}, {"2.2.1", "2.2.1"}})));
  init();
  awaitChecks(1);
  EXPECT_TRUE(ogre.log().contains("ZrvAutoUpdater: Zorvane3D 2.3.0 is available (running 2.2.1)"));
  EXPECT_TRUE(shown.empty()) << "the start-up check shows nothing";
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].path, feedPath);
}

TEST_F(ZrvAutoUpdaterTest, equalOrOlderVersionReportsNothing) {
  serveFeed(StubReply::text(200, appcast({{"2.2.0", "2.2.0"}, {"2.2.1", "2.2.1"}})));
  init();
  awaitChecks(1);
  EXPECT_FALSE(ogre.log().contains("is available"));
  EXPECT_FALSE(ogre.log().contains("Error in"));
  EXPECT_TRUE(shown.empty());
}

TEST_F(ZrvAutoUpdaterTest, checkOnDemandShowsEveryOutcome) {
  // This first reply goes to the silent check made by init, which is why five replies lead to only
  // four texts.
  serveFeed(StubReply::text(200, appcast({{"2.2.1", "2.2.1"}})));
  serveFeed(StubReply::text(200, appcast({{"2.2.1", "2.2.1"}})));
  serveFeed(StubReply::text(200, appcast({{"2.4", "2.4"}})));
  serveFeed(StubReply::text(404, "Not found"));
  serveFeed(StubReply::text(200, "<html>maintenance</html>"));
  init();
  awaitChecks(1);
  for (std::size_t check = 2; check <= 5; ++check) {
    ZrvAutoUpdater::checkForUpdatesManual();
    awaitChecks(check);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Zorvane3D 2.2.1 is up to date.",
                                             "Zorvane3D 2.4 is available. You are running 2.2.1.",
                                             "The update feed could not be read.",
                                             "The update feed could not be read."}));
  EXPECT_TRUE(ogre.log().contains("Error in ZrvAutoUpdater::checkForUpdates: HTTP 404 from " + url(feedPath)));
}

TEST_F(ZrvAutoUpdaterTest, aFeedNothingAnswersSaysTheServiceCouldNotBeReached) {
  const RefusingPort down;
  const std::string nowhere = down.url();
  ZrvAutoUpdater::init(*client, nowhere + feedPath, "Zorvane3D", "2.2.1");
  ASSERT_TRUE(pollUntil([&] { return !client->hasActiveRequests(); }));
  ZrvAutoUpdater::checkForUpdatesManual();
  // Waits for the text, not for a request count, because no request ever reaches the stub server.
  ASSERT_TRUE(pollUntil([&] { return !shown.empty(); }, std::chrono::seconds(30)));
  EXPECT_EQ(shown, std::vector<std::string>{"Could not reach the service at " + nowhere + "."});
  EXPECT_TRUE(ogre.log().contains("Error in ZrvAutoUpdater::checkForUpdates: Could not reach the service at " + nowhere));
}

TEST_F(ZrvAutoUpdaterTest, answerArrivingAfterCleanupIsIgnored) {
  serveFeed(StubReply::text(200, appcast({{"3.0", "3.0"}})));
  init();
  // Nothing has been polled yet, so the answer is still on its way when the generation changes.
  ZrvAutoUpdater::cleanup();
  awaitChecks(1);
  EXPECT_FALSE(ogre.log().contains("is available"));

  ZrvAutoUpdater::checkForUpdatesManual();
  EXPECT_EQ(shown, std::vector<std::string>{"Updates cannot be checked: no update feed is configured."});
  // The count stays at 1: without a client the manual check ends before it sends anything.
  EXPECT_EQ(server.requestCount(), 1u);
}
