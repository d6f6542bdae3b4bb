#pragma once

#include "engine/ui2d/ZrvBox2D.h"

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace Zorvane3D {

// A vertical list of text items in an ImGui window placed on the object's
// rectangle. A click picks an item while a game runs; in edit mode the
// items are greyed and take no input.
class ZrvList : public ZrvBox2D {
 public:
  ZrvList();
  ~ZrvList() override = default;

  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void init() { updateRect(); }
  void updateRect() override;
  float getListWidth() const { return listWidth; }
  void setListWidth(float value);
  float getListHeight() const { return listHeight; }
  void setListHeight(float value);
  void setAddItem(const std::string& value) { items.push_back(value); }
  const std::vector<std::string>& getItems() const { return items; }
  static std::string getAddItem() { return {}; }
  std::int32_t getSelectedIndex() const { return selectedIndex; }
  void setSelectedIndex(std::int32_t value) { selectedIndex = value; }
  std::string getSelectedItem() const;
  const std::string& getImguiId() const { return imguiId; }
  static void initLua(lua_State* L);

 private:
  std::vector<std::string> items;
  std::int32_t selectedIndex = -1;
  float listWidth = 200.0f;
  float listHeight = 200.0f;
  std::string imguiId;
};

}  // namespace Zorvane3D
