#include "editor/chrome/SourceEditor.h"

#include "engine/engineui/RecordedWidgets.h"
#include "utils/desktop/ClipboardUtils.h"
#include "utils/desktop/DefaultClip.h"

#include <OgreRenderWindow.h>

#include <cstring>
#include <utility>

namespace Zorvane3D {

namespace {

IClip& systemClip() {
  static DefaultClip clip;
  return clip;
}

}  // namespace

SourceEditor::SourceEditor(std::string name) : SourceEditor(std::move(name), systemClip()) {}

SourceEditor::SourceEditor(std::string name, IClip& clip)
    : BaseUI(std::move(name)), textBuffer(std::make_unique<char[]>(kBufferSize)), clip(clip) {}

SourceEditor::~SourceEditor() = default;

void SourceEditor::init() {
  BaseUI::init();
  topBar = getElementByName("topBar");
}

void SourceEditor::setText(const std::string& text) { setTextC(text.c_str()); }

void SourceEditor::setTextC(const char* text) { replaceText(text, std::strlen(text)); }

void SourceEditor::replaceText(const char* text, std::size_t length) {
  // A document longer than the buffer stays whole beside it: cutting it
  // would lose the rest of the game when the Scene tab loads it back.
  oversize = length >= kBufferSize;
  if (oversize) {
    oversizeText.assign(text, length);
    textBuffer[0] = '\0';
    return;
  }
  oversizeText.clear();
  oversizeText.shrink_to_fit();
  std::memmove(textBuffer.get(), text, length);
  textBuffer[length] = '\0';
}

std::string SourceEditor::getText() const { return oversize ? oversizeText : std::string(textBuffer.get()); }

const char* SourceEditor::getTextC() const { return oversize ? oversizeText.c_str() : textBuffer.get(); }

void SourceEditor::draw(const Ogre::RenderTargetViewportEvent&) {
  ImGui::BeginChild("SourceChild", ImVec2(0, 0), true);
  const std::size_t length = oversize ? oversizeText.size() : std::strlen(textBuffer.get());
  if (length <= kEditableSize) {
    const float top = topBar ? topBar->getSize().y : 45.0f;
    const Ogre::RenderWindow* window = getWindow();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float width = window ? static_cast<float>(window->getWidth()) : display.x;
    const float height = window ? static_cast<float>(window->getHeight()) : display.y;
    inputTextMultiline("##SourceCode", textBuffer.get(), kBufferSize, ImVec2(width - 30.0f, height - top - 55.0f),
                       nullptr, ImGuiInputTextFlags_AllowTabInput);
  } else {
    drawLargeTextButtons(length);
  }
  calculateSize();
  ImGui::EndChild();
}

void SourceEditor::drawLargeTextButtons(std::size_t length) {
  ImGui::Spacing();
  ImGui::Spacing();
  ImGui::SetWindowFontScale(1.5f);
  ImGui::TextWrapped("Source is too large to display (%zu bytes).", length);
  ImGui::TextWrapped("Use the buttons below to copy or paste:");
  ImGui::Spacing();
  ImGui::Spacing();
  ClipboardUtils clipboard(&clip);
  if (RecordedWidgets::button("Copy to Clipboard", ImVec2(400, 100))) clipboard.setClipboard(getText());
  ImGui::SameLine();
  ImGui::Spacing();
  ImGui::SameLine();
  if (RecordedWidgets::button("Paste from Clipboard", ImVec2(450, 100))) {
    const std::string pasted = clipboard.getClipboard();
    // Only a text that fits the buffer replaces the content; a NUL inside
    // ends it, as it ends every text the view holds.
    const std::size_t end = std::strlen(pasted.c_str());
    if (!pasted.empty() && pasted.size() < kBufferSize) replaceText(pasted.c_str(), end);
  }
  ImGui::SetWindowFontScale(1.0f);
}

}  // namespace Zorvane3D
