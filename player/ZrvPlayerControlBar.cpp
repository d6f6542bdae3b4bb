// The player's control bar along the bottom of its window: Play, Pause,
// Rewind and Mute on the left, the engagement group on the right.
#include "player/ZrvPlayer.h"

#include "engine/engineui/RecordedWidgets.h"
#include "engine/sound/ZrvSoundManager.h"
#include "utils/core/ZrvLog.h"
#include "engine/engineui/ItemTooltip.h"

#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <imgui.h>

#include <algorithm>
#include <exception>
#include <string>

namespace Zorvane3D {

namespace {

// Redraws the bar every frame from ImGui calls: drawControlBar leaves early until no load runs and
// the images and window are there, then lays out the buttons and hands each an action that runs
// inside the draw call. Play status and mute state are read afresh each frame, so a click needs no
// separate refresh. The file names are indexed in step with ControlBarImage, so both lists must
// change together.
constexpr const char* kImageFiles[ZrvPlayer::kControlBarTextureCount] = {
    "play.png",  "pause.png", "rewind.png",        "sound.png", "nosound.png",
    "eye.png",   "heart.png", "heart_outline.png", "star.png",  "star_outline.png"};

// Not focused when it appears: the bar appears after each load, also while
// the sign-in dialog is open, and ImGui 1.86 aborts when a new window that
// wants focus appears beside a modal it does not belong to.
constexpr ImGuiWindowFlags kBarFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing;

}  // namespace

float ZrvPlayer::dpiScale() const {
  const auto* overlays = Ogre::OverlayManager::getSingletonPtr();
  // Without an overlay manager the ratio is 1, and a ratio of 0.5 is raised to 1; at 1.5 the 40
  // unit bar becomes 60 pixels high.
  return std::max(overlays ? overlays->getPixelRatio() : 1.0f, 1.0f);
}

float ZrvPlayer::scaledSize(float value) const { return value * dpiScale(); }

void ZrvPlayer::initControlBarTextures() {
  if (texturesLoaded) return;
  try {
    for (std::size_t i = 0; i < kControlBarTextureCount; ++i) {
      // If one load throws, the earlier slots stay filled but texturesLoaded stays false, so
      // nothing is drawn and the next try begins again at the first image.
      controlBarTextures[i] = controlBarImages.load(kImageFiles[i]);
    }
    texturesLoaded = true;
    textureFailureLogged = false;
  } catch (const std::exception& error) {
    // Tried again every frame: said once, not once a frame.
    if (!textureFailureLogged) {
      ZrvLog::message(std::string("ZrvPlayer: Failed to load control bar textures: ") + error.what());
    }
    textureFailureLogged = true;
  }
}

void ZrvPlayer::setControlBarFolder(const std::string& folder) {
  releaseControlBarTextures();
  controlBarImages.setFolder(folder);
  // A failure in the new folder is logged even when one in the old folder already was.
  textureFailureLogged = false;
}

void ZrvPlayer::releaseControlBarTextures() {
  // Clearing the ids together with the flag keeps a released texture from being drawn and makes
  // the next initControlBarTextures load again.
  controlBarTextures.fill(nullptr);
  texturesLoaded = false;
  controlBarImages.release();
}

void ZrvPlayer::drawControlButton(const char* label, void* texture, bool enabled,
                                  const std::function<void()>& action) {
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(1.0f, 1.0f, 1.0f, 0.1f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1.0f, 1.0f, 1.0f, 0.5f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.75f, 1.0f, 1.0f, 1.0f));
  if (!enabled) ImGui::BeginDisabled();
  const std::string id = std::string(label) + "##player_btn";
  const float size = scaledSize(kControlBarIconSize);
  if (RecordedWidgets::imageButton(id.c_str(), texture, ImVec2(size, size), ImVec2(0, 0), ImVec2(1, 1),
                                   ImVec4(0, 0, 0, 0), ImVec4(1, 1, 1, 1)) &&
      action) {
    action();
  }
  // Hover is normally not reported for disabled items; the flag lets a greyed button still show
  // its name.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) showTooltip(label);
  if (!enabled) ImGui::EndDisabled();
  ImGui::PopStyleColor(3);
  ImGui::SameLine();
}

void ZrvPlayer::drawControlBar() {
  // The loader has the screen.
  if (loading) return;
  initControlBarTextures();
  if (!texturesLoaded) return;
  const Ogre::RenderWindow* window = getWindow();
  if (!window) return;
  const float width = static_cast<float>(window->getWidth());
  const float height = static_cast<float>(window->getHeight());
  const float barHeight = scaledSize(kControlBarHeight);

  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(5.0f, 5.0f));
  // Set every frame so the bar follows a resize: a window 600 pixels high at ratio 1 puts its top
  // at 560.
  ImGui::SetNextWindowPos(ImVec2(0.0f, height - barHeight), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width, barHeight), ImGuiCond_Always);
  ImGui::Begin("BottomBar", nullptr, kBarFlags);
  // Read once, so an action run by one button does not change how the later ones are drawn in this
  // frame.
  const PlayStatus status = getPlayStatus();
  const ImGuiStyle& style = ImGui::GetStyle();
  // With a frame padding of 4, a spacing of 8 and ratio 1, a button takes 8 + 20 + 8 = 36, and
  // four take 144 plus the 10 of window padding pushed above.
  const float buttonWidth = style.FramePadding.x * 2.0f + scaledSize(kControlBarIconSize) + style.ItemSpacing.x;
  const float buttonsWidth = buttonWidth * 4.0f + style.WindowPadding.x * 2.0f;
  ImGui::BeginChild("PlayerButtons", ImVec2(buttonsWidth, 0.0f), true,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoNav);

  // Disabled while starting too, so a second press cannot load the game again; only a paused game
  // resumes, otherwise Play loads it anew.
  drawControlButton("Play", controlBarTextures[PlayImage], status != Playing && status != Starting, [this, status] {
    if (status == Paused) {
      resume();
    } else {
      loadGameByPid();
    }
  });
  drawControlButton("Pause", controlBarTextures[PauseImage], status == Playing, [this] { pause(); });
  drawControlButton("Rewind", controlBarTextures[RewindImage], status != Stopped, [this] { restartFromBytecode(); });
  const bool muted = isSoundMuted();
  drawControlButton(muted ? "Unmute" : "Mute", controlBarTextures[muted ? NoSoundImage : SoundImage], true,
                    [this] { toggleSoundMuted(); });

  ImGui::EndChild();
  drawEngagementGroup(width, barHeight);
  ImGui::End();
  ImGui::PopStyleVar();
}

bool ZrvPlayer::isSoundMuted() const {
  const std::shared_ptr<ZrvSoundManager> sound = getSoundManager();
  // The choice made without a device is not consulted once a sound manager exists.
  return sound ? sound->isMuted() : mutedWithoutDevice;
}

void ZrvPlayer::toggleSoundMuted() {
  if (const std::shared_ptr<ZrvSoundManager> sound = getSoundManager()) {
    sound->toggleMute();
    return;
  }
  mutedWithoutDevice = !mutedWithoutDevice;
  ZrvLog::message(std::string("ZrvPlayer: ") + (mutedWithoutDevice ? "Muted" : "Unmuted") +
                  "; no audio device is open, so sound is off");
}

}  // namespace Zorvane3D
