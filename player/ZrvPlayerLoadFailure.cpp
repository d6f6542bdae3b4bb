// A game that could not be loaded is explained in the player's window, not
// only in the log: the window would otherwise stay dark and empty.
#include "player/ZrvPlayer.h"

#include "engine/engineui/WrappedText.h"

#include <OgreRenderWindow.h>
#include <imgui.h>

#include <algorithm>
#include <string>

namespace Zorvane3D {

namespace {

constexpr float kMaxTextWidth = 640.0f;
constexpr float kMargin = 20.0f;
const ImVec4 kHeadlineColour(1.0f, 1.0f, 1.0f, 1.0f);
const ImVec4 kReasonColour(0.85f, 0.85f, 0.85f, 1.0f);

// Text only: it takes no input and never the focus from the game's window.
constexpr ImGuiWindowFlags kFailureFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize;

}  // namespace

std::string ZrvPlayer::loadFailureReason(const std::string& stage, const std::string& message) {
  if (stage == "pid") return message + ".";
  if (stage == "download" || stage == "compilation") {
    if (message == "HTTP 404") return "The service has no game of this id (HTTP 404).";
    return "The service did not send the game: " + message + ".";
  }
  if (stage == "extract") return "The game's package is damaged or incomplete (" + message + ").";
  if (stage == "execute") return "The game could not start: " + message + ".";
  return message;
}

void ZrvPlayer::drawLoadFailure() {
  if (loading || loadFailure.empty()) return;
  const Ogre::RenderWindow* window = getWindow();
  if (!window) return;
  const float width = static_cast<float>(window->getWidth());
  const float height = static_cast<float>(window->getHeight());
  // Above the control bar, within the window at any size.
  const float textWidth = std::max(1.0f, std::min(scaledSize(kMaxTextWidth), width - 2.0f * kMargin));
  const float barHeight = scaledSize(kControlBarHeight);
  ImGui::SetNextWindowPos(ImVec2(width * 0.5f, (height - barHeight) * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(textWidth, 0.0f), ImVec2(textWidth, height - barHeight));
  ImGui::Begin("LoadFailure", nullptr, kFailureFlags);
  wrappedText(kHeadlineColour, kLoadFailureHeadline);
  ImGui::Spacing();
  wrappedText(kReasonColour, loadFailureReason(loadFailureStage, loadFailure));
  ImGui::End();
}

}  // namespace Zorvane3D
