// What a shader samples and where it can draw: channel pictures and other
// shaders' render textures on its pass's units, and a render texture of its
// own drawn with a full-screen quad.
#include "engine/shaders/ZrvShader.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetNames.h"

#include <OgreCamera.h>
#include <OgreDataStream.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRectangle2D.h>
#include <OgreRenderQueueInvocation.h>
#include <OgreRenderSystem.h>
#include <OgreRenderSystemCapabilities.h>
#include <OgreRenderTexture.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

// The render texture's quad and viewport see each other and nothing else:
// the engine's own views use the mask 1, which leaves the quad out of them.
// Scene objects keep OGRE's default flags (every bit), so the viewport
// renders only the quad's own queue group.
constexpr Ogre::uint32 kRenderQuadMask = 4;
// The quad is put in this group and the sequence below renders this group alone, so both must use
// the same constant.
constexpr Ogre::uint8 kRenderQuadQueue = Ogre::RENDER_QUEUE_9;
const char* const kRenderQuadSequence = "zrvshader/rtt";

// Returns the name of a sequence that renders the quad's queue group and no other. OGRE throws
// when the name is unknown, which is the cue to create it; asking the root on each call, not
// remembering the answer, keeps this right for a newly created root too.
const std::string& quadOnlySequence() {
  static const std::string name = kRenderQuadSequence;
  Ogre::Root& root = Ogre::Root::getSingleton();
  try {
    root.getRenderQueueInvocationSequence(name);
  } catch (const Ogre::ItemIdentityException&) {
    root.createRenderQueueInvocationSequence(name)->add(kRenderQuadQueue, "zrvshader quad");
  }
  return name;
}

// Looks in the default group only, the one in which this code creates its channel and render
// textures. Without a texture manager the answer is false.
bool textureExists(const std::string& textureName) {
  auto* textures = Ogre::TextureManager::getSingletonPtr();
  return textures && textures->resourceExists(textureName, Ogre::RGN_DEFAULT);
}

Ogre::SceneManager* shaderSceneManager() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  return engine ? engine->getSceneManager() : nullptr;
}

}  // namespace

// Starts from OGRE's compile-time limit and lowers it to what the graphics card reports. Without a
// root, render system or capabilities the limit stands, so sources can be assembled without any
// graphics.
int ZrvShader::maxTextureUnits() {
  int units = OGRE_MAX_TEXTURE_LAYERS;
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  const Ogre::RenderSystem* renderSystem = root ? root->getRenderSystem() : nullptr;
  if (renderSystem && renderSystem->getCapabilities()) {
    units = std::min<int>(units, renderSystem->getCapabilities()->getNumTextureUnits());
  }
  return units;
}

// The scene takes one unit on a screen shader and the depth one more. With 16 units, a screen
// shader that reads the depth has 16 - 1 - 1 = 14 left, so of 20 channels the first 14 are bound.
// A negative remainder is raised to 0 before the cast, as it would otherwise turn into a huge
// unsigned count.
std::size_t ZrvShader::boundChannelCount() const {
  const int room = maxTextureUnits() - (isMaterialTarget() ? 0 : 1) - (usesDepthTexture() ? 1 : 0);
  return std::min(channels.size(), static_cast<std::size_t>(std::max(room, 0)));
}

void ZrvShader::applyChannelTextures(Ogre::Pass* pass) {
  if (!pass) return;
  // One unit for each of samplerNames(), in its order.
  pass->removeAllTextureUnitStates();
  // Holds unit 0 for the scene on a screen shader, which is why its channels begin at unit 1. No
  // texture is named here.
  if (target == "Screen") pass->createTextureUnitState()->setTextureAddressingMode(Ogre::TAM_CLAMP);
  const std::size_t bound = boundChannelCount();
  for (std::size_t index = 0; index < bound; ++index) {
    const ChannelDef& channel = channels[index];
    // The unit is created even if no picture or render texture can be found for it. Skipping it
    // would shift each later channel, and the depth, to a sampler meant for another.
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    unit->setTextureAddressingMode(Ogre::TAM_WRAP);
    if (channel.source == "Picture" && !channel.picture.empty()) {
      const std::string texture = loadChannelTexture(channel.picture);
      if (!texture.empty()) unit->setTextureName(texture);
    } else if (channel.source == "Shader" && !channel.shader.empty() && textureExists(channel.shader)) {
      // setupRenderTexture names a render texture after its shader, so the channel's shader name
      // is also the texture name.
      unit->setTextureName(channel.shader);
    }
  }
  if (usesDepthTexture()) {
    // Filtering would blend packed bytes into wrong depths.
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    unit->setTextureAddressingMode(Ogre::TAM_CLAMP);
    unit->setTextureFiltering(Ogre::TFO_NONE);
  }
}

// Returns the texture's name, or an empty string after reporting a failure. A picture that is
// already loaded is reused, so channels with the same picture share one texture.
std::string ZrvShader::loadChannelTexture(const std::string& picture) {
  const std::string textureName = "zrvshader/tex/" + picture;
  if (textureExists(textureName)) return textureName;
  std::vector<std::uint8_t> bytes;
  // The program names a library picture by its cache copy; the block says
  // it by the library's name, which the user knows.
  const std::string shown = AssetNames::shownName(picture);
  if (!MaterialManager::loadTextureData(picture, bytes)) {
    reportFailure("channel picture load FAILED for '" + ZrvLog::printable(picture) + "'",
                  "the picture '" + shown + "' of a channel cannot be read");
    return {};
  }
  try {
    // The stream neither copies nor frees the bytes, so the vector must outlive it; both stay in
    // scope until the image is decoded.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(bytes.data(), bytes.size(), false, true));
    Ogre::Image image;
    image.load(stream, "jpg");
    Ogre::TextureManager::getSingleton().loadImage(textureName, Ogre::RGN_DEFAULT, image, Ogre::TEX_TYPE_2D,
                                                   Ogre::MIP_DEFAULT, 1.0f, false, image.getFormat(), false);
  } catch (const Ogre::Exception& error) {
    reportFailure("channel texture failed: " + error.getDescription(),
                  "the picture '" + shown + "' of a channel cannot be shown: " + error.getDescription());
    // Removes anything the failed load left under this name. Otherwise textureExists would find it
    // and the next call would return it as loaded.
    MaterialManager::releaseTextureResource(textureName);
    return {};
  }
  // Edited pictures and memory: the manager lets them go when the game does.
  manager->channelTextureLoaded(textureName);
  return textureName;
}

// Rebinds the channels on the existing material without building it again, for instance once a
// picture or another shader's render texture has changed. It does nothing before a build or when
// the material has no technique or pass.
void ZrvShader::refreshChannelBindings() {
  if (!built) return;
  const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
  if (!material || material->getNumTechniques() == 0) return;
  Ogre::Technique* technique = material->getTechnique(0);
  if (technique->getNumPasses() == 0) return;
  applyChannelTextures(technique->getPass(0));
}

// Brings the render texture in line with the settings: 0 removes it, a matching size keeps it, and
// another size tears everything down and creates it anew, since a texture's dimensions are fixed
// when it is made.
void ZrvShader::setupRenderTexture(const Ogre::MaterialPtr& material) {
  if (renderToTexture == 0) {
    teardownRenderTexture();
    return;
  }
  // Sizes are floats cut to whole pixels, and at least 1 so that no empty texture is requested:
  // 0.5 gives 1 and 512.9 gives 512.
  const auto width = static_cast<Ogre::uint>(std::max(textureWidth, 1.0f));
  const auto height = static_cast<Ogre::uint>(std::max(textureHeight, 1.0f));
  if (renderTexture) {
    if (renderTexture->getWidth() == width && renderTexture->getHeight() == height) return;
    teardownRenderTexture();
  }
  Ogre::SceneManager* scene = shaderSceneManager();
  if (!scene) return;
  try {
    renderTexture = Ogre::TextureManager::getSingleton().createManual(
        name, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, width, height, 1, 0, Ogre::PF_R8G8B8A8, Ogre::TU_RENDERTARGET,
        nullptr, false, 0);
    renderQuad = std::make_unique<Ogre::Rectangle2D>(true, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    // The corners are left, top, right and bottom in screen coordinates from -1 to 1, so the quad
    // covers the whole target wherever the camera stands.
    renderQuad->setCorners(-1.0f, 1.0f, 1.0f, -1.0f);
    renderQuad->setMaterial(material);
    renderQuad->setVisibilityFlags(kRenderQuadMask);
    renderQuad->setRenderQueueGroup(kRenderQuadQueue);
    // Infinite bounds keep the quad from being culled against the camera's view.
    renderQuad->setBoundingBox(Ogre::AxisAlignedBox(Ogre::AxisAlignedBox::EXTENT_INFINITE));
    renderQuadNode = scene->getRootSceneNode()->createChildSceneNode();
    renderQuadNode->attachObject(renderQuad.get());
    // OGRE needs a camera for a viewport even though the quad ignores its view. The shader's name
    // in the camera name keeps the cameras of several shaders apart.
    renderCamera = scene->createCamera("zrvshader/rttcam/" + name);
    renderCameraNode = scene->getRootSceneNode()->createChildSceneNode();
    renderCameraNode->attachObject(renderCamera);
    Ogre::RenderTarget* targetSurface = renderTexture->getBuffer()->getRenderTarget();
    Ogre::Viewport* viewport = targetSurface->addViewport(renderCamera);
    viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
    viewport->setOverlaysEnabled(false);
    viewport->setShadowsEnabled(false);
    viewport->setVisibilityMask(kRenderQuadMask);
    viewport->setRenderQueueInvocationSequenceName(quadOnlySequence());
    viewport->setBackgroundColour(Ogre::ColourValue::Black);
    // OGRE then redraws the texture with each frame, without a call from here.
    targetSurface->setAutoUpdated(true);
  } catch (const Ogre::Exception& error) {
    reportFailure("renderToTexture setup failed: " + error.getDescription(),
                  "the shader's render texture could not be made: " + error.getDescription());
    // Creation may have stopped at any step; the teardown tests each member by itself, so it also
    // clears a half-made set.
    teardownRenderTexture();
  }
}

void ZrvShader::teardownRenderTexture() {
  if (!renderTexture && !renderQuad && !renderCamera && !renderQuadNode && !renderCameraNode) return;
  if (renderTexture) {
    try {
      // Viewports go first because they point to the camera destroyed below.
      renderTexture->getBuffer()->getRenderTarget()->removeAllViewports();
    } catch (const Ogre::Exception&) {
      // The texture goes below in any case.
    }
  }
  if (Ogre::SceneManager* scene = shaderSceneManager()) {
    if (renderCamera) scene->destroyCamera(renderCamera);
    if (renderCameraNode) scene->destroySceneNode(renderCameraNode);
    if (renderQuadNode) {
      // The node only refers to the quad, which this object owns, so the two are parted before the
      // node is destroyed and the quad is freed.
      renderQuadNode->detachAllObjects();
      scene->destroySceneNode(renderQuadNode);
    }
  }
  renderQuad.reset();
  renderCamera = nullptr;
  renderCameraNode = nullptr;
  renderQuadNode = nullptr;
  if (renderTexture) {
    // The name is copied because the texture that holds it may be gone after the reset, and the
    // manager's entry is released by name once this reference is dropped.
    const std::string textureName = renderTexture->getName();
    renderTexture.reset();
    MaterialManager::releaseTextureResource(textureName);
  }
}

}  // namespace Zorvane3D
