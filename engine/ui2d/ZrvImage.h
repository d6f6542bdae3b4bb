#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <OgrePrerequisites.h>
#include <OgreSharedPtr.h>

#include <memory>
#include <string>
#include <unordered_set>

struct lua_State;

namespace Zorvane3D {

struct ZrvSprite;

// A picture on the 2D canvas: a texture of the asset folders, loaded by
// name, drawn as an axis-aligned quad at the object's canvas position,
// scaled and offset by its pivot (in unscaled canvas units) or centred on
// the position. It takes part in the mouse hooks through its rectangle, and
// "position" gives the world point under it at "targetDepth".
//
// The image holds its texture, so the handle drawn with cannot outlive it;
// clear and the destructor let it go (before OGRE ends). Picture names are
// outside input: a name that would leave the asset folders is refused
// before any lookup, and a name that does not load is logged once.
class ZrvImage : public ZrvBase2D {
 public:
  ZrvImage();
  ~ZrvImage() override;

  void setName(const std::string& value) override;
  void setX(float value) override;
  void setY(float value) override;
  void setScaleX(float value) override;
  void setScaleY(float value) override;
  void setPivotX(float value) override;
  void setPivotY(float value) override;
  // Stored only: the picture is never drawn turned.
  void setRotation(float value) override { rotation = value; }
  void setAlpha(float value) override;
  void setRealX(float value) override;
  void setRealY(float value) override;
  void* getNode() override { return this; }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  bool isPointInside(float px, float py) override;
  void clear() override;

  // Retries a picture that did not load.
  void init();
  void addToScene(ZrvBase2D* parentObject);
  // A failed load keeps the picture shown before, frozen where it was.
  void setPicture(const std::string& value);
  const std::string& getPicture() const { return picture; }
  void setAutoCenter(int value);
  int getAutoCenter() const { return autoCenter ? 1 : 0; }
  bool isTextureLoaded() const { return textureLoaded; }
  int getTextureWidth() const { return textureWidth; }
  int getTextureHeight() const { return textureHeight; }
  // The sprite's rectangle in screen pixels; all zero without a sprite.
  Bounds getSpriteRect() const;
  // The world point at the target depth along the camera ray through the
  // image's position; zero without a camera or a window.
  Ogre::Vector3 getPosition() const;

  // Whether a picture name stays inside the folder it is looked up in.
  static bool isSafePictureName(const std::string& name);
  static void initLua(lua_State* L);

 private:
  void loadTexture();
  void updateSprite();

  bool autoCenter = false;
  std::string picture;
  std::shared_ptr<ZrvSprite> sprite;
  Ogre::TexturePtr texture;
  int textureWidth = 0;
  int textureHeight = 0;
  bool textureLoaded = false;
  // Names already reported, so a retried or repeated name logs once.
  std::unordered_set<std::string> reportedNames;
};

}  // namespace Zorvane3D
