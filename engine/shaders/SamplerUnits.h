#pragma once

#include <string>
#include <vector>

namespace Ogre {
class GpuProgramParameters;
}

namespace Zorvane3D {

// The one rule for the samplers of the engine's own programs: each reads the
// texture unit of its place in its pass, and no two share a unit. The
// programs declare the same units (SAMPLER2D and SAMPLERCUBE of
// media/materials/ZrvSamplers.glsl) so that they hold from the link; OGRE
// writes these parameters into the program at every draw, so they must
// agree. `samplers` lists the sampler names in the order of the pass's
// texture units; the parameters must ignore names the program leaves out.
void setSamplerUnits(Ogre::GpuProgramParameters& parameters, const std::vector<std::string>& samplers);

}  // namespace Zorvane3D
