// ImGui on OGRE's overlay: the one ImGui context, its settings, the SDL
// clipboard, the unscaled style, the fonts and the ImGui input listener.
#include "engine/app/ZrvAppContext.h"

#include "engine/app/ImGuiDrawOrder.h"
#include "engine/app/ZrvFontManager.h"
#include "engine/input/ZrvImGuiInputListener.h"
#include "utils/core/ZrvGuarded.h"

#include <Bites/OgreImGuiInputListener.h>
#include <OgreImGuiOverlay.h>
#include <OgreOverlayManager.h>
#include <SDL.h>
#include <imgui.h>

#include <string>

namespace Zorvane3D {

namespace {

// ImGui keeps the pointer until its next call, so the text lives here.
std::string clipboardText;

const char* getClipboardText(void*) {
  char* text = SDL_GetClipboardText();
  clipboardText = text ? text : "";
  SDL_free(text);
  return clipboardText.c_str();
}

void setClipboardText(void*, const char* text) { SDL_SetClipboardText(text ? text : ""); }

}  // namespace

void ZrvAppContext::setupImGui() {
  guarded("setupImGui", [this] {
    // OGRE's overlay creates and owns the ImGui context; one per process.
    const bool created = !imguiOverlay;
    if (created) {
      imguiOverlay = new Ogre::ImGuiOverlay();
      ImGuiDrawOrder::install(ImGui::GetCurrentContext());
    }

    ImGuiIO& io = ImGui::GetIO();
    // Keyboard navigation must not claim every key while an ImGui window has
    // focus: the fly camera and games after ImGui in the input chain need them.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavNoCaptureKeyboard |
                      ImGuiConfigFlags_NoMouseCursorChange;
    io.IniFilename = nullptr;
    io.GetClipboardTextFn = getClipboardText;
    io.SetClipboardTextFn = setClipboardText;
    baseImGuiStyle = std::make_unique<ImGuiStyle>(ImGui::GetStyle());

    ZrvFontManager& fonts = ZrvFontManager::getInstance();
    fonts.loadFontsFromResources();
    if (fonts.getAvailableFonts().empty()) fonts.configureDefaultFont();

    // The overlay uploads the font atlas when it is first shown.
    imguiOverlay->setZOrder(300);
    imguiOverlay->show();
    if (created) Ogre::OverlayManager::getSingleton().addOverlay(imguiOverlay);

    updateDesktopDPIScaling(renderWindow);
    imguiInputListener = std::make_unique<ZrvImGuiInputListener>(*panelCapture, *keyCapture);
  });
}

}  // namespace Zorvane3D
