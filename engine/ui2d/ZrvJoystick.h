#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <imgui.h>

#include <array>
#include <memory>
#include <string>

struct lua_State;

namespace Zorvane3D {

struct ZrvSprite;

// The on-screen joystick: a translucent base circle and a knob that follows
// a touch or a left-button drag inside it. Its four directions hold named
// keys down while a game runs; the engine's own joystick steers the editor
// camera instead, and only while no game runs. All input handling happens
// in draw; the joystick takes no mouse events of its own.
class ZrvJoystick : public ZrvBase2D {
 public:
  // Sizes in screen pixels for one frame, from s = viewport width / 1280 x
  // scaleX.
  struct DrawDimensions {
    float baseSize = 0.0f;
    float knobSize = 0.0f;
    float knobTravel = 0.0f;
    float deadZone = 0.0f;
  };
  enum Direction { Up = 0, Down, Left, Right };

  ZrvJoystick();
  ~ZrvJoystick() override;

  void* getNode() override { return this; }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Over the base circle's square as last drawn, while visible: what a click
  // in the edit view picks. The type has no mouse hooks for scripts.
  bool isPointInside(float px, float py) override;
  void releaseInput() override;

  void init() {}
  void addToScene(ZrvBase2D* parentObject);
  // The engine's own joystick sits in the view's top-right corner and takes
  // input only while no game runs.
  void setEngineJoystick(bool value) { isEngineJoystick = value; }
  bool getEngineJoystick() const { return isEngineJoystick; }

  DrawDimensions computeDimensions(const Viewport2D& area) const;
  // Keeps, takes or lets go of the driving touch; true with its position
  // while one drives the joystick.
  bool acquireOrReleaseTouch(bool enabled, float size, ImVec2& position);
  void updateKnobPosition(ImVec2 target, const DrawDimensions& d);
  // Sends the directions that changed since the given states.
  void emitKeyOrCameraState(bool previousUp, bool previousDown, bool previousLeft, bool previousRight);
  // One key name to the engine keyboard.
  void applyKeyState(const std::string& keyName, bool down);

  // A new name for a direction that holds lets go of the old key and, while
  // a game runs, holds the new one.
  void setUpKey(const std::string& value) { setKeyName(Up, value); }
  void setDownKey(const std::string& value) { setKeyName(Down, value); }
  void setLeftKey(const std::string& value) { setKeyName(Left, value); }
  void setRightKey(const std::string& value) { setKeyName(Right, value); }
  std::string getUpKey() const { return keyNames[Up]; }
  std::string getDownKey() const { return keyNames[Down]; }
  std::string getLeftKey() const { return keyNames[Left]; }
  std::string getRightKey() const { return keyNames[Right]; }
  bool getUp() const { return directions[Up]; }
  bool getDown() const { return directions[Down]; }
  bool getLeft() const { return directions[Left]; }
  bool getRight() const { return directions[Right]; }
  bool getNone() const { return !active; }
  bool isTouchHeld() const { return touchHeld; }
  bool isMouseCaptured() const { return mouseCaptured; }
  ImVec2 getBasePos() const { return basePos; }
  const std::shared_ptr<ZrvSprite>& getBaseSprite() const { return baseSprite; }
  const std::shared_ptr<ZrvSprite>& getKnobSprite() const { return knobSprite; }

  static void initLua(lua_State* L);

 private:
  bool gameRunning() const;
  // Whether a touch or a captured left-button drag holds the joystick.
  bool decideHeld(bool enabled, bool touched);
  void setKeyName(Direction direction, const std::string& value);
  void releaseKeys();
  // Clears the editor camera's flat movement flags when this joystick set
  // them.
  void releaseCamera();

  bool isEngineJoystick = false;
  bool active = false;
  std::array<bool, 4> directions{};
  bool touchHeld = false;
  bool mouseCaptured = false;
  int touchId = 0;
  ImVec2 touchPos;
  std::array<std::string, 4> keyNames{"Up", "Down", "Left", "Right"};
  // The key names this joystick holds down, one per direction (empty: none).
  std::array<std::string, 4> heldKeys;
  // Whether the last directions went into the editor camera's flags.
  bool cameraDriven = false;
  ImTextureID texture = nullptr;
  std::shared_ptr<ZrvSprite> baseSprite;
  std::shared_ptr<ZrvSprite> knobSprite;
  ImVec2 basePos;
  ImVec2 knobStartPos;
};

}  // namespace Zorvane3D
