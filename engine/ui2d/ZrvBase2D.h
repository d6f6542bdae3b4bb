#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Ogre {
class RenderWindow;
struct RenderTargetViewportEvent;
}  // namespace Ogre

namespace Zorvane3D {

class Zorvane3DEngine;

// The base of every 2D screen object: a name, the level it belongs to
// (empty: every level), the document element that made it, its visibility
// and the screen rectangle its canvas is drawn into. Objects are always held
// by shared pointers; the engine's 2D list keeps the ones on screen and has
// them draw themselves in its 2D pass.
class ZrvBase2D : public std::enable_shared_from_this<ZrvBase2D> {
 public:
  // The screen rectangle, in pixels, that the 1280 x 720 canvas maps onto.
  struct Viewport2D {
    float left = 0.0f;
    float top = 0.0f;
    float width = 1280.0f;
    float height = 720.0f;
  };

  ZrvBase2D();
  virtual ~ZrvBase2D() = default;
  ZrvBase2D(const ZrvBase2D&) = delete;
  ZrvBase2D& operator=(const ZrvBase2D&) = delete;

  virtual std::string getName() const { return name; }
  virtual void setName(const std::string& value) { name = value; }
  std::string getLevel() const { return level; }
  void setLevel(const std::string& value) { level = value; }
  std::int32_t getXmlId() const { return xmlId; }
  void setXmlId(std::int32_t value) { xmlId = value; }
  // 1 when visible, 0 when not; a value truncated to 0 hides the object.
  float getVisible() const { return visible ? 1.0f : 0.0f; }
  void setVisible(float value);
  // Draws the object into the current ImGui frame; the base draws nothing.
  virtual void draw(const Ogre::RenderTargetViewportEvent& event);
  // Takes the event's viewport (the whole window when it has none) as the
  // screen rectangle of the canvas; the engine calls it right before draw.
  void updateViewport(const Ogre::RenderTargetViewportEvent& event);
  // Releases what the object created.
  virtual void clear() {}

 protected:
  Zorvane3DEngine* engine = nullptr;
  Ogre::RenderWindow* window = nullptr;
  bool visible = true;
  std::string name;
  std::string level;
  std::int32_t xmlId = 0;
  Viewport2D viewport;
};

}  // namespace Zorvane3D
