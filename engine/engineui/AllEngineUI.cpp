/*
 * Creates the loader and the keyboard in the constructor and calls init on each before either can
 * be drawn; afterwards it passes each of the two drawing passes on to one of them.
 */
#include "engine/engineui/AllEngineUI.h"

#include "engine/engineui/Loader.h"
#include "engine/engineui/VirtualKeyboard.h"

#include <utility>

namespace Zorvane3D {

AllEngineUI::AllEngineUI(std::string name) : BaseUI(std::move(name)) {
  loader = std::make_shared<Loader>();
  loader->init();
  virtualKeyboard = std::make_shared<VirtualKeyboard>("VirtualKeyboard");
  virtualKeyboard->init();
}

AllEngineUI::~AllEngineUI() = default;

void AllEngineUI::draw(const Ogre::RenderTargetViewportEvent& event) { loader->draw(event); }

void AllEngineUI::drawLast(const Ogre::RenderTargetViewportEvent& event) { virtualKeyboard->draw(event); }

}  // namespace Zorvane3D
