#pragma once

#include "engine/engineui/BaseUI.h"

#include <functional>
#include <string>

namespace Zorvane3D {

class AuthenticationManager;

// The strip across the top of the editor ("topBar"): the project title, the
// main menu ("menu", drawn inside it) and, at the right, the user's name
// with "Sign In" or "Sign Out". The sign-in state is read every frame.
// Its recorded height is what the panels below it place themselves by.
// Main thread only.
class TopBar : public BaseUI {
 public:
  // On the process's account service.
  explicit TopBar(std::string name);
  // Tests give their own, which must outlive the bar.
  TopBar(std::string name, AuthenticationManager& account);

  void init() override;
  // A failure inside the bar is logged; the windows and menus it left open
  // are closed, so the frame ends on balanced ImGui stacks.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void setOnLogin(std::function<void()> callback) { onLogin = std::move(callback); }
  void setOnLogout(std::function<void()> callback) { onLogout = std::move(callback); }
  // An empty title shows as "Untitled".
  void setProjectTitle(const std::string& title);
  const std::string& getProjectTitle() const { return projectTitle; }

  void drawRightButtons();
  // Hidden from the View menu (the UI root says so each frame), the bar
  // keeps only the menu's row, so the menu that shows it again stays within
  // reach.
  void setHidden(bool value) { compact = value; }

 private:
  void drawContent(const Ogre::RenderTargetViewportEvent& event);

  AuthenticationManager& account;
  BaseUI* menu = nullptr;
  std::function<void()> onLogin;
  std::function<void()> onLogout;
  std::string projectTitle = "Untitled";
  // Only the menu's row, while the View menu hides the top bar.
  bool compact = false;
};

}  // namespace Zorvane3D
