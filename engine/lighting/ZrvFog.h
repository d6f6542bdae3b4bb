#pragma once

#include <OgreColourValue.h>

#include <cstdint>
#include <memory>
#include <string>

struct lua_State;

namespace Zorvane3D {

class ZrvFogManager;

// A named linear distance fog of the game document. It draws nothing
// itself: while it is in the scene it is registered under its name with the
// fog manager, which shows it over the whole scene (effectAllMaterials) or
// on what is bound to its name. Every change made while it is in the scene
// recomputes the fog state. Always owned by shared pointers: Lua's and, while
// registered, the manager's.
class ZrvFog : public std::enable_shared_from_this<ZrvFog> {
 public:
  ZrvFog();
  ~ZrvFog();
  ZrvFog(const ZrvFog&) = delete;
  ZrvFog& operator=(const ZrvFog&) = delete;

  void init() {}
  // The node is ignored: a fog has no place in the scene graph.
  void addToScene();
  void clear();
  void remove() { clear(); }

  int getXmlId() const { return xmlId; }
  void setXmlId(int id) { xmlId = id; }
  const std::string& getName() const { return name; }
  void setName(const std::string& newName);
  const std::string& getLevel() const { return level; }
  void setLevel(const std::string& value) { level = value; }
  // Distances that are not finite are ignored.
  float getMinDistance() const { return minDistance; }
  void setMinDistance(float distance);
  float getMaxDistance() const { return maxDistance; }
  void setMaxDistance(float distance);
  // "0xRRGGBB"; an empty or unreadable text gives white.
  std::string getFogColor() const;
  void setFogColor(const std::string& text);
  const Ogre::ColourValue& getColour() const { return fogColor; }
  int getEffectAllMaterials() const { return effectAllMaterials; }
  void setEffectAllMaterials(int value);
  int getVisible() const { return visible; }
  void setVisible(int value);
  int getGizmoEnabled() const { return gizmoEnabled; }
  void setGizmoEnabled(int value) { gizmoEnabled = value; }
  bool isInScene() const { return inScene; }

  // Registers the Lua type "ZrvFog".
  static void initLua(lua_State* L);

 private:
  void updateFog();

  std::string name;
  std::string level;
  std::int32_t xmlId = -1;
  float minDistance = 0.0f;
  float maxDistance = 5000.0f;
  Ogre::ColourValue fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  std::int32_t effectAllMaterials = 0;
  std::int32_t visible = 1;
  std::int32_t gizmoEnabled = 0;
  bool inScene = false;
};

}  // namespace Zorvane3D
