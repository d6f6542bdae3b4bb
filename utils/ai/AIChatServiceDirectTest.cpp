/*
 * Plays whole AI turns through the AIChatService singleton against two local HTTP servers, one
 * acting as the service that hands out keys and the catalogue, the other as the AI providers. A
 * typical test configures providers, loads a catalogue, sets the priority, installs the providers'
 * answers, then sends a turn and waits for its callback while the client is polled. It checks both
 * the outcome and the requests that reached the servers. The catalogue has to be loaded before a
 * turn is sent, as the plan is made from it, and loading it also clears the record of service
 * calls. The singleton outlives each test, so TearDown takes the borrowed client away from it.
 */
#include "utils/ai/AIChatService.h"

#include "testing/TestCertificateAuthority.h"
#include "tools/media/KnowledgeBasePacking.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/ai/AiChatResponse.h"
#include "utils/ai/AiKnowledgeBase.h"
#include "utils/net/UrlUtils.h"
#include "utils/storage/DataPersist.h"

#include <OgreResourceGroupManager.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using Json = nlohmann::json;

namespace {

// Packed into the knowledge base by SetUp and expected again as the system message of each
// conversation.
const std::string kPrompt = "You edit games.";
// A model answer that parseDirectReply accepts, with one change in it.
const std::string kOkText = R"({"reply":"Done","changes":[{"op":"delete","id":"n1"}],"summary":"s"})";
// Has to match the service's sentence word for word; the constant there is local to its file.
const char* kSendFailed = "Couldn't send the AI request. Please try again.";

// What the callback delivered. The count is kept apart from the result, so a test can tell no
// callback from a failed turn and notice a second one.
struct ChatOutcome {
  int calls = 0;
  bool ok = false;
  AiChatResponse response;
  std::string error;
};

// Wraps a model's text as an OpenAI-style response body. The text becomes a JSON string, so an
// object in it is escaped and has to be parsed a second time by the service.
std::string openAiReply(const std::string& text) {
  return Json({{"choices", {{{"message", {{"content", text}}}, {"finish_reason", "stop"}}}},
               {"usage", {{"total_tokens", 9}}}})
      .dump();
}

std::map<std::string, std::string> formOf(const std::string& body) {
  std::map<std::string, std::string> fields;
  // Values are decoded after the split, so an encoded "&" inside a value does not cut it. If a
  // name is repeated, the last value stays.
  for (const auto& [name, value] : UrlUtils::parseQuery(body)) fields[name] = UrlUtils::urlDecode(value);
  return fields;
}

// The AI service with a knowledge base, the service at one stand-in that
// hands out keys and the catalogue, and the providers at another.
class AiDirectTest : public HttpClientTest {
 protected:
  ServiceAt service{server.baseUrl()};
  // The base fixture's client keeps its owner; the empty deleter stops this pointer from
  // destroying it as well.
  std::shared_ptr<MyHttpClient> shared{client.get(), [](MyHttpClient*) {}};
  AIChatService& ai = AIChatService::getInstance();
  StubHttpServer providers;
  // Guards keys, serviceActions and providerList, which the server's handler uses while the test
  // fills or reads them.
  std::mutex mutex;
  std::map<std::string, std::string> keys;  // provider id -> the key the service hands out
  // The actions asked of the service since the last call of catalogue(), in order of arrival.
  std::vector<std::string> serviceActions;
  StubReply keyReply = StubReply::text(200, "");  // when its status is not 200: the aiGetKey answer
  Json providerList = Json::array();

  void SetUp() override {
    // The knowledge base loads once per process: the first test's file
    // stays for the rest.
    std::ofstream(home / "ai_kb.dat", std::ios::binary)
        << KnowledgeBasePacking::packFile(KnowledgeBasePacking::sectionTable({{"instructions", kPrompt}}));
    // The temporary stream above closes at the end of its statement, so the packed file is
    // complete before Ogre learns of the folder and before the prompt is first asked for.
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(home.path().string(), "FileSystem", "General");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a missing
    // prompt.
    ASSERT_EQ(AiKnowledgeBase::systemPrompt(), kPrompt);
    ai.init(shared);
    server.setHandler([this](const StubRequest& request) {
      const auto form = formOf(request.body);
      std::lock_guard lock(mutex);
      // Noted before the answer is chosen, so refused and failed calls are on the list too.
      serviceActions.push_back(form.count("action") ? form.at("action") : "");
      if (serviceActions.back() == "aiGetKey") {
        if (keyReply.status != 200) return keyReply;
        // An id without a key is answered with success and an empty api_key, because operator[]
        // creates the entry.
        return StubReply::text(200, Json({{"success", true}, {"api_key", keys[form.at("provider")]}}).dump());
      }
      if (serviceActions.back() == "aiProviders") {
        return StubReply::text(200, Json({{"success", true}, {"providers", providerList}}).dump());
      }
      // Other actions, such as the report of a turn, just succeed.
      return StubReply::text(200, R"({"success":true})");
    });
  }
  void TearDown() override {
    // The run is cancelled first, so it cannot call back into a test that is over; the client is
    // taken from the service last, while it still exists.
    ai.cancelDirect();
    ai.clearAll();
    ai.init(nullptr);
    // The server (the base fixture's) outlives this fixture's members, which
    // the handler reads: a late request must not reach it.
    server.setHandler(nullptr);
  }

  // A provider with a key reference whose key the service hands out.
  void configure(const std::string& id, const std::string& key = "sk-test") {
    DataPersist::SavePrivateText(AIChatService::tokenKey(id), "ref-" + id);
    ai.addConfiguredProvider(id);
    std::lock_guard lock(mutex);
    keys[id] = key;
  }
  // Loads `entries` as the service's provider catalogue.
  void catalogue(const Json& entries) {
    {
      // The lock is confined to this block. The handler takes the same mutex to answer the fetch
      // below, so holding it further would block the answer that the poll waits for.
      std::lock_guard lock(mutex);
      providerList = entries;
    }
    bool done = false;
    // Stays false when the fetch fails, so a failed fetch shows as a poll that runs out of time.
    ai.fetchProviders([&done](bool ok, const Json&, const std::string&) { done = ok; });
    ASSERT_TRUE(pollUntil([&] { return done; }));
    std::lock_guard lock(mutex);
    // Drops the catalogue call itself, so tests can compare the whole list with the calls of their
    // own turn.
    serviceActions.clear();
  }
  Json entry(const std::string& id, const std::string& adapter, const std::vector<std::string>& models,
             const std::string& base = "") const {
    // By default the provider's id is the first part of the path, so one server can stand for
    // several providers and a request shows which one was meant.
    return {{"id", id}, {"adapter", adapter}, {"base_url", base.empty() ? providers.baseUrl() + "/" + id : base},
            {"models", models}};
  }
  // Training is off unless asked for, which keeps the report of a turn out of the recorded
  // actions.
  void priority(const std::vector<std::string>& ids, bool allowTraining = false) {
    AiPrefs prefs;
    prefs.priority = ids;
    prefs.allowTraining = allowTraining;
    ai.savePrefs(prefs);
  }

  // Returns without waiting, so a test can check whether the callback already ran inside
  // directMessage. The version and the repair errors are empty; tests that need them call
  // directMessage themselves.
  std::shared_ptr<ChatOutcome> send(const std::string& message = "Hi", const std::string& history = "",
                                    const std::string& conversationId = "conv_1", const std::string& xml = "<g/>",
                                    const std::string& focusId = "") {
    // Shared with the callback, so a late call still finds its target after the test has let go of
    // it.
    auto outcome = std::make_shared<ChatOutcome>();
    ai.directMessage("res_1", conversationId, message, xml, "", history, focusId, "",
                     [outcome](bool ok, const AiChatResponse& response, const std::string& error) {
                       ++outcome->calls;
                       outcome->ok = ok;
                       outcome->response = response;
                       outcome->error = error;
                     });
    return outcome;
  }
  ChatOutcome await(const std::shared_ptr<ChatOutcome>& outcome) {
    // A plain expectation, as GoogleTest's fatal ones need a function that returns nothing.
    // Without a callback the empty outcome is returned and the test's own checks fail as well.
    EXPECT_TRUE(pollUntil([&] { return outcome->calls > 0; })) << "no callback";
    return *outcome;
  }
  // The providers' stand-in answers by path.
  void providersAnswer(std::function<StubReply(const StubRequest&)> handler) {
    providers.setHandler(std::move(handler));
  }
  std::vector<std::string> providerPaths() const {
    std::vector<std::string> paths;
    for (const StubRequest& request : providers.requests()) paths.push_back(request.path);
    return paths;
  }
  std::vector<std::string> actions() {
    // The list is copied under the lock, so the caller can read it while the handler goes on
    // adding.
    std::lock_guard lock(mutex);
    return serviceActions;
  }
  // The model of an OpenAI-style request.
  static std::string modelOf(const StubRequest& request) { return Json::parse(request.body).value("model", ""); }
};

}  // namespace

// Follows one run through both kinds of failure. 429 for a1 and 500 for a2 each move one model on,
// which uses up alpha; 401 for b1 gives up beta with b2 untried; g1 answers. That makes four
// requests, and g2 is not needed.
TEST_F(AiDirectTest, rateLimitAndServerErrorsMoveToTheNextModelRefusalsToTheNextProvider) {
  configure("alpha");
  configure("beta");
  configure("gamma");
  catalogue(Json::array({entry("alpha", "openai", {"a1", "a2"}), entry("beta", "openai", {"b1", "b2"}),
                         entry("gamma", "openai", {"g1", "g2"})}));
  priority({"alpha", "beta", "gamma"});
  providersAnswer([](const StubRequest& request) {
    const std::string model = modelOf(request);
    if (model == "a1") return StubReply::text(429, R"({"error":{"message":"slow down"}})");
    if (model == "a2") return StubReply::text(500, "oops");
    if (model == "b1") return StubReply::text(401, R"({"error":"bad key"})");
    return StubReply::text(200, openAiReply(kOkText));
  });
  const ChatOutcome outcome = await(send());
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.response.reply, "Done");
  // The reply is built fresh from the model's text, and the failures noted on the way are not
  // copied into it.
  EXPECT_TRUE(outcome.response.failures.is_null()) << "a success carries no failure list";
  std::vector<std::string> models;
  // The requests are listed as they arrived, so this compares the order as well as the choice of
  // models.
  for (const StubRequest& request : providers.requests()) models.push_back(modelOf(request));
  EXPECT_EQ(models, (std::vector<std::string>{"a1", "a2", "b1", "g1"})) << "b2 is skipped after the 401";
}

// Collects failures from different stages of an attempt. alpha fails twice at the provider, beta
// gets its key but has an adapter nobody knows, and the service refuses the key for nokey. The id
// "unlisted" has no key at all, so it does not enter the plan and leaves no trace in the list.
TEST_F(AiDirectTest, whenEveryAttemptFailsEachIsListedInOrder) {
  configure("alpha");
  configure("beta");
  configure("nokey");
  catalogue(Json::array({entry("alpha", "openai", {"a1", "a2"}), entry("beta", "weird", {"b1"}),
                         entry("nokey", "openai", {"n1"})}));
  priority({"alpha", "beta", "nokey", "unlisted"});
  {
    std::lock_guard lock(mutex);
    keys.erase("nokey");
  }
  keyReply = StubReply::text(200, "");
  // Takes over from SetUp's handler once the catalogue is loaded. Each request must carry an
  // action and a provider from here on, since at() throws without them.
  server.setHandler([this](const StubRequest& request) {
    const auto form = formOf(request.body);
    std::lock_guard lock(mutex);
    serviceActions.push_back(form.at("action"));
    if (form.at("provider") == "nokey") return StubReply::text(200, R"({"success":false,"error":"api_key_invalid"})");
    return StubReply::text(200, Json({{"success", true}, {"api_key", "sk"}}).dump());
  });
  providersAnswer([](const StubRequest& request) {
    // The second answer has status 200, but its body is not the provider's JSON, so the adapter
    // reports an error and the run goes on. That differs from a well-formed response whose model
    // text is unusable, which ends the run as malformed.
    return modelOf(request) == "a1" ? StubReply::text(503, "") : StubReply::text(200, "not json");
  });
  const ChatOutcome outcome = await(send());
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "all_providers_failed");
  // Neither alpha answer carries an error message, so both get the general reason; the last two
  // entries name the stage that failed.
  EXPECT_EQ(outcome.response.failures, Json::parse(R"([
    {"provider":"alpha","reason":"provider_error"},
    {"provider":"alpha","reason":"provider_error"},
    {"provider":"beta","reason":"unknown_adapter"},
    {"provider":"nokey","reason":"api_key_invalid"}])"));
}

// alpha has a key, but the catalogue lists models for another provider alone. Its plan entry is
// empty and is passed over before the key is fetched.
TEST_F(AiDirectTest, noModelAnywhereAsksForAKeyBeforeReturningWithoutARequest) {
  configure("alpha");
  catalogue(Json::array({{{"id", "other"}, {"models", {"o1"}}}}));
  priority({"alpha"});
  const auto outcome = send();
  // Checked without polling: the callback has to run inside directMessage when there is nothing to
  // wait for.
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_EQ(outcome->error, "api_key_required");
  // An empty list, not null: the run's own list of failures is handed over even though nothing was
  // noted.
  EXPECT_EQ(outcome->response.failures, Json::array());
  // Gives a request that should not exist the time to show up before the counts are checked.
  client->pollEvents(50);
  EXPECT_TRUE(actions().empty());
  EXPECT_EQ(providers.requestCount(), 0u);
}

TEST_F(AiDirectTest, catalogueTokenLimitsAreReadAsIntegersOfAtLeast1024) {
  configure("alpha");
  priority({"alpha"});
  providersAnswer([](const StubRequest&) { return StubReply::text(200, openAiReply(kOkText)); });
  struct Case {
    Json maxTokens;  // null: absent
    Json sent;       // null: the run ends before sending
  };
  // 500 is raised to the lower bound, 4096.7 loses its fraction, and a missing member gives the
  // default of 32000. true is accepted but ends up at the lower bound. The string throws while the
  // settings are read, which ends the run with the sending error.
  const Case cases[] = {{500, 1024}, {4096.7, 4096}, {nullptr, 32000}, {true, 1024}, {"4096", nullptr}};
  for (const Case& c : cases) {
    Json provider = entry("alpha", "openai", {"a1"});
    // Left out when the case has none, because a member set to null would be a mistyped value and
    // throw instead of counting as absent.
    if (!c.maxTokens.is_null()) provider["max_tokens"] = c.maxTokens;
    catalogue(Json::array({provider}));
    const std::size_t before = providers.requestCount();
    const ChatOutcome outcome = await(send());
    if (c.sent.is_null()) {
      EXPECT_EQ(outcome.error, kSendFailed) << c.maxTokens;
      // An unchanged count shows that the run ended before anything was sent to the provider.
      EXPECT_EQ(providers.requestCount(), before) << c.maxTokens;
    } else {
      ASSERT_TRUE(outcome.ok) << c.maxTokens << " " << outcome.error;
      // The number is read from the request body, so the adapter's use of the setting is checked
      // along with its reading.
      EXPECT_EQ(Json::parse(providers.requests().back().body)["max_tokens"], c.sent) << c.maxTokens;
    }
  }
}

// The service answers the key request with 503. The run ends there with one key request made: beta
// is not asked for, and no failure list is sent, because this error is reported with an empty
// response.
TEST_F(AiDirectTest, aBusyKeyServiceEndsTheRunWithoutTryingOtherProviders) {
  configure("alpha");
  configure("beta");
  catalogue(Json::array({entry("alpha", "openai", {"a1"}), entry("beta", "openai", {"b1"})}));
  priority({"alpha", "beta"});
  keyReply = StubReply::text(503, "");
  const ChatOutcome outcome = await(send());
  EXPECT_EQ(outcome.error, "server_busy");
  EXPECT_TRUE(outcome.response.failures.is_null());
  // A short wait before counting, so that a wrongly started request for beta would be seen.
  client->pollEvents(50);
  EXPECT_EQ(actions(), std::vector<std::string>{"aiGetKey"});
  EXPECT_EQ(providers.requestCount(), 0u);
}

// Makes 200 attempts fail without a pause. With the keys fetched beforehand, ensurePlaintextKey
// calls back at once and the unknown adapter fails at once, so each failure asks for the next step
// while the last is still running. runDirectAttempt has to turn that into a loop instead of 200
// nested calls.
TEST_F(AiDirectTest, twoHundredFailuresFromTheKeyCacheRunInALoop) {
  Json entries = Json::array();
  std::vector<std::string> ids;
  for (int i = 0; i < 200; ++i) {
    ids.push_back("p" + std::to_string(i));
    configure(ids.back());
    entries.push_back(entry(ids.back(), "unknown", {"m"}));
  }
  catalogue(entries);
  priority(ids);
  int fetched = 0;
  for (const std::string& id : ids) {
    // Adds 1 for each success, as a bool counts as 0 or 1. A key that could not be fetched keeps
    // the sum below 200.
    ai.ensurePlaintextKey(id, [&fetched](bool ok, const std::string&, const std::string&) { fetched += ok; });
  }
  // Longer than the usual wait, as 200 answers have to come in.
  ASSERT_TRUE(pollUntil([&] { return fetched == 200; }, std::chrono::seconds(30)));
  const auto outcome = send();
  // No polling happens between sending and this check, so a single key missing from the cache
  // would leave the count at 0.
  ASSERT_EQ(outcome->calls, 1) << "every key came from the cache";
  EXPECT_EQ(outcome->error, "all_providers_failed");
  EXPECT_EQ(outcome->response.failures.size(), 200u);
}

TEST_F(AiDirectTest, theConversationIsTheHistoryThenTheUserTurn) {
  configure("alpha");
  catalogue(Json::array({entry("alpha", "openai", {"a1"})}));
  priority({"alpha"});
  providersAnswer([](const StubRequest&) { return StubReply::text(200, openAiReply(kOkText)); });
  // Written out in full, so a change to the wording sent to the model shows up here.
  const std::string userTurn = "CURRENT GAME XML (each node has an xmlId \xE2\x80\x94 target edits by these ids):\n<g/>"
                               "\n\nUSER MESSAGE: Hi";
  struct Case {
    std::string history;
    Json sent;  // the messages after the system entry
  };
  // Empty text, unreadable text and an object instead of an array give no history. In the long
  // list "system" becomes "user", the text 5 is skipped, empty changes add nothing, and a missing
  // role means "user"; the changes come out with "id" before "op" because the JSON library sorts
  // members by name. The role 7 throws, so "kept" stays and "lost" is gone. Lists nested 200 deep
  // exceed the parser's limit, and the whole history is dropped.
  const Case cases[] = {
      {"", Json::array({{{"content", userTurn}, {"role", "user"}}})},
      {"not json", Json::array({{{"content", userTurn}, {"role", "user"}}})},
      {R"({"role":"user","text":"x"})", Json::array({{{"content", userTurn}, {"role", "user"}}})},
      {R"([{"role":"system","text":"x"},{"text":5},{"role":"assistant","text":"a","changes":[]},)"
       R"({"role":"assistant","text":"b","changes":[{"op":"delete","id":"é"}]},{"text":"c"}])",
       Json::array({{{"content", "x"}, {"role", "user"}},
                    {{"content", "a"}, {"role", "assistant"}},
                    {{"content", "b\n[applied changes]: [{\"id\":\"é\",\"op\":\"delete\"}]"}, {"role", "assistant"}},
                    {{"content", "c"}, {"role", "user"}},
                    {{"content", userTurn}, {"role", "user"}}})},
      {R"([{"text":"kept"},{"role":7,"text":"stops here"},{"text":"lost"}])",
       Json::array({{{"content", "kept"}, {"role", "user"}}, {{"content", userTurn}, {"role", "user"}}})},
      {("[{\"role\":\"assistant\",\"text\":\"deep\",\"changes\":[" + std::string(200, '[') + std::string(200, ']') +
        "]}]"),
       Json::array({{{"content", userTurn}, {"role", "user"}}})},
  };
  for (const Case& c : cases) {
    const ChatOutcome outcome = await(send("Hi", c.history));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    Json sent = Json::parse(providers.requests().back().body)["messages"];
    EXPECT_EQ(sent.front(), Json({{"content", kPrompt}, {"role", "system"}}));
    // The system entry has been checked; removing it lets each case list just the turns.
    sent.erase(sent.begin());
    EXPECT_EQ(sent, c.sent) << c.history;
  }
  await(send("Hi", "", "conv_1", ""));
  EXPECT_EQ(Json::parse(providers.requests().back().body)["messages"].back()["content"],
            "CURRENT GAME XML: (none \xE2\x80\x94 create the game from scratch)\n\nUSER MESSAGE: Hi");
  // Called directly because send() has no parameter for repair errors. The callback merely counts,
  // as this part looks at the request and not at the result.
  auto repaired = std::make_shared<ChatOutcome>();
  ai.directMessage("", "c", "Hi", "", "", "", "", "bad op",
                   [repaired](bool, const AiChatResponse&, const std::string&) { ++repaired->calls; });
  await(repaired);
  EXPECT_EQ(Json::parse(providers.requests().back().body)["messages"].back()["content"],
            "CURRENT GAME XML: (none \xE2\x80\x94 create the game from scratch)\n\nUSER MESSAGE: Hi\n\n"
            "\xE2\x9A\xA0\xEF\xB8\x8F Your previous response was structurally invalid. Fix these errors and return "
            "corrected JSON per the schema:\nbad op");
}

// An empty id makes the service create one, in two turns that may fall into the same second.
TEST_F(AiDirectTest, aNewConversationGetsATimedIdWithSixteenHexDigits) {
  configure("alpha");
  catalogue(Json::array({entry("alpha", "openai", {"a1"})}));
  priority({"alpha"});
  providersAnswer([](const StubRequest&) { return StubReply::text(200, openAiReply(kOkText)); });
  const ChatOutcome first = await(send("Hi", "", ""));
  const ChatOutcome second = await(send("Hi", "", ""));
  const std::regex form("conv_desk_\\d{4}-\\d{2}-\\d{2}_\\d{6}_[0-9a-f]{16}");
  EXPECT_TRUE(std::regex_match(first.response.conversationId, form)) << first.response.conversationId;
  EXPECT_TRUE(std::regex_match(second.response.conversationId, form)) << second.response.conversationId;
  // The digits begin at position 28: 10 characters of prefix, 17 of time stamp and one underscore.
  // Comparing from there keeps a mere change of the second from passing as a different id.
  EXPECT_NE(first.response.conversationId.substr(28), second.response.conversationId.substr(28));
  EXPECT_EQ(await(send("Hi", "", "conv_given")).response.conversationId, "conv_given");
}

TEST_F(AiDirectTest, theModelTextMustHoldOneReplyObject) {
  configure("alpha");
  catalogue(Json::array({entry("alpha", "openai", {"a1", "a2"})}));
  priority({"alpha"});
  std::string text;
  // The handler reads the variable at each request, so assigning it between turns changes the next
  // answer without a new handler.
  providersAnswer([&text](const StubRequest&) { return StubReply::text(200, openAiReply(text)); });

  // Prose before and after the object is cut off by the span from the first to the last brace.
  text = "Sure! Here it is:\n{\"reply\":\"ok\",\"conversationFull\":true}\nBye.";
  const ChatOutcome accepted = await(send());
  ASSERT_TRUE(accepted.ok) << accepted.error;
  EXPECT_EQ(accepted.response.reply, "ok");
  EXPECT_TRUE(accepted.response.conversationFull);
  // A missing list of changes is no error and stays null, and the empty version comes from send(),
  // which passes none.
  EXPECT_TRUE(accepted.response.changes.is_null());
  EXPECT_EQ(accepted.response.baseVersion, "");
  EXPECT_EQ(accepted.response.conversationId, "conv_1");

  // Balanced and therefore valid JSON, but 100000 levels deep, so the parser's depth limit is what
  // refuses it.
  const std::string deep = "{\"reply\":\"x\",\"changes\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // The first text yields one span over both objects with " and " between them, which does not
  // parse. The second has a reply that is no string, and the third has no braces at all.
  for (const std::string& bad : {std::string(R"({"reply":"a"} and {"reply":"b"})"), std::string(R"({"reply":5})"),
                                 std::string(), deep}) {
    text = bad;
    const std::size_t before = providers.requestCount();
    const ChatOutcome outcome = await(send());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "model_malformed");
    EXPECT_TRUE(outcome.response.malformed);
    // The text comes back unchanged, including what the cutting would have dropped.
    EXPECT_EQ(outcome.response.raw, bad);
    EXPECT_EQ(outcome.response.conversationId, "conv_1");
    EXPECT_EQ(providers.requestCount(), before + 1) << "a malformed answer tries no other model";
  }
}

// Cancels at a moment when no provider request exists yet, so the flag alone has to stop the run.
// The key still arrives, and handleDirectKey then returns without sending or reporting.
TEST_F(AiDirectTest, cancelledWhileTheKeyIsAwaitedNothingIsSentAndNothingCalledBack) {
  configure("alpha");
  catalogue(Json::array({entry("alpha", "openai", {"a1"})}));
  priority({"alpha"});
  keyReply = StubReply::text(200, Json({{"success", true}, {"api_key", "sk"}}).dump());
  // Holds the key back long enough for cancelDirect() to come first.
  keyReply.delay = std::chrono::milliseconds(200);
  server.setHandler([this](const StubRequest& request) {
    std::lock_guard lock(mutex);
    serviceActions.push_back(formOf(request.body).at("action"));
    return keyReply;
  });
  const auto outcome = send();
  ai.cancelDirect();
  // Makes sure the key request really went out; otherwise the test would pass without a key to
  // ignore.
  ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
  // A condition that stays false turns the poll into a plain wait. 600 ms is three times the delay
  // of the key, so its answer has been handled by the end.
  pollUntil([] { return false; }, std::chrono::milliseconds(600));
  EXPECT_EQ(outcome->calls, 0);
  EXPECT_EQ(providers.requestCount(), 0u);
}

TEST_F(AiDirectTest, aNewTurnCancelsTheRequestOfTheOneBeforeAndOnlyItCallsBack) {
  configure("alpha");
  catalogue(Json::array({entry("alpha", "openai", {"a1"})}));
  priority({"alpha"});
  providersAnswer([](const StubRequest& request) {
    // The last message holds the user's text, which tells the two turns apart; the first gets no
    // answer, so cancelling is the one quick way for it to end.
    if (Json::parse(request.body)["messages"].back()["content"].get<std::string>().find("first") != std::string::npos) {
      return StubReply::hang();
    }
    return StubReply::text(200, openAiReply(kOkText));
  });
  const auto first = send("first");
  // Waits until the first request has reached the provider. Without this the second turn might
  // cancel a run that was still waiting for its key, which is another case.
  ASSERT_TRUE(pollUntil([&] { return providers.requestCount() == 1; }));
  const auto second = send("second");
  EXPECT_TRUE(await(second).ok);
  // Leaves time for a late callback of the first turn, which would raise its count.
  pollUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(first->calls, 0);
  EXPECT_EQ(second->calls, 1);
  EXPECT_FALSE(client->hasActiveRequests()) << "the first request was cancelled, not left hanging";
}

// Covers the report of a finished turn: its order, its exact content, what happens to text that is
// not valid UTF-8, and its absence when training is off.
TEST_F(AiDirectTest, aTurnIsReportedBeforeTheCallbackOnlyWithTrainingAllowed) {
  configure("alpha");
  catalogue(Json::array({entry("alpha", "openai", {"a1"})}));
  priority({"alpha"}, /*allowTraining=*/true);
  providersAnswer([](const StubRequest&) { return StubReply::text(200, openAiReply(R"({"reply":"r"})")); });
  bool reportedFirst = false;
  auto outcome = std::make_shared<ChatOutcome>();
  ai.directMessage("", "conv_9", "A & \xC3\xA9", "<g/>", "", "", "", "",
                   [&, outcome](bool ok, const AiChatResponse&, const std::string&) {
                     outcome->ok = ok;
                     ++outcome->calls;
                     // The provider's response has been delivered by now, so a request that is
                     // still active here must be the report, sent before the callback.
                     reportedFirst = client->hasActiveRequests();
                   });
  EXPECT_TRUE(await(outcome).ok);
  EXPECT_TRUE(reportedFirst);
  ASSERT_TRUE(pollUntil([&] { return actions().size() == 2; }));
  EXPECT_EQ(actions(), (std::vector<std::string>{"aiGetKey", "aiStoreTurn"}));
  const auto form = formOf(server.requests().back().body);
  // An empty resource id leaves the field out and does not send it blank.
  EXPECT_EQ(form.count("resource_id"), 0u);
  EXPECT_EQ(form.at("conversation_id"), "conv_9");
  // Compared as text, so the order of members counts; the JSON library sorts them by name. The
  // changes are null because the reply had none, and the usage is the one from openAiReply.
  EXPECT_EQ(form.at("turn"),
            "{\"input\":{\"focus_id\":\"\",\"message\":\"A & \xC3\xA9\",\"xml\":\"<g/>\",\"xml_version\":\"\"},"
            "\"model\":\"a1\",\"output\":{\"changes\":null,\"reply\":\"r\",\"summary\":\"\"},\"provider\":\"alpha\","
            "\"status\":\"ok\",\"usage\":{\"total_tokens\":9}}");

  // This answer has no usage member, which the report has to write as an empty object.
  providersAnswer([](const StubRequest&) {
    return StubReply::text(200, Json({{"choices", {{{"message", {{"content", R"({"reply":"r"})"}}}}}}}).dump());
  });
  const auto invalid = std::make_shared<ChatOutcome>();
  // The byte 0xFF cannot occur in UTF-8, and the JSON library's strict output would throw on it.
  // The turn has to succeed all the same.
  ai.directMessage("res", "conv_9", "m", "<g/>", "", "", "\xFF", "",
                   [invalid](bool ok, const AiChatResponse&, const std::string& error) {
                     invalid->ok = ok;
                     invalid->error = error;
                     ++invalid->calls;
                   });
  EXPECT_TRUE(await(invalid).ok) << "a report that cannot be written costs the user nothing: " << invalid->error;
  // The second turn adds one action and not two, because the key now comes from the cache.
  ASSERT_TRUE(pollUntil([&] { return actions().size() == 3; }));
  const auto report = formOf(server.requests().back().body);
  EXPECT_EQ(report.at("resource_id"), "res");
  EXPECT_NE(report.at("turn").find("\"usage\":{}"), std::string::npos);
  // The bytes expected here are U+FFFD, the replacement character, put in place of the invalid
  // one.
  EXPECT_NE(report.at("turn").find("\"focus_id\":\"\xEF\xBF\xBD\""), std::string::npos);

  priority({"alpha"}, /*allowTraining=*/false);
  EXPECT_TRUE(await(send()).ok);
  pollUntil([] { return false; }, std::chrono::milliseconds(200));
  // Still three after the wait: this turn used the cached key and sent no report.
  EXPECT_EQ(actions().size(), 3u) << "no report with training off";
}

// Uses a recognisable key and looks for it wherever a turn leaves traces: request targets, bodies,
// other headers, the report, the log and the list of failures.
TEST_F(AiDirectTest, theKeyReachesOnlyTheProvidersKeyHeader) {
  const std::string canary = "sk-CANARY-7f3a";
  configure("alpha", canary);
  configure("beta", canary);
  configure("gamma", canary);
  catalogue(Json::array({entry("alpha", "openai", {"a1"}), entry("beta", "anthropic", {"b1"}),
                         entry("gamma", "gemini", {"g1"})}));
  priority({"alpha", "beta", "gamma"}, /*allowTraining=*/true);
  providersAnswer([&canary](const StubRequest& request) {
    // gamma answers, so the run passes through three adapters and ends with a success, which is
    // needed for a report to be sent.
    if (request.path.rfind("/gamma", 0) == 0) {
      return StubReply::text(200, Json({{"candidates", {{{"content", {{"parts", {{{"text", kOkText}}}}}}}}}}).dump());
    }
    // The key appears twice in the message, so masking just the first occurrence would leave one
    // behind.
    return StubReply::text(401, Json({{"error", {{"message", "Invalid key " + canary + " (" + canary + ")"}}}}).dump());
  });
  const ChatOutcome outcome = await(send());
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_EQ(providers.requestCount(), 3u);
  const std::vector<std::pair<std::string, std::string>> keyHeaders = {
      {"Authorization", "Bearer " + canary}, {"x-api-key", canary}, {"x-goog-api-key", canary}};
  // The providers are tried in order of priority, so request i belongs to the header pair i.
  for (std::size_t i = 0; i < 3; ++i) {
    const StubRequest request = providers.requests()[i];
    EXPECT_EQ(request.header(keyHeaders[i].first), keyHeaders[i].second);
    EXPECT_EQ(request.target.find(canary), std::string::npos);
    EXPECT_EQ(request.body.find(canary), std::string::npos);
    for (const auto& [name, value] : request.headers) {
      if (name != keyHeaders[i].first) {
        EXPECT_EQ(value.find(canary), std::string::npos) << name;
      }
    }
  }
  EXPECT_EQ(providers.requests()[1].header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(providers.requests()[2].target, "/gamma/models/g1:generateContent");
  // Three key requests and one report; the last request the server holds is then the report
  // checked below.
  ASSERT_TRUE(pollUntil([&] { return actions().size() == 4; }));
  EXPECT_EQ(server.requests().back().body.find(canary), std::string::npos) << "the report";
  for (const std::string& line : ogre.log().lines()) EXPECT_EQ(line.find(canary), std::string::npos) << line;

  // Now all three refuse, so the list of failures is handed out and its wording can be checked.
  // The error is a plain string this time instead of an object with a message.
  providersAnswer([&canary](const StubRequest&) {
    return StubReply::text(403, Json({{"error", "Invalid key " + canary}}).dump());
  });
  const ChatOutcome failed = await(send());
  EXPECT_EQ(failed.error, "all_providers_failed");
  EXPECT_EQ(failed.response.failures.dump().find(canary), std::string::npos);
  EXPECT_EQ(failed.response.failures[0]["reason"], "Invalid key ***");
}

// Three providers for three ways of treating a base URL: the first is refused before sending, the
// second answers with a redirect that counts as a failure, and the third succeeds.
TEST_F(AiDirectTest, aPlainHttpBaseOfAnotherHostIsSkippedAndARedirectIsNotFollowed) {
  StubHttpServer elsewhere;
  configure("plain");
  configure("moved");
  configure("local");
  const std::string port = std::to_string(providers.port());
  // 127.1 is a short spelling of the loopback address, so a request let through would really reach
  // this server and show up in the paths. The check goes by how the host is written.
  catalogue(Json::array({entry("plain", "openai", {"p1"}, "http://127.1:" + port + "/plain"),
                         entry("moved", "openai", {"m1"}), entry("local", "openai", {"l1"})}));
  priority({"plain", "moved", "local"});
  providersAnswer([&elsewhere](const StubRequest& request) {
    if (request.path.rfind("/moved", 0) == 0) {
      StubReply reply = StubReply::text(302, "");
      // Points at a second server that should receive nothing; following the redirect would carry
      // the request on to a host the catalogue does not name.
      reply.headers.push_back({"Location", elsewhere.baseUrl() + "/steal"});
      return reply;
    }
    return StubReply::text(200, openAiReply(kOkText));
  });
  const ChatOutcome outcome = await(send());
  EXPECT_TRUE(outcome.ok) << outcome.error;
  // The path of "plain" is missing because it was refused before a connection was made.
  EXPECT_EQ(providerPaths(), (std::vector<std::string>{"/moved/chat/completions", "/local/chat/completions"}));
  EXPECT_EQ(elsewhere.requestCount(), 0u);

  // The same failures, listed when nothing answers.
  providersAnswer([&elsewhere](const StubRequest&) {
    StubReply reply = StubReply::text(302, "");
    reply.headers.push_back({"Location", elsewhere.baseUrl() + "/steal"});
    return reply;
  });
  // The first run succeeded and so carried no failure list; this one fails everywhere, which
  // brings the two reasons to light.
  const ChatOutcome failed = await(send());
  EXPECT_EQ(failed.response.failures[0], Json({{"provider", "plain"}, {"reason", "insecure_provider_url"}}));
  EXPECT_EQ(failed.response.failures[1], Json({{"provider", "moved"}, {"reason", "provider_error"}}));
  EXPECT_EQ(elsewhere.requestCount(), 0u);
}

TEST_F(AiDirectTest, theDialectsAnswerOverHttps) {
  const TestCertificateAuthority& authority = TestCertificateAuthority::instance();
  // The bundle applies to the whole client class and not to one object, so it is set before the
  // first HTTPS request and reset at the end of the test.
  MyHttpClient::setCaBundle(authority.caCertificate().string());
  StubHttpServer secure(authority.loopbackServer());
  configure("oa");
  configure("an");
  configure("ge");
  // These base URLs end in a slash, unlike the default ones, and the expected paths show that it
  // is not doubled.
  catalogue(Json::array({entry("oa", "openai", {"o1"}, secure.baseUrl() + "/oa/"),
                         entry("an", "anthropic", {"a1"}, secure.baseUrl() + "/an/"),
                         entry("ge", "gemini", {"g1"}, secure.baseUrl() + "/ge/")}));
  secure.setHandler([](const StubRequest& request) {
    if (request.path.rfind("/oa", 0) == 0) return StubReply::text(200, openAiReply(kOkText));
    if (request.path.rfind("/an", 0) == 0) {
      return StubReply::text(200, Json({{"content", {{{"type", "text"}, {"text", kOkText}}}}}).dump());
    }
    return StubReply::text(200, Json({{"candidates", {{{"content", {{"parts", {{{"text", kOkText}}}}}}}}}}).dump());
  });
  const std::pair<const char*, const char*> cases[] = {
      {"oa", "/oa/chat/completions"}, {"an", "/an/messages"}, {"ge", "/ge/models/g1:generateContent"}};
  for (const auto& [provider, path] : cases) {
    // The other two providers are still in the plan behind this one, but they are reached only if
    // it fails.
    priority({provider});
    const ChatOutcome outcome = await(send());
    EXPECT_TRUE(outcome.ok) << provider << " " << outcome.error;
    EXPECT_EQ(outcome.response.reply, "Done") << provider;
    EXPECT_EQ(secure.requests().back().path, path);
  }
  // The checks in the loop are not fatal, so this line is reached after a failed one too, and
  // later tests do not inherit the bundle.
  MyHttpClient::setCaBundle("");
  // One request for each case shows that no provider had to step in for another.
  EXPECT_EQ(secure.requestCount(), 3u);
}

TEST(AiDirectReply, theJsonObjectIsTheSpanFromTheFirstOpeningToTheLastClosingBrace) {
  EXPECT_EQ(AIChatService::extractJsonObject("a {x} b"), "{x}");
  EXPECT_EQ(AIChatService::extractJsonObject("{a} {b}"), "{a} {b}");
  // The opening brace is at 2 and the closing one at 0. The order has to be checked, or the length
  // would be computed from a negative difference.
  EXPECT_EQ(AIChatService::extractJsonObject("} {"), "");
  EXPECT_EQ(AIChatService::extractJsonObject("{"), "");
  EXPECT_EQ(AIChatService::extractJsonObject(""), "");
}

// Takes the three branches of a fixed choice in turn: a provider with key and settings, one
// without a key, and one with a key but without a catalogue entry.
TEST_F(AiDirectTest, fixedModeUsesItsProviderAndModelOnlyWhileTheProviderHasAKey) {
  configure("alpha");
  configure("beta");
  catalogue(Json::array({entry("alpha", "openai", {"a1"}), entry("beta", "openai", {"b1"})}));
  providersAnswer([](const StubRequest&) { return StubReply::text(200, openAiReply(R"({"reply":"r"})")); });
  AiPrefs prefs;
  prefs.automatic = false;
  prefs.allowTraining = false;
  prefs.provider = "beta";
  // Not in the catalogue, yet it is tried first, ahead of beta's own b1.
  prefs.model = "chosen";
  // Named twice to show that the automatic plan takes a provider once; beta is left out and has to
  // come in as a configured provider.
  prefs.priority = {"alpha", "alpha"};
  ai.savePrefs(prefs);
  const ChatOutcome fixed = await(send());
  EXPECT_TRUE(fixed.ok);
  EXPECT_EQ(modelOf(providers.requests().back()), "chosen");

  // hasKey fails for this id, so the preferences lead to the automatic plan although automatic is
  // off.
  prefs.provider = "nokey";
  ai.savePrefs(prefs);
  providersAnswer([](const StubRequest&) { return StubReply::text(500, ""); });
  const ChatOutcome fallback = await(send());
  EXPECT_EQ(fallback.error, "all_providers_failed");
  // One failure for each provider: the preferred model belongs to the fixed choice and is not
  // tried here, which leaves a1 and b1.
  EXPECT_EQ(fallback.response.failures,
            Json::parse(R"([{"provider":"alpha","reason":"provider_error"},{"provider":"beta","reason":"provider_error"}])"))
      << "automatic plan: the priority once, then the configured providers";

  // This provider has a key, so the fixed plan holds, with "chosen" as its single model. The
  // missing catalogue entry is noticed just before sending and noted as a failure; in an automatic
  // plan an empty model list would have been passed over without a note.
  configure("gone");
  prefs.provider = "gone";
  ai.savePrefs(prefs);
  const std::size_t before = providers.requestCount();
  const ChatOutcome missing = await(send());
  EXPECT_EQ(missing.error, "all_providers_failed");
  EXPECT_EQ(missing.response.failures, Json::parse(R"([{"provider":"gone","reason":"unconfigured_provider"}])"));
  EXPECT_EQ(providers.requestCount(), before);
}

// Two separate rules: the fallback for a missing base version, and the end of a turn whose
// catalogue cannot be read while the plan is made.
TEST_F(AiDirectTest, aReplyWithoutBaseVersionGetsTheTurnsVersionAndAMistypedCatalogueIdCannotStart) {
  configure("alpha");
  catalogue(Json::array({entry("alpha", "openai", {"a1"})}));
  priority({"alpha"});
  providersAnswer([](const StubRequest&) { return StubReply::text(200, openAiReply(R"({"reply":"r"})")); });
  auto outcome = std::make_shared<ChatOutcome>();
  // Called directly because send() passes an empty version, which could not be told from a missing
  // one.
  ai.directMessage("", "c", "m", "<g/>", "v7", "", "", "",
                   [outcome](bool ok, const AiChatResponse& response, const std::string&) {
                     outcome->ok = ok;
                     outcome->response = response;
                     ++outcome->calls;
                   });
  EXPECT_EQ(await(outcome).response.baseVersion, "v7");

  // The number as id throws while alpha's models are being looked up, so the intact entry behind
  // it does not help.
  catalogue(Json::array({{{"id", 5}}, entry("alpha", "openai", {"a1"})}));
  const auto refused = send();
  // The error is caught inside directMessage, so the callback has run by the time send() returns.
  EXPECT_EQ(refused->calls, 1);
  EXPECT_EQ(refused->error, "Couldn't start the AI request. Please try again.");
}
