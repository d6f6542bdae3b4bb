/*
 * Shows a modal form for a game's description, category and two flags, and passes the values to a
 * callback when Publish is pressed. A call to show loads the form and marks the popup as due; draw
 * then presents it each frame while visible is set. Pressing Publish locks the form through the
 * publishing flag before the callback runs. Cancel and Escape merely clear visible, and the popup
 * is closed from that.
 */
#include "editor/dialogs/PublishDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"
#include "utils/net/Utf8Cut.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Zorvane3D {

namespace {
constexpr const char* kPublishPopupId = "Publish Game";
}  // namespace

PublishDialog::PublishDialog(std::string name) : BaseUI(std::move(name)) {}

// The form stores a position in this list, while show and the callback deal in ids: "22" is
// position 8. Being static, the list is built once and references to it stay valid.
const std::vector<PublishDialog::Category>& PublishDialog::getCategories() {
  static const std::vector<Category> categories = {
      {"14", "Action"},   {"15", "Adventure"},   {"16", "Arcade"},     {"17", "Board"},    {"18", "Card"},
      {"19", "Casual"},   {"20", "Educational"}, {"21", "Music"},      {"22", "Puzzle"},   {"23", "Racing"},
      {"24", "Role Playing"}, {"25", "Simulation"}, {"26", "Sports"}, {"27", "Strategy"}, {"28", "Trivia"},
      {"29", "Word"},     {"30", "Other"},
  };
  return categories;
}

// Resets the state left by an earlier use, so the form can be shown again without further cleanup.
void PublishDialog::show(std::string newTitle, const std::string& newDescription, const std::string& categoryId,
                         bool newViewSource) {
  visible = true;
  openPending = true;
  publishing = false;
  statusMessage.clear();
  title = std::move(newTitle);
  viewSource = newViewSource;
  // Cut to one byte less than the buffer, which leaves room for the terminator written below; a
  // longer description loses its end.
  const std::string_view kept = utf8Prefix(newDescription, sizeof description - 1);
  std::memcpy(description, kept.data(), kept.size());
  description[kept.size()] = '\0';
  // An empty or unknown id leaves the first category selected: "22" selects Puzzle, while "99"
  // stays at Action.
  selectedCategory = 0;
  if (!categoryId.empty()) {
    const auto& categories = getCategories();
    const auto found = std::find_if(categories.begin(), categories.end(),
                                    [&](const Category& category) { return category.id == categoryId; });
    if (found != categories.end()) selectedCategory = static_cast<int>(found - categories.begin());
  }
  // Starts off on each show, unlike viewSource, which the caller supplies.
  unlisted = false;
  descriptionFocus.request();
}

void PublishDialog::setOnPublish(std::function<void(const std::string&, const std::string&, bool, bool)> callback) {
  onPublish = std::move(callback);
}

void PublishDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!visible) {
    // Hidden by its owner between frames: no stale modal stays up.
    ModalQueue::close(kPublishPopupId);
    return;
  }
  const float scale = BaseUI::uiScale();
  // ImGui reads the window padding when a window begins, so it has to be pushed before drawBody
  // opens the popup.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20.0f * scale, 20.0f * scale));
  DialogFrame::guarded("PublishDialog::draw", [this] { drawBody(); });
  ImGui::PopStyleVar();
}

void PublishDialog::drawBody() {
  // Focus was already requested in show, but the popup may open later than that, so it is
  // requested again at that moment.
  if (ModalQueue::openWhenDue(kPublishPopupId, openPending)) descriptionFocus.request();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // The display share caps the scaled size: on a display 400 wide the limit is 360, even if scaled
  // gives 500.
  const float width = std::min(0.9f * display.x, DialogFrame::scaled(500.0f));
  const float height = std::min(0.85f * display.y, DialogFrame::scaled(450.0f));
  ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
  ImGui::SetNextWindowPos(ImVec2((display.x - width) * 0.5f, (display.y - height) * 0.5f), ImGuiCond_Always);
  bool open = true;
  if (beginPopupModal(kPublishPopupId, &open, ImGuiWindowFlags_NoResize)) {
    drawForm();
    // Cancel, or an owner hiding the dialog from the callback, may have cleared visible during
    // drawForm. CloseCurrentPopup acts on the popup being drawn, so it must come before EndPopup.
    if (!visible) ImGui::CloseCurrentPopup();
    calculateSize();
    ImGui::EndPopup();
  }
  // Escape closes without a callback, also while publishing.
  if (!open) visible = false;
}

void PublishDialog::drawForm() {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float available = ImGui::GetContentRegionAvail().x;
  // This block ends before the status lines, so the error and "Publishing..." are not greyed out
  // with the inputs.
  ImGui::BeginDisabled(publishing);
  ImGui::TextUnformatted("Title:");
  ImGui::SameLine();
  // Passed through "%s" so that a percent sign in the title is printed as it is.
  ImGui::TextColored(ImVec4(0.8f, 0.8f, 1.0f, 1.0f), "%s", title.c_str());
  ImGui::Spacing();
  ImGui::Spacing();
  // Estimates the height of the rows below the description box from the current style, and must
  // grow if rows are added. With 400 left and 260 reserved the box gets 140; when less than the
  // scaled 60 would remain, that minimum applies.
  const float reserved = 2.0f * ImGui::GetTextLineHeightWithSpacing() + 4.0f * ImGui::GetFrameHeightWithSpacing() +
                         8.0f * style.ItemSpacing.y + ImGui::GetFrameHeight();
  ImGui::TextUnformatted("Description:");
  const float boxHeight = std::max(ImGui::GetContentRegionAvail().y - reserved, DialogFrame::scaled(60.0f));
  descriptionFocus.around([&] {
    inputTextMultiline("##description", description, sizeof description, ImVec2(available, boxHeight), nullptr, 0);
  });
  ImGui::Spacing();
  ImGui::Spacing();

  const auto& categories = getCategories();
  ImGui::TextUnformatted("Category:");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(0.6f * available);
  // The index is used unchecked: show and the loop below assign only positions inside the list.
  if (RecordedWidgets::beginCombo("##category", categories[static_cast<std::size_t>(selectedCategory)].name.c_str())) {
    for (std::size_t i = 0; i < categories.size(); ++i) {
      const bool selected = static_cast<int>(i) == selectedCategory;
      if (RecordedWidgets::selectable(categories[i].name.c_str(), selected)) selectedCategory = static_cast<int>(i);
      if (selected) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
  }
  ImGui::Spacing();
  ImGui::Spacing();
  RecordedWidgets::checkbox("Unlisted", &unlisted);
  RecordedWidgets::checkbox("View Source", &viewSource);
  ImGui::EndDisabled();

  if (!statusMessage.empty()) {
    ImGui::Spacing();
    wrappedText(ImVec4(1.0f, 0.3f, 0.3f, 1.0f), statusMessage);
  }
  if (publishing) {
    ImGui::Spacing();
    ImGui::TextUnformatted("Publishing...");
  }
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();

  const float buttonWidth = DialogFrame::scaled(100.0f);
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - (2.0f * buttonWidth + style.ItemSpacing.x)) * 0.5f);
  bool pressed = false;
  ImGui::BeginDisabled(publishing);
  if (RecordedWidgets::button("Publish", ImVec2(buttonWidth, 0.0f))) pressed = true;
  ImGui::SameLine();
  // Disabled together with Publish while publishing; Escape, handled in drawBody, is not.
  if (RecordedWidgets::button("Cancel", ImVec2(buttonWidth, 0.0f))) visible = false;
  ImGui::EndDisabled();
  // The press is acted on down here so that the callback runs after the disabled block has been
  // ended.
  if (!pressed) return;
  // Both fields change before the callback, so whatever the owner sets during the call is kept.
  publishing = true;
  statusMessage.clear();
  if (onPublish) {
    // Calls a copy, so the callback may replace onPublish while it is running.
    const auto action = onPublish;
    // The two flags are both bool and easy to swap: view source comes first, then listed, the
    // inverse of the checkbox. Leaving "Unlisted" unticked passes true.
    action(std::string(description), categories[static_cast<std::size_t>(selectedCategory)].id, viewSource, !unlisted);
  }
}

}  // namespace Zorvane3D
