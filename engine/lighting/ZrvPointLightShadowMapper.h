#pragma once

#include <OgreMaterial.h>
#include <OgrePixelFormat.h>
#include <OgreRenderTargetListener.h>
#include <OgreTexture.h>
#include <OgreVector.h>

#include <array>
#include <functional>
#include <string>

namespace Zorvane3D {

class ZrvPointLight;

// The omnidirectional shadows of one point light: a one-channel float cube
// texture around the light, each face rendered every frame by its own 90°
// camera with the material scheme "PointLightShadow", where every material
// draws with a depth technique that writes the distance to the light
// divided by the far distance (faces clear to 1). The light's position and
// the far distance reach every depth pass through one shared parameter
// set, written before each face, so lights never share per-pass state.
class ZrvPointLightShadowMapper : public Ogre::RenderTargetListener {
 public:
  static constexpr const char* kScheme = "PointLightShadow";
  static constexpr const char* kDepthCasterMaterial = "PointLightShadow/DepthCaster";
  // Only entities with this visibility bit are drawn into the cube.
  static constexpr Ogre::uint32 kCasterVisibilityBit = 0x40000000;

  ZrvPointLightShadowMapper() = default;
  ~ZrvPointLightShadowMapper() override;
  ZrvPointLightShadowMapper(const ZrvPointLightShadowMapper&) = delete;
  ZrvPointLightShadowMapper& operator=(const ZrvPointLightShadowMapper&) = delete;

  // Builds the cube, its cameras and their viewports; `ready` tells it got
  // past the depth caster. Names carry a process-unique id, so lights of
  // one name never collide.
  void setup(Ogre::SceneManager* sceneManager, const std::string& lightId, int size, ZrvPointLight* light);
  // Moves the cube to `position`; `distance` becomes the far clip.
  void update(const Ogre::Vector3& position, float distance);
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {}
  // Releases everything it made (cameras and nodes stay OGRE's while the
  // engine shuts down).
  void cleanup();

  bool isReady() const { return ready; }
  // Ready, with its cube texture and face 0's target.
  bool isComplete() const { return ready && cubeTexture && renderTargets[0]; }
  const Ogre::TexturePtr& getCubeTexture() const { return cubeTexture; }
  const std::string& getTextureName() const { return textureName; }
  const std::string& getNameStem() const { return nameStem; }
  float getFarDistance() const { return farDistance; }
  Ogre::Camera* getCamera(int face) const { return cameras[face]; }
  Ogre::SceneNode* getRootNode() const { return rootNode; }

  // The cube format OGRE can render to: PF_FLOAT32_R, else PF_FLOAT16_R,
  // else PF_UNKNOWN (no shadows; one error per process).
  static Ogre::PixelFormat chooseCubeFormat();
  // Test seam: `supported` stands in for OGRE's answer (empty: OGRE's
  // again), and the one-time error may be logged again.
  static void overrideFormatCheck(std::function<bool(Ogre::PixelFormat)> supported);
  // The shared parameter set of every depth pass: "lightPos" and "farClip".
  static Ogre::GpuSharedParametersPtr sharedParameters();
  // The engine's end, before the root goes: the scheme listener leaves
  // OGRE's material manager and textures kept through a shutdown go.
  static void releaseShared();

 private:
  void createCubemapTexture(Ogre::PixelFormat format);
  void createCameras();
  void detachRenderTargets();
  void cleanupCamerasAndNodes();
  // While shutting down: the targets let go and the texture is released
  // with the other shared OGRE resources.
  void cleanupShutdown();

  Ogre::SceneManager* sceneManager = nullptr;
  Ogre::TexturePtr cubeTexture;
  Ogre::MaterialPtr depthCasterMaterial;
  std::array<Ogre::Camera*, 6> cameras{};
  std::array<Ogre::SceneNode*, 6> cameraNodes{};
  std::array<Ogre::RenderTarget*, 6> renderTargets{};
  Ogre::SceneNode* rootNode = nullptr;
  std::string lightId;
  // lightId and a process-unique id: the start of every OGRE name.
  std::string nameStem;
  std::string textureName;
  int size = 512;
  bool ready = false;
  ZrvPointLight* light = nullptr;
  Ogre::Vector3 lightPosition = Ogre::Vector3::ZERO;
  float farDistance = 1000.0f;
};

}  // namespace Zorvane3D
