#pragma once

#include <OgrePrerequisites.h>

#include <cstdint>
#include <memory>
#include <string>

struct lua_State;

namespace Zorvane3D {

class CubeMapManager;
class MaterialManager;

// The object behind a document's Material element: one OGRE material named
// after `name`, made from a picture, a colour or (with neither) as a carrier
// of a reflection, with its filtering, transparency, depth writing, light
// picker, shadows, shader list and fog binding. Lua writes only store;
// `init` builds, `refresh` brings a built material up to date in place.
//
// A material the document's colour pre-pass made under the same name is
// adopted: every step but the making runs on it. Any other material that
// exists under the name (the engine's, a sky box's, water's, a model file's)
// is left alone with a warning, and `clear` releases only what this object
// built or adopted. Held by value in its Lua userdata; main thread only.
class ZrvMaterial {
 public:
  ZrvMaterial() = default;
  ZrvMaterial(const ZrvMaterial&) = delete;
  ZrvMaterial& operator=(const ZrvMaterial&) = delete;
  ~ZrvMaterial();

  void init();
  void addToScene() {}
  void clear();
  void remove() { clear(); }
  bool isBuilt() const { return built; }

  // Brings the material up to date: continuous changes (picture, colour,
  // alpha, threshold) in place, a changed structure by a rebuild under the
  // same name, a missing material by `init`. True when the material exists
  // and is current.
  bool refresh(bool force);
  std::string structuralStateKey() const;

  // The shader list this material last handed to the shader system.
  const std::string& getMaterialShaders() const { return materialShaders; }

  // ---- Properties ----
  int getXmlId() const { return xmlId; }
  void setXmlId(int value) { xmlId = value; }
  const std::string& getName() const { return name; }
  void setName(const std::string& value) { name = value; }
  std::string level;
  std::string picture;
  std::string normalMap;
  std::string specularMap;
  std::string lightMap;
  std::int32_t lightMapSecondaryUV = 0;
  std::string reflectionSkyBox;
  std::string reflectionPicture;
  std::string color;
  float alpha = 1.0f;
  std::int32_t alphaBlending = 0;
  float alphaThreshold = 0.0f;
  std::int32_t bothSides = 0;
  std::int32_t depthWrite = -1;
  std::int32_t smooth = 1;
  std::int32_t mipmap = 1;
  std::int32_t anisotropic = 0;
  std::string lightPicker;
  std::string shaderPicker;
  std::string shadowType;
  std::int32_t castSelfShadow = 0;
  const std::string& getFog() const { return fog; }
  // Binds at once while the material has a name; empty unbinds.
  void setFog(const std::string& value);

  // Registers the Lua type "ZrvMaterial".
  static void initLua(lua_State* L);

 private:
  // ---- Building ----
  bool createBaseMaterial();
  void applySpecularMap();
  void applyReflection();
  void applyTextureFiltering();
  void applyAlphaAndBlending();
  void applyLightingAndShadows();
  void applyDepthWrite();
  void finalizeShaders();
  // The steps after the making, shared by a build, an adoption and a
  // rebuild.
  void applyBuildSteps();
  // Turns culling off on every pass of an adopted material when asked.
  void applyBothSides();
  // Keeps the list and hands it to the shader system for the material.
  void setMaterialShaders(const std::string& list);

  // ---- Refreshing ----
  void captureAppliedState();
  bool applyContinuousChanges(bool force);
  bool rebuildInPlace();
  bool refreshColor();
  bool refreshPicture();
  void reapplyToObjects();

  std::shared_ptr<MaterialManager> manager() const;
  Ogre::Pass* firstPass() const;

  std::int32_t xmlId = -1;
  std::string name;
  std::string fog;
  bool built = false;
  // The name `built` refers to; a rename leaves that material in OGRE.
  std::string builtName;
  std::string appliedKey;
  std::string appliedPicture;
  std::string appliedColor;
  float appliedAlpha = 1.0f;
  float appliedAlphaThreshold = 0.0f;
  std::string materialShaders;
  std::shared_ptr<CubeMapManager> cubeMapManager;
  std::shared_ptr<Ogre::Texture> reflectionTexture;
};

}  // namespace Zorvane3D
