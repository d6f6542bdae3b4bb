#include "editor/chrome/SourceEditor.h"

#include "editor/chrome/SourceFind.h"
#include "engine/engineui/MobileInput.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/desktop/ClipboardUtils.h"
#include "utils/desktop/DefaultClip.h"

#include <OgreRenderWindow.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace Zorvane3D {

namespace {

// Frames a selection, or the search field's focus, waits for its field to
// become active.
constexpr int kSelectionFrames = 10;
// Frames without a dialog over the text before a shown place takes the
// keyboard.
constexpr int kQuietFrames = 2;
// Pastes that Edit > Undo can take back, each up to the buffer's size.
constexpr std::size_t kPasteSteps = 8;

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

void SourceEditor::setTextC(const char* text) { editText(text, std::strlen(text)); }

void SourceEditor::showDocument(const std::string& text) {
  replaceText(text.c_str(), std::strlen(text.c_str()));
  markApplied();
  beforePastes.clear();
  undonePastes.clear();
}

bool SourceEditor::paste(const std::string& text) {
  const std::string pasted(text.c_str());
  if (pasted.empty() || pasted.size() >= kBufferSize) return false;
  undonePastes.clear();
  swapInText(pasted, beforePastes);
  return true;
}

bool SourceEditor::undoPaste() { return swapInKept(beforePastes, undonePastes); }

bool SourceEditor::redoPaste() { return swapInKept(undonePastes, beforePastes); }

bool SourceEditor::swapInKept(std::vector<std::string>& from, std::vector<std::string>& to) {
  if (from.empty()) return false;
  const std::string text = std::move(from.back());
  from.pop_back();
  swapInText(text, to);
  return true;
}

void SourceEditor::swapInText(const std::string& text, std::vector<std::string>& kept) {
  kept.push_back(getText());
  if (kept.size() > kPasteSteps) kept.erase(kept.begin());
  editText(text.c_str(), text.size());
}

bool SourceEditor::hasUnappliedText() const { return getTextC() != appliedText; }

void SourceEditor::markApplied() { appliedText = getTextC(); }

void SourceEditor::editText(const char* text, std::size_t length) {
  replaceText(text, length);
  ++edits;
}

void SourceEditor::replaceText(const char* text, std::size_t length) {
  reloadField = true;
  // Marked and selected offsets belong to the text they were found in.
  mark.reset();
  pendingSelection.reset();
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
    if (findOpen) drawFindBar();
    const float findRow = findOpen ? ImGui::GetFrameHeightWithSpacing() : 0.0f;
    const ImGuiID field = ImGui::GetID("##SourceCode");
    // A text put in from outside the field: the field would write its own
    // copy back over it.
    if (std::exchange(reloadField, false) && ImGui::GetActiveID() == field) ImGui::ClearActiveID();
    applyPendingSelection(field, false);
    if (inputTextMultiline("##SourceCode", textBuffer.get(), kBufferSize,
                           ImVec2(width - 30.0f, height - top - 55.0f - findRow), nullptr,
                           ImGuiInputTextFlags_AllowTabInput)) {
      ++edits;
    }
    applyPendingSelection(field, true);
    if (mark) drawMark(field);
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
    paste(clipboard.getClipboard());
  }
  ImGui::SetWindowFontScale(1.0f);
}

void SourceEditor::openFind() {
  findOpen = true;
  findFocus.request();
}

void SourceEditor::setFindText(const std::string& query, const std::string& replacement) {
  MobileInput::storeText(findBuffer, sizeof findBuffer, query);
  MobileInput::storeText(replaceBuffer, sizeof replaceBuffer, replacement);
}

void SourceEditor::findNext() {
  if (findBuffer[0] == '\0' || oversize) {
    openFind();
    return;
  }
  findOpen = true;
  const std::string_view text(textBuffer.get());
  const std::string_view query(findBuffer);
  const std::size_t from = lastMatch ? lastMatch->second : 0;
  const std::optional<std::size_t> found = SourceFind::next(text, query, from);
  if (!found) {
    lastMatch.reset();
    findStatus = "Not found";
    return;
  }
  lastMatch = std::pair{*found, *found + query.size()};
  pendingSelection = lastMatch;
  selectionFramesLeft = kSelectionFrames;
  // Which occurrence this is, counted from the start.
  const std::size_t before = SourceFind::count(text.substr(0, *found), query);
  findStatus = std::to_string(before + 1) + " of " + std::to_string(SourceFind::count(text, query));
}

void SourceEditor::selectAll() {
  if (oversize) return;
  pendingSelection = std::pair<std::size_t, std::size_t>{0, std::strlen(textBuffer.get())};
  selectionFramesLeft = kSelectionFrames;
}

void SourceEditor::replaceCurrent() {
  const std::string_view query(findBuffer);
  const std::string_view text(textBuffer.get());
  // Only the selected occurrence, and only while it still reads the query.
  if (lastMatch && lastMatch->second <= text.size() &&
      text.substr(lastMatch->first, lastMatch->second - lastMatch->first) == query) {
    std::string replaced(text);
    replaced.replace(lastMatch->first, query.size(), replaceBuffer);
    if (replaced.size() >= kBufferSize) {
      findStatus = "Too long to replace";
      return;
    }
    editText(replaced.c_str(), replaced.size());
    lastMatch = std::pair{lastMatch->first, lastMatch->first + std::strlen(replaceBuffer)};
  }
  findNext();
}

void SourceEditor::replaceEveryMatch() {
  std::string text(textBuffer.get());
  const std::size_t replaced = SourceFind::replaceAll(text, findBuffer, replaceBuffer);
  if (text.size() >= kBufferSize) {
    findStatus = "Too long to replace";
    return;
  }
  if (replaced > 0) editText(text.c_str(), text.size());
  lastMatch.reset();
  findStatus = std::to_string(replaced) + " replaced";
}

void SourceEditor::drawFindBar() {
  const float field = 200.0f * uiScale();
  ImGui::SetNextItemWidth(field);
  bool entered = false;
  findFocus.around([&] {
    entered = RecordedWidgets::inputTextWithHint("##FindText", "Find", findBuffer, sizeof findBuffer,
                                                 ImGuiInputTextFlags_EnterReturnsTrue);
    findFieldActive = ImGui::IsItemActive();
  });
  ImGui::SameLine();
  ImGui::SetNextItemWidth(field);
  RecordedWidgets::inputTextWithHint("##ReplaceText", "Replace with", replaceBuffer, sizeof replaceBuffer);
  ImGui::SameLine();
  if (RecordedWidgets::button("Find Next") || entered) {
    findNext();
    if (entered) {
      // Enter let go of the field: it takes the keyboard back, so another
      // Enter finds the next match instead of replacing this one in the text.
      findFocus.request();
      pendingSelection.reset();
      if (lastMatch) mark = Mark{lastMatch->first, lastMatch->second, false};
    } else {
      mark.reset();
    }
  }
  ImGui::SameLine();
  if (RecordedWidgets::button("Replace")) {
    mark.reset();
    replaceCurrent();
  }
  ImGui::SameLine();
  if (RecordedWidgets::button("Replace All")) replaceEveryMatch();
  ImGui::SameLine();
  if (RecordedWidgets::button("Close##FindBar")) {
    findOpen = false;
    mark.reset();
  }
  ImGui::SameLine();
  ImGui::TextUnformatted(findStatus.c_str());
}

void SourceEditor::showPlace(std::size_t offset) {
  const std::string_view text(textBuffer.get());
  // A text shown as its size has no lines in view.
  if (oversize || text.size() > kEditableSize) return;
  const std::size_t at = std::min(offset, text.size());
  const std::size_t newlineBefore = text.substr(0, at).rfind('\n');
  const std::size_t start = newlineBefore == std::string_view::npos ? 0 : newlineBefore + 1;
  const std::size_t end = std::min(text.find('\n', at), text.size());
  mark = Mark{start, end, true};
  pendingSelection = std::pair{at, at};
  selectionFramesLeft = kSelectionFrames;
  // The dialog that names the place opens later in this frame: the text
  // takes the keyboard only after it, never under it.
  quietFramesLeft = kQuietFrames;
}

std::optional<std::pair<std::size_t, std::size_t>> SourceEditor::getMarkedLine() const {
  if (!mark || !mark->wholeLine) return std::nullopt;
  return std::pair{mark->start, mark->end};
}

void SourceEditor::drawMark(ImGuiID field) {
  // Once the user works in the text its own cursor and selection show.
  if (ImGui::GetActiveID() == field) {
    mark.reset();
    return;
  }
  // The multiline field draws in a child window of its own.
  ImGuiWindow* parent = ImGui::GetCurrentWindow();
  ImGuiWindow* box = nullptr;
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (window->ParentWindow == parent && window->ChildId == field) box = window;
  }
  if (!box) return;
  const char* text = textBuffer.get();
  const std::size_t length = std::strlen(text);
  const std::size_t start = std::min(mark->start, length);
  const std::size_t end = std::min(mark->end, length);
  const std::string_view before(text, start);
  const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  const float line = static_cast<float>(std::count(before.begin(), before.end(), '\n'));
  const float lineHeight = ImGui::GetFontSize();
  // Where the inactive field draws its first character.
  const ImVec2 origin(box->Pos.x + ImGui::GetStyle().FramePadding.x - box->Scroll.x,
                      box->Pos.y + ImGui::GetStyle().FramePadding.y - box->Scroll.y);
  const float top = line * lineHeight;
  const float visible = box->InnerRect.GetHeight();
  if (top < box->Scroll.y || top + lineHeight > box->Scroll.y + visible) {
    ImGui::SetScrollY(box, std::max(0.0f, top - visible * 0.5f));
  }
  float left = origin.x + ImGui::CalcTextSize(text + lineStart, text + start).x;
  float right = left + ImGui::CalcTextSize(text + start, text + end).x;
  if (mark->wholeLine) {
    left = box->InnerClipRect.Min.x;
    right = box->InnerClipRect.Max.x;
  }
  box->DrawList->PushClipRect(box->InnerClipRect.Min, box->InnerClipRect.Max, false);
  box->DrawList->AddRectFilled(ImVec2(left, origin.y + top), ImVec2(right, origin.y + top + lineHeight),
                               ImGui::GetColorU32(ImGuiCol_TextSelectedBg));
  box->DrawList->PopClipRect();
}

void SourceEditor::applyPendingSelection(ImGuiID field, bool afterField) {
  if (!pendingSelection) return;
  // A dialog over the text keeps the keyboard: the selection waits until
  // it has been gone for the frames asked.
  if (ModalQueue::modalUp()) {
    if (!afterField && quietFramesLeft > 0) quietFramesLeft = kQuietFrames;
    return;
  }
  if (quietFramesLeft > 0) {
    if (afterField) --quietFramesLeft;
    return;
  }
  // The state outlives the field's activity: only an active field shows a
  // selection.
  ImGuiInputTextState* state = ImGui::GetActiveID() == field ? ImGui::GetInputTextState(field) : nullptr;
  if (!afterField) {
    // An active field keeps its text and takes the selection as it is; an
    // inactive one is activated (a menu closing in the same frame may drop
    // the request, so it is asked again).
    if (!state) ImGui::SetKeyboardFocusHere();
    return;
  }
  if (!state) {
    if (--selectionFramesLeft <= 0) pendingSelection.reset();
    return;
  }
  // The field counts characters, the search bytes.
  const char* text = textBuffer.get();
  const std::size_t length = std::strlen(text);
  const std::size_t start = std::min(pendingSelection->first, length);
  const std::size_t end = std::min(pendingSelection->second, length);
  state->Stb.select_start = ImTextCountCharsFromUtf8(text, text + start);
  state->Stb.select_end = ImTextCountCharsFromUtf8(text, text + end);
  state->Stb.cursor = state->Stb.select_end;
  state->CursorClamp();
  state->CursorFollow = true;
  pendingSelection.reset();
}

}  // namespace Zorvane3D
