/*
 * Draws the editor's bottom strip anew in each ImGui frame and keeps the engine's view clear of
 * it. draw() stores the result of layoutFor() in `layout` and then has the groups drawn left to
 * right; they take their sizes from there, so the layout has to be computed first. The width
 * helpers also read the current ImGui style, which ties them to the window padding draw() has
 * pushed. After the groups, the bar's height goes to the engine as a view inset. Mobile mode has a
 * fixed height, no level picker and sets no inset while the bar is shown.
 */
#include "editor/chrome/BottomBar.h"

#include "editor/dialogs/AddLevelDialog.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/UiImageGroup.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/sound/ZrvSoundManager.h"
#include "utils/core/ZrvLog.h"
#include "engine/engineui/ItemTooltip.h"

#include <OgreRenderWindow.h>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

constexpr ImGuiWindowFlags kGroupFlags = ImGuiWindowFlags_NoScrollbar;

// The bar's icons, in a resource group of their own: a game picture of the
// same name stays the game's.
UiImageGroup& iconImages() {
  static UiImageGroup images(BottomBar::kIconGroup, "editor");
  return images;
}

// A failed load ends here as a null id, so one bad picture does not stop the constructor;
// iconButton() tests for the null.
ImTextureID loadIcon(const char* file) {
  try {
    return iconImages().load(file);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("BottomBar: failed to load icon ") + file + ": " + error.what());
  }
  return nullptr;
}

// A square image button of `size`; for an icon that did not load, a blank
// button of the same size and label.
bool iconButton(const char* id, ImTextureID icon, float size) {
  if (icon) {
    return RecordedWidgets::imageButton(id, icon, ImVec2(size, size), ImVec2(0, 0), ImVec2(1, 1), ImVec4(0, 0, 0, 0),
                                        ImVec4(1, 1, 1, 1));
  }
  // The image button adds the frame padding around its picture, so the blank one adds it by hand:
  // size 20 with padding (4, 3) gives 28 x 26.
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0, 0, 0, 0));
  const bool clicked = RecordedWidgets::button(id, ImVec2(size + 2 * padding.x, size + 2 * padding.y));
  ImGui::PopStyleColor();
  return clicked;
}

struct GizmoButton {
  const char* label;
  BottomBar::Icon icon;
  GizmoType type;
};

// Drawn in this order. gizmoWidth() counts six buttons, so a new entry has to change that count
// too.
constexpr GizmoButton kGizmoButtons[] = {
    {"Move", BottomBar::GizmoMoveIcon, GizmoType::Move},
    {"Rotate", BottomBar::GizmoRotateIcon, GizmoType::Rotate},
    {"Scale", BottomBar::GizmoScaleIcon, GizmoType::Scale},
    {"Copy", BottomBar::GizmoCopyIcon, GizmoType::Copy},
    {"Smart Copy", BottomBar::GizmoSmartCopyIcon, GizmoType::SmartCopy},
    {"Vertex", BottomBar::GizmoVertexIcon, GizmoType::Vertex},
};

}  // namespace

// Indexed by Icon, so the order has to match the enum. A name left out at the end would still
// compile, as a null pointer.
const std::array<const char*, BottomBar::IconCount> BottomBar::iconFiles = {
    "play.png",       "pause.png",         "stop.png",          "rewind.png",         "fullScreen.png",
    "sound.png",      "nosound.png",       "gizmo_move.png",    "gizmo_rotate.png",   "gizmo_scale.png",
    "gizmo_copy.png", "gizmo_smart_copy.png", "gizmo_vertex.png", "eye.png"};

BottomBar::BottomBar(std::string name) : BaseUI(std::move(name)) {
  for (int i = 0; i < IconCount; ++i) icons[i] = loadIcon(iconFiles[i]);
}

// Looks the other elements up by name, so they have to exist by then; each pointer may stay null,
// which the drawing code checks for.
void BottomBar::init() {
  BaseUI::init();
  workflow = getElementByName("workflow");
  blocksPalette = getElementByName("blocksPalette");
  addLevelDialog = dynamic_cast<AddLevelDialog*>(getElementByName("addLevelDialog"));
}

float BottomBar::iconSize() const { return isMobileMode() ? 30.0f : 20.0f * uiScale(); }

// One spacing is counted per button, one more than the gaps need. Six icons of 20 with frame
// padding 4, spacing 8 and window padding 5 take 6 * 36 + 10 = 226.
float BottomBar::groupWidth(int count) const {
  const ImGuiStyle& style = ImGui::GetStyle();
  return count * (iconSize() + 2.0f * style.FramePadding.x + style.ItemSpacing.x) + 2.0f * style.WindowPadding.x;
}

BottomBar::Layout BottomBar::layoutFor(float barWidth) const {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float s = uiScale();
  Layout layout;
  // The row's height less the window padding of 5 above and below: 30 on the desktop at scale 1,
  // 50 on mobile.
  layout.rowHeight = (isMobileMode() ? 60.0f : 40.0f * s) - 2.0f * 5.0f;
  layout.levelWidth = 250.0f * s;
  if (isMobileMode()) return layout;
  // What the groups need, left to right, with the spacing between them.
  const float controls = groupWidth(6) + style.ItemSpacing.x;
  const float eye = 20.0f * s + 2.0f * style.FramePadding.x + style.ItemSpacing.x;
  const float gizmo = gizmoWidth() + style.ItemSpacing.x;
  const float available = barWidth - 2.0f * 5.0f;
  const float minimumLevel = 160.0f * s;
  // A narrow bar first narrows the level picker, then moves the gizmo group
  // to a second row, so every button stays on screen.
  float spare = available - controls - eye - gizmo;
  // With controls 234, eye 36 and gizmo 277 wide at scale 1, a bar of 740 leaves 183 and the
  // picker gets that. A bar of 700 leaves 143, under 160, so the gizmo moves down, the spare
  // becomes 420 and the picker is capped at 250 again.
  if (spare < minimumLevel) {
    layout.gizmoOnSecondRow = true;
    spare = available - controls - eye;
  }
  layout.levelWidth = std::clamp(spare, minimumLevel, 250.0f * s);
  return layout;
}

// Has to match what createGizmo() puts in the frame: six buttons and, on the desktop, the label
// with the gap after it.
float BottomBar::gizmoWidth() const {
  float width = groupWidth(6);
  if (!isMobileMode()) width += ImGui::CalcTextSize("Gizmo").x + ImGui::GetStyle().ItemSpacing.x;
  return width;
}

void BottomBar::draw(const Ogre::RenderTargetViewportEvent&) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (hidden) {
    // The panels placed by the bar's height take the space it leaves.
    size = ImVec2(0.0f, 0.0f);
    if (engine) {
      // Read, changed and written back whole, so the other edges keep their values.
      Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
      insets.bottom = 0.0f;
      insets.playBottom = 0.0f;
      engine->setViewInsets(insets);
    }
    return;
  }
  const Ogre::RenderWindow* window = getWindow();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float width = window ? static_cast<float>(window->getWidth()) : display.x;
  const float height = window ? static_cast<float>(window->getHeight()) : display.y;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(5.0f, 5.0f));
  const bool running = engine && engine->isRunning();
  if (isMobileMode()) {
    layout = layoutFor(width);
    ImGui::SetNextWindowPos(ImVec2(0.0f, height - 60.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, 60.0f), ImGuiCond_Always);
  } else {
    // In edit mode the bar starts right of the block palette and the
    // workflow panel (0 wide while hidden); during play they keep the
    // sizes they had.
    const float x = !running ? (blocksPalette ? blocksPalette->getSize().x : 0.0f) +
                                   (workflow ? workflow->getSize().x : 0.0f)
                             : 0.0f;
    layout = layoutFor(width - x);
    // Comes after layoutFor(), which decides the rows: 40 high for one, 80 for two at scale 1. The
    // bar grows upwards from the window's bottom edge.
    const float h = (layout.gizmoOnSecondRow ? 2.0f : 1.0f) * 40.0f * uiScale();
    ImGui::SetNextWindowPos(ImVec2(x, height - h), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width - x, h), ImGuiCond_Always);
  }
  ImGui::Begin("BottomBar", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings);
  createControlButtons(engine);
  createViewOptionsPopup(engine);
  if (!isMobileMode() && engine) createLevelPicker(*engine);
  createGizmo(engine);
  calculateSize();
  ImGui::End();
  ImGui::PopStyleVar();
  if (engine && !isMobileMode()) {
    // The 3D view and the game's 2D screen keep above the bar, in edit mode
    // and while a game runs (then it spans the window).
    Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
    (running ? insets.playBottom : insets.bottom) = size.y;
    engine->setViewInsets(insets);
  }
}

void BottomBar::drawButton(const char* label, Icon icon, const std::function<void()>& action, bool enabled) {
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(1.0f, 1.0f, 1.0f, 0.1f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1.0f, 1.0f, 1.0f, 0.5f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.75f, 1.0f, 1.0f, 1.0f));
  if (!enabled) ImGui::BeginDisabled();
  // ImGui shows just the part before `##`; the rest keeps the id apart from another widget with
  // the same label.
  const std::string id = std::string(label) + "##bottombar_btn";
  const float size = iconSize();
  // An unset callback is an empty function, and calling one would throw.
  if (iconButton(id.c_str(), icons[icon], size) && action) action();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) showTooltip(label);
  if (!enabled) ImGui::EndDisabled();
  ImGui::PopStyleColor(3);
  ImGui::SameLine();
}

void BottomBar::createControlButtons(Zorvane3DEngine* engine) {
  const bool mobile = isMobileMode();
  ImGui::BeginChild("BottomBarButtons", ImVec2(groupWidth(mobile ? 5 : 6), layout.rowHeight), true, kGroupFlags);
  const PlayStatus status = engine ? engine->getPlayStatus() : Stopped;
  // Without an engine the status counts as Stopped: Play is enabled, Stop and Pause are not. In a
  // state that is neither Playing nor Stopped, Play and Stop are both enabled.
  drawButton("Play", PlayIcon, onPlay, status != Playing);
  drawButton("Stop", StopIcon, onStop, status != Stopped);
  drawButton("Pause", PauseIcon, onPause, status == Playing);
  drawButton("Rewind", RewindIcon, onRewind, true);
  if (!mobile) {
    drawButton("Fullscreen", FullscreenIcon, [engine] {
      if (engine) engine->setFullScreen(!engine->isFullScreen());
    }, true);
  }
  const auto sound = engine ? engine->getSoundManager() : nullptr;
  const bool muted = sound && sound->isMuted();
  // The label names what a click does, the icon shows the present state. The label is part of the
  // id, so the two states are separate widgets to ImGui.
  drawButton(muted ? "Unmute" : "Mute", muted ? NoSoundIcon : SoundIcon, onMute, true);
  ImGui::EndChild();
}

void BottomBar::createViewOptionsPopup(Zorvane3DEngine* engine) {
  const float s = uiScale();
  ImGui::SameLine(0.0f, ImGui::GetStyle().ItemSpacing.x);
  const float a = isMobileMode() ? 40.0f : 20.0f * s;
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.15f, 0.15f, 0.15f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.25f, 0.25f, 0.25f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.35f, 0.35f, 0.35f, 1.0f));
  // Read before the button moves the cursor, since the popup is placed from it.
  const ImVec2 eye = ImGui::GetCursorScreenPos();
  if (iconButton("ViewEyeIcon", icons[EyeIcon], a)) viewOptionsOpen = !viewOptionsOpen;
  if (ImGui::IsItemHovered()) showTooltip("View options");
  ImGui::PopStyleColor(3);
  if (!viewOptionsOpen) return;

  const bool running = engine && engine->isRunning();
  const float w = 185.0f * s;
  // One row per checkbox of drawViewOptionsPopupContent(), which shows one during play and four
  // otherwise: 54 or 150 high at scale 1.
  const float h = (running ? 1 : 4) * (32.0f * s) + 22.0f * s;
  const float displayWidth = ImGui::GetIO().DisplaySize.x;
  float x = std::max(10.0f, eye.x + a / 2.0f - w / 2.0f);
  // Checked last, so the right margin wins on a tight display: with 200 across and a popup of 185,
  // x becomes 5, not 10.
  if (x + w > displayWidth - 10.0f) x = displayWidth - w - 10.0f;
  ImGui::SetNextWindowPos(ImVec2(x, eye.y - h - 15.0f), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f * s, 10.0f * s));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.12f, 0.12f, 0.12f, 0.98f));
  if (ImGui::Begin("ViewOptionsPopup", nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse) &&
      engine) {
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6.0f * s, 4.0f * s));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10.0f * s, 8.0f * s));
    drawViewOptionsPopupContent(*engine);
    ImGui::PopStyleVar(2);
  }
  // ImGui wants End() even when Begin() returned false, hence its place outside the `if`.
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  // A click into the 3D view closes the window.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) &&
      !ImGui::IsAnyItemHovered()) {
    // Clicks on ImGui windows are left out. Otherwise pressing the eye would close the popup here
    // and the release would toggle it open again.
    viewOptionsOpen = false;
  }
}

void BottomBar::drawViewOptionsPopupContent(Zorvane3DEngine& engine) {
  // Bound straight to the engine's field; the switches below edit a copy and call a setter when
  // the box changes.
  RecordedWidgets::checkbox("Show 2D", &engine.show2D);
  if (engine.isRunning()) return;
  bool lights = engine.showLights;
  if (RecordedWidgets::checkbox("Show Lights", &lights)) engine.setShowLights(lights);
  bool grid = engine.showGridInEditMode;
  if (RecordedWidgets::checkbox("Show Grid", &grid)) engine.setShowGridInEditMode(grid);
  bool shaders = engine.getShowShadersInEditMode();
  if (RecordedWidgets::checkbox("Screen Shaders", &shaders)) engine.setShowShadersInEditMode(shaders);
}

void BottomBar::createLevelPicker(Zorvane3DEngine& engine) {
  const float s = uiScale();
  ImGui::SameLine();
  ImGui::BeginChild("LevelPickerFrame", ImVec2(layout.levelWidth, layout.rowHeight), true, kGroupFlags);
  ImGui::Dummy(ImVec2(0.0f, 3.0f));
  ImGui::TextUnformatted("Level");
  ImGui::SameLine();
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 3.0f);
  // The combo takes what the label and "Add" leave of the frame.
  ImGui::SetNextItemWidth(layout.levelWidth - 100.0f * s);
  const std::string current = engine.getCurLevel();
  // A copy: choosing a level may rebuild the engine's list.
  const std::vector<std::string> names = engine.getLevelNames();
  if (RecordedWidgets::beginCombo("##LevelCombo", current.c_str())) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const bool selected = names[i] == current;
      // The index keeps two levels of the same name apart as widgets.
      ImGui::PushID(static_cast<int>(i));
      // Choosing the current level applies it again.
      if (RecordedWidgets::selectable(names[i].c_str(), selected)) engine.setLevel(names[i]);
      if (selected) ImGui::SetItemDefaultFocus();
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 3.0f);
  if (RecordedWidgets::button("Add") && addLevelDialog) addLevelDialog->show();
  ImGui::EndChild();
}

void BottomBar::createGizmo(Zorvane3DEngine* engine) {
  const bool mobile = isMobileMode();
  // Without SameLine() ImGui starts a new line, which is the second row.
  if (!layout.gizmoOnSecondRow) ImGui::SameLine();
  ImGui::BeginChild("GizmoFrame", ImVec2(gizmoWidth(), layout.rowHeight), true, kGroupFlags);
  if (!mobile) {
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    ImGui::TextUnformatted("Gizmo");
    ImGui::SameLine();
  }
  for (const GizmoButton& button : kGizmoButtons) {
    // Pins the button to the frame's top padding; the dummy and label before it would otherwise
    // place it lower, and drawButton() goes back to their line after each button.
    if (!mobile) ImGui::SetCursorPosY(5.0f);
    drawButton(button.label, button.icon, [engine, type = button.type] {
      if (!engine) return;
      if (const auto gizmo = engine->getGizmo()) gizmo->setGizmoType(type);
    }, true);
  }
  ImGui::EndChild();
}

}  // namespace Zorvane3D
