/*
 * Walks the user through a list of downloads in one modal with three stages: the list, the
 * progress and the failure. `show` fills the state, `startDownloads` begins a chain, and
 * `ensureNext` handles one tool at a time, calling itself from each success until the list is used
 * up. `draw` only reflects that state, which the replies change between or during frames. Replies
 * are matched against `alive` and `chain`, so one that comes late is ignored.
 */
#include "editor/dialogs/PrerequisitesDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"
#include "utils/export/ComponentManager.h"

#include <utility>

namespace Zorvane3D {

namespace {
const ImVec4 kHintColor(0.75f, 0.75f, 0.75f, 1.0f);
const ImVec4 kErrorColor(0.95f, 0.5f, 0.4f, 1.0f);
}  // namespace

PrerequisitesDialog::PrerequisitesDialog(std::string name) : BaseUI(std::move(name)) {}

// Replies hold their own copy of this shared flag, so they can still read it once the dialog is
// gone.
PrerequisitesDialog::~PrerequisitesDialog() { *alive = false; }

void PrerequisitesDialog::show(std::string newTitle, std::vector<Tool> newTools, std::shared_ptr<MyHttpClient> client,
                               std::function<void()> completion, std::function<void()> cancelled) {
  title = std::move(newTitle);
  tools = std::move(newTools);
  http = std::move(client);
  onComplete = std::move(completion);
  onCancel = std::move(cancelled);
  stage = Stage::ToolList;
  currentIndex = 0;
  currentFraction = 0.0f;
  statusText.clear();
  errorText.clear();
  visible = true;
  openPending = true;
  // An auto-sized window has its real size only after it has been laid out once, so the second
  // frame centres it with the measured size.
  centringFrames = 2;
  // Makes replies of a chain started before this call stale, so they cannot move the new list's
  // progress.
  ++chain;
}

// Begins at the first tool, also on Retry: if the third of three failed, the first two are asked
// for again.
void PrerequisitesDialog::startDownloads() {
  stage = Stage::Downloading;
  currentIndex = 0;
  currentFraction = 0.0f;
  statusText.clear();
  errorText.clear();
  ++chain;
  ensureNext();
}

// Finishes at once when no tool is left, which includes an empty list.
void PrerequisitesDialog::ensureNext() {
  if (currentIndex < tools.size()) {
    const Tool& tool = tools[currentIndex];
    // `*token` has to be tested first: after the dialog's destruction `chain` may not be read, and
    // the short circuit prevents it.
    const auto current = [this, token = alive, started = chain] { return *token && started == chain; };
    ComponentManager::ensureToolFromManifest(
        tool.toolName, http,
        [this, current, displayName = tool.displayName](float fraction, const std::string& message) {
          if (!current()) return;
          currentFraction = fraction;
          statusText = message.empty() ? "Downloading " + displayName : message;
        },
        [this, current](bool success, const std::string& message) {
          if (!current()) return;
          if (!success) {
            stage = Stage::Failed;
            errorText = message;
            return;
          }
          ++currentIndex;
          currentFraction = 0.0f;
          ensureNext();
        });
    return;
  }
  // `title` stays set, since the next `draw` needs it to close the popup.
  visible = false;
  // The run goes with its end: what it holds (an export's signing
  // passwords) must not outlive it here.
  const std::function<void()> completion = std::exchange(onComplete, nullptr);
  onCancel = nullptr;
  // Both members are already empty here, so a completion that calls `show` keeps the callbacks it
  // sets.
  if (completion) completion();
}

// With three tools, the second one half done gives (1 + 0.5) / 3 = 0.5. An empty list divides by 1
// instead of 0.
float PrerequisitesDialog::overallProgress() const {
  const float count = tools.empty() ? 1.0f : static_cast<float>(tools.size());
  return (static_cast<float>(currentIndex) + currentFraction) / count;
}

void PrerequisitesDialog::cancel() {
  visible = false;
  // The run that was waiting is dropped, with what it holds.
  const std::function<void()> cancelled = std::exchange(onCancel, nullptr);
  onComplete = nullptr;
  if (cancelled) cancelled();
}

void PrerequisitesDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!visible) {
    // Closed by its completion between frames: no stale modal stays up.
    ModalQueue::close(title.c_str());
    return;
  }
  DialogFrame::guarded("PrerequisitesDialog::draw", [this] { drawBody(); });
}

void PrerequisitesDialog::drawBody() {
  ModalQueue::openWhenDue(title.c_str(), openPending);
  if (centringFrames > 0) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    --centringFrames;
  }
  ImGui::SetNextWindowSizeConstraints(ImVec2(DialogFrame::scaled(380.0f), 0.0f), ImVec2(FLT_MAX, FLT_MAX));
  // During a download ImGui gets a null pointer, so the window has no close control.
  const bool closable = stage != Stage::Downloading;
  bool open = true;
  if (beginPopupModal(title.c_str(), closable ? &open : nullptr,
                      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    DialogFrame::dimBackground();
    switch (stage) {
      case Stage::ToolList:
        drawToolList();
        break;
      case Stage::Downloading:
        drawProgress();
        break;
      case Stage::Failed:
        drawError();
        break;
    }
    // A button drawn above may have ended the run, and the popup can be closed this way only
    // before `EndPopup`.
    if (!visible) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  // The close control and Escape answer as Cancel does, once.
  if (!open && visible) cancel();
}

void PrerequisitesDialog::drawToolList() {
  ImGui::TextColored(kHintColor, "%s", "This export needs the following one-time downloads:");
  ImGui::Dummy(ImVec2(0.0f, DialogFrame::scaled(6.0f)));
  for (const Tool& tool : tools) ImGui::BulletText("%s (%s)", tool.displayName.c_str(), tool.sizeText.c_str());
  ImGui::Dummy(ImVec2(0.0f, DialogFrame::scaled(6.0f)));
  ImGui::Separator();
  if (RecordedWidgets::button("Cancel")) {
    cancel();
    // Stops here because the cancel callback has run and may have changed the dialog's state.
    return;
  }
  ImGui::SameLine();
  if (RecordedWidgets::button("Download & continue")) startDownloads();
}

void PrerequisitesDialog::drawProgress() {
  // The empty overlay text suppresses the percentage ImGui would otherwise print on the bar.
  ImGui::ProgressBar(overallProgress(), ImVec2(DialogFrame::scaled(380.0f), 0.0f), "");
  ImGui::Dummy(ImVec2(0.0f, DialogFrame::scaled(4.0f)));
  // Passed through "%s" so a percent sign in a message is not read as a format.
  ImGui::TextColored(kHintColor, "%s", statusText.empty() ? "Downloading..." : statusText.c_str());
}

void PrerequisitesDialog::drawError() {
  wrappedText(kErrorColor, errorText, ImGui::GetCursorPosX() + DialogFrame::scaled(380.0f));
  ImGui::Separator();
  if (RecordedWidgets::button("Cancel")) {
    cancel();
    return;
  }
  ImGui::SameLine();
  if (RecordedWidgets::button("Retry")) startDownloads();
}

}  // namespace Zorvane3D
