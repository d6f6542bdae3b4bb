#pragma once

#include <OgreInput.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

namespace Ogre {
struct RenderTargetViewportEvent;
}

namespace Zorvane3D {

class GameButton;
class Zorvane3DEngine;
class ZrvJoystick;
class ZrvSourceFiles;

// A mobile game's own on-screen controls: a joystick for movement and up to
// six game buttons for the other keys and the mouse buttons the game uses,
// read from the game document at each start, placed for the display and
// placed again when its size changes, drawn after everything else of the
// 2D pass. Only on a mobile platform. The engine owns one.
class GameMobileControls {
 public:
  // The running placement of one add.
  struct ButtonLayout {
    ImVec2 position;
    float columnStartY = 0.0f;
    float columnSpacing = 0.0f;
    int count = 0;
  };
  static constexpr int kMaxButtons = 6;

  explicit GameMobileControls(Zorvane3DEngine* engine);
  ~GameMobileControls();
  GameMobileControls(const GameMobileControls&) = delete;
  GameMobileControls& operator=(const GameMobileControls&) = delete;

  void addGameMobileControls();
  void updateGameMobileControls(const Ogre::RenderTargetViewportEvent& event);
  void removeGameMobileControls();

  void addButton(const std::string& label, const std::string& key, ButtonLayout& layout);
  void addMouseButton(const std::string& label, OgreBites::ButtonType button, ButtonLayout& layout);
  static void advanceButtonPosition(ButtonLayout& layout);
  void applyMovementKeysMode();
  bool isMobileMode() const;
  bool isGameRunning() const;
  bool hasMouseLock() const;

  // What the game document asks for.
  bool hasExistingJoystickControls() const;
  bool hasExistingButtonControls() const;
  bool needsJoystickForMovement() const;
  bool needsJumpButton() const;
  bool needsHandbrakeButton() const;
  std::string getMovementKeysMode() const;
  std::vector<std::string> getRequiredKeys() const;

  const std::shared_ptr<ZrvJoystick>& getJoystick() const { return joystick; }
  const std::vector<std::shared_ptr<GameButton>>& getButtons() const { return buttons; }

 private:
  // The first layout place for a display of that size.
  static ButtonLayout startLayout(float width, float height);
  // A new button at the layout's place; the caller gives it a key or a
  // mouse button, then keeps it.
  static std::shared_ptr<GameButton> placeButton(const std::string& label, const ButtonLayout& layout);
  void keepButton(const std::shared_ptr<GameButton>& button, const std::string& line, ButtonLayout& layout);
  // Whether the XPath query matches in the main document.
  bool mainDocumentMatches(const char* query) const;

  Zorvane3DEngine* engine;
  std::shared_ptr<ZrvSourceFiles> sourceFiles;
  std::shared_ptr<ZrvJoystick> joystick;
  std::vector<std::shared_ptr<GameButton>> buttons;
  bool updateLogged = false;
  // The display size at the last placement; per controls, so one set of
  // controls never skips placing because another saw the size.
  float lastWindowWidth = 0.0f;
  float lastWindowHeight = 0.0f;
};

}  // namespace Zorvane3D
