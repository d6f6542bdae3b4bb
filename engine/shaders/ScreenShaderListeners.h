#pragma once

namespace Zorvane3D {

// The process-wide OGRE listeners of the screen shaders, taken off the OGRE
// objects they were added to and destroyed.
void releaseShaderGenSchemeBridge();
void releaseDepthListeners();

}  // namespace Zorvane3D
