// The whole editor with its assistant against two loopback stand-ins: the
// service (key references, catalogue) and one OpenAI-style provider whose
// answers the test queues. The chat panel runs on clocks the test moves.
#pragma once

#include "editor/aichat/AIChatPanel.h"
#include "editor/aichat/AISettingsDialog.h"
#include "editor/dialogs/MergeConflictDialog.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/EditorSettings.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "utils/ai/AIChatService.h"
#include "utils/storage/DataPersist.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace Zorvane3D::Testing {

class AiChatGlTest : public EditorChromeGlTest {
 protected:
  using Json = nlohmann::json;

  // The settings singleton outlives each test's home: read afresh.
  void beforeStart() override {
    EditorSettings::getInstance().dropCache();
    EditorSettings::getInstance().setBool("aiChatPanel.open", true);
  }

  void SetUp() override {
    EditorChromeGlTest::SetUp();
    if (HasFatalFailure()) return;
    panel().setClocks([this] { return steadyStart + std::chrono::milliseconds(steadyMs.load()); },
                      [this] { return uiSeconds; });
    service.replyToBody("POST", "/api/ai.php", "action=aiGetKey",
                        StubReply::text(200, R"({"success":true,"api_key":"sk-test"})"));
    provider.setHandler([this](const StubRequest&) { return nextProviderReply(); });
    configure("alpha");
    AiPrefs prefs;
    prefs.priority = {"alpha"};
    prefs.allowTraining = false;
    ai().savePrefs(prefs);
    loadCatalogue(catalogue());
  }
  // The service's provider catalogue for the test.
  virtual Json catalogue() const { return Json::array({providerEntry("alpha", {"a1"})}); }
  void TearDown() override {
    released = true;
    ai().cancelDirect();
    ai().clearAll();
    EditorChromeGlTest::TearDown();
    provider.setHandler(nullptr);
  }

  static AIChatService& ai() { return AIChatService::getInstance(); }
  AIChatPanel& panel() { return *editor->allUI->aiChatPanel; }
  AISettingsDialog& settings() { return *editor->allUI->aiSettingsDialog; }
  MergeConflictDialog& mergeDialog() { return *editor->allUI->mergeConflictDialog; }

  void configure(const std::string& id) {
    DataPersist::SavePrivateText(AIChatService::tokenKey(id), "ref-" + id);
    ai().addConfiguredProvider(id);
  }
  Json providerEntry(const std::string& id, const std::vector<std::string>& models) const {
    return {{"id", id}, {"adapter", "openai"}, {"base_url", provider.baseUrl() + "/" + id}, {"models", models}};
  }
  // The service's catalogue, fetched as the editor fetches it (served for
  // the whole test: the first route of a body wins).
  void loadCatalogue(const Json& entries) {
    service.replyToBody("POST", "/api/ai.php", "action=aiProviders",
                        StubReply::text(200, Json({{"success", true}, {"providers", entries}}).dump()));
    bool done = false;
    ai().fetchProviders([&done](bool, const Json&, const std::string&) { done = true; });
    ASSERT_TRUE(framesUntil([&] { return done; }));
  }

  // What the provider answers from now, in order; the last one repeats. A
  // reply of `kTooMany` is a 429. While `gated`, answers wait for
  // `released`.
  static constexpr const char* kTooMany = "429";
  void answer(std::initializer_list<std::string> texts) {
    std::lock_guard lock(mutex);
    answers.assign(texts.begin(), texts.end());
  }
  static std::string reply(const std::string& text, const Json& changes = Json::array()) {
    return Json({{"reply", text}, {"changes", changes}}).dump();
  }
  StubReply nextProviderReply() {
    for (int i = 0; gated && !released && i < 2000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string text;
    {
      std::lock_guard lock(mutex);
      if (answers.empty()) return StubReply::text(500, "no answer queued");
      text = answers.front();
      if (answers.size() > 1) answers.pop_front();
    }
    if (text == kTooMany) return StubReply::text(429, R"({"error":{"message":"slow down"}})");
    return StubReply::text(200, Json({{"choices", {{{"message", {{"content", text}}}, {"finish_reason", "stop"}}}}})
                                    .dump());
  }
  // The user's messages as the provider got them (the last "user" entry).
  std::vector<std::string> sentUserMessages() const {
    std::vector<std::string> sent;
    for (const StubRequest& request : provider.requests()) {
      const Json body = Json::parse(request.body);
      std::string last;
      for (const Json& message : body.at("messages")) {
        if (message.value("role", "") == "user") last = message.value("content", "");
      }
      sent.push_back(last);
    }
    return sent;
  }

  // Types into the chat input as the keyboard does and presses Send.
  void send(const std::string& text) {
    std::strncpy(panel().getInputBuffer(), text.c_str(), AIChatPanel::kInputSize - 1);
    // The user sends: an agent's click would make the reply's load count as
    // agent-driven while its frames last, and be refused.
    userClickLabel("Send");
  }
  bool turnEnded() { return framesUntil([this] { return !panel().isAwaitingReply(); }); }
  std::string messageText(std::size_t fromEnd) const {
    const auto& all = const_cast<AiChatGlTest*>(this)->panel().getMessages();
    return fromEnd < all.size() ? all[all.size() - 1 - fromEnd].text : std::string();
  }
  std::vector<std::string> roles() {
    std::vector<std::string> found;
    for (const auto& message : panel().getMessages()) found.push_back(message.role);
    return found;
  }
  // The text the chat window draws, spaces left out, once its layout has
  // taken a frame to make room for what changed under the transcript.
  std::string drawnChat() {
    frames(1);
    std::string text;
    editor->panels = [&text] {
      text = drawnText(ImGui::FindWindowByName("AI Assistant (Experimental)###AIAssistant"), true);
    };
    frames(1);
    editor->panels = nullptr;
    return text;
  }
  static std::string noSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
  }
  // Waits until the game's element `name` has `attribute` = `value` (the
  // editor reloads an applied edit over a few frames).
  bool shows(const char* name, const char* attribute, const char* value) {
    return framesUntil([&] {
      pugi::xml_node found = element(name);
      return found && std::string(found.attribute(attribute).value()) == value && !editor->reloading();
    });
  }
  std::string idOf(const char* name) { return element(name).attribute("id").value(); }
  std::string levelId() { return element("box").parent().attribute("id").value(); }

  StubHttpServer provider;
  std::mutex mutex;
  std::deque<std::string> answers;
  std::atomic<bool> gated{false};
  std::atomic<bool> released{false};
  const std::chrono::steady_clock::time_point steadyStart = std::chrono::steady_clock::now();
  std::atomic<long long> steadyMs{0};
  double uiSeconds = 100.0;
};

}  // namespace Zorvane3D::Testing
