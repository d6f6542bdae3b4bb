#pragma once

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

namespace Zorvane3D {

class Zorvane3DEngine;
class ZrvLightManager;

// The base of every light: name, level and document link, position, colour
// with diffuse and specular factors, the ambient the light manager bakes
// into materials, shadow wishes, the effect-all-materials flag, visibility
// and the editor's debug-model switch, over one OGRE light on a child node
// of its own. Lights are made with std::make_shared (the light manager
// keeps owners of them). A kind creates its OGRE light in addToScene and
// enters the manager there; clear takes it out again, keeping the
// settings, so a later addToScene rebuilds the same light.
class ZrvLightBase : public std::enable_shared_from_this<ZrvLightBase> {
 public:
  ZrvLightBase();
  // Touches no OGRE object.
  virtual ~ZrvLightBase();
  ZrvLightBase(const ZrvLightBase&) = delete;
  ZrvLightBase& operator=(const ZrvLightBase&) = delete;

  virtual void init() {}
  // Puts the light's node under `parent` (the scene root when null).
  virtual void addToScene(Ogre::SceneNode* parent);
  // Drops the node and the debug model; the OGRE light stays registered.
  virtual void removeFromScene();
  virtual void clear();
  virtual void remove() { clear(); }
  // The position; a value that is not finite is ignored.
  virtual void setX(float value);
  virtual void setY(float value);
  virtual void setZ(float value);
  virtual void enableShadowsIfNeeded() {}
  // 1 shows the debug model; the OGRE light shows as updateLightState
  // says.
  virtual void setGizmoEnabled(int value);
  virtual void setVisible(int value);
  virtual void onGizmoAttach() { showDebugModel(); }
  virtual void onGizmoDetach() { hideDebugModel(); }
  // The OGRE light shines while lighting is active and the light visible.
  virtual void updateLightState(bool active);
  // OGRE diffuse and specular: the colour times the factors.
  virtual void updateLightProperties();
  virtual void createDebugModel() = 0;
  virtual void removeDebugModel() = 0;
  virtual void updateDebugModel() = 0;
  virtual void syncDebugModelToLight() = 0;
  virtual void showDebugModel() = 0;
  virtual void hideDebugModel() = 0;
  virtual void configureShadows() = 0;
  // Enter and leave the light manager's registry of the kind.
  virtual void registerByName(const std::string& name) = 0;
  virtual void unregisterByName(const std::string& name) = 0;
  // Shadow hooks the light manager drives: rebuilding texture shadows
  // after the shadow settings change, and the per-frame refresh of a
  // shadow cube map.
  virtual void reconfigureShadows() {}
  virtual bool hasShadows() const { return false; }
  virtual void updateShadows() {}

  // Renaming moves the light's registration to the new name.
  std::string getName() const { return name; }
  void setName(std::string value);
  std::string getLevel() const { return level; }
  void setLevel(std::string value) { level = std::move(value); }
  int getXmlId() const { return xmlId; }
  // Also finds the document element.
  void setXmlId(int id);
  pugi::xml_node getXmlNode() const { return xmlNode; }
  void setXmlNode(pugi::xml_node& value) { xmlNode = value; }
  float getX() const { return x; }
  float getY() const { return y; }
  float getZ() const { return z; }
  // "0x" and six upper-case hex digits.
  std::string getColor() const;
  void setColor(const std::string& text);
  void setColor(int packed);
  float getDiffuse() const { return diffuse; }
  void setDiffuse(float value);
  float getSpecular() const { return specular; }
  void setSpecular(float value);
  float getAmbient() const { return ambient; }
  // Clamped to 0..1; before init it is also the baked factor. NaN is
  // ignored: it would be baked into materials.
  void setAmbient(float value);
  std::string getAmbientColor() const;
  void setAmbientColor(const std::string& text);
  // The ambient colour times the factor captured before init (1 when none).
  Ogre::ColourValue getBakeAmbientContribution() const;
  float getShadowDistance() const { return shadowDistance; }
  void setShadowDistance(float value) { shadowDistance = value; }
  // 1 always (while lighting is active), 0 never, else when needed.
  int getCastShadows() const { return castShadows; }
  void setCastShadows(int value);
  int getEffectAllMaterials() const { return effectAllMaterials; }
  void setEffectAllMaterials(int value);
  int getGizmoEnabled() const { return gizmoEnabled; }
  int getVisible() const { return visible; }
  Ogre::SceneNode* getNode() const { return node; }
  Ogre::Light* getOgreLight() const { return light; }
  bool isInitialized() const { return initialized; }
  bool isAddedToScene() const { return addedToScene; }

 protected:
  // The light manager's entries of this light: its OGRE light and mask,
  // its effect-all flag and its kind's entry.
  void registerWithManager();
  // Only the entries that are still this light's own.
  void unregisterFromManager();
  // What every kind's clear does: leave the manager, destroy the OGRE light
  // (left to the scene manager while the engine shuts down), then the base
  // clear.
  void destroyLight();
  // The node and the debug model to (x, y, z).
  void moveToPosition();

  Zorvane3DEngine* engine = nullptr;
  ZrvLightManager* lightManager = nullptr;
  Ogre::SceneManager* sceneManager = nullptr;
  Ogre::SceneNode* rootNode = nullptr;
  Ogre::Light* light = nullptr;
  Ogre::SceneNode* node = nullptr;
  std::string name;
  std::string level;
  int xmlId = -1;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  Ogre::ColourValue color = Ogre::ColourValue::White;
  float diffuse = 1.0f;
  float specular = 1.0f;
  float ambient = 1.0f;
  Ogre::ColourValue ambientColor = Ogre::ColourValue::White;
  float bakeAmbient = -1.0f;
  float shadowDistance = 0.0f;
  int castShadows = -1;
  int effectAllMaterials = 0;
  bool initialized = false;
  bool addedToScene = false;
  int gizmoEnabled = 1;
  int visible = 1;
  pugi::xml_node xmlNode;
};

}  // namespace Zorvane3D
