#pragma once

#include "engine/engineui/BaseUI.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Zorvane3D {

class IClip;

// The Source tab's text view ("sourceEditor"): the whole game document as
// XML, edited in place in a fixed buffer of 999,999 characters. A text over
// 100,000 bytes is not edited in the view: it shows its size with buttons
// that copy it to and paste a replacement from the clipboard. A document too
// long for the buffer is kept whole beside it, so reading the text back
// never loses the part that did not fit. Main thread only.
class SourceEditor : public BaseUI {
 public:
  static constexpr std::size_t kBufferSize = 1000000;
  // Texts longer than this are shown as a size notice, not edited.
  static constexpr std::size_t kEditableSize = 100000;

  // On the system clipboard.
  explicit SourceEditor(std::string name);
  // Tests give their own clipboard, which must outlive the view.
  SourceEditor(std::string name, IClip& clip);
  ~SourceEditor() override;

  void init() override;
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // The text up to its first NUL becomes the view's content.
  void setText(const std::string& text);
  void setTextC(const char* text);
  // The content: what was set, typed or pasted last.
  std::string getText() const;
  const char* getTextC() const;

 private:
  void drawLargeTextButtons(std::size_t length);
  // Replaces the content with a text already cut at its first NUL.
  void replaceText(const char* text, std::size_t length);

  BaseUI* topBar = nullptr;
  std::unique_ptr<char[]> textBuffer;
  // The content when it does not fit the buffer (the buffer is then empty).
  std::string oversizeText;
  bool oversize = false;
  IClip& clip;
};

}  // namespace Zorvane3D
