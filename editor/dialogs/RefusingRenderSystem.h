#pragma once

#include <OgreException.h>
#include <OgreRenderSystem.h>

#include <stdexcept>
#include <string>

namespace Zorvane3D::Testing {

// A render system that is listed but never started, for what OGRE's GL
// render systems never do: its "Mode" option refuses the configuration
// with "Rejected" chosen, taking "Unavailable" throws, as a render system
// does for a value it cannot take, and while `namesFail` asking its name
// throws, so that drawing a list of render systems fails midway.
// Registered with a root, it must outlive that root, which keeps it in its
// list until the end.
class RefusingRenderSystem : public Ogre::RenderSystem {
 public:
  static constexpr const char* kName = "Refusing Test Rendering Subsystem";
  static constexpr const char* kRefusal = "Mode Rejected cannot start";

  RefusingRenderSystem() {
    Ogre::ConfigOption mode;
    mode.name = "Mode";
    mode.currentValue = "Accepted";
    mode.possibleValues = {"Accepted", "Rejected", "Unavailable"};
    mode.immutable = false;
    mOptions[mode.name] = mode;
  }

  const Ogre::String& getName() const override {
    if (namesFail) throw std::runtime_error("name unavailable");
    static const Ogre::String name = kName;
    return name;
  }
  void setConfigOption(const Ogre::String& name, const Ogre::String& value) override {
    const auto found = mOptions.find(name);
    if (found == mOptions.end() || value == "Unavailable") {
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "cannot take " + value, "RefusingRenderSystem");
    }
    found->second.currentValue = value;
  }
  Ogre::String validateConfigOptions() override {
    return mOptions["Mode"].currentValue == "Rejected" ? kRefusal : "";
  }

  // Never reached: the render system is never started.
  Ogre::HardwareOcclusionQuery* createHardwareOcclusionQuery() override { return nullptr; }
  Ogre::RenderSystemCapabilities* createRenderSystemCapabilities() const override { return nullptr; }
  Ogre::MultiRenderTarget* createMultiRenderTarget(const Ogre::String&) override { return nullptr; }
  void _setSampler(size_t, Ogre::Sampler&) override {}
  void _setTexture(size_t, bool, const Ogre::TexturePtr&) override {}
  void setColourBlendState(const Ogre::ColourBlendState&) override {}
  void _setAlphaRejectSettings(Ogre::CompareFunction, unsigned char, bool) override {}
  Ogre::DepthBuffer* _createDepthBufferFor(Ogre::RenderTarget*) override { return nullptr; }
  void _endFrame() override {}
  void _setViewport(Ogre::Viewport*) override {}
  void _setCullingMode(Ogre::CullingMode) override {}
  void _setDepthBufferParams(bool, bool, Ogre::CompareFunction) override {}
  void _setDepthBias(float, float) override {}
  void _convertProjectionMatrix(const Ogre::Matrix4&, Ogre::Matrix4&, bool) override {}
  void _setPolygonMode(Ogre::PolygonMode) override {}
  void setStencilCheckEnabled(bool) override {}
  void setStencilBufferParams(Ogre::CompareFunction, Ogre::uint32, Ogre::uint32, Ogre::uint32,
                              Ogre::StencilOperation, Ogre::StencilOperation, Ogre::StencilOperation, bool,
                              bool) override {}
  void bindGpuProgramParameters(Ogre::GpuProgramType, const Ogre::GpuProgramParametersPtr&, Ogre::uint16) override {}
  void setScissorTest(bool, const Ogre::Rect&) override {}
  void clearFrameBuffer(unsigned int, const Ogre::ColourValue&, Ogre::Real, unsigned short) override {}
  Ogre::Real getHorizontalTexelOffset() override { return 0; }
  Ogre::Real getVerticalTexelOffset() override { return 0; }
  Ogre::Real getMinimumDepthInputValue() override { return 0; }
  Ogre::Real getMaximumDepthInputValue() override { return 1; }
  void _setRenderTarget(Ogre::RenderTarget*) override {}
  void beginProfileEvent(const Ogre::String&) override {}
  void endProfileEvent() override {}
  void markProfileEvent(const Ogre::String&) override {}
  void initialiseFromRenderSystemCapabilities(Ogre::RenderSystemCapabilities*, Ogre::RenderTarget*) override {}

  bool namesFail = false;
};

}  // namespace Zorvane3D::Testing
