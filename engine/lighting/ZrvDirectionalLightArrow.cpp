/*
 * An empty arrow builder: a call leaves debugModel as it was.
 */
#include "engine/lighting/ZrvDirectionalLightBase.h"

namespace Zorvane3D {

void ZrvDirectionalLightBase::createDebugModelHelper() {}

}  // namespace Zorvane3D
