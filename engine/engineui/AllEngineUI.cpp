#include "engine/engineui/AllEngineUI.h"

#include "engine/engineui/Loader.h"

#include <utility>

namespace Zorvane3D {

AllEngineUI::AllEngineUI(std::string name) : BaseUI(std::move(name)), loader(std::make_shared<Loader>()) {
  loader->init();
}

AllEngineUI::~AllEngineUI() = default;

void AllEngineUI::draw(const Ogre::RenderTargetViewportEvent& event) { loader->draw(event); }

}  // namespace Zorvane3D
