#pragma once

#include "engine/shaders/RTShaderStages.h"

#include <OgreShaderSubRenderState.h>

#include <memory>

namespace Zorvane3D {

// Makes the engine's own stage `Stage` for the shader generator; material
// scripts cannot ask for it.
template <class Stage>
class RTShaderStageFactory : public Ogre::RTShader::SubRenderStateFactory {
 public:
  // The instances left at process exit go with the factory.
  ~RTShaderStageFactory() override { destroyAllInstances(); }

  const Ogre::String& getType() const override { return Stage::Type; }
  Ogre::RTShader::SubRenderState* createInstance(Ogre::ScriptCompiler*, Ogre::PropertyAbstractNode*, Ogre::Pass*,
                                                 Ogre::RTShader::SGScriptTranslator*) override {
    return nullptr;
  }

  // Registers the process's one factory of the stage with the generator
  // (once per generator). The factory outlives every generator, which never
  // deletes the factories it was given.
  static void registerWith(Ogre::RTShader::ShaderGenerator& generator) {
    static const auto factory = std::make_unique<RTShaderStageFactory>();
    registerStageFactory(generator, *factory);
  }

 protected:
  Ogre::RTShader::SubRenderState* createInstanceImpl() override { return new Stage(); }
};

}  // namespace Zorvane3D
