/*
 * Builds and destroys the Root here, where Ogre::Root is a complete type.
 */
#include "testing/HeadlessOgre.h"

#include <OgreRoot.h>

namespace Zorvane3D::Testing {

HeadlessOgre::HeadlessOgre() : root_(std::make_unique<Ogre::Root>("", "", "")) {}

HeadlessOgre::~HeadlessOgre() = default;

}  // namespace Zorvane3D::Testing
