#pragma once

struct lua_State;

namespace Ogre {
class RenderWindow;
}

namespace Zorvane3D {

// Read-only size of the game window for scripts, published to Lua as the
// globals `view` and `stage`. Values are read on every access.
class ZrvView {
 public:
  explicit ZrvView(Ogre::RenderWindow* window);

  float getWidth() const;
  float getHeight() const;

  static void initLua(lua_State* L);

 private:
  Ogre::RenderWindow* window;
};

}  // namespace Zorvane3D
