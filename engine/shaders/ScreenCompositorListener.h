#pragma once

#include <OgreCompositorInstance.h>

#include <string>
#include <vector>

namespace Zorvane3D {

// Lets a screen shader's live parameters and frame built-ins reach the
// compositor's own copy of its quad material.
class ScreenCompositorListener : public Ogre::CompositorInstance::Listener {
 public:
  explicit ScreenCompositorListener(std::string shader) : shaderName(std::move(shader)) {}
  ~ScreenCompositorListener() override;
  void notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& material) override;

 private:
  void dropParams();

  std::string shaderName;
  std::vector<std::string> materialNames;
};

}  // namespace Zorvane3D
