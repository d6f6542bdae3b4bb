#pragma once

#include "engine/engineui/BaseUI.h"
#include "utils/ai/XmlMerge.h"

#include <functional>
#include <string>
#include <vector>

namespace Zorvane3D {

// Asked when the assistant's edits and the user's own touch the same
// things: lists the conflicts and takes one answer for all of them (keep the
// assistant's changes, keep mine, or cancel), which must be given: no close
// control, Escape does nothing. Main thread only.
class MergeConflictDialog : public BaseUI {
 public:
  explicit MergeConflictDialog(std::string name);

  void init() override { BaseUI::init(); }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // Replaces the list and the callback, also of an open dialog.
  void show(std::vector<std::string> conflicts, std::function<void(XmlMerge::Winner)> onChoose);
  // Closes, empties the list and hands the answer to the callback, which
  // is used once and may show the dialog again.
  void choose(XmlMerge::Winner winner);

  bool isShowing() const { return visible; }
  const std::vector<std::string>& getConflicts() const { return conflicts; }

 private:
  void drawBody();

  bool visible = false;
  bool openPending = false;
  int centerFramesLeft = 0;
  std::vector<std::string> conflicts;
  std::function<void(XmlMerge::Winner)> onChoose;
};

}  // namespace Zorvane3D
