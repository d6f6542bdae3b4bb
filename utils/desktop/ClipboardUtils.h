#pragma once

#include <functional>
#include <string>

namespace Zorvane3D {

class IClip;

// Clipboard text for the editor and the engine, over a back end that the
// creator owns and keeps alive (may be null: then reads give "" and writes
// do nothing). Main thread only.
class ClipboardUtils {
 public:
  explicit ClipboardUtils(IClip* clip) : clip(clip) {}

  std::string getClipboard() const;
  void setClipboard(const std::string& text);
  // Calls the callback with the text before returning; an empty callback
  // leaves the clipboard untouched.
  void readClipboardAsync(const std::function<void(const std::string&)>& callback) const;
  // Types the clipboard text into the Dear ImGui widget that has the focus,
  // and hands Dear ImGui's own clipboard the same text.
  void handleDesktopPaste();

  // The last text handed to Dear ImGui by handleDesktopPaste.
  static std::string clipboardContent;

 private:
  IClip* clip;
};

}  // namespace Zorvane3D
