/*
 * Runs exports against a stub server and checks the multipart form that arrives, the outcome for
 * each sort of reply, and the refusal of bad input. A test sets the server's answer, starts an
 * export through the fixture and polls until the callback has recorded its outcome. The account
 * object is shared by the whole process, so tokens set by one test are cleared before the next.
 */
#include "utils/export/ExportService.h"

#include "testing/MultipartParts.h"
#include "utils/account/AccountTestFixture.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Platform = ExportService::Platform;

constexpr const char* kEndpoint = "/api/resources.php";
const std::string kXml = "<Quillmoor3D formatVersion=\"2\"/>";

// Ties the export service to the stub server and turns its callback into an Outcome that a test
// can wait for.
class ExportServiceTest : public HttpClientTest {
 protected:
  ServiceAt service{server.baseUrl()};
  // Lends out the fixture's client: the empty deleter leaves ownership with the fixture, which
  // would otherwise see its client deleted twice.
  std::shared_ptr<MyHttpClient> shared{client.get(), [](MyHttpClient*) {}};
  AuthenticationManager& account = AuthenticationManager::getInstance();

  // The account is a singleton; a token left in it would add a part to the forms of later tests.
  void TearDown() override {
    account.dropSession();
    account.clearSavedToken();
  }

  std::shared_ptr<Outcome> exportGame(Platform platform, const ExportService::Options& options = {},
                                      const std::string& appName = "My Game", const std::string& xml = kXml) {
    // Shared with the callback, which may run after this function has returned.
    auto outcome = std::make_shared<Outcome>();
    ExportService::exportGame(shared, platform, appName, xml, options,
                              [outcome](bool success, const std::string& text) {
                                ++outcome->calls;
                                outcome->success = success;
                                outcome->message = text;
                              });
    return outcome;
  }
  // Waits for the first call and then checks that there was exactly one, so a double report fails
  // every test that comes through here.
  Outcome await(const std::shared_ptr<Outcome>& outcome) {
    EXPECT_TRUE(pollUntil([&] { return outcome->calls > 0; })) << "no callback";
    EXPECT_EQ(outcome->calls, 1);
    return *outcome;
  }
  void serviceAnswers(int status, const std::string& body) {
    server.replaceReplies("POST", kEndpoint, StubReply::text(status, body));
  }
  Outcome replyGives(int status, const std::string& body) {
    serviceAnswers(status, body);
    return await(exportGame(Platform::web));
  }
  // Needs a request to have arrived, because back() of an empty list is undefined.
  std::vector<MultipartPart> lastParts() const { return multipartPartsOf(server.requests().back()); }
};

}  // namespace

TEST_F(ExportServiceTest, partsFollowInTheirOrderWithEachPlatformsRows) {
  struct Case {
    Platform platform;
    ExportService::Options options;
    // The rows expected after the five common parts, in order.
    std::vector<std::pair<std::string, std::string>> added;
  };
  ExportService::Options zip;
  ExportService::Options installer;
  installer.windowsFormat = 1;
  installer.versionName = "3.1";
  installer.desktopShortcut = false;
  ExportService::Options oddWindows;
  // Neither 0 nor 1: must be treated as the ZIP folder. The Android format 9 below likewise means
  // APK.
  oddWindows.windowsFormat = 7;
  ExportService::Options aab;
  aab.androidFormat = 1;
  // A negative version code is sent as it stands, with no range check.
  aab.versionCode = -5;
  aab.versionName = "2.0";
  ExportService::Options oddAndroid;
  oddAndroid.androidFormat = 9;
  oddAndroid.versionCode = 0;
  oddAndroid.fullScreen = true;
  // The web and mac cases carry installer and AAB settings, which must not leak into their forms.
  const std::vector<Case> cases = {
      {Platform::win, zip, {{"win_format", "zip"}}},
      {Platform::win, installer, {{"win_format", "installer"}, {"version_name", "3.1"}, {"win_desktop_shortcut", "0"}}},
      {Platform::win, oddWindows, {{"win_format", "zip"}}},
      {Platform::android, aab, {{"android_format", "aab"}, {"version_code", "-5"}, {"version_name", "2.0"}}},
      {Platform::android, oddAndroid, {{"android_format", "apk"}, {"version_code", "0"}, {"version_name", "1.0"}}},
      {Platform::web, installer, {}},
      {Platform::mac, aab, {}},
  };
  serviceAnswers(200, R"({"success":true,"downloadUrl":"https://cdn.example.com/x.zip"})");
  for (const Case& c : cases) {
    const Outcome outcome = await(exportGame(c.platform, c.options));
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.message, "https://cdn.example.com/x.zip");
    const std::vector<MultipartPart> parts = lastParts();
    std::vector<std::pair<std::string, std::string>> expected = {
        {"action", "exportGame"},
        {"platform", ExportService::platformTag(c.platform)},
        {"app_name", "My Game"},
        {"full_screen", c.options.fullScreen ? "1" : "0"},
        {"xml", kXml}};
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    // Names and values are compared as one ordered list, so a missing, extra or moved part fails
    // as well as a wrong value.
    std::vector<std::pair<std::string, std::string>> sent;
    for (const MultipartPart& part : parts) sent.emplace_back(part.name, part.value);
    EXPECT_EQ(sent, expected) << ExportService::platformTag(c.platform);
    // Stops the test before index 4, the XML part, is read from a shorter list.
    ASSERT_GE(parts.size(), 5u);
    EXPECT_EQ(parts[4].filename, "project.xml");
    EXPECT_EQ(parts[4].contentType, "application/xml");
  }
  // One past android, which is 3, so no case of the switch applies.
  EXPECT_STREQ(ExportService::platformTag(static_cast<Platform>(4)), "");
}

TEST_F(ExportServiceTest, eachPlatformHasTheLabelTheUserReads) {
  EXPECT_STREQ(ExportService::platformLabel(Platform::win), "Windows");
  EXPECT_STREQ(ExportService::platformLabel(Platform::mac), "macOS");
  EXPECT_STREQ(ExportService::platformLabel(Platform::web), "Web");
  EXPECT_STREQ(ExportService::platformLabel(Platform::android), "Android");
  EXPECT_STREQ(ExportService::platformLabel(static_cast<Platform>(4)), "Unknown");
}

TEST_F(ExportServiceTest, theTokenAndIconGoBeforeThePlatformsParts) {
  serviceAnswers(200, R"({"success":true,"downloadUrl":"https://cdn.example.com/x.zip"})");
  account.saveToken("saved-token", nowSeconds() + 3600, nowSeconds() + 1800);
  ExportService::Options options;
  // Contains a zero byte, to show that the icon travels as binary data and not as a C string.
  options.iconJpeg = {0xFF, 0xD8, 0x00, 0xFF, 0xD9};
  await(exportGame(Platform::android, options));
  std::vector<MultipartPart> parts = lastParts();
  EXPECT_EQ(multipartNamesOf(parts),
            (std::vector<std::string>{"action", "platform", "app_name", "full_screen", "xml", "token", "icon",
                                      "android_format", "version_code", "version_name"}));
  EXPECT_EQ(parts[5].value, "saved-token") << "without a session the saved token is sent";
  EXPECT_EQ(parts[6].filename, "icon.jpg");
  EXPECT_EQ(parts[6].contentType, "image/jpeg");
  // The length 5 is needed: without it the string would end at the zero, after two bytes.
  EXPECT_EQ(parts[6].value, std::string("\xFF\xD8\x00\xFF\xD9", 5));

  // With a session in place its token is the one that must be sent.
  signInThroughBrowser(account, "session-token", "user");
  await(exportGame(Platform::web));
  parts = lastParts();
  // Five common parts and the token; default options carry no icon, and web has no rows of its
  // own.
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[5].value, "session-token");

  // Both have to go, since an export without a session falls back to the saved token.
  account.dropSession();
  account.clearSavedToken();
  await(exportGame(Platform::web));
  EXPECT_EQ(multipartNamesOf(lastParts()),
            (std::vector<std::string>{"action", "platform", "app_name", "full_screen", "xml"}));
  EXPECT_EQ(server.requests().back().header("Authorization"), "");
}

TEST_F(ExportServiceTest, failedRepliesGiveTheirSentences) {
  EXPECT_EQ(replyGives(401, "no").message, "Please log in to export your game.");
  EXPECT_EQ(replyGives(429, "slow").message, "Too many exports \xE2\x80\x94 please wait a minute and try again.");
  // The two sides of the limit: 4095 bytes are quoted in full, one more and the body is dropped.
  EXPECT_EQ(replyGives(500, std::string(4095, 'b')).message, "Export request failed (HTTP 500): " + std::string(4095, 'b'));
  EXPECT_EQ(replyGives(500, std::string(4096, 'b')).message, "Export request failed (HTTP 500)");
  EXPECT_EQ(replyGives(503, "").message, "Export request failed (HTTP 503)");
  EXPECT_EQ(server.requestCount(), 5u) << "no retries";
  EXPECT_TRUE(ogre.log().contains("ExportService: Please log in to export your game."));
}

TEST_F(ExportServiceTest, repliesAreReadForTheirDownloadUrlOrError) {
  struct Case {
    std::string body;
    bool success;
    std::string text;
  };
  const std::string base = server.baseUrl();
  // The javascript case uses the raw string delimiter j because its text contains a closing
  // bracket followed by a quote, which would end a plain raw string early. The upper-case HTTPS
  // URL is accepted and returned unchanged.
  const std::vector<Case> cases = {
      {R"({"success":true,"downloadUrl":"/dl/x.zip"})", true, base + "/dl/x.zip"},
      {R"({"success":true,"downloadUrl":"http://cdn.example.com/a b"})", false, "Server did not return a download URL"},
      {R"({"success":true,"downloadUrl":"HTTPS://cdn.example.com/x.zip"})", true, "HTTPS://cdn.example.com/x.zip"},
      {R"({"success":true,"downloadUrl":"file:///etc/passwd"})", false, "Server did not return a download URL"},
      {R"j({"success":true,"downloadUrl":"javascript:alert(1)"})j", false, "Server did not return a download URL"},
      {R"({"success":true,"downloadUrl":"https:///x"})", false, "Server did not return a download URL"},
      {R"({"success":true,"downloadUrl":""})", false, "Server did not return a download URL"},
      {R"({"success":true})", false, "Server did not return a download URL"},
      {R"({"success":false,"error":"Quota reached"})", false, "Quota reached"},
      {R"({"success":false})", false, "Server reported failure"},
      {R"({"error":"Busy"})", false, "Busy"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = replyGives(200, c.body);
    EXPECT_EQ(outcome.success, c.success) << c.body;
    EXPECT_EQ(outcome.message, c.text) << c.body;
  }
  // The relative path is logged with the server's base in front, in the same form as the callback
  // gets it.
  EXPECT_TRUE(ogre.log().contains("ExportService: export ready \xE2\x80\x94 platform=web, url=" + base + "/dl/x.zip"));
  EXPECT_TRUE(ogre.log().contains("ExportService: server error: Quota reached"));
}

TEST_F(ExportServiceTest, repliesOfTheWrongShapeCannotBeParsed) {
  // The bodies fail at different steps: "yes" is no boolean, "[true]" has no keys, the third is no
  // JSON at all, and the last two hold values that are not strings.
  for (const std::string body : {R"({"success":"yes"})", "[true]", "not json", R"({"success":true,"downloadUrl":7})",
                                 R"({"success":false,"error":false})"}) {
    const Outcome outcome = replyGives(200, body);
    EXPECT_FALSE(outcome.success) << body;
    // Only the start is compared; what follows is the JSON library's own wording.
    EXPECT_EQ(outcome.message.rfind("Failed to parse server response: [json.exception.", 0), 0u)
        << body << ": " << outcome.message;
  }
}

TEST_F(ExportServiceTest, badInputIsReportedAtOnceWithoutARequest) {
  struct Case {
    std::string appName;
    std::string xml;
    std::string sentence;
  };
  const std::string invalidName = "Invalid app name (cannot contain '/', '\\', or '..')";
  // The first case has both an empty name and empty XML, and shows that the name is judged first.
  const std::vector<Case> cases = {
      {"", "", invalidName},          {"a..b", kXml, invalidName}, {"a/b", kXml, invalidName},
      {"a\\b", kXml, invalidName},    {"..", kXml, invalidName},   {"Game", "", "Project XML is empty"},
  };
  for (const Case& c : cases) {
    const auto outcome = exportGame(Platform::win, {}, c.appName, c.xml);
    // Checked without polling: the callback must already have run when exportGame returns.
    EXPECT_EQ(outcome->calls, 1) << c.appName;
    EXPECT_EQ(outcome->message, c.sentence) << c.appName;
  }
  auto outcome = std::make_shared<Outcome>();
  // Called directly because the fixture's helper passes its own client.
  ExportService::exportGame(nullptr, Platform::win, "Game", kXml, {}, [outcome](bool, const std::string& text) {
    ++outcome->calls;
    outcome->message = text;
  });
  EXPECT_EQ(outcome->message, "HTTP client not initialized");
  EXPECT_EQ(server.requestCount(), 0u);

  serviceAnswers(200, R"({"success":true,"downloadUrl":"https://cdn.example.com/x.zip"})");
  EXPECT_TRUE(await(exportGame(Platform::win, {}, ".")).success) << "one dot is a name";
  ExportService::exportGame(shared, Platform::win, "Game", kXml, {}, {});
  // Two requests: the export named "." and this one, which has no callback to wait for.
  EXPECT_TRUE(pollUntil([&] { return server.requestCount() == 2 && !client->hasActiveRequests(); }))
      << "an empty callback still sends";
}
