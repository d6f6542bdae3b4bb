#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace Zorvane3D {

// A vertical list of text items in an ImGui window placed on the object's
// rectangle. A click picks an item while a game runs; in edit mode the
// items are greyed and take no input.
class ZrvList : public ZrvBase2D {
 public:
  struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
  };

  ZrvList();
  ~ZrvList() override = default;

  void setX(float value) override;
  void setY(float value) override;
  void setScaleX(float value) override;
  void setScaleY(float value) override;
  void setPivotX(float value) override;
  void setPivotY(float value) override;
  void setRealX(float value) override;
  void setRealY(float value) override;
  void* getNode() override { return this; }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  bool isPointInside(float px, float py) override;

  void init() { updateRect(); }
  void updateRect();
  float getListWidth() const { return listWidth; }
  void setListWidth(float value);
  float getListHeight() const { return listHeight; }
  void setListHeight(float value);
  void setAddItem(const std::string& value) { items.push_back(value); }
  static std::string getAddItem() { return {}; }
  std::int32_t getSelectedIndex() const { return selectedIndex; }
  void setSelectedIndex(std::int32_t value) { selectedIndex = value; }
  std::string getSelectedItem() const;
  const Rect& getRect() const { return rect; }
  const std::string& getImguiId() const { return imguiId; }
  void addToScene(ZrvBase2D* parentObject);
  static void initLua(lua_State* L);

 private:
  std::vector<std::string> items;
  std::int32_t selectedIndex = -1;
  float listWidth = 200.0f;
  float listHeight = 200.0f;
  Rect rect;
  std::string imguiId;
};

}  // namespace Zorvane3D
