#pragma once

#include "utils/ai/AiPrefs.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class MyHttpClient;
class AiProviderAdapter;
struct AiChatResponse;
struct DirectRun;
struct HttpRequestData;

// The AI assistant's entry point in the utilities library: the user's AI
// preferences, per provider a key reference stored in place of the key, the
// plain keys fetched for this process only, the service's provider
// catalogue, and chat turns relayed by the service.
//
// Every network action is one form POST to the service's AI endpoint; its
// completion runs on the main thread, inside the HTTP client's poll. Outcomes
// reach callers as (ok, ..., error), the error a short code or a sentence;
// no exception leaves the service. No key, key reference or session token is
// ever written to the log.
class AIChatService {
 public:
  using KeyCallback = std::function<void(bool ok, const std::string& errorCode, const std::string& message)>;
  using PlaintextKeyCallback = std::function<void(bool ok, const std::string& key, const std::string& errorCode)>;
  using ProvidersCallback =
      std::function<void(bool ok, const nlohmann::json& providers, const std::string& error)>;
  using ChatCallback = std::function<void(bool ok, const AiChatResponse& response, const std::string& error)>;
  using StartCallback = std::function<void(bool ok, const std::string& jobId, const std::string& conversationId,
                                           const std::string& error)>;
  using PollCallback =
      std::function<void(bool pending, bool ok, const AiChatResponse& response, const std::string& error)>;

  static AIChatService& getInstance();

  AIChatService(const AIChatService&) = delete;
  AIChatService& operator=(const AIChatService&) = delete;

  // Takes the shared HTTP client and moves a key reference kept by older
  // versions under "zorvane3d_ai_token" to the provider "gemini". Given
  // another client, or null (at exit, before the client's libraries go),
  // it lets go of the earlier one: no callback of a request sent before
  // runs after that.
  void init(std::shared_ptr<MyHttpClient> client);

  static void logMessage(const std::string& text);
  // The session token of the signed-in account, else the saved one; empty
  // when neither exists.
  static std::string getAuthToken();

  // Key references, one stored entry per provider.
  static std::string tokenKey(const std::string& providerId);
  static std::string loadToken(const std::string& providerId);
  bool hasKey(const std::string& providerId) const;
  // The stored provider ids that have a key reference, in the order added.
  std::vector<std::string> configuredProviders() const;
  bool hasAnyKey() const;
  void addConfiguredProvider(const std::string& providerId);
  void removeConfiguredProvider(const std::string& providerId);
  // Forgets the provider's key here; the service is not told.
  void clearKey(const std::string& providerId);
  // Forgets every AI entry of the signed-out user: key references (every
  // stored one, listed or not), the provider list, the preferences and the
  // plain keys. Runs at every sign-out.
  void clearAll();

  AiPrefs loadPrefs() const;
  void savePrefs(const AiPrefs& prefs);

  // The provider part of a relayed chat request, starting with "&".
  std::string buildProviderPostData() const;

  // Sends the key to the service once and keeps only the reference it
  // returns. An empty callback is allowed.
  void setApiKey(const std::string& providerId, const std::string& apiKey, KeyCallback callback);
  // The plain key, from memory or asked of the service with the provider's
  // reference. The callback must be callable; it may run before the call
  // returns.
  void ensurePlaintextKey(const std::string& providerId, PlaintextKeyCallback callback);
  // Loads the provider catalogue; the last one loaded stays in
  // getProviderCatalogue() (null before the first).
  void fetchProviders(ProvidersCallback callback);
  const nlohmann::json& getProviderCatalogue() const { return *providerCatalogue; }

  // Fills `response` from a chat reply payload; true for a successful turn,
  // else `error` says why. Never throws.
  static bool parseAiChatPayload(const nlohmann::json& payload, AiChatResponse& response, std::string& error);

  // Relayed chat turns: the service calls the provider. `action` is
  // "aiChat" or "aiChatStart".
  std::string buildChatPostData(const std::string& action, const std::string& resourceId,
                                const std::string& conversationId, const std::string& message, const std::string& xml,
                                const std::string& xmlVersion, const std::string& historyJson,
                                const std::string& focusId, const std::string& repairErrors) const;
  // One request that waits for the answer.
  void sendMessage(const std::string& resourceId, const std::string& conversationId, const std::string& message,
                   const std::string& xml, const std::string& xmlVersion, const std::string& historyJson,
                   const std::string& focusId, const std::string& repairErrors, ChatCallback callback);
  // A job: started at once, then polled until it is no longer pending.
  void startMessage(const std::string& resourceId, const std::string& conversationId, const std::string& message,
                    const std::string& xml, const std::string& xmlVersion, const std::string& historyJson,
                    const std::string& focusId, const std::string& repairErrors, StartCallback callback);
  void pollMessage(const std::string& jobId, PollCallback callback);
  void cancelMessage(const std::string& jobId);

  // A turn sent straight to the user's own providers, along a plan of
  // providers and models: a 429, 5xx or unreadable answer moves to the
  // provider's next model, a refusal (4xx) to the next provider. The
  // callback runs once, possibly before the call returns, unless the turn
  // is cancelled or superseded by the next one.
  void directMessage(const std::string& resourceId, const std::string& conversationId, const std::string& message,
                     const std::string& xml, const std::string& xmlVersion, const std::string& historyJson,
                     const std::string& focusId, const std::string& repairErrors, ChatCallback callback);
  // Stops the latest direct turn; its callback never runs.
  void cancelDirect();

  // The span from the first "{" to the last "}", or empty.
  static std::string extractJsonObject(const std::string& text);

 private:
  // How much of a reply that is not JSON a log line quotes.
  static constexpr std::size_t kLoggedReplyBytes = 200;

  using ReplyHandler = std::function<void(const std::shared_ptr<HttpRequestData>& reply)>;
  // Which replies about a provider's key still count: a reply is dropped
  // when either number moved on since its request was sent.
  struct KeyGeneration {
    std::uint64_t all = 0;
    std::uint64_t provider = 0;
    bool operator==(const KeyGeneration& other) const { return all == other.all && provider == other.provider; }
  };

  AIChatService();
  ~AIChatService();

  // Posts to the AI endpoint without retries. The handler runs only while
  // the service still holds the client the request went out on; an
  // exception it throws is logged under `operation`.
  void post(const char* operation, const std::string& body, int timeoutMs, ReplyHandler handler);
  KeyGeneration keyGeneration(const std::string& providerId) const;
  // "&name=" and the encoded value.
  static std::string formField(const char* name, const std::string& value);
  // The session token field when there is a token, else nothing.
  static std::string tokenField();
  // No answer came: no record, or none with a status.
  static bool isNoResponse(const std::shared_ptr<HttpRequestData>& reply);
  void forgetKey(const std::string& providerId);
  void handleSetKeyReply(const std::string& providerId, const KeyGeneration& sent,
                         const std::shared_ptr<HttpRequestData>& reply, const KeyCallback& callback);
  void handleGetKeyReply(const std::string& providerId, const KeyGeneration& sent,
                         const std::shared_ptr<HttpRequestData>& reply, const PlaintextKeyCallback& callback);
  void handleProvidersReply(const std::shared_ptr<HttpRequestData>& reply, const ProvidersCallback& callback);

  void runDirectAttempt(const std::shared_ptr<DirectRun>& run);
  void tryPlanPosition(const std::shared_ptr<DirectRun>& run);
  void handleDirectKey(const std::shared_ptr<DirectRun>& run, const std::string& provider, const std::string& model,
                       bool ok, const std::string& key, const std::string& error);
  void sendDirectRequest(const std::shared_ptr<DirectRun>& run, const std::string& provider, const std::string& model,
                         const std::string& key);
  void handleProviderResponse(const std::shared_ptr<DirectRun>& run, const std::string& provider,
                              const std::string& model, const std::shared_ptr<AiProviderAdapter>& adapter,
                              const std::string& key, const std::shared_ptr<HttpRequestData>& response);
  // Records the failure and moves on: to the next provider, or to this
  // provider's next model.
  void skipProvider(const std::shared_ptr<DirectRun>& run, const std::string& provider, const std::string& reason);
  void nextModel(const std::shared_ptr<DirectRun>& run, const std::string& provider, const std::string& reason);
  static bool parseDirectReply(const std::string& text, const DirectRun& run, AiChatResponse& response);
  // Reports a successful turn to the service when the user allows it; never
  // affects the run.
  void storeTurnIfAllowed(const std::shared_ptr<DirectRun>& run, const std::string& provider,
                          const std::string& model, const AiChatResponse& response, const nlohmann::json& usage);

  std::shared_ptr<MyHttpClient> httpClient;
  // Stands for the client held now; requests hold it weakly, so replacing
  // or releasing the client silences their completions.
  std::shared_ptr<const int> clientLease;
  std::unique_ptr<nlohmann::json> providerCatalogue;
  std::unordered_map<std::string, std::string> plaintextKeys;
  std::uint64_t allKeysGeneration = 0;
  std::unordered_map<std::string, std::uint64_t> keyGenerations;
  // The provider request of the latest direct turn (0 before the first) and
  // that turn's cancel flag.
  int directRequestId = 0;
  std::shared_ptr<std::atomic<bool>> directCancelFlag;
};

}  // namespace Zorvane3D
