#pragma once

#include "engine/primitives/ZrvPlanePrimitive.h"

#include <OgrePixelFormat.h>
#include <OgrePlane.h>
#include <OgreRenderTargetListener.h>

#include <memory>
#include <string>

struct lua_State;

namespace Zorvane3D {

class CubeMapManager;

// A sheet of water: a segmented plane drawn by the water programs, whose
// two normal maps scroll across it, lit by the first light of its picker
// and reflecting either a cube map (a picture's or a sky box's) or a live
// image of the scene rendered every frame from a mirrored camera.
class ZrvWater : public ZrvPlanePrimitive, public Ogre::RenderTargetListener {
 public:
  static constexpr const char* kVertexProgram = "Zorvane3D/WaterVp";
  static constexpr const char* kFragmentProgram = "Zorvane3D/WaterFp";
  static constexpr const char* kReflectionVertexProgram = "Zorvane3D/WaterTrueReflectionVp";
  static constexpr const char* kReflectionFragmentProgram = "Zorvane3D/WaterTrueReflectionFp";
  static constexpr const char* kNormalMap = "water_normals.jpg";
  static constexpr const char* kNoReflectionPicture = "gray.jpg";
  // The render queue one after OGRE's main queue: the water blends over
  // what the main queue drew.
  static constexpr unsigned char kRenderQueue = 51;
  static constexpr int kDefaultReflectionResolution = 1080;

  ZrvWater(float width = 100, float height = 100, unsigned segmentsW = 10, unsigned segmentsH = 10);
  ~ZrvWater() override;

  void init() override;
  void addToScene(Ogre::SceneNode* parent) override;
  void removeFromScene() override;
  void clear() override;
  void setScaleU(float value) override;
  void setScaleV(float value) override;
  float getScaleU() override { return waterScaleU; }
  float getScaleV() override { return waterScaleV; }
  void setAlpha(float value) override;
  // A new size or segmentation builds a new entity: the water material
  // goes onto it and the repeat follows the size.
  void setWidth(float value) override;
  void setHeight(float value) override;
  void setSegmentsW(int value);
  void setSegmentsH(int value);

  // ---- Scrolling ----
  float getSpeedX1() const { return speedX1; }
  float getSpeedY1() const { return speedY1; }
  float getSpeedX2() const { return speedX2; }
  float getSpeedY2() const { return speedY2; }
  // A value that is not finite is ignored: it would spoil the offsets.
  void setSpeedX1(float value) { setSpeed(speedX1, value); }
  void setSpeedY1(float value) { setSpeed(speedY1, value); }
  void setSpeedX2(float value) { setSpeed(speedX2, value); }
  void setSpeedY2(float value) { setSpeed(speedY2, value); }
  float getMoveWater() const { return moveWater; }
  // One scroll step of `amount` frames; not finite, nothing at all.
  void setMoveWater(float amount);
  bool getAutoMoveWater() const { return autoMoveWater; }
  void setAutoMoveWater(int on);
  // The frame step: `delta` frames of scroll while auto move is on, a
  // material is held and the water is shown.
  void updateWaterAnimation(float delta);
  Ogre::Vector2 getOffset1() const { return offset1; }
  Ogre::Vector2 getOffset2() const { return offset2; }
  // (width / tile size × scale U, height / tile size × scale V).
  Ogre::Vector2 getUvScale();

  // ---- Look ----
  bool getEnableAlpha() const { return enableAlpha; }
  void setEnableAlpha(int on);
  void refreshMaterial();
  const std::string& getMaterialName() const { return materialName; }
  const std::string& getCubeMapName() const { return cubeMapName; }
  const Ogre::MaterialPtr& getMaterial() const { return material; }
  // The fog the water is bound to; the fog manager applies it to the
  // material through the pass's fog settings.
  std::string getFog() const { return fog; }
  void setFog(std::string name);
  void createWaterMaterial();
  void updateWaterShaderParams();
  void bindLightStateToShader();

  // ---- Listeners ----
  void setupFrameListener();
  void removeFrameListener();
  int getFrameListenerId() const { return frameListenerId; }
  int getSkyBoxListenerId() const { return skyBoxListenerId; }

  // ---- Reflections ----
  bool getTrueReflections() const { return trueReflections; }
  void setTrueReflections(int on);
  void updateTrueReflectionsState();
  std::string getReflectionResolution() const { return reflectionResolutionText; }
  void setReflectionResolution(std::string text);
  // The cap rule on a source size; true when it changed it.
  bool capReflectionSize(int& width, int& height) const;
  std::string getReflectionPicture() const { return reflectionPicture; }
  void setReflectionPicture(std::string name);
  std::string getSkyBox() const { return skyBox; }
  void setSkyBox(std::string name);

  void setupReflectionRenderTarget();
  void removeReflectionRenderTarget();
  void recreateReflectionRenderTarget();
  void updateReflectionCamera();
  void updateReflection();
  void setupSkyBoxListener();
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

  const Ogre::TexturePtr& getReflectionTexture() const { return reflectionTexture; }
  Ogre::RenderTarget* getReflectionRenderTarget() const { return reflectionTarget; }
  Ogre::Camera* getReflectionCamera() const { return reflectionCamera; }
  const Ogre::TexturePtr& getEnvironmentCubeTexture() const { return environmentCubeTexture; }
  const Ogre::Plane& getReflectionPlane() const { return reflectionPlane; }
  const Ogre::Plane& getClipPlane() const { return clipPlane; }
  bool isRenderingReflection() const { return renderingReflection; }
  // "WaterReflection_", "ReflectionCamera_" and "ZrvWater_" + this.
  std::string getReflectionTextureName() const;
  std::string getReflectionCameraName() const;
  std::string getComponentName() const;

  // The OGRE light that lights a water of that picker: the first name, in
  // the order written, of a light the light manager knows; null for none.
  static Ogre::Light* findPrimaryLightForPicker(const std::string& picker);
  // The reflection texture's pixel format: the wanted one when the texture
  // manager can render to it, else one it can (logged once for each format
  // set as wanted).
  static Ogre::PixelFormat reflectionPixelFormat(Ogre::PixelFormat wanted);
  // The format reflection textures ask for (X8B8G8R8 unless changed); a
  // fall-back from it is logged anew.
  static void setWantedReflectionFormat(Ogre::PixelFormat format);
  // The size a reflection of that viewport starts from: its actual size,
  // or 1024 × 768 without one.
  static void viewportSourceSize(const Ogre::Viewport* viewport, int& width, int& height);

  static void initLua(lua_State* L);

 private:
  void setSpeed(float& speed, float value);
  // Adds `amount` frames of scroll and writes the parameters.
  void scroll(float amount);
  void onFrame(float delta);
  void reflectionUpkeep();
  void removeSkyBoxListener();
  // The material back on a rebuilt entity, the repeat after a new size.
  void afterMeshRebuild();
  // Texture unit 2 of the build and "useEnvMap".
  void fillReflectionUnit(Ogre::Pass& pass);
  void fillEnvironmentUnit(Ogre::Pass& pass);
  // Gives unit 2 the six faces as one cube; with `log` the faces are named
  // in the log first.
  void applySkyBoxFaces(const std::string (&faces)[6], bool log);
  // The live target kept when its size is still right; else a new one.
  void ensureReflectionRenderTarget();
  // Reflection camera, node, planes and viewport on the held target.
  void createReflectionCamera(Ogre::Camera& mainCamera);
  void aimReflectionCamera();
  // Viewport 0's size capped, or 1024 × 768 without a window.
  void reflectionSourceSize(int& width, int& height) const;
  // Only a water in the scene and shown renders its reflection.
  void updateReflectionActivity();
  bool entityShown() const;

  std::string reflectionPicture;
  std::string skyBox;
  std::string fog;
  bool enableAlpha = true;
  bool trueReflections = false;
  std::string reflectionResolutionText = "1080";
  int reflectionResolution = kDefaultReflectionResolution;
  float speedX1 = 0.001f;
  float speedY1 = 0.001f;
  float speedX2 = 0.0006f;
  float speedY2 = 0.0007f;
  bool autoMoveWater = false;
  float moveWater = 0.0f;
  float tileSize = 400.0f;
  float waterScaleU = 1.0f;
  float waterScaleV = 1.0f;
  Ogre::MaterialPtr material;
  std::string materialName;
  std::string cubeMapName;
  Ogre::GpuProgramParametersSharedPtr vertexParams;
  Ogre::GpuProgramParametersSharedPtr fragmentParams;
  Ogre::Vector2 offset1 = Ogre::Vector2::ZERO;
  Ogre::Vector2 offset2 = Ogre::Vector2::ZERO;
  int skyBoxListenerId = -1;
  int frameListenerId = -1;
  std::shared_ptr<CubeMapManager> cubeMapManager;
  Ogre::TexturePtr environmentCubeTexture;
  Ogre::TexturePtr reflectionTexture;
  Ogre::RenderTarget* reflectionTarget = nullptr;
  Ogre::Camera* reflectionCamera = nullptr;
  Ogre::Viewport* reflectionViewport = nullptr;
  Ogre::Plane reflectionPlane{Ogre::Vector3::ZERO, 0.0f};
  Ogre::Plane clipPlane{Ogre::Vector3::ZERO, 0.0f};
  bool renderingReflection = false;
  // Whether the entity was shown when its reflection render began.
  bool shownBeforeReflection = true;
};

}  // namespace Zorvane3D
