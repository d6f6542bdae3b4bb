#pragma once

#include "engine/engineui/BaseUI.h"

#include <array>
#include <functional>
#include <string>

namespace Zorvane3D {

class AddLevelDialog;
class Zorvane3DEngine;

// The strip along the bottom of the Scene view ("bottomBar"): the play
// controls with the sound switch, the view-options eye button and its
// window, the level picker (desktop only) and the six gizmo modes. Play
// status, mute state, levels and view switches are read from the engine
// each frame; the play controls fire the editor's callbacks, the rest acts
// on the engine itself. Main thread only.
class BottomBar : public BaseUI {
 public:
  // The icons of the bar, in the order they load.
  enum Icon {
    PlayIcon,
    PauseIcon,
    StopIcon,
    RewindIcon,
    FullscreenIcon,
    SoundIcon,
    NoSoundIcon,
    GizmoMoveIcon,
    GizmoRotateIcon,
    GizmoScaleIcon,
    GizmoCopyIcon,
    GizmoSmartCopyIcon,
    GizmoVertexIcon,
    EyeIcon,
    IconCount
  };
  static const std::array<const char*, IconCount> iconFiles;
  // The resource group of the icons, read from media/editor.
  static constexpr const char* kIconGroup = "ZrvEditorBottomBar";

  // Loads the icons from media/editor beside the program into their own
  // resource group; one that does not load is logged and drawn as a blank
  // button.
  explicit BottomBar(std::string name);

  void init() override;
  // Hidden, the bar draws nothing, is 0 high and leaves the 3D view's
  // bottom uncovered.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Whether the View menu hides the bar; the UI root says so each frame.
  void setHidden(bool value) { hidden = value; }

  void setOnStop(std::function<void()> f) { onStop = std::move(f); }
  void setOnPlay(std::function<void()> f) { onPlay = std::move(f); }
  void setOnPause(std::function<void()> f) { onPause = std::move(f); }
  void setOnRewind(std::function<void()> f) { onRewind = std::move(f); }
  // Held for the mobile bar's menu only: this bar's Fullscreen button
  // toggles the engine itself and its "Add" opens the add-level dialog.
  void setOnFullscreen(std::function<void()> f) { onFullscreen = std::move(f); }
  void setOnMute(std::function<void()> f) { onMute = std::move(f); }
  void setOnAddLevel(std::function<void()> f) { onAddLevel = std::move(f); }

  // The editor's callbacks, for the mobile bar that shares them.
  const std::function<void()>& getOnStop() const { return onStop; }
  const std::function<void()>& getOnPlay() const { return onPlay; }
  const std::function<void()>& getOnPause() const { return onPause; }
  const std::function<void()>& getOnRewind() const { return onRewind; }
  const std::function<void()>& getOnFullscreen() const { return onFullscreen; }
  const std::function<void()>& getOnMute() const { return onMute; }
  const std::function<void()>& getOnAddLevel() const { return onAddLevel; }

  bool isViewOptionsOpen() const { return viewOptionsOpen; }
  ImTextureID getIcon(Icon icon) const { return icons[icon]; }

 private:
  void createControlButtons(Zorvane3DEngine* engine);
  void createViewOptionsPopup(Zorvane3DEngine* engine);
  void drawViewOptionsPopupContent(Zorvane3DEngine& engine);
  void createLevelPicker(Zorvane3DEngine& engine);
  void createGizmo(Zorvane3DEngine* engine);
  void drawButton(const char* label, Icon icon, const std::function<void()>& action, bool enabled);
  float iconSize() const;
  // The width of a group of `count` icon buttons in its child window.
  float groupWidth(int count) const;
  float gizmoWidth() const;
  // How the groups share a bar of a given width: the level picker narrows
  // to what is left, and below its least width the gizmo group moves to a
  // second row.
  struct Layout {
    float rowHeight = 30.0f;
    float levelWidth = 250.0f;
    bool gizmoOnSecondRow = false;
  };
  Layout layoutFor(float barWidth) const;
  Layout layout;

  BaseUI* workflow = nullptr;
  BaseUI* blocksPalette = nullptr;
  AddLevelDialog* addLevelDialog = nullptr;
  std::array<ImTextureID, IconCount> icons{};
  std::function<void()> onStop;
  std::function<void()> onPlay;
  std::function<void()> onPause;
  std::function<void()> onRewind;
  std::function<void()> onFullscreen;
  std::function<void()> onMute;
  std::function<void()> onAddLevel;
  bool viewOptionsOpen = false;
  bool hidden = false;
};

}  // namespace Zorvane3D
