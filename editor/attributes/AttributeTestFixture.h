#pragma once

// Attribute renderers drawn in ImGui frames of the test's own on a headless
// engine (no overlay exists there), whose Lua `objects` record every
// setAttribute call, with the document in the process's store and the
// pending updates on a clock the test moves.

#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/AttributeRendererBase.h"
#include "editor/attributes/PendingAttributeUpdates.h"
#include "editor/attributes/PendingKeyboardOpen.h"
#include "engine/assets/AssetLoader.h"
#include "engine/core/TimedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// Holds every element's asset load until the test ends it.
class HeldNodeAssetLoader : public AssetLoader {
 public:
  void LoadNodeAssets(const pugi::xml_node&, int, Completion completion, int) override {
    held.push_back(std::move(completion));
  }
  void finish(std::size_t index) {
    Completion completion = std::move(held.at(index));
    if (completion) completion();
  }
  std::vector<Completion> held;
};

class AttributeRendererTest : public TimedEngineTest {
 protected:
  static constexpr int kLuaObjects = 16;

  void SetUp() override {
    TimedEngineTest::SetUp();
    imgui = std::make_unique<ImGuiContextScope>(ImVec2(800, 600));
    store->clear();
    context.engine = engine.get();
    context.pendingUpdates = &pending;
    pending.setClock([this] { return now; });
    tracker.arm();
    // Objects 0..15, each knowing its id; every setAttribute is recorded
    // as "<id> <key> <Lua type>:<value>".
    run("calls = {} objects = {} for id = 0, " + std::to_string(kLuaObjects - 1) +
        " do objects[id] = {id = id} end "
        "function setAttribute(object, key, value) "
        "  calls[#calls + 1] = object.id .. ' ' .. key .. ' ' .. type(value) .. ':' .. tostring(value) end "
        "function getAttribute(object, key) return nil end");
  }
  void TearDown() override {
    tracker.armed = false;
    AttributeRendererBase::getPendingKeyboardOpen() = PendingKeyboardOpen{};
    imgui.reset();
    store->clear();
    TimedEngineTest::TearDown();
  }

  // Loads `body` as the game document's content; its first element.
  pugi::xml_node load(const std::string& body) {
    EXPECT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    return root().first_child();
  }
  pugi::xml_node root() { return store->getMainSourceFile()->document_element(); }
  pugi::xml_node byName(const std::string& name) {
    return root().find_child_by_attribute("name", name.c_str());
  }
  static int idOf(const pugi::xml_node& element) { return element.attribute("id").as_int(-1); }
  // A schema attribute element with the given attribute text, kept for the
  // test.
  pugi::xml_node schemaAttribute(const std::string& attributes) {
    schemas.emplace_back();
    EXPECT_TRUE(schemas.back().load_string(("<attribute " + attributes + "/>").c_str()));
    return schemas.back().child("attribute");
  }

  // The setAttribute calls recorded since the last look, then forgotten.
  std::vector<std::string> takeCalls() {
    const std::string joined = eval("table.concat(calls, '\\n')");
    run("calls = {}");
    std::vector<std::string> lines;
    std::istringstream stream(joined);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
  }
  static std::string call(int id, const std::string& key, const std::string& typedValue) {
    return std::to_string(id) + " " + key + " " + typedValue;
  }

  void advance(int milliseconds) { now += std::chrono::milliseconds(milliseconds); }
  void flush() { pending.flush(*engine); }

  // One ImGui frame with `body` drawn in a window at the top left.
  void frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 400));
    ImGui::Begin("attributes", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
    ImGui::EndFrame();
  }
  // The centre of the item `id` (as ImGui's GetID names it in the window,
  // inside `scope` when given) as last drawn.
  ImVec2 centreOf(const std::string& id, const std::string& scope = {}) {
    return centreOfId([&] {
      if (!scope.empty()) ImGui::PushID(scope.c_str());
      const ImGuiID itemId = ImGui::GetID(id.c_str());
      if (!scope.empty()) ImGui::PopID();
      return itemId;
    });
  }
  // The same for the id `idOf` gives inside the window.
  ImVec2 centreOfId(const std::function<ImGuiID()>& idOf, const char* what = "item") {
    ImGuiID itemId = 0;
    frame([&] { itemId = idOf(); });
    for (const auto& record : tracker.getRecords()) {
      if (record.id == itemId) {
        return ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
      }
    }
    ADD_FAILURE() << "no " << what;
    return ImVec2(-100, -100);
  }
  // A left click at `at` while `body` is drawn: the pointer there one
  // frame (ImGui finds the hovered window from the frame before), down the
  // next, up the one after.
  void clickAt(ImVec2 at, const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    frame(body);
    io.MouseDown[0] = true;
    frame(body);
    io.MouseDown[0] = false;
    frame(body);
  }
  // Characters typed into the active field, one frame each.
  void typeText(const std::string& text, const std::function<void()>& body) {
    for (const char c : text) {
      ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
      frame(body);
    }
  }
  // The status flags the recorder last saw for the item `id`.
  int statusOf(const std::string& id) {
    ImGuiID itemId = 0;
    frame([&] { itemId = ImGui::GetID(id.c_str()); });
    for (const auto& record : tracker.getRecords()) {
      if (record.id == itemId) return record.statusFlags;
    }
    ADD_FAILURE() << "no item " << id;
    return 0;
  }
  // The text the active field started its edit with.
  static std::string activeFieldText() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiInputTextState* state = ImGui::GetInputTextState(g.ActiveId);
    return state && state->InitialTextA.Size > 0 ? std::string(state->InitialTextA.Data) : std::string("(none)");
  }
  // A key held through one frame (mapped as OGRE's input listener maps it).
  void pressKey(ImGuiKey key, const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[key] = 256 + key;
    io.KeysDown[256 + key] = true;
    frame(body);
    io.KeysDown[256 + key] = false;
    frame(body);
  }

  std::unique_ptr<ImGuiContextScope> imgui;
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  AttributeContext context;
  PendingAttributeUpdates pending;
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  std::deque<pugi::xml_document> schemas;
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

}  // namespace Zorvane3D::Testing
