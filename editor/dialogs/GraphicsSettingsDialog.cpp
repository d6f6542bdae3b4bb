/*
 * Draws the modal in which a render system and its options are picked, and turns the picks into a
 * configuration text or takes them back. show() keeps a copy of the options as they stand, and
 * draw() runs drawBody() in each frame while the dialog is visible. The member options is itself a
 * copy, so a change goes to the render system first and is then read back by refreshOptions().
 * applyAndClose() and cancelAndClose() end in close(), which clears visible; reportKeptOpen()
 * leaves it set.
 */
#include "editor/dialogs/GraphicsSettingsDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/app/ZrvAppContext.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/core/ZrvLog.h"

#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <imgui.h>

#include <exception>
#include <utility>

namespace Zorvane3D {

namespace {

// The title doubles as ImGui's id of the popup, so opening, drawing and closing must all use this
// one string.
constexpr const char* kTitle = "Zorvane3D \xE2\x80\x94 Rendering Setup";

// OGRE's configuration file as Root::restoreConfig reads it (the layout of
// Root::saveConfig): the render system to start with, then every render
// system's options under its name.
std::string composeConfig(const Ogre::RenderSystem& chosen, const Ogre::RenderSystemList& renderSystems) {
  // With a single render system X whose FSAA is 0, the text is "Render System=X", a blank line,
  // "[X]" and "FSAA=0". The sections of the render systems not chosen are written as well, with
  // whatever values they hold now.
  std::string text = "Render System=" + chosen.getName() + "\n";
  for (const Ogre::RenderSystem* each : renderSystems) {
    text += "\n[" + each->getName() + "]\n";
    for (const auto& [name, option] : each->getConfigOptions()) text += name + "=" + option.currentValue + "\n";
  }
  return text;
}

}  // namespace

GraphicsSettingsDialog::GraphicsSettingsDialog(std::string name) : BaseUI(std::move(name)) {}

void GraphicsSettingsDialog::init() { BaseUI::init(); }

void GraphicsSettingsDialog::show() {
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  if (!root) return;
  Ogre::RenderSystem* shown = root->getRenderSystem();
  // A name that no loaded render system has gives null, and the running one stays shown.
  if (Ogre::RenderSystem* saved = root->getRenderSystemByName(nextStartRenderSystem)) shown = saved;
  selectedRenderSystem = shown;
  previousRenderSystem = shown;
  refreshOptions();
  // options is replaced after each choice, so cancelAndClose() needs this separate copy of the
  // values at opening.
  previousOptions = options;
  statusMessage.clear();
  visible = true;
  openPending = true;
}

void GraphicsSettingsDialog::refreshOptions() {
  options = selectedRenderSystem ? selectedRenderSystem->getConfigOptions() : Ogre::ConfigOptionMap();
}

void GraphicsSettingsDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!visible) {
    // Closed outside its drawing: no stale modal stays up.
    ModalQueue::close(kTitle);
    return;
  }
  DialogFrame::guarded("GraphicsSettingsDialog::draw", [this] { drawBody(); });
}

void GraphicsSettingsDialog::drawBody() {
  // show() only sets openPending; the popup is opened here, inside the ImGui frame.
  ModalQueue::openWhenDue(kTitle, openPending);
  ImGui::SetNextWindowSize(ImVec2(DialogFrame::scaled(520.0f), DialogFrame::scaled(480.0f)), ImGuiCond_Appearing);
  bool open = true;
  if (!beginPopupModal(kTitle, &open, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse)) {
    // The close button: ImGui has closed the popup already.
    if (!open) cancelAndClose();
    return;
  }
  drawRenderSystemCombo();
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  drawOptionsList();
  ImGui::Spacing();
  drawButtons();
  // Escape.
  if (visible && !open) cancelAndClose();
  calculateSize();
  ImGui::EndPopup();
}

void GraphicsSettingsDialog::drawRenderSystemCombo() {
  ImGui::TextUnformatted("Rendering Subsystem");
  ImGui::SetNextItemWidth(-1.0f);
  const char* preview = selectedRenderSystem ? selectedRenderSystem->getName().c_str() : "(none)";
  if (!RecordedWidgets::beginCombo("##rs", preview)) return;
  Ogre::RenderSystem* chosen = nullptr;
  if (Ogre::Root* root = Ogre::Root::getSingletonPtr()) {
    for (Ogre::RenderSystem* each : root->getAvailableRenderers()) {
      const bool selected = each == selectedRenderSystem;
      // selectable() stands before the test of chosen, so the rows after a picked one are still
      // drawn.
      if (RecordedWidgets::selectable(each->getName().c_str(), selected) && !chosen) chosen = each;
      if (selected) ImGui::SetItemDefaultFocus();
    }
  }
  ImGui::EndCombo();
  if (!chosen) return;
  // Nothing reaches OGRE yet; the undo still goes to the one shown at opening.
  selectedRenderSystem = chosen;
  refreshOptions();
}

void GraphicsSettingsDialog::drawOptionsList() {
  if (!selectedRenderSystem) return;
  ImGui::TextUnformatted("Options");
  const ImGuiStyle& style = ImGui::GetStyle();
  // Room below the region for the reason line, when there is one, and one
  // row of buttons.
  float below = ImGui::GetFrameHeightWithSpacing() + style.ItemSpacing.y;
  if (!statusMessage.empty()) {
    // Measured with wrapping at the available width, as drawButtons() will wrap it: a reason that
    // breaks into two lines takes the height of two from the list.
    below += ImGui::CalcTextSize(statusMessage.c_str(), nullptr, false, ImGui::GetContentRegionAvail().x).y +
             style.ItemSpacing.y;
  }
  // The choice is copied and applied after the loop, because chooseOption() replaces options, and
  // with it the entries that the loop and its name and value refer to.
  std::string changedName;
  std::string changedValue;
  ImGui::BeginChild("##options", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - below), true);
  for (const auto& [name, option] : options) {
    ImGui::TextUnformatted(name.c_str());
    ImGui::SetNextItemWidth(-1.0f);
    if (option.immutable) ImGui::BeginDisabled();
    const std::string id = "##" + name;
    if (RecordedWidgets::beginCombo(id.c_str(), option.currentValue.c_str())) {
      for (const std::string& value : option.possibleValues) {
        const bool current = value == option.currentValue;
        // Only the first value chosen in a frame counts.
        if (RecordedWidgets::selectable(value.c_str(), current) && changedName.empty()) {
          changedName = name;
          changedValue = value;
        }
        if (current) ImGui::SetItemDefaultFocus();
      }
      ImGui::EndCombo();
    }
    if (option.immutable) ImGui::EndDisabled();
    ImGui::Spacing();
  }
  ImGui::EndChild();
  if (!changedName.empty()) chooseOption(changedName, changedValue);
}

void GraphicsSettingsDialog::chooseOption(const std::string& name, const std::string& value) {
  try {
    selectedRenderSystem->setConfigOption(name, value);
    // Options that depend on this one show their new values and choices.
    refreshOptions();
  } catch (const std::exception& error) {
    ZrvLog::message("Failed to set " + name + ": " + error.what());
  }
}

void GraphicsSettingsDialog::drawButtons() {
  if (!statusMessage.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.3f, 0.3f, 1.0f));
    ImGui::TextWrapped("%s", statusMessage.c_str());
    ImGui::PopStyleColor();
  }
  // Two buttons of 100 and the gap of 8 take 208, which leaves 16 of these 224 units as the right
  // margin.
  ImGui::SetCursorPosX(ImGui::GetWindowWidth() - DialogFrame::scaled(224.0f));
  const ImVec2 buttonSize(DialogFrame::scaled(100.0f), 0.0f);
  if (RecordedWidgets::button("OK", buttonSize)) applyAndClose();
  ImGui::SameLine(0.0f, DialogFrame::scaled(8.0f));
  if (RecordedWidgets::button("Cancel", buttonSize)) cancelAndClose();
}

void GraphicsSettingsDialog::applyAndClose() {
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  if (!root || !selectedRenderSystem) {
    close();
    return;
  }
  try {
    const std::string problem = selectedRenderSystem->validateConfigOptions();
    if (!problem.empty()) {
      reportKeptOpen("Graphics settings invalid: " + problem);
      return;
    }
    // Written for the next start, not applied: switching OGRE's render
    // system would shut down the one drawing this window.
    ZrvAppContext* context = ZrvAppContext::getInstance();
    // This text stands only when there is no context: the || then skips the call that would give a
    // reason of its own.
    std::string error = "no application context holds OGRE's configuration file";
    if (!context ||
        !context->saveConfigForNextStart(composeConfig(*selectedRenderSystem, root->getAvailableRenderers()), error)) {
      reportKeptOpen("Error applying graphics settings: " + error);
      return;
    }
    // Reached only after the write succeeded, so show() reopens on a render system that the file
    // names.
    nextStartRenderSystem = selectedRenderSystem->getName();
    ZrvLog::message("Graphics settings saved. Some changes may require restart.");
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error applying graphics settings: ") + error.what());
  }
  close();
}

// The line stays in statusMessage until the next show() or a newer reason; drawButtons() shows it
// in red and drawOptionsList() makes room for it.
void GraphicsSettingsDialog::reportKeptOpen(const std::string& line) {
  ZrvLog::message(line);
  statusMessage = line;
}

void GraphicsSettingsDialog::cancelAndClose() {
  if (previousRenderSystem) {
    for (const auto& [name, option] : previousOptions) {
      // One option that no longer takes its old value must not keep the
      // others from theirs.
      try {
        previousRenderSystem->setConfigOption(name, option.currentValue);
      } catch (const std::exception&) {
      }
    }
  }
  close();
}

void GraphicsSettingsDialog::close() {
  visible = false;
  const ImGuiContext* context = ImGui::GetCurrentContext();
  // ImGui allows this call only within a frame, while cancelAndClose() is public and may come from
  // outside one. Clearing visible is enough then: the next draw() closes the modal by its title.
  if (context && context->WithinFrameScope) ImGui::CloseCurrentPopup();
}

}  // namespace Zorvane3D
