#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/FieldFocus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D {

// Save-as for projects, plugins and shaders: a checked name and, where the
// caller allows it, the cloud or this machine. The confirm hands name and
// target to the owner, who closes the dialog (`hide`) or reports a failure
// (`setStatusMessage`, clearing `saving`). Choosing the cloud while signed
// out opens the sign-in dialog over this one, which keeps its state and
// comes back with the cloud chosen once the user has signed in. It opens
// with the keyboard in the name field, the name selected; Enter there
// confirms. Main thread only.
class SaveProjectDialog : public BaseUI {
 public:
  enum class Target : std::int32_t { Server = 0, Local = 1 };

  explicit SaveProjectDialog(std::string name);

  void init() override { BaseUI::init(); }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void show(const std::string& name, Target target, std::string title, bool allowTargetChoice,
            std::string confirmLabel, std::string nameLabel);
  void hide() { visible = false; }
  void setOnSave(std::function<void(const std::string&, Target)> callback);
  void setStatusMessage(std::string text) { statusMessage = std::move(text); }
  static bool isValidProjectName(const std::string& name);
  void triggerLoginThenSwitchToServer();

  bool isShowing() const { return visible; }
  Target getTarget() const { return target; }
  std::string getName() const { return nameBuffer; }
  const std::string& getStatusMessage() const { return statusMessage; }
  // The ImGui popup's id: the title, then "###" and the panel's name.
  std::string popupId() const;

  // Set by a confirm with a valid name; the owner clears it on failure.
  bool saving = false;

 private:
  void drawBody();
  void drawTargetSelector();
  void drawNameInput();
  void drawActionButtons();

  std::function<void(const std::string&, Target)> onSave;
  char nameBuffer[128] = {};
  FieldFocus nameFocus;
  bool visible = false;
  bool openPending = false;
  std::string statusMessage;
  Target target = Target::Server;
  std::string title = "Save Project As";
  bool allowTargetChoice = true;
  std::string confirmLabel = "Save";
  std::string nameLabel = "Project name";
  // The sign-in's success holds it weakly: it does nothing once the dialog went.
  const std::shared_ptr<const void> alive = std::make_shared<char>();
};

}  // namespace Zorvane3D
