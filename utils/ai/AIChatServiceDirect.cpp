// Direct AI turns: the run along the plan of providers and models, its
// cancelling, and the reading of the model's answer.
#include "utils/ai/AIChatService.h"

#include "utils/ai/AiChatResponse.h"
#include "utils/ai/AiDirectRun.h"
#include "utils/ai/AiJson.h"
#include "utils/ai/AiKnowledgeBase.h"
#include "utils/ai/AiProviderAdapter.h"
#include "utils/ai/AiProviderMeta.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/UrlUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>
#include <limits>
#include <random>

namespace Zorvane3D {

namespace {

using Json = nlohmann::json;

// One request to one model may take twenty minutes; a run that moves on to further models starts
// the count again for each request.
constexpr int kProviderTimeoutMs = 1200000;
// Lower bound for a catalogue's max_tokens: readProviderMeta raises 500 to 1024. An entry without
// the member keeps what AiProviderMeta starts with.
constexpr int kMinMaxTokens = 1024;
// These three sentences tell the stage that threw: setting up the run, building and sending a
// request, or handling its answer. The other outcomes go to the callback as short codes such as
// "no_client".
constexpr const char* kStartFailed = "Couldn't start the AI request. Please try again.";
constexpr const char* kSendFailed = "Couldn't send the AI request. Please try again.";
constexpr const char* kAnswerFailed = "Something went wrong handling the AI response. Please try again.";

void report(const DirectRun& run, bool ok, const AiChatResponse& response, const std::string& error) {
  // An empty callback is allowed; the outcome is then dropped.
  if (run.callback) run.callback(ok, response, error);
}

void fail(const DirectRun& run, const std::string& error) { report(run, false, AiChatResponse(), error); }

// "conv_desk_", the UTC time and 16 hex digits of one draw of a
// process-wide generator, least significant nibble first.
std::string newConversationId() {
  // Seeded at the first call and kept from then on, so two ids made in the same second still
  // differ by the generator's next draw.
  static std::mt19937_64 generator(static_cast<std::uint64_t>(
                                       std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                   std::random_device{}());
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The stamp takes 17 characters, as in 2001-02-03_040506, and the closing null, so 32 bytes
  // leave room.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &utc);
  std::uint64_t value = generator();
  std::string digits;
  // A value ending in 0x2F starts the digits with "f2". The loop runs sixteen times whatever the
  // value is, so small values come out padded with zeros.
  for (int i = 0; i < 16; ++i, value >>= 4) digits += "0123456789abcdef"[value & 0xF];
  return std::string("conv_desk_") + stamp + "_" + digits;
}

// The earlier turns of the conversation. A history that does not parse, or
// nests too deep to be written out safely again, gives none; an error in
// one entry keeps the turns before it.
void appendHistory(const std::string& historyJson, std::vector<AiMessage>& messages) {
  Json history;
  if (historyJson.empty() || !AiJson::parse(historyJson, history) || !history.is_array()) return;
  try {
    for (const Json& entry : history) {
      // Unusable entries are passed over and the loop goes on; a member that throws ends it
      // instead.
      if (!entry.is_object()) continue;
      const auto text = entry.find("text");
      if (text == entry.end() || !text->is_string()) continue;
      // Anything but "assistant" becomes "user", so a stored "system" entry cannot add a second
      // system message. A role that is not a string, such as 7, throws and ends the history here.
      const std::string role = entry.value("role", std::string("user")) == "assistant" ? "assistant" : "user";
      std::string turn = text->get<std::string>();
      const auto changes = entry.find("changes");
      // The changes are added to the assistant's text so that the model can see what it did in
      // earlier turns. An empty list adds nothing.
      if (role == "assistant" && changes != entry.end() && changes->is_array() && !changes->empty()) {
        turn += "\n[applied changes]: " + changes->dump();
      }
      // Pushed after the text is complete, so an exception leaves no half-built turn in the list.
      messages.push_back({role, std::move(turn)});
    }
  } catch (const Json::exception&) {
  }
}

std::string userTurn(const std::string& xml, const std::string& message, const std::string& repairErrors) {
  std::string text = xml.empty() ? "CURRENT GAME XML: (none \xE2\x80\x94 create the game from scratch)"
                                 : "CURRENT GAME XML (each node has an xmlId \xE2\x80\x94 target edits by these ids):\n" +
                                       xml;
  text += "\n\nUSER MESSAGE: " + message;
  // The errors of a rejected answer come last, after the user's message, and are present only when
  // the caller asks for a corrected answer.
  if (!repairErrors.empty()) {
    text += "\n\n\xE2\x9A\xA0\xEF\xB8\x8F Your previous response was structurally invalid. Fix these errors and "
            "return corrected JSON per the schema:\n" +
            repairErrors;
  }
  return text;
}

// The provider's models: the preferred one, then the catalogue's default
// and list, each once. A mistyped "id" or "default_model" throws.
std::vector<std::string> modelsFor(const Json& catalogue, const std::string& provider,
                                   const std::string& preferredModel) {
  std::vector<std::string> models;
  const auto add = [&models](const std::string& model) {
    // The order of this list is the order of trying. With "m2" preferred, "m1" as default and the
    // list m1, m2, m3 the result is m2, m1, m3.
    if (!model.empty() && std::find(models.begin(), models.end(), model) == models.end()) models.push_back(model);
  };
  // The preferred model goes in without a look at the catalogue, so a model that the catalogue
  // does not list can still be tried.
  add(preferredModel);
  if (!catalogue.is_array()) return models;
  for (const Json& entry : catalogue) {
    // The loop goes on after a match, so several entries with the same id add up their models,
    // while readProviderMeta takes its settings from the first of them.
    if (!entry.is_object() || entry.value("id", std::string()) != provider) continue;
    add(entry.value("default_model", std::string()));
    const auto list = entry.find("models");
    if (list == entry.end() || !list->is_array()) continue;
    for (const Json& model : *list) {
      if (model.is_string()) add(model.get<std::string>());
    }
  }
  return models;
}

std::vector<AttemptPlan> planFor(const AIChatService& service, const AiPrefs& prefs, const Json& catalogue) {
  // A fixed choice gives a plan of one provider, with no others to fall back on. Without a key for
  // it the automatic plan below is used instead, and the preferred model plays no part there.
  if (!prefs.automatic && !prefs.provider.empty() && service.hasKey(prefs.provider)) {
    return {{prefs.provider, modelsFor(catalogue, prefs.provider, prefs.model)}};
  }
  std::vector<std::string> order;
  const auto add = [&order](const std::string& id) {
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  };
  // The user's priority comes first, without the providers that lack a key; the remaining
  // configured ones follow in their own order.
  for (const std::string& id : prefs.priority) {
    if (service.hasKey(id)) add(id);
  }
  for (const std::string& id : service.configuredProviders()) add(id);
  std::vector<AttemptPlan> plan;
  // A provider that the catalogue does not list gets an empty model list here, and tryPlanPosition
  // passes over it without noting a failure.
  for (const std::string& id : order) plan.push_back({id, modelsFor(catalogue, id, "")});
  return plan;
}

// The catalogue's settings of a provider; false when it has no entry.
// Members of the wrong type throw.
bool readProviderMeta(const Json& catalogue, const std::string& provider, AiProviderMeta& meta) {
  if (!catalogue.is_array()) return false;
  for (const Json& entry : catalogue) {
    if (!entry.is_object() || entry.value("id", std::string()) != provider) continue;
    meta.id = provider;
    meta.adapter = entry.value("adapter", std::string());
    meta.baseUrl = entry.value("base_url", std::string());
    const auto maxTokens = entry.find("max_tokens");
    if (maxTokens != entry.end()) {
      // A boolean counts as 0 or 1; anything else that is not a number throws.
      const double limit = maxTokens->is_boolean() ? 0.0 : std::trunc(maxTokens->get<double>());
      // The limit is clamped while still a double, because converting a double outside the range
      // of int is undefined. 500 gives 1024, 4096.7 was cut to 4096 before, and 1e12 gives the
      // largest int.
      meta.maxTokens = static_cast<int>(std::clamp(limit, double{kMinMaxTokens},
                                                   double{std::numeric_limits<int>::max()}));
    }
    meta.maxTokensParam = entry.value("max_tokens_param", std::string("max_tokens"));
    meta.omitTemperature = entry.value("omit_temperature", false);
    meta.deepThink = entry.value("deep_think", false);
    meta.effortNeedsThinking = entry.value("effort_needs_thinking", false);
    meta.reasoningOffDefault = entry.value("reasoning_off_default", false);
    const auto levels = entry.find("effort_levels");
    if (levels != entry.end() && levels->is_array()) {
      for (const Json& level : *levels) {
        // Levels that are not strings are dropped, unlike the mistyped members above, which throw.
        if (level.is_string()) meta.effortLevels.push_back(level.get<std::string>());
      }
    }
    return true;
  }
  return false;
}

// A provider that echoes the request can put the key into its error text,
// which the chat panel shows.
std::string withoutKey(std::string text, const std::string& key) {
  // An empty key would be found at every position, and the loop below would lengthen the text
  // without end.
  if (key.empty()) return text;
  // The search goes on behind the three asterisks, so the mask itself is not searched again. With
  // the key "abc", "bad abc (abc)" becomes "bad *** (***)".
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 3)) {
    text.replace(at, key.size(), "***");
  }
  return text;
}

void logException(const char* operation, const std::exception& error) {
  AIChatService::logMessage(std::string("AIChatService::") + operation + " exception: " + error.what());
}

}  // namespace

// Starts a turn that replaces the one before. The callback may run before this returns: on an
// early refusal, or when the plan ends without waiting for a key or a request.
void AIChatService::directMessage(const std::string& resourceId, const std::string& conversationId,
                                  const std::string& message, const std::string& xml, const std::string& xmlVersion,
                                  const std::string& historyJson, const std::string& focusId,
                                  const std::string& repairErrors, ChatCallback callback) {
  const auto early = [&callback](const std::string& error) {
    if (callback) callback(false, AiChatResponse(), error);
  };
  // Both refusals come before the cancelling below, so a turn refused here leaves the previous one
  // running.
  if (!httpClient) return early("no_client");
  const std::string& systemPrompt = AiKnowledgeBase::systemPrompt();
  if (systemPrompt.empty()) return early("kb_unavailable");

  // The flag goes up before the request is cancelled, so a response that the cancelling itself
  // delivers already meets a cancelled run and is dropped.
  if (directCancelFlag) directCancelFlag->exchange(true);
  if (directRequestId > 0) httpClient->cancelRequest(directRequestId);

  try {
    auto run = std::make_shared<DirectRun>();
    run->systemPrompt = systemPrompt;
    run->prefs = loadPrefs();
    run->callback = callback;
    run->conversationId = conversationId.empty() ? newConversationId() : conversationId;
    run->resourceId = resourceId;
    run->message = message;
    run->xml = xml;
    run->xmlVersion = xmlVersion;
    run->focusId = focusId;
    appendHistory(historyJson, run->messages);
    run->messages.push_back({"user", userTurn(xml, message, repairErrors)});
    // A mistyped catalogue id throws in here and ends the turn with kStartFailed before any key is
    // asked for.
    run->attempts = planFor(*this, run->prefs, *providerCatalogue);
    // Set before the first step, because that step can go as far as the callback; a cancelDirect()
    // from there must hit this run and not the last one.
    directCancelFlag = run->cancelled;
    runDirectAttempt(run);
  } catch (const std::exception& error) {
    logException("directMessage", error);
    early(kStartFailed);
  } catch (...) {
    early(kStartFailed);
  }
}

// Ends the turn without calling its callback. The flag stops a run that is between requests, such
// as one waiting for a key; the id ends the request already on its way.
void AIChatService::cancelDirect() {
  if (directCancelFlag) directCancelFlag->exchange(true);
  if (httpClient && directRequestId > 0) httpClient->cancelRequest(directRequestId);
}

// Walks the plan in a loop instead of by recursion. A step that fails at once calls this again
// from inside tryPlanPosition; that inner call just sets stepAgain and returns, so 200 failures in
// a row do not deepen the stack. When a step waits for a key or a response, the loop ends, and the
// later callback starts a new one.
void AIChatService::runDirectAttempt(const std::shared_ptr<DirectRun>& run) {
  if (run->walking) {
    run->stepAgain = true;
    return;
  }
  run->walking = true;
  do {
    // Cleared before the step, since the step is what sets it.
    run->stepAgain = false;
    tryPlanPosition(run);
  } while (run->stepAgain);
  run->walking = false;
}

void AIChatService::tryPlanPosition(const std::shared_ptr<DirectRun>& run) {
  if (run->isCancelled()) return;
  // A loop, because several providers in a row can have no models left. It moves on both when
  // nextModel has gone past the last model and when the list was empty from the start.
  while (run->attemptIndex < run->attempts.size() &&
         run->modelIndex >= run->attempts[run->attemptIndex].models.size()) {
    run->modelIndex = 0;
    ++run->attemptIndex;
  }
  if (run->attemptIndex < run->attempts.size()) {
    const AttemptPlan& entry = run->attempts[run->attemptIndex];
    // Copied, because the key may arrive long after this function has returned.
    const std::string provider = entry.provider;
    const std::string model = entry.models[run->modelIndex];
    ensurePlaintextKey(provider, [this, run, provider, model](bool ok, const std::string& key,
                                                               const std::string& error) {
      handleDirectKey(run, provider, model, ok, key, error);
    });
    return;
  }
  AiChatResponse response;
  response.failures = run->failures;
  // Without a noted failure no provider got as far as being asked, so the user is told that a key
  // is needed.
  report(*run, false, response, run->failures.empty() ? "api_key_required" : "all_providers_failed");
}

// Gives up the provider's remaining models too: a failure at provider 1, model 0 leads to provider
// 2, model 0.
void AIChatService::skipProvider(const std::shared_ptr<DirectRun>& run, const std::string& provider,
                                 const std::string& reason) {
  run->failures.push_back({{"provider", provider}, {"reason", reason}});
  ++run->attemptIndex;
  run->modelIndex = 0;
  runDirectAttempt(run);
}

void AIChatService::nextModel(const std::shared_ptr<DirectRun>& run, const std::string& provider,
                              const std::string& reason) {
  run->failures.push_back({{"provider", provider}, {"reason", reason}});
  // This may step one past the last model; tryPlanPosition then turns to the next provider.
  ++run->modelIndex;
  runDirectAttempt(run);
}

void AIChatService::handleDirectKey(const std::shared_ptr<DirectRun>& run, const std::string& provider,
                                    const std::string& model, bool ok, const std::string& key,
                                    const std::string& error) {
  if (run->isCancelled()) return;
  if (!ok) {
    // A busy key service ends the whole run, since the other providers' keys come from the same
    // place. Other key errors concern this provider alone.
    if (error == "server_busy") return fail(*run, "server_busy");
    return skipProvider(run, provider, error);
  }
  try {
    sendDirectRequest(run, provider, model, key);
  } catch (const std::exception& failure) {
    logException("runDirectAttempt", failure);
    // A catalogue member of the wrong type ends up here, so it ends the run and does not merely
    // skip the provider.
    fail(*run, kSendFailed);
  } catch (...) {
    fail(*run, kSendFailed);
  }
}

void AIChatService::sendDirectRequest(const std::shared_ptr<DirectRun>& run, const std::string& provider,
                                      const std::string& model, const std::string& key) {
  AiProviderMeta meta;
  // The catalogue is read again for each attempt. A fixed provider with a preferred model reaches
  // this point even without an entry.
  if (!readProviderMeta(*providerCatalogue, provider, meta) || meta.adapter.empty() || meta.baseUrl.empty()) {
    return skipProvider(run, provider, "unconfigured_provider");
  }
  // The key goes wherever the catalogue's base URL points: never in the
  // clear to another machine.
  if (!UrlUtils::isSafeBaseUrl(meta.baseUrl, "https://", "http://")) {
    return skipProvider(run, provider, "insecure_provider_url");
  }
  // The callback below holds the adapter as well, so the one that built the request also reads the
  // answer.
  std::shared_ptr<AiProviderAdapter> adapter = AiProviderAdapter::forAdapter(meta.adapter);
  if (!adapter) return skipProvider(run, provider, "unknown_adapter");

  const AiHttpRequest request =
      adapter->buildRequest(meta, key, run->systemPrompt, run->messages, {model, run->prefs.effort, run->prefs.deepThink});
  std::string headers;
  for (const auto& [name, value] : request.headers) headers += name + ": " + value + "\r\n";
  // The callback keeps a plain pointer to the service. It checks this lease before using it, so a
  // response that comes after clientLease was released does nothing.
  const std::weak_ptr<const int> lease = clientLease;
  // The address of directRequestId goes along so that cancelDirect() and the next turn can name
  // this request when they cancel it.
  httpClient->httpPostRaw(
      request.url.c_str(), request.body, request.contentType, headers,
      [this, lease, run, provider, model, adapter, key](std::shared_ptr<HttpRequestData> response) {
        if (lease.expired()) return;
        handleProviderResponse(run, provider, model, adapter, key, response);
      },
      kProviderTimeoutMs, &directRequestId);
}

void AIChatService::handleProviderResponse(const std::shared_ptr<DirectRun>& run, const std::string& provider,
                                           const std::string& model,
                                           const std::shared_ptr<AiProviderAdapter>& adapter, const std::string& key,
                                           const std::shared_ptr<HttpRequestData>& response) {
  if (run->isCancelled()) return;
  try {
    // A missing response is read as status 0 with an empty body, so the adapter judges it like any
    // other answer.
    const int status = response ? response->statusCode : 0;
    const AiAdapterResult result = adapter->parseResponse(status, response ? response->responseText() : "");
    const auto kind = static_cast<AiErrorKind>(result.errorKind);
    if (kind != AiErrorKind::None) {
      const std::string reason = result.errorDetail.empty() ? "provider_error" : withoutKey(result.errorDetail, key);
      // A refused key or request would meet the provider's other models as well, so they are
      // skipped; after other errors, such as a rate limit, the next model gets its turn.
      if (kind == AiErrorKind::Auth || kind == AiErrorKind::BadRequest) return skipProvider(run, provider, reason);
      return nextModel(run, provider, reason);
    }
    AiChatResponse reply;
    if (parseDirectReply(result.text, *run, reply)) {
      storeTurnIfAllowed(run, provider, model, reply, result.usage);
      report(*run, true, reply, "");
      return;
    }
    // The provider did answer, so no other model is tried. The caller gets the model's raw text
    // along with the error.
    AiChatResponse malformed;
    malformed.malformed = true;
    malformed.raw = result.text;
    malformed.conversationId = run->conversationId;
    report(*run, false, malformed, "model_malformed");
  } catch (const std::exception& error) {
    logException("handleProviderResponse", error);
    fail(*run, kAnswerFailed);
  } catch (...) {
    fail(*run, kAnswerFailed);
  }
}

// Cuts off prose around the object without matching braces. In "a {x} b" the braces stand at 2 and
// 4, which gives three characters. Two objects give one span over both, which the parser then
// refuses.
std::string AIChatService::extractJsonObject(const std::string& text) {
  const std::size_t first = text.find('{');
  const std::size_t last = text.rfind('}');
  if (first == std::string::npos || last == std::string::npos || last < first) return "";
  return text.substr(first, last - first + 1);
}

// The reply text is the one required member; the others fall back to defaults. The response is
// untouched when this returns false.
bool AIChatService::parseDirectReply(const std::string& text, const DirectRun& run, AiChatResponse& response) {
  const std::string span = extractJsonObject(text);
  Json value;
  // Depth-capped: the changes are written out again (history, report, copy).
  if (span.empty() || !AiJson::parse(span, value) || !value.is_object()) return false;
  const auto reply = value.find("reply");
  if (reply == value.end() || !reply->is_string()) return false;
  response.reply = reply->get<std::string>();
  const auto changes = value.find("changes");
  // Changes that are missing or not an array leave the field null and do not reject the reply.
  if (changes != value.end() && changes->is_array()) response.changes = *changes;
  response.summary = AiJson::jsonStr(value, "summary", "");
  // A model that names no base version is taken to have worked on the version sent with the turn.
  response.baseVersion = AiJson::jsonStr(value, "baseVersion", run.xmlVersion);
  response.conversationFull = AiJson::jsonBool(value, "conversationFull");
  response.conversationId = run.conversationId;
  return true;
}

}  // namespace Zorvane3D
