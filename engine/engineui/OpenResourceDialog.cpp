// The open-project dialog's panel: opening, drawing, choosing and opening a
// project.
#include "engine/engineui/OpenResourceDialog.h"

#include "engine/engineui/ModalQueue.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/DefaultButton.h"
#include "engine/engineui/DialogTextInput.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ThumbnailGrid.h"
#include "engine/engineui/WrappedText.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/LocalStorage.h"

#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

namespace Zorvane3D {

namespace {

// The status line counts down by a fixed step per drawn frame.
constexpr float kMessageStep = 0.016f;

// The line over the grid, found by its text.
void heading(const std::string& text) { RecordedWidgets::textItem("##gridHeading", text, text); }

}  // namespace

// The compact form stays on one line with its keys sorted: a folder `Mine` gives
// {"local":true,"name":"Mine"}, and quotes or backslashes in a name are escaped.
std::string OpenResourceDialog::localMetadata(const std::string& folder) {
  // Written by the JSON library, so any folder name reads back whole.
  const nlohmann::json metadata = {{"local", true}, {"name", folder}};
  // The replace handler turns bytes that are not valid UTF-8 into U+FFFD; the library's default
  // handler would throw on them, and a folder name may hold such bytes.
  return metadata.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

float OpenResourceDialog::scaled(float value) const { return value * uiScale(); }

// Prepares the state only; the popup itself opens in the next `draw`, which consumes
// `openRequested`. A signed-in user starts on the Server tab (0) with a fresh fetch. Anyone else
// starts on the Local tab (1), with the server list emptied so that nothing from an earlier
// session is left in it.
void OpenResourceDialog::show(const std::string& type) {
  resourceType = type;
  selectionMode = false;
  onSelection = nullptr;
  isOpen = true;
  openRequested = true;
  tabRequested = true;
  clearFields();
  message.clear();
  isOpeningProject = false;
  if (account.isAuthenticated()) {
    activeTab = 0;
    fetchProjectsList();
  } else {
    activeTab = 1;
    serverProjects.clear();
  }
  refreshLocalProjects();
  searchFocus.request();
}

// Starts on the Server tab whether or not the user is signed in, because `drawTabBar` offers no
// Local tab in selection mode; signed out, that tab shows the sign-in placeholder. The callback
// later receives the project's name, not its id.
void OpenResourceDialog::showForSelection(const std::string& type, std::function<void(const std::string&)> callback) {
  resourceType = type;
  selectionMode = true;
  onSelection = std::move(callback);
  isOpen = true;
  openRequested = true;
  tabRequested = true;
  clearFields();
  message.clear();
  isOpeningProject = false;
  activeTab = 0;
  if (account.isAuthenticated()) {
    fetchProjectsList();
  } else {
    serverProjects.clear();
  }
  searchFocus.request();
}

// Ends the showing on the dialog's side and leaves the lists and callbacks in place. ImGui's own
// popup is a separate matter, which is why Cancel also calls CloseCurrentPopup. With the textures
// gone, `gridTab` returns to -1 so that the grid no longer counts as holding either tab's items.
void OpenResourceDialog::close() {
  isOpen = false;
  openRequested = false;
  if (thumbnailGrid) thumbnailGrid->releaseTextures();
  gridTab = -1;
}

void OpenResourceDialog::hide() { close(); }

void OpenResourceDialog::clearFields() {
  if (searchInput) searchInput->clear();
  searchQuery.clear();
  // The index points into `serverProjects`, which a new showing refetches or empties, so an old
  // one could name a different project.
  selectedServerIndex = -1;
}

// Works the layout out anew on each drawn frame, so it follows a resized display. At 1920 x 1080
// on a desktop with a UI scale of 1, a cell is 160 + 20 = 180 wide and (960 - 20) / 180 gives 5
// columns, so the width is 5 * 180 + 20 + 40 = 960. A row is 135 high and (756 - 180) / 135 gives
// 4 rows, so the height is 4 * 135 + 180 = 720.
void OpenResourceDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!isOpen) return;
  // Time is counted in drawn frames, not seconds: from 3.0 it takes 188 frames to run out (3.0 /
  // 0.016 = 187.5), and it stands still while the dialog is closed.
  if (messageTimer > 0.0f) messageTimer -= kMessageStep;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20, 20));
  // The window stack's depth before anything is begun. An exception from the body can skip
  // EndChild or EndPopup, and the handlers unwind to this depth so that the rest of the frame
  // still finds a balanced stack.
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  try {
    const bool mobile = isMobileMode();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float pictureWidth = scaled(160.0f * (mobile ? 0.65f : 1.0f));
    const float pictureHeight = scaled(90.0f * (mobile ? 0.65f : 1.0f));
    const float pad = scaled(10.0f);
    const float cellWidth = pictureWidth + 2.0f * pad;
    // A square mobile display counts as portrait here and in the height below: it gets 0.9 of the
    // width and 0.85 of the height.
    const float share = mobile && display.x <= display.y ? 0.9f : 0.5f;
    const int columns = std::max(1, static_cast<int>((share * display.x - 2.0f * pad) / cellWidth));
    const float width = std::min(0.95f * display.x, columns * cellWidth + 2.0f * pad + scaled(40.0f));
    const float heightAvailable = !mobile ? 0.7f * display.y : display.x > display.y ? display.y : 0.85f * display.y;
    const float rowHeight = 2.0f * pad + pictureHeight + scaled(25.0f);
    const float header = scaled(180.0f);
    const int rows = std::max(2, static_cast<int>((heightAvailable - header) / rowHeight));
    const float height = std::min(0.95f * display.y, rows * rowHeight + header);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    // On the frame that opens the popup `placeFrames` is still 0, and the Appearing condition does
    // the centring. The 2 set below then forces it on the next two frames, after which the window
    // may be moved.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f - width * 0.5f, display.y * 0.5f - height * 0.5f),
                            placeFrames > 0 ? ImGuiCond_Always : ImGuiCond_Appearing);
    if (placeFrames > 0) --placeFrames;

    // The title is also the popup's ImGui id, so a plugin showing and a project showing are two
    // different popups.
    const char* title = resourceType == "plugin" ? "Open Plugin" : "Open Project";
    // Waits, still open, while another modal is up.
    if (ModalQueue::openWhenDue(title, openRequested)) {
      placeFrames = 2;
      // Asked for again here because the popup may open many frames after `show`, once another
      // modal has gone.
      searchFocus.request();
    }
    bool stillOpen = true;
    if (beginPopupModal(title, &stillOpen, ImGuiWindowFlags_AlwaysAutoResize)) {
      drawBody(columns, pictureWidth, pad);
      calculateSize();
      ImGui::EndPopup();
    }
    if (!stillOpen) close();
  } catch (const std::exception& error) {
    recoverImGuiWindowsTo(depth);
    ZrvLog::error("OpenResourceDialog::draw", error.what());
  } catch (...) {
    recoverImGuiWindowsTo(depth);
    ZrvLog::unknownError("OpenResourceDialog::draw");
  }
  // Stands after the handlers so that the style pushed above is popped on the failing paths too.
  ImGui::PopStyleVar();
}

// The tab bar is drawn before the content is chosen, so a click on a tab changes the content
// within the same frame. The Local tab is tested first because it needs no account; the sign-in
// and loading states concern the Server tab alone.
void OpenResourceDialog::drawBody(int columns, float thumbnailWidth, float padding) {
  ImGui::TextUnformatted("Search:");
  ImGui::SameLine();
  if (searchInput) {
    searchFocus.around([this] { searchInput->draw("##search", 0, 0.0f); });
    const std::string text = searchInput->getText();
    if (text != searchQuery) searchQuery = text;
  }
  ImGui::Spacing();
  drawTabBar();
  if (activeTab == 1) {
    drawLocalTab(columns, thumbnailWidth, padding);
  } else if (!account.isAuthenticated()) {
    drawSignInPlaceholder();
  } else if (isLoading) {
    ImGui::TextUnformatted("Loading projects...");
  } else {
    drawServerTab(columns, thumbnailWidth, padding);
  }
  drawDialogButtons();
}

void OpenResourceDialog::drawTabBar() {
  // Returning here leaves `tabRequested` set, so the chosen tab is still selected on a later
  // frame.
  if (!ImGui::BeginTabBar("##openResourceTabs")) return;
  // ImGui selects the first tab of a new bar: the tab `show` chose is
  // selected once, then the user's choice rules.
  const auto flagsFor = [this](int tab) {
    return tabRequested && activeTab == tab ? ImGuiTabItemFlags_SetSelected : ImGuiTabItemFlags_None;
  };
  // Both flags are worked out before either item is drawn. If the Server item came up as shown and
  // set `activeTab` to 0 first, a request for the Local tab would be lost.
  const ImGuiTabItemFlags serverFlags = flagsFor(0);
  const ImGuiTabItemFlags localFlags = flagsFor(1);
  tabRequested = false;
  if (RecordedWidgets::tabItem("Server", nullptr, serverFlags)) {
    activeTab = 0;
    ImGui::EndTabItem();
  }
  if (!selectionMode && LocalStorage::isFeatureAvailable() && RecordedWidgets::tabItem("Local", nullptr, localFlags)) {
    activeTab = 1;
    if (!localProjectsLoaded) refreshLocalProjects();
    ImGui::EndTabItem();
  }
  ImGui::EndTabBar();
}

void OpenResourceDialog::drawLocalTab(int columns, float thumbnailWidth, float padding) {
  if (!LocalStorage::isFeatureAvailable()) {
    ImGui::TextUnformatted("Local projects are not supported in this build.");
    return;
  }
  // The order matters: `selectOnlyMatch` reads the filtered list, which has to reflect this
  // frame's search text.
  rebuildFilteredLists();
  selectOnlyMatch();
  if (filteredLocalProjects.empty()) {
    ImGui::TextUnformatted(localProjects.empty() ? "No local projects yet. Create one with Save As \u2192 Local."
                                                 : "No projects match your search.");
    return;
  }
  heading("Local Projects (" + std::to_string(filteredLocalProjects.size()) + "):");
  drawProjectGrid(columns, thumbnailWidth, padding);
}

void OpenResourceDialog::drawServerTab(int columns, float thumbnailWidth, float padding) {
  rebuildFilteredLists();
  selectOnlyMatch();
  if (filteredServerProjects.empty()) {
    // An empty full list and a search without matches get different texts, so the user can tell
    // whether clearing the search would help.
    ImGui::TextUnformatted(serverProjects.empty() ? "No projects found." : "No projects match your search.");
    return;
  }
  heading("Your Projects (" + std::to_string(filteredServerProjects.size()) + "):");
  drawProjectGrid(columns, thumbnailWidth, padding);
}

// With 5 columns at a UI scale of 1 the child is 20 + 5 * 180 = 920 wide. Its negative height
// makes ImGui stop it 80 scaled units above the bottom, the room that `drawDialogButtons` takes.
void OpenResourceDialog::drawProjectGrid(int columns, float thumbnailWidth, float padding) {
  const float width = 2.0f * padding + columns * (thumbnailWidth + 2.0f * padding);
  ImGui::BeginChild("##projectsGrid", ImVec2(width, -scaled(80.0f)), false, 0);
  updateThumbnailGrid();
  if (thumbnailGrid) {
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    thumbnailGrid->render(avail.x, avail.y);
  }
  ImGui::EndChild();
}

void OpenResourceDialog::drawSignInPlaceholder() {
  ImGui::Spacing();
  ImGui::TextWrapped("Sign in to access your cloud projects.");
  ImGui::Spacing();
  if (RecordedWidgets::button("Login")) {
    // The sign-in may finish after the dialog is destroyed. The weak token expires with `alive`,
    // so the callback checks it before touching `this`.
    std::weak_ptr<const void> token = alive;
    flow.checkLogin(
        [this, token] {
          if (!token.expired()) fetchProjectsList();
        },
        true);
  }
}

void OpenResourceDialog::drawDialogButtons() {
  const float footer = scaled(80.0f);
  const float remaining = ImGui::GetContentRegionAvail().y;
  // Pins the footer to the bottom under short content: with 300 left and a footer of 80, the
  // cursor moves down by 220.
  if (remaining > footer) ImGui::SetCursorPosY(ImGui::GetCursorPosY() + remaining - footer);
  ImGui::Separator();
  ImGui::Spacing();
  if (messageTimer > 0.0f) {
    // The colour follows the wording: a message containing "successful" is green and any other is
    // red, so rewording a message can change its colour.
    const bool success = message.find("successful") != std::string::npos;
    wrappedText(success ? ImVec4(0, 1, 0, 1) : ImVec4(1, 0, 0, 1), message);
    ImGui::Spacing();
  }
  const float buttonWidth = scaled(100.0f);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float avail = ImGui::GetContentRegionAvail().x;
  if (avail > 2.0f * buttonWidth + spacing + scaled(40.0f)) {
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - (2.0f * buttonWidth + spacing)) * 0.5f);
  }
  const bool local = activeTab == 1;
  // Both indices point into the full lists, not the filtered ones, so they keep their meaning
  // while the search text changes.
  const bool selected = local ? selectedLocalIndex >= 0 : selectedServerIndex >= 0;
  ImGui::BeginDisabled(!selected || isOpeningProject);
  const bool pressed = DefaultButton::button(selectionMode ? "Select" : "Open", ImVec2(buttonWidth, 0));
  ImGui::EndDisabled();
  if (pressed) {
    if (local) {
      openSelectedLocalProject();
    } else if (selectedServerIndex >= 0 && static_cast<std::size_t>(selectedServerIndex) < serverProjects.size()) {
      onOpenButtonClicked(serverProjects[static_cast<std::size_t>(selectedServerIndex)].id);
    }
  }
  ImGui::SameLine();
  if (RecordedWidgets::button("Cancel", ImVec2(buttonWidth, 0))) {
    close();
    ImGui::CloseCurrentPopup();
  }
  if (isOpeningProject) {
    ImGui::Spacing();
    ImGui::TextUnformatted("Loading project...");
  }
}

// Takes the id from the grid and looks it up in the active tab's full list, since the selection is
// kept as an index there. One click selects; a double click goes on to open.
void OpenResourceDialog::onThumbnailItemSelected(const std::string& id) {
  // A double-click reports its cell twice: the second report finds the
  // download running or the dialog closed, and is dropped.
  if (!isOpen || isOpeningProject) return;
  const bool doubleClicked = ThumbnailGrid::isDoubleClick();
  const std::vector<ProjectInfo>& list = activeTab == 1 ? localProjects : serverProjects;
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const ProjectInfo& project) { return project.id == id; });
  if (found == list.end()) return;
  const int index = static_cast<int>(found - list.begin());
  if (activeTab == 1) {
    selectedLocalIndex = index;
    if (doubleClicked) openSelectedLocalProject();
  } else {
    selectedServerIndex = index;
    if (doubleClicked) onOpenButtonClicked(id);
  }
}

// Runs on each frame that draws a project list, and does nothing for an empty search, so a lone
// project is not selected unasked. With TrialWeb and Trailer listed, "Tr" leaves two and selects
// nothing, while "TrialWeb" leaves one. That one is found again by id, because its position in the
// filtered list is not its index in the full one.
void OpenResourceDialog::selectOnlyMatch() {
  if (searchQuery.empty()) return;
  const bool local = activeTab == 1;
  const std::vector<ProjectInfo>& shown = local ? filteredLocalProjects : filteredServerProjects;
  if (shown.size() != 1) return;
  const std::vector<ProjectInfo>& all = local ? localProjects : serverProjects;
  const auto found = std::find_if(all.begin(), all.end(),
                                  [&](const ProjectInfo& project) { return project.id == shown.front().id; });
  if (found == all.end()) return;
  const int index = static_cast<int>(found - all.begin());
  if (local) {
    onLocalProjectSelected(index);
  } else {
    onProjectSelected(index);
  }
}

void OpenResourceDialog::onProjectSelected(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= serverProjects.size()) return;
  selectedServerIndex = index;
  if (thumbnailGrid) thumbnailGrid->setSelectedItemId(serverProjects[static_cast<std::size_t>(index)].id);
}

void OpenResourceDialog::onLocalProjectSelected(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < localProjects.size()) selectedLocalIndex = index;
}

// In selection mode this reports the name and downloads nothing. Otherwise it starts a download
// whose completion hands the document on, shows an error, or goes through the sign-in and tries
// the same id again.
void OpenResourceDialog::onOpenButtonClicked(const std::string& id) {
  if (id.empty()) {
    setMessage("Please select an item");
    return;
  }
  // Gives an empty string for an id that is not in the server list. It reads through `this`, so
  // the completion below calls it only after the token check.
  const auto named = [this](const std::string& wanted) {
    for (const ProjectInfo& project : serverProjects) {
      if (project.id == wanted) return project.name;
    }
    return std::string();
  };
  if (selectionMode) {
    // Copied because the receiver may show the dialog again, which would replace `onSelection`
    // while it is still running.
    const std::function<void(const std::string&)> callback = onSelection;
    const std::string name = named(id);
    close();
    if (callback) callback(name);
    return;
  }
  // Until the completion clears this, the Open button is disabled and reports from the grid are
  // dropped, so one download runs at a time.
  isOpeningProject = true;
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (engine) {
    engine->showLoader(true);
    engine->setLoaderProgress(0.0);
  }
  std::weak_ptr<const void> token = alive;
  // The third value has two uses: the error text when the load fails, and the metadata line for
  // the receiver when it succeeds.
  loader.loadResource(id, [this, token, named, id](bool ok, const std::string& content, const std::string& detail) {
    if (token.expired()) return;
    isOpeningProject = false;
    Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
    // An empty document counts as a failure even when the request succeeded. The overlay is then
    // hidden here, since no receiver will carry on from it.
    if (!ok || content.empty()) {
      if (engine) engine->showLoader(false);
      if (AuthenticationFlowManager::isAuthenticationError(detail)) {
        setMessage("Please login to access this project");
        flow.checkLoginAfterRefusal([this, token, id] {
          if (token.expired()) return;
          // Resets the dialog before the retry, so the second attempt starts from a new showing
          // with a refetched list.
          show("project");
          onOpenButtonClicked(id);
        });
      } else {
        setMessage("Failed to load project: " + detail);
      }
      return;
    }
    setMessage("Project loaded successfully!");
    const ResourceLoadedCallback callback = onResourceLoaded;
    // Looked up before the receiver runs, which may show the dialog again and so empty or refill
    // the list.
    const std::string name = named(id);
    // The loading overlay stays: the receiver carries on from it.
    close();
    if (callback) callback(content, id, name, detail);
  });
}

// Reads the file at once, with no overlay and no completion to wait for. The receiver gets an
// empty id, which sets a local project apart from a server one, and metadata made from the folder
// name. If the read fails, the dialog stays open with the message.
void OpenResourceDialog::openSelectedLocalProject() {
  if (selectedLocalIndex < 0 || static_cast<std::size_t>(selectedLocalIndex) >= localProjects.size()) return;
  // A copy, because the receiver may cause a rescan that replaces the list this name comes from.
  const std::string folder = localProjects[static_cast<std::size_t>(selectedLocalIndex)].name;
  std::string xml;
  if (!LocalStorage::readProjectXml(folder, xml)) {
    setMessage("Failed to read local project: " + folder);
    return;
  }
  setMessage("Project loaded successfully!");
  const ResourceLoadedCallback callback = onResourceLoaded;
  close();
  if (callback) callback(xml, "", folder, localMetadata(folder));
}

}  // namespace Zorvane3D
