// The display scale: decided from what the render window reports and from
// its size, handed to OGRE's overlay manager and applied to ImGui.
#include "engine/app/ZrvAppContext.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <imgui.h>

#include <cstdio>

namespace Zorvane3D {

namespace {

// A window wider than 3839 or taller than 2159 pixels counts as 4K.
constexpr unsigned kWidth4K = 3839;
constexpr unsigned kHeight4K = 2159;
constexpr float kScale4K = 2.0f;
constexpr float kMobileFactor = 2.2f;
constexpr int kAtlasWidth = 4096;

void logDpi(const std::string& line) { ZrvLog::message("ZrvAppContext: " + line); }

// Without an overlay manager the scale is dropped, and getCurrentDPIScale goes on answering 1.
void setPixelRatio(float scale) {
  if (auto* overlays = Ogre::OverlayManager::getSingletonPtr()) overlays->setPixelRatio(scale);
}

}  // namespace

float ZrvAppContext::getCurrentDPIScale() const {
  const auto* overlays = Ogre::OverlayManager::getSingletonPtr();
  return overlays ? overlays->getPixelRatio() : 1.0f;
}

void ZrvAppContext::updateDPIScaling(Ogre::RenderWindow* window) { updateDesktopDPIScaling(window); }

// A system scale above 1 wins over the size test: a 3840x2160 window gets 2 when the system
// reports 1, but 1.5 when it reports 1.5.
void ZrvAppContext::updateDesktopDPIScaling(Ogre::RenderWindow* window) {
  if (!window) window = renderWindow;
  if (!window) return;
  const float raw = window->getViewPointToPixelScale();
  logDpi("Desktop DPI - Raw scale from system: " + Zorvane3DUtils::sixDecimals(raw));
  float scale = 1.0f;
  if (raw > 1.0f) {
    scale = raw;
  } else if (window->getWidth() > kWidth4K || window->getHeight() > kHeight4K) {
    logDpi("Desktop DPI - Detected 4K display, forcing 2x scale");
    scale = kScale4K;
  }
  setPixelRatio(scale);
  // During setupWindow there is no overlay yet, so only the pixel ratio is set then.
  if (imguiOverlay) configureImGuiScaling(scale);
  logDpi("Desktop DPI Scaling - Final scale: " + Zorvane3DUtils::sixDecimals(scale));
}

void ZrvAppContext::updateMobileDPIScaling(Ogre::RenderWindow* window) {
  if (!window) window = renderWindow;
  if (!window) return;
  float scale = window->getViewPointToPixelScale() * kMobileFactor;
  // Written as a negation so that a NaN scale also falls back to the factor, as zero and negative
  // ones do.
  if (!(scale > 0.0f)) scale = kMobileFactor;
  setPixelRatio(scale);
  if (imguiOverlay) configureImGuiScaling(scale);
  logDpi("Mobile DPI Scaling - Scale: " + Zorvane3DUtils::sixDecimals(scale));
}

void ZrvAppContext::configureImGuiScaling(float scale) {
  if (!ImGui::GetCurrentContext()) return;
  // Copied on the first call, before anything here has scaled the style.
  if (!baseImGuiStyle) baseImGuiStyle = std::make_unique<ImGuiStyle>(ImGui::GetStyle());
  ImGuiIO& io = ImGui::GetIO();
  io.FontGlobalScale = scale;
  ImGuiStyle& style = ImGui::GetStyle();
  // ScaleAllSizes multiplies in place, so without this reset scales would pile up: a padding of 8
  // scaled by 2 and then by 1.5 would end at 24 instead of 12. The reset also discards style
  // changes, colours included, made since the base was copied.
  style = *baseImGuiStyle;
  style.ScaleAllSizes(scale);
  // A width of 0 means the font atlas is not built yet; these settings only matter to a build.
  if (io.Fonts->TexWidth == 0) {
    io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    io.Fonts->TexDesiredWidth = kAtlasWidth;
  }
}

}  // namespace Zorvane3D
