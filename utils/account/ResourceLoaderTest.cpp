/*
 * Drives a ResourceLoader against a stub HTTP server and checks both what it sends and what its
 * callback gets. The AccountTest base supplies the account, the server, the HTTP client and the
 * captured log. A test sets the server's handler, starts an operation with keepReply and polls in
 * awaitReply until the callback has run. Tables change the stub's answer between rows, so a row
 * must be awaited before the next one begins. The last two tests run all eight operations without
 * a client and with an unreachable service.
 */
#include "utils/account/ResourceLoader.h"

#include "testing/LoopbackPorts.h"
#include "testing/MultipartParts.h"
#include "utils/account/AccountTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// What one callback delivered. The count is kept so that a second call for the same request can be
// noticed.
struct Reply {
  int calls = 0;
  bool success = false;
  std::string data;
  std::string message;
};

class ResourceLoaderTest : public AccountTest {
 protected:
  // The base class is constructed before this member, so the account it refers to already exists.
  ResourceLoader loader{account};

  void SetUp() override {
    // The base set-up has to run before init takes the shared client.
    AccountTest::SetUp();
    loader.init(shared);
  }

  // Hands the account a finished login result directly, with no browser or network. update()
  // follows at once because the tests expect the token on their very next request.
  void signIn(const std::string& token) {
    AuthenticationManager::GoogleLoginResult result;
    result.success = true;
    result.token = token;
    account.deliverGoogleResult(result);
    account.update();
  }

  ResourceLoader::Callback keepReply(const std::shared_ptr<Reply>& reply) {
    // Holds the shared pointer by value, so a callback that comes late still writes to a live
    // Reply.
    return [reply](bool success, const std::string& data, const std::string& message) {
      ++reply->calls;
      reply->success = success;
      reply->data = data;
      reply->message = message;
    };
  }
  Reply awaitReply(const std::shared_ptr<Reply>& reply) {
    // EXPECT rather than ASSERT, since googletest's fatal checks cannot be used in a function that
    // returns a value. After a timeout the defaults come back and the test goes on.
    EXPECT_TRUE(pollUntil([&] { return reply->calls > 0; })) << "no reply";
    EXPECT_EQ(reply->calls, 1);
    return *reply;
  }
};

// Contains a newline of its own, so a load of this text alone also shows that the payload is not
// split at a line break unless it begins with '{'.
const std::string kXml = "<?xml version=\"1.0\"?>\n<Quillmoor3D/>";

// Each of the loader's eight operations once, all reporting to `note`.
void callEveryOperation(ResourceLoader& loader, const ResourceLoader::Callback& note) {
  loader.loadResource("1", note);
  // The name "n" turns up again in the failure text that the unreachable-service test expects.
  loader.loadResourceByName("n", "project", note);
  loader.listResources(note, "project");
  loader.saveResource("1", kXml, note, {}, "project", "");
  loader.createResource("n", kXml, note, {}, "project");
  loader.publishResource("1", kXml, "", "", "", false, false, note, {});
  loader.unpublishResource("1", note);
  loader.deleteResource("1", note);
}

}  // namespace

TEST_F(ResourceLoaderTest, loadedPayloadIsSplitIntoMetadataAndDocument) {
  struct Case {
    int status;
    std::string body;
    bool success;
    std::string data;
    std::string byIdMessage;
    std::string byNameMessage;
  };
  // "{}" has no newline and is judged as a document, while "{\"a\":1}\n" is split and leaves an
  // empty one. The 404 row carries good XML to show that the status decides before the body is
  // looked at.
  const std::vector<Case> cases = {
      {200, "{\"resource_name\":\"Demo\"}\n" + kXml, true, kXml, "{\"resource_name\":\"Demo\"}",
       "{\"resource_name\":\"Demo\"}"},
      {200, kXml, true, kXml, "", ""},
      {200, "<a>", true, "<a>", "", ""},
      {200, "{}", false, "", "Invalid XML format", "Invalid resource format"},
      {200, "{\"a\":1}\n", false, "", "Invalid XML format", "Invalid resource format"},
      {200, "<abc", false, "", "Invalid XML format", "Invalid resource format"},
      {204, "", false, "", "Server returned status 204 (isOk: true)", "Failed to load resource: My Game"},
      {404, kXml, false, "", "Server returned status 404 (isOk: false)", "Failed to load resource: My Game"},
  };
  StubReply current;
  // Captures by reference, so assigning `current` changes the answer without a new handler.
  server.setHandler([&](const StubRequest&) { return current; });
  for (const Case& c : cases) {
    current = StubReply::text(c.status, c.body);
    auto byId = std::make_shared<Reply>();
    // Each row is loaded by id and then by name, because the two differ in their failure texts.
    loader.loadResource("17", keepReply(byId));
    const Reply idReply = awaitReply(byId);
    EXPECT_EQ(idReply.success, c.success) << c.body;
    EXPECT_EQ(idReply.data, c.data) << c.body;
    EXPECT_EQ(idReply.message, c.byIdMessage) << c.body;
    auto byName = std::make_shared<Reply>();
    loader.loadResourceByName("My Game", "project", keepReply(byName));
    const Reply nameReply = awaitReply(byName);
    EXPECT_EQ(nameReply.success, c.success) << c.body;
    EXPECT_EQ(nameReply.message, c.byNameMessage) << c.body;
  }
}

TEST_F(ResourceLoaderTest, formValuesAreEncodedAndTheTokenComesLast) {
  // The space and the '&' would break the form body if the token were sent unencoded.
  signIn("tok en&1");
  // This is no XML document, so the two loads report failure; the outcome is ignored because only
  // the request matters here.
  server.setHandler([](const StubRequest&) { return StubReply::text(200, R"({"success":true})"); });
  const std::vector<std::pair<std::function<void(ResourceLoader::Callback)>, std::string>> cases = {
      {[&](auto done) { loader.loadResource("a&b=c", done); }, "action=getResource&id=a%26b%3Dc"},
      {[&](auto done) { loader.loadResourceByName("x y", "shader", done); },
       "action=getByName&name=x%20y&resource_type=shader"},
      {[&](auto done) { loader.listResources(done, "project"); }, "action=list&resource_type=project"},
      {[&](auto done) { loader.unpublishResource("a&b", done); }, "action=unpublishResource&id=a%26b"},
      {[&](auto done) { loader.deleteResource("9", done); }, "action=deleteResource&id=9"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto reply = std::make_shared<Reply>();
    cases[i].first(keepReply(reply));
    awaitReply(reply);
    // Each operation sends one request and is awaited, so request i belongs to case i.
    const StubRequest request = server.requests().at(i);
    EXPECT_EQ(request.path, "/api/resources.php");
    EXPECT_EQ(request.body, cases[i].second + "&token=tok%20en%261");
  }
  // The token must not reach the log, neither as given nor in its encoded form.
  EXPECT_FALSE(ogre.log().contains("tok en&1"));
  EXPECT_FALSE(ogre.log().contains("tok%20en%261"));
}

TEST_F(ResourceLoaderTest, savedTokenStandsInForAMissingSessionAndNoTokenSendsNone) {
  // The smallest body that a listing accepts.
  server.setHandler([](const StubRequest&) { return StubReply::text(200, "[]"); });
  auto without = std::make_shared<Reply>();
  loader.listResources(keepReply(without), "project");
  EXPECT_TRUE(awaitReply(without).success);
  // The body ends after the resource type, with no empty token field.
  EXPECT_EQ(server.requests().at(0).body, "action=list&resource_type=project");
  EXPECT_TRUE(ogre.log().contains("WARNING: No authentication token available"));

  // Nobody signs in during this test, so the session token stays empty and the saved one is picked
  // up by the next request.
  account.saveToken("saved-tok", 4102444800, 0);
  auto with = std::make_shared<Reply>();
  loader.listResources(keepReply(with), "project");
  awaitReply(with);
  EXPECT_EQ(server.requests().at(1).body, "action=list&resource_type=project&token=saved-tok");
}

TEST_F(ResourceLoaderTest, listRepliesAreCheckedForJsonLookingTextOnly) {
  struct Case {
    int status;
    std::string body;
    bool success;
    std::string message;
  };
  // The second row is not JSON but holds a '{', which is enough. The last one shows that a listing
  // reports the status and not the "error" text in the body.
  const std::vector<Case> cases = {
      {200, "[]", true, ""},
      {200, "garbage { here", true, ""},
      {200, "plain text", false, "Invalid JSON format"},
      {401, R"({"error":"Not logged in"})", false, "Server returned status 401"},
  };
  StubReply current;
  server.setHandler([&](const StubRequest&) { return current; });
  for (const Case& c : cases) {
    current = StubReply::text(c.status, c.body);
    auto reply = std::make_shared<Reply>();
    loader.listResources(keepReply(reply), "shader");
    const Reply result = awaitReply(reply);
    EXPECT_EQ(result.success, c.success) << c.body;
    // The body is passed on unchanged on success and withheld on failure.
    EXPECT_EQ(result.data, c.success ? c.body : "") << c.body;
    EXPECT_EQ(result.message, c.message) << c.body;
  }
}

TEST_F(ResourceLoaderTest, jsonRepliesOfWritingOperationsBecomeOneOutcome) {
  struct Case {
    int status;
    std::string body;
    bool success;
    std::string message;
  };
  // Wrongly typed keys and non-objects under status 200 count as invalid JSON, whereas a missing
  // "success" counts as a failure without a reason. Under other statuses the "error" text is used
  // only if it is a string; otherwise the status is named.
  const std::vector<Case> cases = {
      {200, R"({"success":true,"resource_id":"55"})", true, ""},
      {200, R"({"success":false})", false, "Unknown error"},
      {200, R"({"success":false,"error":"Quota exceeded"})", false, "Quota exceeded"},
      {200, R"({"success":"yes"})", false, "Invalid JSON response from server"},
      {200, R"({"success":false,"error":3})", false, "Invalid JSON response from server"},
      {200, R"([true])", false, "Invalid JSON response from server"},
      {200, "<html>", false, "Invalid JSON response from server"},
      {200, R"({})", false, "Unknown error"},
      {401, R"({"success":false,"error":"Not logged in"})", false, "Not logged in"},
      {401, R"({"error":5})", false, "Server returned status 401"},
      {500, "<html>oops</html>", false, "Server returned status 500"},
  };
  StubReply current;
  server.setHandler([&](const StubRequest&) { return current; });
  for (const Case& c : cases) {
    current = StubReply::text(c.status, c.body);
    // saveResource goes out as multipart and deleteResource as a form, so both senders are shown
    // to lead to the same outcomes.
    for (const bool multipart : {false, true}) {
      auto reply = std::make_shared<Reply>();
      if (multipart) {
        loader.saveResource("1", kXml, keepReply(reply), {}, "project", "");
      } else {
        loader.deleteResource("1", keepReply(reply));
      }
      const Reply result = awaitReply(reply);
      EXPECT_EQ(result.success, c.success) << c.body;
      EXPECT_EQ(result.data, c.success ? c.body : "") << c.body;
      EXPECT_EQ(result.message, c.message) << c.status << " " << c.body;
    }
  }
}

TEST_F(ResourceLoaderTest, multipartPartsComeInOrderWithOptionalPartsLeftOut) {
  signIn("tok");
  server.setHandler([](const StubRequest&) { return StubReply::text(200, R"({"success":true})"); });
  // The zero byte in the middle would cut the thumbnail to two bytes if it were handled as a C
  // string somewhere on the way.
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0x00, 0xFF, 0xD9};
  struct Case {
    std::function<void(ResourceLoader::Callback)> send;
    std::vector<std::string> names;
  };
  // The first two rows differ in the optional parts: name and thumbnail present, then both left
  // out. The publish row uses different values for its two flags, so swapping them would show.
  const std::vector<Case> cases = {
      {[&](auto done) { loader.saveResource("7", kXml, done, jpeg, "project", "New name"); },
       {"action", "id", "xml_content", "resource_type", "resource_name", "thumbnail", "token"}},
      {[&](auto done) { loader.saveResource("7", kXml, done, {}, "shader", ""); },
       {"action", "id", "xml_content", "resource_type", "token"}},
      {[&](auto done) { loader.createResource("Fresh", kXml, done, {}, "shader"); },
       {"action", "resource_name", "xml_content", "resource_type", "token"}},
      {[&](auto done) { loader.publishResource("7", kXml, "<assets/>", "A game", "3", true, false, done, jpeg); },
       {"action", "id", "xml_content", "assets_xml", "description", "category_id", "view_source", "is_public",
        "thumbnail", "token"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto reply = std::make_shared<Reply>();
    cases[i].send(keepReply(reply));
    // Stops the test at the first failure, because the part checks below rely on the request
    // having arrived.
    ASSERT_TRUE(awaitReply(reply).success);
    const auto parts = multipartPartsOf(server.requests().at(i));
    EXPECT_EQ(multipartNamesOf(parts), cases[i].names) << i;
    // Row 3 is the publish; creating shares the "saveResource" action with saving.
    EXPECT_EQ(parts.front().value, i == 3 ? "publishResource" : "saveResource");
    EXPECT_EQ(parts.back().value, "tok");
  }
  const auto saved = multipartPartsOf(server.requests().at(0));
  // The indexes follow the order of names in the first row: 2 is xml_content, 4 resource_name and
  // 5 thumbnail.
  EXPECT_EQ(saved[2].value, kXml);
  EXPECT_EQ(saved[4].value, "New name");
  EXPECT_EQ(saved[5].filename, "src.jpg");
  EXPECT_EQ(saved[5].contentType, "image/jpeg");
  // The length is given explicitly, as the constructor would otherwise stop at the zero byte.
  EXPECT_EQ(saved[5].value, std::string("\xFF\xD8\x00\xFF\xD9", 5));
  const auto published = multipartPartsOf(server.requests().at(3));
  // Part 6 is view_source, passed as true, and part 7 is is_public, passed as false.
  EXPECT_EQ(published[6].value, "1");
  EXPECT_EQ(published[7].value, "0");
  EXPECT_TRUE(ogre.log().contains("saveResource: id=7, type=project, xmlSize=" + std::to_string(kXml.size())));
  // Seven fields are four fixed ones plus name, thumbnail and token.
  EXPECT_TRUE(ogre.log().contains("postWithAuthMultipart: url=" + url("/api/resources.php") + ", hasToken=true, fields=7"));
  EXPECT_FALSE(ogre.log().contains("tok\n"));
}

TEST_F(ResourceLoaderTest, everyOperationBeforeInitReportsAtOnce) {
  // A second loader on the same account that init is not called on.
  ResourceLoader idle(account);
  std::vector<std::string> messages;
  const auto note = [&](bool success, const std::string& data, const std::string& message) {
    EXPECT_FALSE(success);
    EXPECT_EQ(data, "");
    messages.push_back(message);
  };
  callEveryOperation(idle, note);
  // Compared without any polling, which works because the callbacks run inside the calls
  // themselves.
  EXPECT_EQ(messages, std::vector<std::string>(8, "HTTP client not initialized"));
  EXPECT_EQ(server.requestCount(), 0u);
  // The multipart sender writes this line; the form operations report the missing client without
  // logging it.
  EXPECT_TRUE(ogre.log().contains("ERROR: postWithAuthMultipart - HTTP client not initialized"));
}

TEST_F(ResourceLoaderTest, everyOperationWithTheServiceDownSaysItCouldNotReachIt) {
  const RefusingPort down;
  const std::string nowhere = down.url();
  // A named object, so that it lasts through the polling below and not just for one statement.
  ServiceAt unreachable{nowhere};
  const std::string sentence = "Could not reach the service at " + nowhere;
  std::vector<std::string> messages;
  int answered = 0;
  const auto note = [&](bool success, const std::string&, const std::string& message) {
    EXPECT_FALSE(success);
    messages.push_back(message);
    // Counts replies from all operations together, since they may finish in any order.
    ++answered;
  };
  callEveryOperation(loader, note);
  // The reading operations retry first.
  ASSERT_TRUE(pollUntil([&] { return answered == 8; }, std::chrono::seconds(60))) << answered << " of 8 answered";
  std::vector<std::string> expected(8, sentence);
  // Loading by name is the one operation that puts its own prefix and the name before the
  // sentence. Its place in the list does not matter, as both lists are sorted.
  expected[0] = "Failed to load resource: n: " + sentence;
  // Writes ask for no retries and reads do, so the order of arrival differs from the order of the
  // calls.
  std::sort(messages.begin(), messages.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(messages, expected);
}
