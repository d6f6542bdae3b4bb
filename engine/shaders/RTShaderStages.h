#pragma once

#include <OgrePrerequisites.h>

namespace Ogre {
class Material;
class Pass;
}  // namespace Ogre

namespace Ogre::RTShader {
class ShaderGenerator;
class SubRenderStateFactory;
}  // namespace Ogre::RTShader

namespace Zorvane3D {

// Gives the generator the factory unless it has it already: every engine
// set-up makes a new generator, and the generator never deletes the
// factories it was given.
void registerStageFactory(Ogre::RTShader::ShaderGenerator& generator, Ogre::RTShader::SubRenderStateFactory& factory);
// Adds one template of the stage `type` to the default scheme's render
// state, creating the scheme, unless one is there; true when it added one.
bool addStageTemplateToDefaultScheme(Ogre::RTShader::ShaderGenerator& generator, const Ogre::String& type);

// The material of a pass being generated; null for a pass without
// technique or material.
const Ogre::Material* materialOfPass(const Ogre::Pass* pass);

// Empties the process-wide layer and fade tables, which are keyed by
// material name.
void clearMaterialShaderTables();

}  // namespace Zorvane3D
