/*
 * Passes clipboard text between a back end and Dear ImGui, checking for a null back end before
 * each use.
 */
#include "utils/desktop/ClipboardUtils.h"

#include "utils/desktop/IClip.h"

#include <imgui.h>

namespace Zorvane3D {

std::string ClipboardUtils::clipboardContent;

std::string ClipboardUtils::getClipboard() const {
  std::string text;
  if (clip != nullptr) {
    clip->getText(text);
  }
  return text;
}

void ClipboardUtils::setClipboard(const std::string& text) {
  if (clip != nullptr) {
    clip->setText(text);
  }
}

void ClipboardUtils::readClipboardAsync(const std::function<void(const std::string&)>& callback) const {
  if (callback) {
    callback(getClipboard());
  }
}

void ClipboardUtils::handleDesktopPaste() {
  if (clip == nullptr) {
    return;
  }
  const std::string text = getClipboard();
  // Both exits come before clipboardContent is touched, so a paste without effect keeps the
  // earlier text. The Dear ImGui calls below need a current context.
  if (text.empty() || ImGui::GetCurrentContext() == nullptr) {
    return;
  }
  clipboardContent = text;
  ImGui::SetClipboardText(clipboardContent.c_str());
  ImGui::GetIO().AddInputCharactersUTF8(clipboardContent.c_str());
}

}  // namespace Zorvane3D
