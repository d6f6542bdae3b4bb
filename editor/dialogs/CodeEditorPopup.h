#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/FieldFocus.h"

#include <functional>
#include <string>
#include <vector>

namespace Zorvane3D {

// A large editor for one piece of code with "Save" and "Cancel". It closes
// without saving when an agent replaces the game document, so a stale edit
// cannot be saved over the new one. The buffer grows as the user types or
// pastes, so "Save" always hands over the whole text. It opens with the
// keyboard in the code, the cursor after it. Main thread only.
class CodeEditorPopup : public BaseUI {
 public:
  explicit CodeEditorPopup(std::string name);

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Opens on `code`; `onSave` replaces the earlier action and receives the
  // text up to its first zero byte.
  void show(std::string title, const std::string& code, std::function<void(const std::string&)> onSave);

  bool isShowing() const { return isOpen; }
  std::size_t bufferCapacity() const { return codeBuffer.size(); }

 private:
  void drawBody();

  bool isOpen = false;
  bool openPending = false;
  std::string title;
  std::function<void(const std::string&)> onSave;
  std::vector<char> codeBuffer;
  FieldFocus codeFocus;
};

}  // namespace Zorvane3D
