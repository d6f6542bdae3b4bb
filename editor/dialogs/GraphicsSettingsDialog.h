#pragma once

#include "engine/engineui/BaseUI.h"

#include <OgreConfigOptionMap.h>

#include <string>

namespace Ogre {
class RenderSystem;
}

namespace Zorvane3D {

// OGRE's render system and its options for the next start of the editor.
// Options are set on their render system as they are chosen; OK writes the
// choice to OGRE's configuration file, which the start-up restores, and the
// undo (Cancel, the close button, Escape) sets the options of the render
// system shown at opening back to their values then. The running render
// system is never switched: OGRE would shut it down under the live window.
// Main thread only, inside the ImGui frame.
class GraphicsSettingsDialog : public BaseUI {
 public:
  explicit GraphicsSettingsDialog(std::string name);

  void init() override;
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // Opens on the render system saved for the next start, else OGRE's
  // current one; nothing happens without OGRE's root.
  void show();
  bool isShowing() const { return visible; }
  // Why the last OK kept the dialog open; empty otherwise.
  const std::string& getStatusMessage() const { return statusMessage; }

  // The three sections of the modal, drawn inside its popup.
  void drawRenderSystemCombo();
  void drawOptionsList();
  void drawButtons();
  // `options` from the selected render system; empty without one.
  void refreshOptions();
  // OK: a valid configuration is saved and closes the dialog; an invalid one
  // or a failed write keeps it open with the reason.
  void applyAndClose();
  void cancelAndClose();

 private:
  void drawBody();
  void chooseOption(const std::string& name, const std::string& value);
  void reportKeptOpen(const std::string& line);
  void close();

  bool visible = false;
  Ogre::RenderSystem* selectedRenderSystem = nullptr;
  Ogre::ConfigOptionMap options;
  // Shown at opening: the choice saved for the next start, else OGRE's
  // current render system.
  Ogre::RenderSystem* previousRenderSystem = nullptr;
  Ogre::ConfigOptionMap previousOptions;
  bool openPending = false;
  // Named, not pointed at: the dialog may outlive the root it was made under.
  std::string nextStartRenderSystem;
  std::string statusMessage;
};

}  // namespace Zorvane3D
