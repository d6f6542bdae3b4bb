#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/FieldFocus.h"

#include <functional>
#include <string>

namespace Zorvane3D {

// "Smart Copy": asks how many copies of an object to make, 1 to 99, and
// hands the number to the callback of its opener; it knows nothing of
// what is copied. It opens with the keyboard in the number, selected, and
// Enter there presses "OK". Main thread only; the callback runs during
// `draw`.
class MultiCopyDialog : public BaseUI {
 public:
  explicit MultiCopyDialog(std::string name);

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Shows 5 copies; `onCount` replaces (and drops uncalled) the callback of
  // an earlier opening. "OK" calls it once; every other way out drops it.
  void open(std::function<void(int)> onCount);

  bool isShowing() const { return isOpen; }

 private:
  void drawBody();
  // Drops the callback uncalled and closes.
  void dismiss();

  std::function<void(int)> callback;
  int copyCount = 5;
  FieldFocus countFocus;
  bool isOpen = false;
  bool openRequested = false;
};

}  // namespace Zorvane3D
