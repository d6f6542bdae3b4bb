/*
 * Draws the play row, the menu button and the popup-like menu from constant tables that pair each
 * label with what it triggers. A click on a play, control or level button goes through invoke(),
 * which fetches the current callback from the desktop bar, while gizmo entries set the mode on the
 * engine's gizmo directly. `menuOpen` links the parts: the menu button flips it, an entry clears
 * it, and the host reads it to decide whether to draw the menu. The three public draw methods run
 * under DialogFrame::guarded.
 */
#include "editor/dialogs/MobileBottomBar.h"

#include "editor/chrome/BottomBar.h"
#include "editor/dialogs/DialogFrame.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/engineui/ItemTooltip.h"

#include <functional>
#include <utility>

namespace Zorvane3D {

namespace {

using Callback = const std::function<void()>& (BottomBar::*)() const;

// `callback` points to a getter of BottomBar, not to the action itself, so the table can stay
// constant while the actions change.
struct PlayButton {
  const char* label;
  const char* tooltip;
  bool (*disabled)(PlayStatus);
  Callback callback;
};

// Widths of the row: its first button needs 105 pixels, each further one 35.
constexpr float kRowReserve = 60.0f + 10.0f;
constexpr float kButtonStep = 35.0f;
constexpr float kButtonSide = 30.0f;

// The order is the priority: a narrow row drops buttons from the end, Rewind first. Paused and
// Starting leave both Play and Stop enabled.
const PlayButton kPlayButtons[] = {
    {"\xE2\x96\xB6", "Play", [](PlayStatus s) { return s == Playing; }, &BottomBar::getOnPlay},
    {"\xE2\x96\xA0", "Stop", [](PlayStatus s) { return s == Stopped; }, &BottomBar::getOnStop},
    {"\xE2\x9D\x9A\xE2\x9D\x9A", "Pause", [](PlayStatus s) { return s != Playing; }, &BottomBar::getOnPause},
    {"\xE2\x8F\xAA", "Rewind", [](PlayStatus) { return false; }, &BottomBar::getOnRewind},
};

struct BarEntry {
  const char* label;
  Callback callback;
};

constexpr BarEntry kControlEntries[] = {{"Fullscreen", &BottomBar::getOnFullscreen},
                                        {"Mute/Unmute", &BottomBar::getOnMute}};

struct GizmoEntry {
  const char* label;
  GizmoType type;
};

// Copy (3) is reached through the gizmo itself, not through the menu.
constexpr GizmoEntry kGizmoEntries[] = {{"Move", GizmoType::Move},
                                        {"Rotate", GizmoType::Rotate},
                                        {"Scale", GizmoType::Scale},
                                        {"Smart Copy", GizmoType::SmartCopy},
                                        {"Vertex", GizmoType::Vertex}};

// A copy runs: the callback may replace the one the desktop bar holds.
void invoke(const BottomBar* bar, Callback callback) {
  // The menu also opens without a desktop bar; its callback entries then just close it.
  if (!bar) return;
  const std::function<void()> action = (bar->*callback)();
  if (action) action();
}

}  // namespace

MobileBottomBar::MobileBottomBar(std::string name) : BaseUI(std::move(name)) {}

void MobileBottomBar::drawPriorityButtons() {
  DialogFrame::guarded("MobileBottomBar::drawPriorityButtons", [this] {
    if (!bottomBar) return;
    // The cast cuts off the fraction: 104 pixels give 34 / 35, so 0 buttons, 105 give 1 and 140
    // give 2. A width below the reserve gives 0 or less and draws nothing.
    const int fit = static_cast<int>((ImGui::GetContentRegionAvail().x - kRowReserve) / kButtonStep);
    if (fit < 1) return;
    const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
    // Without an engine the row looks stopped: Play and Rewind are enabled, Stop and Pause are
    // not.
    const PlayStatus status = engine ? engine->getPlayStatus() : Stopped;
    int drawn = 0;
    for (const PlayButton& button : kPlayButtons) {
      if (drawn == fit) break;
      if (drawn++ > 0) ImGui::SameLine();
      ImGui::BeginDisabled(button.disabled(status));
      const bool clicked = RecordedWidgets::button(button.label, ImVec2(kButtonSide, kButtonSide));
      if (ImGui::IsItemHovered()) showTooltip(button.tooltip);
      ImGui::EndDisabled();
      // Runs after EndDisabled, so a callback that throws leaves no disabled scope open. The
      // buttons after it are then not drawn in that frame.
      if (clicked) invoke(bottomBar.get(), button.callback);
    }
  });
}

void MobileBottomBar::drawHamburgerButton() {
  DialogFrame::guarded("MobileBottomBar::drawHamburgerButton", [this] {
    if (RecordedWidgets::button("\xE2\x98\xB0", ImVec2(50.0f, 0.0f))) menuOpen = !menuOpen;
    if (ImGui::IsItemHovered()) showTooltip("More Options");
  });
}

void MobileBottomBar::drawHamburgerMenu() {
  DialogFrame::guarded("MobileBottomBar::drawHamburgerMenu", [this] {
    // Takes the last item drawn as the anchor, so the host must call this right after
    // drawHamburgerButton().
    const ImVec2 anchor = ImGui::GetItemRectMin();
    // The menu is 200 high and starts 200 above the button, so it ends at the button's top edge.
    // Starting 200 to the left with a width of 250, it also ends at the right edge of the 50 pixel
    // button.
    ImGui::SetNextWindowPos(ImVec2(anchor.x - 200.0f, anchor.y - 200.0f), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(250.0f, 200.0f), ImGuiCond_Always);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    // End() is called whatever Begin() returns, as ImGui requires for windows.
    if (ImGui::Begin("BottomBarMenu", &menuOpen, flags)) drawMenuEntries();
    ImGui::End();
  });
}

void MobileBottomBar::drawMenuEntries() {
  if (RecordedWidgets::collapsingHeader("Controls", ImGuiTreeNodeFlags_DefaultOpen)) {
    for (const BarEntry& entry : kControlEntries) {
      if (!RecordedWidgets::button(entry.label)) continue;
      invoke(bottomBar.get(), entry.callback);
      // Comes after the call, so a callback that throws leaves the menu open.
      menuOpen = false;
    }
  }
  if (RecordedWidgets::collapsingHeader("Gizmo", ImGuiTreeNodeFlags_DefaultOpen)) {
    const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
    const std::shared_ptr<ZrvGizmo> gizmo = engine ? engine->getGizmo() : nullptr;
    for (const GizmoEntry& entry : kGizmoEntries) {
      if (!RecordedWidgets::button(entry.label)) continue;
      // Without an engine or a gizmo the entry only closes the menu.
      if (gizmo) gizmo->setGizmoType(entry.type);
      menuOpen = false;
    }
  }
  if (RecordedWidgets::collapsingHeader("Level", ImGuiTreeNodeFlags_DefaultOpen)) {
    if (RecordedWidgets::button("Add Level")) {
      invoke(bottomBar.get(), &BottomBar::getOnAddLevel);
      menuOpen = false;
    }
  }
}

}  // namespace Zorvane3D
