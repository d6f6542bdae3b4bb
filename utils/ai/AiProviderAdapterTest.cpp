#include "utils/ai/AiProviderAdapter.h"

#include "utils/ai/AiProviderMeta.h"
#include "utils/ai/AnthropicAdapter.h"
#include "utils/ai/GeminiAdapter.h"
#include "utils/ai/OpenAiAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using Json = nlohmann::json;

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

AiProviderMeta catalogueEntry() {
  AiProviderMeta meta;
  meta.id = "acme";
  meta.baseUrl = "https://api.acme.test/v1";
  meta.maxTokens = 4096;
  return meta;
}

const std::vector<AiMessage> kTurns = {{"user", "Make a cube & call it \xC3\xA9t\xC3\xA9"}, {"assistant", "Done."}};
const std::string kSystemPrompt = "You edit games.";

AiHttpRequest build(const AiProviderAdapter& adapter, const AiProviderMeta& meta, const AiRequestOpts& opts = {"m1", "", false},
                    const std::vector<AiMessage>& turns = kTurns) {
  return adapter.buildRequest(meta, "sk-test", kSystemPrompt, turns, opts);
}

Json bodyOf(const AiHttpRequest& request) { return Json::parse(request.body); }

}  // namespace

TEST(AiProviderAdapter, goldenRequestsOfTheThreeDialects) {
  const AiProviderMeta meta = catalogueEntry();
  const OpenAiAdapter openAi;
  const AnthropicAdapter anthropic;
  const GeminiAdapter gemini;
  struct Case {
    const AiProviderAdapter& adapter;
    std::string url;
    Headers headers;
    std::string body;
  };
  const Case cases[] = {
      {openAi, "https://api.acme.test/v1/chat/completions", {{"Authorization", "Bearer sk-test"}},
       R"({"max_tokens":4096,"messages":[{"content":"You edit games.","role":"system"},)"
       "{\"content\":\"Make a cube & call it \xC3\xA9t\xC3\xA9\",\"role\":\"user\"},"
       R"({"content":"Done.","role":"assistant"}],"model":"m1","response_format":{"type":"json_object"},)"
       R"("temperature":0.4})"},
      {anthropic, "https://api.acme.test/v1/messages",
       {{"x-api-key", "sk-test"}, {"anthropic-version", "2023-06-01"}},
       R"({"max_tokens":4096,"messages":[)"
       "{\"content\":\"Make a cube & call it \xC3\xA9t\xC3\xA9\",\"role\":\"user\"},"
       R"({"content":"Done.","role":"assistant"}],"model":"m1","system":"You edit games.","temperature":0.4})"},
      {gemini, "https://api.acme.test/v1/models/m1:generateContent", {{"x-goog-api-key", "sk-test"}},
       R"({"contents":[{"parts":[{"text":"Make a cube & call it )"
       "\xC3\xA9t\xC3\xA9\"}],\"role\":\"user\"},"
       R"({"parts":[{"text":"Done."}],"role":"model"}],)"
       R"("generationConfig":{"maxOutputTokens":4096,"responseMimeType":"application/json","temperature":0.4},)"
       R"("system_instruction":{"parts":[{"text":"You edit games."}]}})"},
  };
  for (const Case& c : cases) {
    const AiHttpRequest request = build(c.adapter, meta);
    EXPECT_EQ(request.url, c.url);
    EXPECT_EQ(request.headers, c.headers);
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(request.contentType, "application/json");

    AiProviderMeta slashed = meta;
    slashed.baseUrl += "//";
    const AiHttpRequest same = build(c.adapter, slashed);
    EXPECT_EQ(same.url, c.url) << "trailing slashes change nothing";
    EXPECT_EQ(same.body, c.body);
  }
}

TEST(AiProviderAdapter, forAdapterKnowsExactlyTheThreeNames) {
  EXPECT_NE(dynamic_cast<OpenAiAdapter*>(AiProviderAdapter::forAdapter("openai").get()), nullptr);
  EXPECT_NE(dynamic_cast<AnthropicAdapter*>(AiProviderAdapter::forAdapter("anthropic").get()), nullptr);
  EXPECT_NE(dynamic_cast<GeminiAdapter*>(AiProviderAdapter::forAdapter("gemini").get()), nullptr);
  for (const char* name : {"OpenAI", "Gemini", "", "openai "}) {
    EXPECT_EQ(AiProviderAdapter::forAdapter(name), nullptr) << name;
  }
}

TEST(AiProviderAdapter, openAiReasoningMembersFollowEffortAndDeepThink) {
  struct Case {
    const char* name;
    std::string effort;
    bool deepThink;
    bool providerDeepThink;
    bool effortNeedsThinking;
    bool reasoningOffDefault;
    Json effortSent;    // null: absent
    Json thinkingSent;  // null: absent
  };
  const Json on = {{"type", "enabled"}};
  const Json off = {{"type", "disabled"}};
  const Case cases[] = {
      {"listed effort alone", "high", false, false, false, true, "high", nullptr},
      {"listed effort that needs thinking", "high", false, false, true, false, "high", on},
      {"listed effort with deep think", "high", true, true, false, false, "high", on},
      {"unlisted effort, reasoning off by default", "ultra", false, false, false, true, nullptr, off},
      {"deep think the provider lacks", "ultra", true, false, false, true, nullptr, nullptr},
      {"deep think the provider has", "", true, true, false, true, nullptr, on},
      {"nothing asked, nothing by default", "", false, true, false, false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    AiProviderMeta meta = catalogueEntry();
    meta.effortLevels = {"low", "high"};
    meta.deepThink = c.providerDeepThink;
    meta.effortNeedsThinking = c.effortNeedsThinking;
    meta.reasoningOffDefault = c.reasoningOffDefault;
    const Json body = bodyOf(build(OpenAiAdapter(), meta, {"m1", c.effort, c.deepThink}));
    EXPECT_EQ(body.value("reasoning_effort", Json()), c.effortSent) << c.name;
    EXPECT_EQ(body.value("thinking", Json()), c.thinkingSent) << c.name;
  }
}

TEST(AiProviderAdapter, omittedTemperatureAndTheTokenParameterName) {
  AiProviderMeta meta = catalogueEntry();
  meta.omitTemperature = true;
  meta.maxTokensParam = "max_completion_tokens";
  const Json openAi = bodyOf(build(OpenAiAdapter(), meta));
  EXPECT_FALSE(openAi.contains("temperature"));
  EXPECT_FALSE(openAi.contains("max_tokens"));
  EXPECT_EQ(openAi["max_completion_tokens"], 4096);
  EXPECT_FALSE(bodyOf(build(AnthropicAdapter(), meta)).contains("temperature"));
  EXPECT_EQ(bodyOf(build(AnthropicAdapter(), meta))["max_tokens"], 4096) << "the Anthropic-style key is fixed";
  EXPECT_EQ(bodyOf(build(GeminiAdapter(), meta))["generationConfig"]["temperature"], 0.4)
      << "the Gemini-style temperature is always sent";
}

TEST(AiProviderAdapter, anthropicThinkingBudgetStaysBelowTheTokenLimit) {
  struct Case {
    int maxTokens;
    Json budget;  // null: no thinking, temperature as without deep think
  };
  const Case cases[] = {{32000, 24000}, {10048, 2048}, {4096, 2048}, {2048, 2047}, {1025, 1024}, {1024, nullptr}};
  for (const Case& c : cases) {
    AiProviderMeta meta = catalogueEntry();
    meta.deepThink = true;
    meta.maxTokens = c.maxTokens;
    const Json body = bodyOf(build(AnthropicAdapter(), meta, {"m1", "", true}));
    if (c.budget.is_null()) {
      EXPECT_FALSE(body.contains("thinking")) << c.maxTokens;
      EXPECT_EQ(body.value("temperature", Json()), 0.4) << c.maxTokens;
    } else {
      EXPECT_EQ(body["thinking"], Json({{"budget_tokens", c.budget}, {"type", "enabled"}})) << c.maxTokens;
      EXPECT_FALSE(body.contains("temperature")) << c.maxTokens;
    }
  }
  AiProviderMeta without = catalogueEntry();
  const Json body = bodyOf(build(AnthropicAdapter(), without, {"m1", "", true}));
  EXPECT_FALSE(body.contains("thinking")) << "the provider has no deep think";
  EXPECT_EQ(body["temperature"], 0.4);
}

TEST(AiProviderAdapter, geminiDeepThinkAndTheModelAsOnePathSegment) {
  AiProviderMeta meta = catalogueEntry();
  meta.deepThink = true;
  const AiHttpRequest request = build(GeminiAdapter(), meta, {"a/b?c#d", "", true});
  EXPECT_EQ(request.url, "https://api.acme.test/v1/models/a%2Fb%3Fc%23d:generateContent");
  EXPECT_EQ(bodyOf(request)["generationConfig"]["thinkingConfig"], Json({{"thinkingBudget", -1}}));

  meta.baseUrl = "https://api.acme.test/v1/models/";
  EXPECT_EQ(build(GeminiAdapter(), meta).url, "https://api.acme.test/v1/models/models/m1:generateContent");
}

TEST(AiProviderAdapter, emptyConversationKeepsOnlyTheOpenAiSystemEntry) {
  const std::vector<AiMessage> none;
  const AiProviderMeta meta = catalogueEntry();
  EXPECT_EQ(bodyOf(build(OpenAiAdapter(), meta, {"m1", "", false}, none))["messages"],
            Json::array({{{"content", kSystemPrompt}, {"role", "system"}}}));
  EXPECT_EQ(bodyOf(build(AnthropicAdapter(), meta, {"m1", "", false}, none))["messages"], Json::array());
  EXPECT_EQ(bodyOf(build(GeminiAdapter(), meta, {"m1", "", false}, none))["contents"], Json::array());
}

TEST(AiProviderAdapter, invalidUtf8InABodyTextThrows) {
  const std::vector<AiMessage> bad = {{"user", "\xFF"}};
  const AiProviderMeta meta = catalogueEntry();
  for (const AiProviderAdapter* adapter :
       std::initializer_list<const AiProviderAdapter*>{new OpenAiAdapter, new AnthropicAdapter, new GeminiAdapter}) {
    EXPECT_THROW(build(*adapter, meta, {"m1", "", false}, bad), nlohmann::json::type_error);
    delete adapter;
  }
}

TEST(AiProviderAdapter, statusesAreClassified) {
  const OpenAiAdapter adapter;
  const std::pair<int, AiErrorKind> cases[] = {
      {200, AiErrorKind::None},         {401, AiErrorKind::Auth},        {402, AiErrorKind::Auth},
      {403, AiErrorKind::Auth},         {429, AiErrorKind::RateLimited}, {500, AiErrorKind::ServerError},
      {503, AiErrorKind::ServerError},  {400, AiErrorKind::BadRequest},  {404, AiErrorKind::BadRequest},
      {408, AiErrorKind::BadRequest},   {201, AiErrorKind::BadRequest},  {204, AiErrorKind::BadRequest},
      {302, AiErrorKind::BadRequest},   {0, AiErrorKind::NoResponse},    {-1, AiErrorKind::NoResponse},
  };
  for (const auto& [status, kind] : cases) {
    EXPECT_EQ(adapter.parseResponse(status, "{}").errorKind, static_cast<int>(kind)) << status;
  }
  const AiAdapterResult notJson = adapter.parseResponse(200, "<html>");
  EXPECT_EQ(notJson.errorKind, static_cast<int>(AiErrorKind::BadResponse));
  const AiAdapterResult tooDeep = adapter.parseResponse(200, std::string(100000, '[') + std::string(100000, ']'));
  EXPECT_EQ(tooDeep.errorKind, static_cast<int>(AiErrorKind::BadResponse));
  const AiAdapterResult empty = adapter.parseResponse(200, "{}");
  EXPECT_EQ(empty.text, "");
  EXPECT_TRUE(empty.usage.is_null());
}

TEST(AiProviderAdapter, eachDialectReadsItsTextFinishReasonAndUsage) {
  const AiAdapterResult openAi = OpenAiAdapter().parseResponse(
      200, R"({"choices":[{"message":{"content":"hi"},"finish_reason":"stop"}],"usage":{"total_tokens":3}})");
  EXPECT_EQ(openAi.text, "hi");
  EXPECT_EQ(openAi.finishReason, "stop");
  EXPECT_EQ(openAi.usage, Json({{"total_tokens", 3}}));

  const AiAdapterResult anthropic = AnthropicAdapter().parseResponse(
      200, R"({"content":[{"type":"thinking","thinking":"hmm"},{"type":"text","text":"one "},)"
           R"({"type":"text","text":"two"}],"stop_reason":"end_turn","usage":{"output_tokens":5}})");
  EXPECT_EQ(anthropic.text, "one two");
  EXPECT_EQ(anthropic.finishReason, "end_turn");
  EXPECT_EQ(anthropic.usage, Json({{"output_tokens", 5}}));

  const AiAdapterResult gemini = GeminiAdapter().parseResponse(
      200, R"({"candidates":[{"content":{"parts":[{"text":"a"},{"x":1},{"text":"b"}]},"finishReason":"STOP"}],)"
           R"("usageMetadata":{"totalTokenCount":7}})");
  EXPECT_EQ(gemini.text, "ab");
  EXPECT_EQ(gemini.finishReason, "STOP");
  EXPECT_EQ(gemini.usage, Json({{"totalTokenCount", 7}}));

  const AiAdapterResult mistyped = OpenAiAdapter().parseResponse(200, R"({"choices":[{"message":{"content":5}}]})");
  EXPECT_EQ(mistyped.errorKind, 0);
  EXPECT_EQ(mistyped.text, "");
}

TEST(AiProviderAdapter, errorDetailTakesTheBestMessage) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"error":{"message":"bad key"}})", "bad key"},
      {R"({"error":"quota"})", "quota"},
      {R"({"message":"root"})", "root"},
      {R"({"error":{"code":5},"message":"root"})", "root"},
      {R"({"error":{"message":7}})", ""},
      {"<html>502 Bad Gateway</html>", ""},
      {R"(["error"])", ""},
  };
  for (const auto& [body, detail] : cases) {
    const AiAdapterResult result = GeminiAdapter().parseResponse(400, body);
    EXPECT_EQ(result.errorDetail, detail) << body;
    EXPECT_EQ(result.text, "");
  }
}
