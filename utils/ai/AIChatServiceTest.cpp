#include "utils/ai/AIChatService.h"

#include "utils/account/AccountTestFixture.h"
#include "utils/account/SavedSessionProbeRun.h"
#include "utils/ai/AiChatResponse.h"
#include "utils/ai/AiJson.h"
#include "utils/net/UrlUtils.h"
#include "utils/storage/DataPersist.h"

#include "testing/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The same path serves each action; the action is told apart by the first field of the form body.
constexpr const char* kAiPath = "/api/ai.php";

// What a chat callback reported.
struct ChatOutcome {
  // Stays 0 until a callback has run, which is what awaitCall waits for. A test that expects an
  // immediate answer checks it for 1 right after the call.
  int calls = 0;
  // Set by recordPoll alone; after recordChat it keeps its false.
  bool pending = false;
  bool ok = false;
  AiChatResponse response;
  std::string error;
};

// One record for two callback shapes, so the meaning of the two strings depends on the recorder
// that filled it.
struct KeyOutcome {
  int calls = 0;
  bool ok = false;
  std::string first;   // errorCode for setApiKey, key for ensurePlaintextKey
  std::string second;  // message for setApiKey, errorCode for ensurePlaintextKey
};

// The AI service on a client of its own, the service at a stand-in, in a
// temporary home. The service is the process's one instance: each test lets
// go of its client and clears its entries at the end.
class AiServiceTest : public HttpClientTest {
 protected:
  // Built from the base fixture's server, whose address is known before any member here is made.
  ServiceAt service{server.baseUrl()};
  // The base fixture owns the client, so this pointer has a deleter that does nothing. The service
  // can drop its share with init(nullptr) while the client lives on, and tests can still ask it
  // about active requests.
  std::shared_ptr<MyHttpClient> shared{client.get(), [](MyHttpClient*) {}};
  AIChatService& ai = AIChatService::getInstance();

  // init also moves a legacy key if one is stored. Tests of that move therefore store the old
  // entry first and call init a second time.
  void SetUp() override { ai.init(shared); }
  void TearDown() override {
    ai.clearAll();
    ai.init(nullptr);
  }

  // Writes behind the service's back, which lets a test plant entries the service would not write
  // itself, such as corrupt lists.
  static void store(const std::string& key, const std::string& value) { DataPersist::SavePersistText(key, value); }
  static bool stored(const std::string& key) { return DataPersist::DataExists(key); }
  // Gives an empty string for a missing entry as well as for an empty one; where the difference
  // matters, ask stored.
  static std::string read(const std::string& key) {
    std::string text;
    DataPersist::LoadPersistText(key, text);
    return text;
  }
  // A provider with a key reference, listed as configured.
  void configure(const std::string& id, const std::string& reference) {
    // The reference has to be there before the id is added, because an add rewrites the list
    // without ids that have no reference.
    store("zorvane3d_ai_token_" + id, reference);
    ai.addConfiguredProvider(id);
  }
  // A session token the service reads as the saved one.
  void signedIn(const std::string& token) {
    // The service is not handed this account object; it has to find the token in what was saved.
    // The expiry lies an hour ahead, so the token stays valid for the whole test.
    AuthenticationManager account;
    account.saveToken(token, nowSeconds() + 3600, 0);
  }

  // Every request from now on gets this reply.
  void serviceReplies(const StubReply& reply) {
    // The reply is captured by value, so the handler stays usable after the caller's local reply
    // is gone. It holds until the next call replaces it.
    server.setHandler([reply](const StubRequest&) { return reply; });
  }
  void serviceAnswers(int status, const std::string& body) { serviceReplies(StubReply::text(status, body)); }
  // The delay keeps a request in flight long enough for the test to clear, replace or release
  // something before the answer lands.
  void serviceAnswersLater(int status, const std::string& body, std::chrono::milliseconds delay) {
    StubReply reply = StubReply::text(status, body);
    reply.delay = delay;
    serviceReplies(reply);
  }
  std::vector<std::string> bodies() const {
    std::vector<std::string> all;
    for (const StubRequest& request : server.requests()) all.push_back(request.body);
    return all;
  }
  std::string lastBody() const {
    // Empty when nothing was sent, so a comparison with an expected body fails cleanly instead of
    // reading past the list.
    const auto all = bodies();
    return all.empty() ? std::string() : all.back();
  }

  // The recorders hold the outcome by shared pointer, so a callback that comes late still writes
  // to live memory even if the test has already returned.
  AIChatService::KeyCallback recordKey(const std::shared_ptr<KeyOutcome>& outcome) {
    return [outcome](bool ok, const std::string& first, const std::string& second) {
      ++outcome->calls;
      outcome->ok = ok;
      outcome->first = first;
      outcome->second = second;
    };
  }
  // Here the first string is the key and the second the error code, whereas recordKey gets the
  // code first and the message second.
  AIChatService::PlaintextKeyCallback recordPlain(const std::shared_ptr<KeyOutcome>& outcome) {
    return [outcome](bool ok, const std::string& key, const std::string& code) {
      ++outcome->calls;
      outcome->ok = ok;
      outcome->first = key;
      outcome->second = code;
    };
  }
  AIChatService::ChatCallback recordChat(const std::shared_ptr<ChatOutcome>& outcome) {
    return [outcome](bool ok, const AiChatResponse& response, const std::string& error) {
      ++outcome->calls;
      outcome->ok = ok;
      outcome->response = response;
      outcome->error = error;
    };
  }
  AIChatService::PollCallback recordPoll(const std::shared_ptr<ChatOutcome>& outcome) {
    return [outcome](bool pending, bool ok, const AiChatResponse& response, const std::string& error) {
      ++outcome->calls;
      outcome->pending = pending;
      outcome->ok = ok;
      outcome->response = response;
      outcome->error = error;
    };
  }
  // Returns a copy of the outcome. If the callback ran inside the call, the condition already
  // holds and there is no wait. On a timeout the failure is noted and the untouched record comes
  // back, so the test's later checks still run.
  template <class Outcome>
  Outcome awaitCall(const std::shared_ptr<Outcome>& outcome) {
    EXPECT_TRUE(pollUntil([&] { return outcome->calls > 0; })) << "no callback";
    return *outcome;
  }
  // The plain key, asked with the stand-in answering `status` and `body`.
  KeyOutcome fetchKey(const std::string& id, int status, const std::string& body) {
    // The handler set here stays in place for later requests. If the service already holds the key
    // in memory it answers from there, and status and body go unused.
    serviceAnswers(status, body);
    auto outcome = std::make_shared<KeyOutcome>();
    ai.ensurePlaintextKey(id, recordPlain(outcome));
    return awaitCall(outcome);
  }
  // Uses whatever reply was set before, unlike fetchKey and poll, which set their own. The other
  // seven text arguments are empty, so the body carries the message, an empty xml, an empty
  // history and the provider part.
  ChatOutcome send(const std::string& message = "hi") {
    auto outcome = std::make_shared<ChatOutcome>();
    ai.sendMessage("", "", message, "", "", "", "", "", recordChat(outcome));
    return awaitCall(outcome);
  }
  // Sets a 200 answer, then asks about the fixed job id "job-1", which the body checks rely on.
  ChatOutcome poll(const std::string& answer) {
    serviceAnswers(200, answer);
    auto outcome = std::make_shared<ChatOutcome>();
    ai.pollMessage("job-1", recordPoll(outcome));
    return awaitCall(outcome);
  }
  fs::path storeFolder() const { return DataPersist::getPersistDirectory(); }
  // The permission bits as a plain number, for comparison with octal values such as 0600u.
  static unsigned modeOf(const fs::path& path) { return static_cast<unsigned>(fs::status(path).permissions()); }
  std::vector<std::string> entriesWithPrefix(const std::string& prefix) const {
    std::vector<std::string> names;
    // Iterating over a folder that does not exist would throw; no folder simply means no entries.
    if (!fs::is_directory(storeFolder())) return names;
    for (const auto& entry : fs::directory_iterator(storeFolder())) {
      const std::string name = entry.path().filename().string();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }
};

// Well-formed JSON of exactly that many levels: a depth of 2 gives "[[]]". Failures with it
// therefore come from the depth limit and not from bad syntax.
std::string deeplyNested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

// ---- Stored entries ----

TEST_F(AiServiceTest, freshInstallHasNoProvidersDefaultPreferencesAndAnEmptyAutomaticList) {
  EXPECT_TRUE(ai.configuredProviders().empty());
  EXPECT_FALSE(ai.hasAnyKey());
  const AiPrefs prefs = ai.loadPrefs();
  EXPECT_TRUE(prefs.automatic);
  EXPECT_TRUE(prefs.allowTraining);
  EXPECT_FALSE(prefs.deepThink);
  EXPECT_TRUE(prefs.provider.empty() && prefs.model.empty() && prefs.effort.empty() && prefs.priority.empty());
  // "%5B%5D" is the encoded empty array; automatic mode sends the provider list even when it has
  // nothing in it.
  EXPECT_EQ(ai.buildProviderPostData(), "&mode=auto&providers=%5B%5D");
}

TEST_F(AiServiceTest, legacyKeyMovesToGeminiOnlyWhenGeminiHasNoReference) {
  struct Case {
    const char* name;
    // No value means the entry is not stored at all, while an empty string means it is stored and
    // empty. The second case depends on that difference.
    std::optional<std::string> legacy;
    std::optional<std::string> gemini;
    std::string expectedGemini;  // empty: no reference
    std::string expectedList;
    bool legacyLeft;
  };
  const std::vector<Case> cases = {
      {"legacy moves", "old-ref", std::nullopt, "old-ref", R"(["gemini"])", false},
      {"empty legacy is only deleted", "", std::nullopt, "", "", false},
      {"gemini reference wins", "old-ref", "new-ref", "new-ref", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the previous case left, including a legacy entry that stayed in place.
    ai.clearAll();
    if (c.legacy) store("zorvane3d_ai_token", *c.legacy);
    if (c.gemini) store("zorvane3d_ai_token_gemini", *c.gemini);
    // The move happens in init, so the entries have to be stored before this call.
    ai.init(shared);
    EXPECT_EQ(stored("zorvane3d_ai_token"), c.legacyLeft);
    EXPECT_EQ(read("zorvane3d_ai_token_gemini"), c.expectedGemini);
    // When the gemini reference wins, the list stays unwritten too: the test stored that reference
    // directly, and init does not list it.
    EXPECT_EQ(read("zorvane3d_ai_provider_ids"), c.expectedList);
    // The mode is checked only for a file the service wrote in the move. In the last case the test
    // itself wrote the reference.
    if (!c.legacyLeft && !c.expectedGemini.empty()) {
      EXPECT_EQ(modeOf(storeFolder() / "zorvane3d_ai_token_gemini"), 0600u);
    }
  }
}

TEST_F(AiServiceTest, aLegacyKeyWhoseMoveFailsIsKeptForTheNextStart) {
  // 4096 bytes against a limit of 1024 below, so the copy cannot be written in full. The old entry
  // is stored before the limit applies.
  const std::string legacy(4096, 'k');
  store("zorvane3d_ai_token", legacy);
  // The new reference cannot be written (as on a full disk); the child's
  // store is this test's folder.
  const std::optional<bool> kept = Testing::runUnderFileSizeLimit(1024, [this] {
    // The outcome is returned as one bool because this runs in a child process; the parent then
    // checks the files the child left behind.
    ai.init(shared);
    return stored("zorvane3d_ai_token") && !stored("zorvane3d_ai_token_gemini");
  });
  // No value would mean the child gave no answer, which says nothing about the key, so the test
  // stops here.
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(*kept) << "the old reference went before its replacement was stored";
  EXPECT_EQ(read("zorvane3d_ai_token"), legacy);
  // With room again, the next start moves it.
  ai.init(shared);
  EXPECT_FALSE(stored("zorvane3d_ai_token"));
  EXPECT_EQ(read("zorvane3d_ai_token_gemini"), legacy);
}

TEST_F(AiServiceTest, providerListStopsAtTheFirstEntryThatIsNotAnId) {
  store("zorvane3d_ai_token_A", "ra");
  store("zorvane3d_ai_token_B", "rb");
  // Reading takes "A", meets the number 5 and stops, so "B" is left out although its reference is
  // stored.
  store("zorvane3d_ai_provider_ids", R"(["A",5,"B"])");
  EXPECT_EQ(ai.configuredProviders(), std::vector<std::string>{"A"});
  // Unparsable text, an object, an empty entry and a list of 101 levels, one past the limit of
  // 100, all read as no providers.
  for (const std::string& list : std::vector<std::string>{"not json", R"({"A":1})", "", deeplyNested(101)}) {
    store("zorvane3d_ai_provider_ids", list);
    EXPECT_TRUE(ai.configuredProviders().empty()) << list.substr(0, 20);
  }
}

TEST_F(AiServiceTest, addingRewritesTheListWithoutIdsWhoseReferenceWentAndRemovingDropsTheId) {
  configure("A", "ra");
  configure("B", "rb");
  // Only the reference goes; the id "A" is still in the stored list at this point.
  DataPersist::DeletePersistData("zorvane3d_ai_token_A");
  // "B" is listed already. Adding it again drops "A", which has lost its reference, and must not
  // list "B" twice.
  ai.addConfiguredProvider("B");
  EXPECT_EQ(read("zorvane3d_ai_provider_ids"), R"(["B"])");
  ai.removeConfiguredProvider("B");
  // Removing the last id leaves an empty array in the entry and does not delete the entry.
  EXPECT_EQ(read("zorvane3d_ai_provider_ids"), "[]");
}

TEST_F(AiServiceTest, preferencesStopReadingAtTheFirstMemberOfTheWrongType) {
  // The service reads members in an order of its own: auto and provider come before the bad model
  // and are kept, the rest falls back to defaults. In sorted key order allow_training would come
  // before model, and its false would have been read.
  store("zorvane3d_ai_prefs",
        R"({"auto":false,"provider":"openai","model":3,"effort":"high","deep_think":true,"allow_training":false,)"
        R"("priority":["a"]})");
  const AiPrefs prefs = ai.loadPrefs();
  EXPECT_FALSE(prefs.automatic);
  EXPECT_EQ(prefs.provider, "openai");
  EXPECT_EQ(prefs.model, "");
  EXPECT_EQ(prefs.effort, "");
  EXPECT_FALSE(prefs.deepThink);
  EXPECT_TRUE(prefs.allowTraining);
  EXPECT_TRUE(prefs.priority.empty());

  // The array follows the same rule on a smaller scale: "a" and "b" are kept, the number ends the
  // reading, and "c" is lost.
  store("zorvane3d_ai_prefs", R"({"priority":["a","b",1,"c"]})");
  EXPECT_EQ(ai.loadPrefs().priority, (std::vector<std::string>{"a", "b"}));
  // Valid JSON that is not an object, plain text, and nesting past the limit each give the
  // defaults, of which automatic is true.
  for (const std::string& text : std::vector<std::string>{"[1]", "nonsense", deeplyNested(200)}) {
    store("zorvane3d_ai_prefs", text);
    EXPECT_TRUE(ai.loadPrefs().automatic);
  }
}

TEST_F(AiServiceTest, savedPreferencesAreSevenMembersInSortedKeyOrderAndReadBack) {
  // Defaults are written out in full, empty strings and the empty priority array included, so the
  // stored text has the same members whatever their values.
  ai.savePrefs(AiPrefs{});
  EXPECT_EQ(read("zorvane3d_ai_prefs"),
            R"({"allow_training":true,"auto":true,"deep_think":false,"effort":"","model":"","priority":[],"provider":""})");
  AiPrefs prefs;
  prefs.automatic = false;
  prefs.provider = "openai";
  prefs.model = "gpt";
  prefs.priority = {"b", "a"};
  prefs.effort = "low";
  prefs.deepThink = true;
  prefs.allowTraining = false;
  ai.savePrefs(prefs);
  EXPECT_EQ(read("zorvane3d_ai_prefs"),
            R"({"allow_training":false,"auto":false,"deep_think":true,"effort":"low","model":"gpt",)"
            R"("priority":["b","a"],"provider":"openai"})");
  const AiPrefs back = ai.loadPrefs();
  EXPECT_EQ(back.provider, "openai");
  EXPECT_EQ(back.priority, prefs.priority);
  EXPECT_FALSE(back.allowTraining);
}

TEST_F(AiServiceTest, providerPartFollowsThePreferences) {
  // Encodes the list the way the form body needs it, so the expected JSON below can stay readable.
  const auto providers = [](const std::string& json) { return "&providers=" + UrlUtils::urlEncode(json); };
  struct Case {
    const char* name;
    AiPrefs prefs;
    std::string expected;
  };
  AiPrefs fixed;
  fixed.automatic = false;
  fixed.provider = "B";
  fixed.model = "m 1";
  // Both variants are copies of the finished fixed preferences and differ from them in one field
  // each.
  AiPrefs fixedWithoutModel = fixed;
  fixedWithoutModel.model.clear();
  AiPrefs fixedWithoutReference = fixed;
  // "C" is never configured. With no reference to send, the fixed choice gives way to automatic
  // mode with the full list.
  fixedWithoutReference.provider = "C";
  AiPrefs prioritised;
  // "C" is skipped for want of a reference, the repeated "B" counts once, and "D" follows although
  // it is not named. The result is B, D.
  prioritised.priority = {"C", "B", "B"};
  // The model belongs to the fixed mode; the automatic part must not carry it.
  prioritised.model = "ignored";
  // Each of these differs from its default and so adds a field. The cases above keep the defaults
  // and their bodies have none of the three.
  AiPrefs options;
  options.effort = "very high";
  options.deepThink = true;
  options.allowTraining = false;
  // The object keys come out sorted, so ai_token stands before provider.
  const std::string both = R"([{"ai_token":"r/b","provider":"B"},{"ai_token":"rd","provider":"D"}])";
  const std::vector<Case> cases = {
      {"fixed", fixed, "&mode=fixed&provider=B&model=m%201&ai_token=r%2Fb"},
      {"fixed, default model", fixedWithoutModel, "&mode=fixed&provider=B&ai_token=r%2Fb"},
      {"fixed provider without reference", fixedWithoutReference, "&mode=auto" + providers(both)},
      {"priority C, B over configured B, D", prioritised, "&mode=auto" + providers(both)},
      {"options", options, "&mode=auto" + providers(both) + "&effort=very%20high&deep_think=1&allow_training=0"},
  };
  // The order of these two calls is the configured order, which decides where providers without a
  // priority go.
  configure("B", "r/b");
  configure("D", "rd");
  for (const Case& c : cases) {
    ai.savePrefs(c.prefs);
    EXPECT_EQ(ai.buildProviderPostData(), c.expected) << c.name;
  }
  // Naming "D" moves it ahead of "B", although "B" was configured first; "B" is still sent, after
  // it.
  AiPrefs priorityFirst;
  priorityFirst.priority = {"D"};
  ai.savePrefs(priorityFirst);
  EXPECT_EQ(ai.buildProviderPostData(),
            "&mode=auto" + providers(R"([{"ai_token":"rd","provider":"D"},{"ai_token":"r/b","provider":"B"}])"));
}

// ---- Keys ----

TEST_F(AiServiceTest, keyActionsAndCatalogueSendTheirFieldsWithTheSessionTokenLast) {
  // The round without a session comes first, because the loop signs in and never signs out.
  for (const std::string token : {"", "s tok"}) {
    SCOPED_TRACE(token);
    server.setHandler([](const StubRequest& request) {
      if (request.body.rfind("action=aiSetKey", 0) == 0) return StubReply::text(200, R"({"success":true,"ai_token":"ref/1"})");
      if (request.body.rfind("action=aiGetKey", 0) == 0) return StubReply::text(200, R"({"success":true,"api_key":"k"})");
      return StubReply::text(200, R"({"success":true,"providers":[]})");
    });
    if (!token.empty()) signedIn(token);
    const std::string tail = token.empty() ? "" : "&token=s%20tok";
    const std::size_t before = server.requestCount();

    auto set = std::make_shared<KeyOutcome>();
    ai.setApiKey("open ai", "sk-&1", recordKey(set));
    EXPECT_TRUE(awaitCall(set).ok);
    // Setting a key does not put it in memory: the plain key is still asked for, which is why
    // three requests are expected below.
    auto plain = std::make_shared<KeyOutcome>();
    ai.ensurePlaintextKey("open ai", recordPlain(plain));
    EXPECT_EQ(awaitCall(plain).first, "k");
    // Takes the ok flag itself, so a failed listing shows up as a timeout of the wait.
    bool listed = false;
    ai.fetchProviders([&listed](bool ok, const Json&, const std::string&) { listed = ok; });
    ASSERT_TRUE(pollUntil([&] { return listed; }));

    const auto all = bodies();
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(all.size(), before + 3);
    EXPECT_EQ(all[before], "action=aiSetKey&provider=open%20ai&api_key=sk-%261" + tail);
    EXPECT_EQ(all[before + 1], "action=aiGetKey&provider=open%20ai&ai_token=ref%2F1" + tail);
    EXPECT_EQ(all[before + 2], "action=aiProviders" + tail);
    for (const StubRequest& request : server.requests()) {
      EXPECT_EQ(request.path, kAiPath);
      EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    }
    // Drops this round's reference and remembered key so that the next one starts from nothing.
    ai.clearAll();
  }
}

TEST_F(AiServiceTest, keyReferencesArePrivateFilesAlsoWhenSetAgainOverAnOpenOne) {
  store("zorvane3d_ai_token_gemini", "old");
  // File and folder are opened up on purpose: writing over an existing entry must also narrow the
  // permissions it already had.
  fs::permissions(storeFolder() / "zorvane3d_ai_token_gemini", fs::perms(0644));
  fs::permissions(storeFolder(), fs::perms(0755));
  // The first round replaces the readable file, the second a file that is already private. The
  // provider must be listed once after both.
  for (const std::string reference : {"ref-1", "ref-2"}) {
    serviceAnswers(200, R"({"success":true,"ai_token":")" + reference + R"("})");
    auto outcome = std::make_shared<KeyOutcome>();
    ai.setApiKey("gemini", "key", recordKey(outcome));
    EXPECT_TRUE(awaitCall(outcome).ok);
    EXPECT_EQ(read("zorvane3d_ai_token_gemini"), reference);
    EXPECT_EQ(modeOf(storeFolder() / "zorvane3d_ai_token_gemini"), 0600u);
    EXPECT_EQ(modeOf(storeFolder()), 0700u);
    EXPECT_EQ(ai.configuredProviders(), std::vector<std::string>{"gemini"});
  }
}

TEST_F(AiServiceTest, setApiKeyFailuresStoreNothing) {
  struct Case {
    int status;
    std::string body;
    std::string code;
    std::string message;
  };
  // A success without a reference counts as a server error. A refusal passes on its own error and
  // detail, also with status 400. Anything unparsable, of the wrong type or nested too deeply
  // gives the same invalid_json pair.
  const std::vector<Case> cases = {
      {200, R"({"success":true})", "Server error", ""},
      {400, R"({"success":false,"error":"bad_key","detail":"rejected"})", "bad_key", "rejected"},
      {200, "<html>oops</html>", "invalid_json", "Invalid JSON response"},
      {200, R"({"success":"yes","ai_token":"r"})", "invalid_json", "Invalid JSON response"},
      {200, R"({"success":true,"ai_token":7})", "invalid_json", "Invalid JSON response"},
      {200, deeplyNested(100000), "invalid_json", "Invalid JSON response"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    serviceAnswers(c.status, c.body);
    auto outcome = std::make_shared<KeyOutcome>();
    ai.setApiKey("gemini", "key", recordKey(outcome));
    const KeyOutcome got = awaitCall(outcome);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.first, c.code);
    EXPECT_EQ(got.second, c.message);
    // Checked after each case, so a reference stored by one failure cannot hide behind the next.
    EXPECT_FALSE(stored("zorvane3d_ai_token_gemini"));
  }
  EXPECT_TRUE(ogre.log().contains("AIChatService::setApiKey: invalid JSON - "));
}

TEST_F(AiServiceTest, withoutClientKeyActionsFailAtOnce) {
  ai.init(nullptr);
  auto set = std::make_shared<KeyOutcome>();
  ai.setApiKey("gemini", "key", recordKey(set));
  // Checked without waiting: with no client the callback has to run before the call returns.
  EXPECT_EQ(set->calls, 1);
  EXPECT_EQ(set->first, "no_client");
  EXPECT_EQ(set->second, "HTTP client not initialized");
  // With a reference in place, the missing client is the only thing left to complain about;
  // without one, api_key_required would be a possible answer.
  configure("gemini", "ref");
  auto plain = std::make_shared<KeyOutcome>();
  ai.ensurePlaintextKey("gemini", recordPlain(plain));
  EXPECT_EQ(plain->second, "no_client");
  std::string error;
  ai.fetchProviders([&error](bool, const Json&, const std::string& e) { error = e; });
  EXPECT_EQ(error, "HTTP client not initialized");
  // Empty callbacks must be skipped on the failure path, as calling an empty std::function throws.
  ai.setApiKey("gemini", "key", {});
  ai.fetchProviders({});
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AiServiceTest, plainKeyIsAskedOnceUntilTheKeyIsSetAgainOrCleared) {
  configure("gemini", "ref");
  EXPECT_EQ(fetchKey("gemini", 200, R"({"success":true,"api_key":"k1"})").first, "k1");
  auto cached = std::make_shared<KeyOutcome>();
  ai.ensurePlaintextKey("gemini", recordPlain(cached));
  EXPECT_EQ(cached->calls, 1) << "answered from memory before returning";
  EXPECT_EQ(cached->first, "k1");
  // Two asks but one request, so the second answer came from memory.
  EXPECT_EQ(server.requestCount(), 1u);

  serviceAnswers(200, R"({"success":true,"ai_token":"ref2"})");
  auto set = std::make_shared<KeyOutcome>();
  ai.setApiKey("gemini", "k2", recordKey(set));
  ASSERT_TRUE(awaitCall(set).ok);
  // Setting the key dropped the remembered "k1". The service asks again, and the body below shows
  // it used the new reference.
  EXPECT_EQ(fetchKey("gemini", 200, R"({"success":true,"api_key":"k2"})").first, "k2");
  EXPECT_EQ(lastBody(), "action=aiGetKey&provider=gemini&ai_token=ref2");

  // Clearing one key removes its reference file, its id in the list and the remembered plain key.
  ai.clearKey("gemini");
  EXPECT_FALSE(stored("zorvane3d_ai_token_gemini"));
  EXPECT_EQ(read("zorvane3d_ai_provider_ids"), "[]");
  const std::size_t before = server.requestCount();
  auto cleared = std::make_shared<KeyOutcome>();
  ai.ensurePlaintextKey("gemini", recordPlain(cleared));
  // Read straight after the call: with no reference the service answers at once and sends nothing.
  EXPECT_EQ(cleared->second, "api_key_required");
  configure("gemini", "ref3");
  // A leftover "k2" in memory would be returned here instead of "k3".
  EXPECT_EQ(fetchKey("gemini", 200, R"({"success":true,"api_key":"k3"})").first, "k3");
  // Exactly one more request: the ask after the clearing sent none, this last one did.
  EXPECT_EQ(server.requestCount(), before + 1);
}

TEST_F(AiServiceTest, plainKeyFailuresGiveTheirCodes) {
  configure("gemini", "ref");
  struct Case {
    int status;
    std::string body;
    std::string code;
  };
  // The four busy statuses win over the body, even over the valid key sent with 503. Members of
  // the wrong type make the reply invalid, but a key of the wrong type counts as an invalid key. A
  // refusal gives its own error if it has one, and api_key_invalid otherwise.
  const std::vector<Case> cases = {
      {503, R"({"success":true,"api_key":"k"})", "server_busy"},
      {429, "", "server_busy"},
      {502, "", "server_busy"},
      {504, "", "server_busy"},
      {200, "not json", "invalid_response"},
      {200, "[]", "invalid_response"},
      {200, R"({"success":1,"api_key":"k"})", "invalid_response"},
      {200, R"({"success":false,"error":5})", "invalid_response"},
      {200, deeplyNested(100000), "invalid_response"},
      {200, R"({"success":false,"error":"ref_expired"})", "ref_expired"},
      {200, R"({"success":true,"api_key":7})", "api_key_invalid"},
      {401, R"({"success":false})", "api_key_invalid"},
  };
  // All cases use one provider id. This works because a failed ask leaves nothing in memory that
  // could answer the next one.
  for (const Case& c : cases) {
    const KeyOutcome got = fetchKey("gemini", c.status, c.body);
    EXPECT_FALSE(got.ok) << c.body.substr(0, 40);
    EXPECT_EQ(got.first, "");
    EXPECT_EQ(got.second, c.code) << c.status << " " << c.body.substr(0, 40);
  }
  // A connection closed without a reply reports the same code as a busy server.
  serviceReplies(StubReply::close());
  auto closed = std::make_shared<KeyOutcome>();
  ai.ensurePlaintextKey("gemini", recordPlain(closed));
  EXPECT_EQ(awaitCall(closed).second, "server_busy");
}

TEST_F(AiServiceTest, keyRepliesThatLandAfterSignOutStoreNothing) {
  configure("gemini", "ref");
  // The 300 ms leave time to clear the entries while this reply is still on its way.
  serviceAnswersLater(200, R"({"success":true,"api_key":"old-key"})", std::chrono::milliseconds(300));
  auto plain = std::make_shared<KeyOutcome>();
  ai.ensurePlaintextKey("gemini", recordPlain(plain));
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() >= 1; }));
  ai.clearAll();
  const KeyOutcome got = awaitCall(plain);
  // The reply itself was a success. Since the entries went in the meantime, it is reported as if
  // no key had been set.
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.first, "");
  EXPECT_EQ(got.second, "api_key_required");

  configure("gemini", "ref-next-user");
  serviceAnswers(200, R"({"success":true,"api_key":"next-key"})");
  // Had the late "old-key" been remembered, the service would return it here without asking.
  EXPECT_EQ(fetchKey("gemini", 200, R"({"success":true,"api_key":"next-key"})").first, "next-key")
      << "the old user's key was not kept";
  ai.clearAll();

  serviceAnswersLater(200, R"({"success":true,"ai_token":"late-ref"})", std::chrono::milliseconds(300));
  auto set = std::make_shared<KeyOutcome>();
  ai.setApiKey("openai", "key", recordKey(set));
  // The third request of the test: the old user's ask, the next user's ask, and now this set call.
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() >= 3; }));
  ai.clearAll();
  const KeyOutcome late = awaitCall(set);
  EXPECT_FALSE(late.ok);
  EXPECT_EQ(late.first, "cancelled");
  // Neither the reference nor the list may come back to life after clearing, even though the
  // service accepted the key.
  EXPECT_TRUE(entriesWithPrefix("zorvane3d_ai_token_").empty());
  EXPECT_FALSE(stored("zorvane3d_ai_provider_ids"));
}

TEST_F(AiServiceTest, aKeyReplyOvertakenByANewKeyIsAskedAgainWithTheNewReference) {
  configure("gemini", "ref-1");
  // The delay has to outlast the whole set call below, so that the old answer arrives after the
  // reference has changed.
  serviceAnswersLater(200, R"({"success":true,"api_key":"old-key"})", std::chrono::milliseconds(300));
  auto plain = std::make_shared<KeyOutcome>();
  ai.ensurePlaintextKey("gemini", recordPlain(plain));
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() >= 1; }));
  server.setHandler([](const StubRequest& request) {
    if (request.body.rfind("action=aiSetKey", 0) == 0) return StubReply::text(200, R"({"success":true,"ai_token":"ref-2"})");
    return StubReply::text(200, R"({"success":true,"api_key":"new-key"})");
  });
  auto set = std::make_shared<KeyOutcome>();
  ai.setApiKey("gemini", "new-key", recordKey(set));
  EXPECT_TRUE(awaitCall(set).ok);
  // The first caller gets the new key from its one ask. The sequence is a get with ref-1, a set,
  // the late "old-key" discarded, and a get with ref-2.
  EXPECT_EQ(awaitCall(plain).first, "new-key");
  EXPECT_EQ(lastBody(), "action=aiGetKey&provider=gemini&ai_token=ref-2");
}

TEST_F(AiServiceTest, clearAllRemovesEveryReferenceListedOrNotAndThePreferences) {
  // A good list, unparsable text, an object, and a list whose first entry is not an id. Clearing
  // must work the same in each case, so it cannot depend on the list being readable.
  for (const std::string list : {R"(["gemini","openai"])", "not json", R"({"gemini":1})", R"([7,"gemini"])"}) {
    SCOPED_TRACE(list);
    store("zorvane3d_ai_provider_ids", list);
    store("zorvane3d_ai_token_gemini", "ref-g");
    store("zorvane3d_ai_token_openai", "ref-o");
    // Appears in none of the lists, so it can only be found by looking at the stored entries
    // themselves.
    store("zorvane3d_ai_token_unlisted", "ref-u");
    store("zorvane3d_ai_prefs", R"({"auto":true})");
    store("zorvane3d_ai_token", "legacy");
    // An entry of another part of the program, which has to survive.
    store("zrvEditor/settings", "{}");
    ai.clearAll();
    EXPECT_TRUE(entriesWithPrefix("zorvane3d_ai_").empty());
    EXPECT_TRUE(stored("zrvEditor/settings"));
  }
}

TEST_F(AiServiceTest, anUnreadableListRewrittenByAnAddStillLeavesNoReferenceAfterClearAll) {
  configure("first", "r1");
  store("zorvane3d_ai_provider_ids", "corrupt");
  // The corrupt list reads as empty, so this add writes a list with "second" alone. The reference
  // of "first" stays stored but unlisted, and clearAll has to find it all the same.
  configure("second", "r2");
  EXPECT_EQ(ai.configuredProviders(), std::vector<std::string>{"second"});
  ai.clearAll();
  EXPECT_TRUE(entriesWithPrefix("zorvane3d_ai_token_").empty());
}

TEST_F(AiServiceTest, signingOutClearsTheAiEntriesThroughTheAccountsHook) {
  configure("gemini", "ref");
  store("zorvane3d_ai_prefs", "{}");
  // Puts the key in memory first, so that the last check can tell whether signing out forgot it.
  EXPECT_EQ(fetchKey("gemini", 200, R"({"success":true,"api_key":"k"})").first, "k");
  AuthenticationManager account;
  // The test never calls clearAll itself; the account's sign-out has to reach the AI service.
  account.logout();
  EXPECT_TRUE(entriesWithPrefix("zorvane3d_ai_").empty());
  auto plain = std::make_shared<KeyOutcome>();
  ai.ensurePlaintextKey("gemini", recordPlain(plain));
  EXPECT_EQ(plain->second, "api_key_required") << "the plain key went too";
}

TEST_F(AiServiceTest, noKeyReferenceOrTokenReachesTheLogAndNoKeyAFile) {
  // Three distinctive texts that would not turn up in a log or file by chance.
  const std::string key = "CANARY-KEY-7f3a";
  const std::string reference = "CANARY-REF-91c2";
  const std::string token = "CANARY-TOKEN-5d0e";
  signedIn(token);
  server.setHandler([&](const StubRequest& request) {
    if (request.body.rfind("action=aiSetKey", 0) == 0) {
      return StubReply::text(200, R"({"success":true,"ai_token":")" + reference + R"("})");
    }
    if (request.body.rfind("action=aiGetKey", 0) == 0) {
      return StubReply::text(200, R"({"success":true,"api_key":")" + key + R"("})");
    }
    // Other actions get an HTML error page. That sends the chat and the catalogue down the path
    // that logs a piece of the reply, the likeliest place for a leak.
    return StubReply::text(500, "<html>failure</html>");
  });
  auto set = std::make_shared<KeyOutcome>();
  ai.setApiKey("gemini", key, recordKey(set));
  ASSERT_TRUE(awaitCall(set).ok);
  auto plain = std::make_shared<KeyOutcome>();
  ai.ensurePlaintextKey("gemini", recordPlain(plain));
  ASSERT_EQ(awaitCall(plain).first, key);
  EXPECT_EQ(send().error, "Invalid JSON response");
  bool listed = false;
  // Sets the flag whatever the result, because this listing is expected to fail.
  ai.fetchProviders([&listed](bool, const Json&, const std::string&) { listed = true; });
  ASSERT_TRUE(pollUntil([&] { return listed; }));

  // With an empty log the search below would pass without having looked at anything.
  ASSERT_FALSE(ogre.log().lines().empty());
  for (const std::string& line : ogre.log().lines()) {
    for (const std::string& secret : {key, reference, token}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
  // Files are searched for the key alone, because the reference and the session token are stored
  // on disk by design.
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(key), std::string::npos) << entry.path();
  }
}

// ---- Catalogue ----

TEST_F(AiServiceTest, catalogueIsKeptFromTheLastSuccessfulListing) {
  serviceAnswers(200, R"({"success":true,"providers":[{"id":"gemini","adapter":"gemini"}]})");
  const Json listed = Json::parse(R"([{"id":"gemini","adapter":"gemini"}])");
  // There is no callback to wait for, so the catalogue itself is polled until it holds the list.
  ai.fetchProviders({});
  ASSERT_TRUE(pollUntil([&] { return ai.getProviderCatalogue() == listed; })) << "kept also without a callback";

  struct Case {
    std::string body;
    std::string error;
  };
  // An error in the reply is passed on; a success whose providers are missing or not an array is a
  // server error. The long HTML page is there for the check of the shortened log line below.
  const std::vector<Case> cases = {
      {R"({"success":false,"error":"busy"})", "busy"},
      {R"({"success":true,"providers":{}})", "Server error"},
      {R"({"success":true})", "Server error"},
      {"<html>" + std::string(500, 'x') + "</html>", "Invalid JSON response"},
      {R"({"success":"true"})", "Invalid JSON response"},
      {deeplyNested(100000), "Invalid JSON response"},
  };
  for (const Case& c : cases) {
    serviceAnswers(200, c.body);
    std::optional<std::string> error;
    // A starting value that is neither null nor an array, so the check proves that the callback
    // delivered an empty array.
    Json providers = "unset";
    ai.fetchProviders([&](bool ok, const Json& list, const std::string& e) {
      EXPECT_FALSE(ok);
      error = e;
      providers = list;
    });
    ASSERT_TRUE(pollUntil([&] { return error.has_value(); }));
    EXPECT_EQ(*error, c.error) << c.body.substr(0, 40);
    EXPECT_EQ(providers, Json::array());
    // A failed listing leaves the last good one in place.
    EXPECT_EQ(ai.getProviderCatalogue(), listed);
  }
  bool logged = false;
  for (const std::string& line : ogre.log().lines()) {
    if (line.rfind("AIChatService::fetchProviders: invalid JSON - <html>", 0) == 0) {
      logged = true;
      // The page is over 500 bytes long, so exactly 200 of them may follow the prefix.
      EXPECT_EQ(line.size(), std::string("AIChatService::fetchProviders: invalid JSON - ").size() + 200);
    }
  }
  EXPECT_TRUE(logged);
}

// ---- Reading replies ----

TEST(AiJsonParse, onlyNestingOutsideStringsCountsTowardsTheLimit) {
  // 600 opening brackets and braces, far past the limit, used only inside string values where they
  // must not count.
  const std::string deepText = std::string(300, '[') + std::string(300, '{');
  struct Case {
    std::string text;
    bool read;
  };
  // Depth is what is open at one moment, not the number of brackets: the third text has branches
  // of 1+99 and 1+1+98 levels, so it stays at 100. An escaped quote does not end a string, but a
  // quote after an escaped backslash does, so the brackets after it count: 1+99 is read, 1+100 is
  // not. Trailing commas, empty text and comments are refused.
  const std::vector<Case> cases = {
      {deeplyNested(100), true},
      {deeplyNested(101), false},
      {"[" + deeplyNested(99) + "," + R"({"a":)" + deeplyNested(98) + "}]", true},
      {R"({"reply":")" + deepText + R"("})", true},
      {R"({"reply":"a \" )" + deepText + R"(\\"})", true},
      {R"({"reply":"\\", "x": )" + deeplyNested(99) + "}", true},
      {R"({"reply":"\\", "x": )" + deeplyNested(100) + "}", false},
      {"[1,]", false},
      {"", false},
      {"[1] // note", false},
  };
  for (const Case& c : cases) {
    // Starts as a string so that the null after a failure is known to come from the parser.
    Json value = "unset";
    EXPECT_EQ(AiJson::parse(c.text, value), c.read) << c.text.substr(0, 60);
    if (!c.read) {
      EXPECT_TRUE(value.is_null());
    }
  }
}

// ---- Reply record ----

TEST(AiChatPayload, payloadsFillTheRecordAsTheServiceMeansThem) {
  struct Case {
    const char* name;
    std::string payload;
    bool ok;
    std::string error;
    std::string reply;
    bool malformed;
    std::string raw;
    std::string detail;
    Json changes;
    Json failures;
  };
  const Json failures = Json::parse(R"([{"provider":"a"}])");
  // nullptr stands for JSON null, the value of changes and failures when the payload has no usable
  // array. A wrongly typed reply becomes empty text without failing the turn, while a success that
  // is not a true boolean fails it. For model_malformed only the raw text is kept; for other
  // errors the detail and failures are kept instead.
  const std::vector<Case> cases = {
      {"plain reply", R"({"success":true,"reply":"Done"})", true, "", "Done", false, "", "", nullptr, nullptr},
      {"no reply member", R"({"success":true})", false, "Server error", "", false, "", "", nullptr, nullptr},
      {"success as a string", R"({"success":"true","reply":"x"})", false, "Server error", "", false, "", "", nullptr,
       nullptr},
      {"numeric reply", R"({"success":true,"reply":5})", true, "", "", false, "", "", nullptr, nullptr},
      {"changes not an array", R"({"success":true,"reply":"r","changes":{"a":1}})", true, "", "r", false, "", "",
       nullptr, nullptr},
      {"malformed model output",
       R"({"success":false,"error":"model_malformed","raw":"<x","detail":"d","failures":[1]})", false,
       "model_malformed", "", true, "<x", "", nullptr, nullptr},
      {"provider error", R"({"success":false,"error":"provider_error","detail":"quota","failures":[{"provider":"a"}]})",
       false, "provider_error", "", false, "", "quota", nullptr, failures},
      {"numeric error", R"({"success":false,"error":7})", false, "Server error", "", false, "", "", nullptr, nullptr},
      {"array payload", R"([{"success":true,"reply":"x"}])", false, "Server error", "", false, "", "", nullptr,
       nullptr},
      {"string payload", R"("reply")", false, "Server error", "", false, "", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AiChatResponse response;
    std::string error = "unset";
    EXPECT_EQ(AIChatService::parseAiChatPayload(Json::parse(c.payload), response, error), c.ok);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(response.reply, c.reply);
    EXPECT_EQ(response.malformed, c.malformed);
    EXPECT_EQ(response.raw, c.raw);
    EXPECT_EQ(response.detail, c.detail);
    EXPECT_EQ(response.changes, c.changes);
    EXPECT_EQ(response.failures, c.failures);
    // None of the payloads names these fields, so they must stay at their defaults.
    EXPECT_TRUE(response.conversationId.empty() && response.messageId.empty() && response.baseVersion.empty() &&
                response.summary.empty() && !response.conversationFull);
  }
}

TEST(AiChatPayload, aFullReplyFillsEveryFieldAndReplacesEarlierOnes) {
  AiChatResponse response;
  // Leftovers of an earlier turn. The payload has its own changes but no summary, so the one must
  // be replaced and the other emptied.
  response.summary = "earlier";
  response.changes = Json::array({1});
  std::string error;
  ASSERT_TRUE(AIChatService::parseAiChatPayload(
      Json::parse(R"({"success":true,"reply":"r","changes":[{"op":"add"}],"conversation_id":"c","message_id":"m",)"
                  R"("baseVersion":"v","conversationFull":true})"),
      response, error));
  EXPECT_EQ(response.changes, Json::parse(R"([{"op":"add"}])"));
  EXPECT_EQ(response.conversationId, "c");
  EXPECT_EQ(response.messageId, "m");
  EXPECT_EQ(response.baseVersion, "v");
  EXPECT_EQ(response.summary, "") << "overwritten also with an empty value";
  EXPECT_TRUE(response.conversationFull);
}

// ---- Relayed turns ----

TEST_F(AiServiceTest, relayedTurnBodiesLeaveOutEmptyOptionalFields) {
  // The xml and history fields are sent even without content, the first empty and the second as an
  // empty array. The remaining empty arguments leave no trace in the body.
  EXPECT_EQ(ai.buildChatPostData("aiChat", "", "", "hi there & more", "", "", "", "", ""),
            "action=aiChat&message=hi%20there%20%26%20more&xml=&history=%5B%5D&mode=auto&providers=%5B%5D");
  signedIn("tok");
  configure("B", "rb");
  AiPrefs prefs;
  prefs.effort = "low";
  ai.savePrefs(prefs);
  // With every argument filled, the body shows the full order. The session token comes after the
  // turn's own fields but before the provider part, unlike in the key actions, where it is last.
  EXPECT_EQ(ai.buildChatPostData("aiChatStart", "res 1", "conv", "m", "<a x=\"1\"/>", "v2", R"([{"role":"user"}])",
                                 "f", "line 3: bad"),
            "action=aiChatStart&message=m&resource_id=res%201&conversation_id=conv&xml=%3Ca%20x%3D%221%22%2F%3E"
            "&xml_version=v2&history=%5B%7B%22role%22%3A%22user%22%7D%5D&focus_id=f&repair_errors=line%203%3A%20bad"
            "&token=tok&mode=auto&providers=%5B%7B%22ai_token%22%3A%22rb%22%2C%22provider%22%3A%22B%22%7D%5D"
            "&effort=low");
}

TEST_F(AiServiceTest, relayedActionsSendTheirBodies) {
  serviceAnswers(200, R"({"success":true,"reply":"ok","conversation_id":"c1"})");
  const ChatOutcome sent = send("a b&c");
  EXPECT_TRUE(sent.ok);
  EXPECT_EQ(sent.response.reply, "ok");
  EXPECT_EQ(sent.response.conversationId, "c1");
  EXPECT_EQ(lastBody(), "action=aiChat&message=a%20b%26c&xml=&history=%5B%5D&mode=auto&providers=%5B%5D");
  // The log line gives the address and the size of the body, not its text.
  EXPECT_TRUE(ogre.log().contains("AIChatService::sendMessage url=" + server.baseUrl() +
                                  "/api/ai.php postSize=" + std::to_string(lastBody().size())));

  serviceAnswers(200, R"({"success":true,"job_id":"j 1","conversation_id":"c2"})");
  // Stays without a value until the callback runs, which keeps "not called yet" apart from a call
  // with empty strings.
  std::optional<std::vector<std::string>> started;
  ai.startMessage("", "", "go", "<x/>", "", "", "", "",
                  [&](bool ok, const std::string& job, const std::string& conversation, const std::string& error) {
                    started = std::vector<std::string>{ok ? "ok" : "failed", job, conversation, error};
                  });
  ASSERT_TRUE(pollUntil([&] { return started.has_value(); }));
  EXPECT_EQ(*started, (std::vector<std::string>{"ok", "j 1", "c2", ""}));
  EXPECT_EQ(lastBody(), "action=aiChatStart&message=go&xml=%3Cx%2F%3E&history=%5B%5D&mode=auto&providers=%5B%5D");

  // From here on a session is saved, so the poll and cancel bodies end with the token.
  signedIn("s t");
  poll(R"({"status":"pending"})");
  EXPECT_EQ(lastBody(), "action=aiChatPoll&job_id=job-1&token=s%20t");
  serviceAnswers(200, "{}");
  ai.cancelMessage("j 1");
  // Cancelling has no callback, so the test waits for the request itself: chat, start, poll and
  // cancel make four.
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() >= 4; }));
  EXPECT_EQ(lastBody(), "action=aiChatCancel&job_id=j%201&token=s%20t");
  ai.cancelMessage("");
  // The condition never holds, so this simply lets 100 ms pass, giving a request sent by mistake
  // time to arrive.
  pollUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(server.requestCount(), 4u) << "an empty job id sends nothing";
}

TEST_F(AiServiceTest, relayedActionsBeforeInitFailAtOnceAndSendNothing) {
  ai.init(nullptr);
  auto sent = std::make_shared<ChatOutcome>();
  // Each failure below is read right after its call, without waiting, because it is reported
  // before the call returns.
  ai.sendMessage("", "", "hi", "", "", "", "", "", recordChat(sent));
  EXPECT_EQ(sent->calls, 1);
  EXPECT_EQ(sent->error, "HTTP client not initialized");
  std::string startError;
  ai.startMessage("", "", "hi", "", "", "", "", "",
                  [&](bool, const std::string&, const std::string&, const std::string& error) { startError = error; });
  EXPECT_EQ(startError, "HTTP client not initialized");
  auto polled = std::make_shared<ChatOutcome>();
  ai.pollMessage("j", recordPoll(polled));
  EXPECT_EQ(polled->calls, 1);
  EXPECT_FALSE(polled->pending);
  EXPECT_EQ(polled->error, "HTTP client not initialized");
  // The same calls with empty callbacks, and a cancel, must neither call them nor send anything.
  ai.sendMessage("", "", "hi", "", "", "", "", "", {});
  ai.startMessage("", "", "hi", "", "", "", "", "", {});
  ai.pollMessage("j", {});
  ai.cancelMessage("j");
  pollUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AiServiceTest, anHtmlPageIsInvalidJsonLoggedWithAtMost200BytesOnOneLine) {
  serviceAnswers(502, "<html>\n<body>" + std::string(400, 'e') + "</body></html>");
  // Earlier lines are dropped so that the count below covers this one turn.
  ogre.log().clear();
  const ChatOutcome got = send();
  EXPECT_FALSE(got.ok);
  // A chat turn judges the body and not the status, so a 502 page is invalid JSON here, while a
  // plain-key ask reports server_busy for 502.
  EXPECT_EQ(got.error, "Invalid JSON response");
  std::vector<std::string> lines;
  for (const std::string& line : ogre.log().lines()) {
    if (line.rfind("AIChatService: invalid JSON - ", 0) == 0) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 1u);
  // The 200 bytes are counted before escaping: "<html>" is 6, the line break 1, "<body>" 6, which
  // leaves 187 of the 400 letters. The line break is written as four characters to keep the entry
  // on one line.
  EXPECT_EQ(lines[0], "AIChatService: invalid JSON - <html>\\x0a<body>" + std::string(187, 'e'));
}

TEST_F(AiServiceTest, relayedTurnsWithoutAnAnswerReportNoResponse) {
  serviceReplies(StubReply::close());
  EXPECT_EQ(send().error, "No response from server");
  auto polled = std::make_shared<ChatOutcome>();
  ai.pollMessage("j", recordPoll(polled));
  EXPECT_EQ(awaitCall(polled).error, "No response from server");
}

TEST_F(AiServiceTest, pollAnswersGivePendingResultOrError) {
  struct Case {
    std::string answer;
    bool pending;
    bool ok;
    std::string error;
    std::string reply;
  };
  // A finished job is read by the same rules as a direct reply, so one without a result is a
  // server error. A failure without an error of its own, and an object without a status, both give
  // ai_busy. A status that is not text, or a reply that is not an object, is invalid JSON.
  const std::vector<Case> cases = {
      {R"({"status":"pending"})", true, false, "", ""},
      {R"({"status":"done","result":{"success":true,"reply":"hello"}})", false, true, "", "hello"},
      {R"({"status":"done","result":{"success":false,"error":"provider_error"}})", false, false, "provider_error", ""},
      {R"({"status":"done"})", false, false, "Server error", ""},
      {R"({"status":"failed"})", false, false, "ai_busy", ""},
      {R"({"status":"failed","error":"quota"})", false, false, "quota", ""},
      {R"({})", false, false, "ai_busy", ""},
      {R"({"status":"cancelled"})", false, false, "cancelled", ""},
      {R"({"status":1})", false, false, "Invalid JSON response", ""},
      {R"(["pending"])", false, false, "Invalid JSON response", ""},
      {"<html/>", false, false, "Invalid JSON response", ""},
      {R"({"status":"done","result":)" + deeplyNested(100000) + "}", false, false, "Invalid JSON response", ""},
  };
  for (const Case& c : cases) {
    const ChatOutcome got = poll(c.answer);
    SCOPED_TRACE(c.answer.substr(0, 60));
    EXPECT_EQ(got.pending, c.pending);
    EXPECT_EQ(got.ok, c.ok);
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.response.reply, c.reply);
  }
}

TEST_F(AiServiceTest, startAnswersGiveAJobOrAnError) {
  struct Case {
    std::string answer;
    bool ok;
    std::string job;
    std::string error;
  };
  // A job id or success flag of the wrong type makes the whole answer invalid, while a plain
  // refusal without an error text is a server error.
  const std::vector<Case> cases = {
      {R"({"success":true,"job_id":"j"})", true, "j", ""},
      {R"({"success":false,"error":"ai_busy"})", false, "", "ai_busy"},
      {R"({"success":false})", false, "", "Server error"},
      {R"({"success":true,"job_id":5})", false, "", "Invalid JSON response"},
      {R"({"success":"true","job_id":"j"})", false, "", "Invalid JSON response"},
      {"nope", false, "", "Invalid JSON response"},
  };
  for (const Case& c : cases) {
    serviceAnswers(200, c.answer);
    std::optional<Case> got;
    ai.startMessage("", "", "m", "", "", "", "", "",
                    [&](bool ok, const std::string& job, const std::string&, const std::string& error) {
                      // Reuses Case to hold what was reported; its answer field has no part in the
                      // comparison and stays empty.
                      got = Case{"", ok, job, error};
                    });
    ASSERT_TRUE(pollUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->ok, c.ok) << c.answer;
    EXPECT_EQ(got->job, c.job) << c.answer;
    EXPECT_EQ(got->error, c.error) << c.answer;
  }
}

TEST_F(AiServiceTest, aReplyNestedFarTooDeepIsInvalidJson) {
  serviceAnswers(200, R"({"success":true,"reply":"x","changes":)" + deeplyNested(100000) + "}");
  EXPECT_EQ(send().error, "Invalid JSON response");
  // The enclosing object is the first level, so 99 more reach the limit of 100 exactly, and the
  // 100 of the next reply go one past it.
  serviceAnswers(200, R"({"success":true,"reply":"x","changes":)" + deeplyNested(99) + "}");
  const ChatOutcome atTheLimit = send();
  EXPECT_TRUE(atTheLimit.ok) << "100 levels in all are read";
  serviceAnswers(200, R"({"success":true,"reply":"x","changes":)" + deeplyNested(100) + "}");
  EXPECT_EQ(send().error, "Invalid JSON response");
}

// ---- Letting go of the client ----

TEST_F(AiServiceTest, noCallbackRunsAfterTheClientIsReleased) {
  serviceAnswersLater(200, R"({"success":true,"reply":"late"})", std::chrono::milliseconds(200));
  auto sent = std::make_shared<ChatOutcome>();
  ai.sendMessage("", "", "hi", "", "", "", "", "", recordChat(sent));
  configure("gemini", "ref");
  auto plain = std::make_shared<KeyOutcome>();
  ai.ensurePlaintextKey("gemini", recordPlain(plain));
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() >= 2; }));
  ai.init(nullptr);
  // The client outlives its release here, so the test can wait until it has finished. Only then do
  // zero calls prove that the callbacks were held back and not merely late.
  ASSERT_TRUE(pollUntil([&] { return !client->hasActiveRequests(); }));
  EXPECT_EQ(sent->calls, 0);
  EXPECT_EQ(plain->calls, 0);

  // Giving back the same client must restore normal work, without delivering the two abandoned
  // answers.
  ai.init(shared);
  serviceAnswers(200, R"({"success":true,"reply":"now"})");
  EXPECT_EQ(send().response.reply, "now") << "a client given again works";
}

TEST_F(AiServiceTest, aProgramThatReleasesTheClientExitsWithARequestInFlightAndNoCallback) {
  for (const char* mode : {"shared", "sole"}) {
    SCOPED_TRACE(mode);
    // Half a second leaves the probe program time to reach its exit before the answer comes.
    serviceAnswersLater(200, R"({"success":true,"reply":"late"})", std::chrono::milliseconds(500));
    const std::size_t before = server.requestCount();
    const ProbeRun run = runProbeProgram(ZRV_AI_EXIT_PROBE, mode, {{"ZRV_API_URL", server.baseUrl()}});
    EXPECT_EQ(run.exitCode, 0);
    // The whole output is compared, so any further line the program printed would fail the test.
    EXPECT_EQ(run.lines, std::vector<std::string>{"exit"});
    // Without this check a program that never sent its request would pass too.
    EXPECT_EQ(server.requestCount(), before + 1) << "the request was in flight";
  }
}
