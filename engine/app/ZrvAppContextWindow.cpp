// Window-level operations of the application context: where and how the
// window opens, its title, bringing it forward, drawable-size changes and
// the render system's video modes.
#include "engine/app/ZrvAppContext.h"

#include "engine/app/ZrvVideoModes.h"
#include "engine/app/ZrvWindowFit.h"
#include "utils/core/ZrvLog.h"

#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <SDL.h>

#include <stdexcept>

namespace Zorvane3D {

namespace {

bool isTrue(const Ogre::NameValuePairList& options, const char* name) {
  const auto found = options.find(name);
  return found != options.end() && found->second == "true";
}

}  // namespace

OgreBites::NativeWindowPair ZrvAppContext::createWindow(const Ogre::String& name, uint32_t width, uint32_t height,
                                                        Ogre::NameValuePairList miscParams) {
  if (startMonitorIndex > 0) {
    miscParams["monitorIndex"] = std::to_string(startMonitorIndex);
    // Shown later, once it has been moved to its display.
    miscParams[startMinimized ? "startMinimized" : "startHidden"] = "true";
  } else if (startMinimized) {
    miscParams["startMinimized"] = "true";
  }
  // SDL drops by default a click that gives the window the keyboard focus
  // (a window manager's click to focus, a window brought forward by a
  // second launch and clicked at once): the user's first click would do
  // nothing. Read when each click arrives.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  OgreBites::NativeWindowPair pair = OgreBites::ApplicationContextSDL::createWindow(name, width, height, miscParams);

  // OGRE's SDL context passes these options on unread: apply them here.
  if (SDL_Window* window = pair.native) {
    if (startMonitorIndex > 0 && startMonitorIndex <= SDL_GetNumVideoDisplays()) {
      const int display = startMonitorIndex - 1;
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    if (isTrue(miscParams, "startHidden")) SDL_HideWindow(window);
    if (isTrue(miscParams, "startMinimized")) SDL_MinimizeWindow(window);
  }
  return pair;
}

void ZrvAppContext::fitWindowToItsScreen(SDL_Window* window) {
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect bounds;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0) return;
  ZrvWindowFit::Rect asked;
  SDL_GetWindowPosition(window, &asked.x, &asked.y);
  SDL_GetWindowSize(window, &asked.width, &asked.height);
  const ZrvWindowFit::Rect placed = ZrvWindowFit::fit(asked, {bounds.x, bounds.y, bounds.w, bounds.h});
  if (placed.width != asked.width || placed.height != asked.height) SDL_SetWindowSize(window, placed.width, placed.height);
  if (placed.x != asked.x || placed.y != asked.y) SDL_SetWindowPosition(window, placed.x, placed.y);
}

void ZrvAppContext::applyStartupWindowState(void* sdlWindow) {
  auto* window = static_cast<SDL_Window*>(sdlWindow);
  if (!window) return;
  // Maximising is the window manager's: without one, or before it acts, the
  // window must already fit its screen.
  if (fitToScreen) fitWindowToItsScreen(window);
  if (startMonitorIndex > 0) {
    SDL_Rect bounds;
    if (startMonitorIndex <= SDL_GetNumVideoDisplays() && SDL_GetDisplayUsableBounds(startMonitorIndex - 1, &bounds) == 0) {
      SDL_SetWindowPosition(window, bounds.x, bounds.y);
      SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
    if (startMinimized) {
      SDL_MinimizeWindow(window);
      return;
    }
    SDL_ShowWindow(window);
  } else if (startMinimized) {
    SDL_MinimizeWindow(window);
    return;
  }
  SDL_MaximizeWindow(window);
}

void ZrvAppContext::setWindowTitle(const std::string& title) {
  SDL_Window* window = getPrimaryNativeWindow();
  if (!window) return;
  SDL_SetWindowTitle(window, title.c_str());
  // Shows the title at once.
  SDL_PumpEvents();
}

void ZrvAppContext::bringToFront() {
  SDL_Window* window = getPrimaryNativeWindow();
  if (!window) return;
  SDL_ShowWindow(window);
  SDL_RestoreWindow(window);
  SDL_RaiseWindow(window);
}

void ZrvAppContext::resyncWindowSizeIfChanged() {
  SDL_Window* window = getPrimaryNativeWindow();
  if (!renderWindow || !window) return;
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  // A minimised window reports 0 x 0: nothing to follow.
  if (width <= 0 || height <= 0) return;
  if (width == lastDrawableWidth && height == lastDrawableHeight) return;
  lastDrawableWidth = width;
  lastDrawableHeight = height;
  windowResized(renderWindow);
}

bool ZrvAppContext::isWindowShown() const {
  SDL_Window* window = getPrimaryNativeWindow();
  return window && !(SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

void ZrvAppContext::setupWindowSize(int width, int height) {
  try {
    if (!mRoot) throw std::runtime_error("Ogre::Root is not initialized.");
    Ogre::RenderSystem* renderSystem = mRoot->getRenderSystem();
    if (!renderSystem) throw std::runtime_error("Render system is not available.");
    const auto& options = renderSystem->getConfigOptions();
    if (options.find("Video Mode") == options.end()) return;
    renderSystem->setConfigOption("Video Mode", std::to_string(width) + " x " + std::to_string(height));
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("ZrvAppContext: Error setting window size: ") + error.what());
  }
}

bool ZrvAppContext::getMaxResolution(int& width, int& height) {
  try {
    if (!mRoot) throw std::runtime_error("Ogre::Root is not initialized.");
    Ogre::RenderSystem* renderSystem = mRoot->getRenderSystem();
    if (!renderSystem) throw std::runtime_error("Render system is not available.");
    // SDL knows the display's modes once its video runs; before that the
    // render system's list stands in.
    std::vector<std::string> modes = ZrvVideoModes::ofDisplay(getPrimaryNativeWindow());
    if (modes.empty()) {
      const auto& options = renderSystem->getConfigOptions();
      const auto videoMode = options.find("Video Mode");
      if (videoMode == options.end()) throw std::runtime_error("Video Mode option is not available.");
      modes = videoMode->second.possibleValues;
    }
    width = 0;
    height = 0;
    ZrvVideoModes::largest(modes, width, height);
    return true;
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("ZrvAppContext: Error getting max resolution: ") + error.what());
    return false;
  }
}

}  // namespace Zorvane3D
