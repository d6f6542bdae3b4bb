/*
 * Writes each sampler's place in the list as its texture unit: the third name gets unit 2.
 */
#include "engine/shaders/SamplerUnits.h"

#include <OgreGpuProgramParams.h>

namespace Zorvane3D {

void setSamplerUnits(Ogre::GpuProgramParameters& parameters, const std::vector<std::string>& samplers) {
  for (std::size_t unit = 0; unit < samplers.size(); ++unit) {
    parameters.setNamedConstant(samplers[unit], static_cast<int>(unit));
  }
}

}  // namespace Zorvane3D
