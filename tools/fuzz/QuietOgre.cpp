/*
 * Gives OGRE a log without file output before creating the root, and destroys the root before that
 * log manager.
 */
#include "tools/fuzz/QuietOgre.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>

namespace Zorvane3D::Fuzz {

QuietOgre::QuietOgre() : logManager_(std::make_unique<Ogre::LogManager>()) {
  logManager_->createLog("ZrvFuzz.log", true, false, true);
  root_ = std::make_unique<Ogre::Root>("", "", "");
}

QuietOgre::~QuietOgre() {
  root_.reset();
  logManager_.reset();
}

}  // namespace Zorvane3D::Fuzz
