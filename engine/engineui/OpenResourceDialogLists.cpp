// The open-project dialog's lists: the server list, the local scan, the
// search filter and what the grid is handed.
#include "engine/engineui/OpenResourceDialog.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/DialogTextInput.h"
#include "engine/engineui/ThumbnailGrid.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreOverlayManager.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <utility>

namespace Zorvane3D {

namespace {

// Builds the dialog's two project lists and turns the one on the active tab into grid items. The
// server list arrives through a callback, while the local list is complete when
// refreshLocalProjects returns. rebuildFilteredLists copies both through the name filter, and
// updateThumbnailGrid reads those copies, so a changed list or query needs the rebuild first and
// the grid update after it. The selected indexes count in the full lists, not in the filtered
// ones.
constexpr std::size_t kSearchBytes = 256;

// Without an overlay manager the ratio is 1.0, so init and the grid update also work when Ogre's
// overlays are not set up.
float listPixelRatio() {
  const Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
  return overlays ? overlays->getPixelRatio() : 1.0f;
}

// Matches a lower-cased part of the name: "TeSt" becomes "test" and finds "TEST level". The
// description is not searched. An empty query returns the whole list.
std::vector<ProjectInfo> filterProjects(const std::vector<ProjectInfo>& projects, const std::string& query) {
  if (query.empty()) return projects;
  const std::string wanted = Zorvane3DUtils::toLower(query);
  std::vector<ProjectInfo> matches;
  for (const ProjectInfo& project : projects) {
    if (!project.name.empty() && Zorvane3DUtils::toLower(project.name).find(wanted) != std::string::npos) matches.push_back(project);
  }
  return matches;
}

// A member as a string: absent gives empty, any other type throws.
std::string member(const nlohmann::json& object, const char* key) {
  // A null value counts as present, so {"name":null} throws here instead of giving an empty
  // string.
  const auto found = object.find(key);
  return found == object.end() ? std::string() : found->get<std::string>();
}

}  // namespace

OpenResourceDialog::OpenResourceDialog(std::string name)
    : OpenResourceDialog(std::move(name), ResourceLoader::getInstance(), AuthenticationManager::getInstance(),
                         AuthenticationFlowManager::getInstance()) {}

OpenResourceDialog::OpenResourceDialog(std::string name, ResourceLoader& loader, AuthenticationManager& account,
                                       AuthenticationFlowManager& flow)
    : BaseUI(std::move(name)), loader(loader), account(account), flow(flow) {}

// Drops the grid while the dialog's other members still exist, since its callback points back at
// the dialog.
OpenResourceDialog::~OpenResourceDialog() { thumbnailGrid.reset(); }

void OpenResourceDialog::init() {
  BaseUI::init();
  searchInput = std::make_shared<DialogTextInput>(kSearchBytes);
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  httpClient = engine ? engine->getHttpClient() : nullptr;
  thumbnailGrid = std::make_unique<ThumbnailGrid>(httpClient);
  thumbnailGrid->config.dpiScale = listPixelRatio();
  thumbnailGrid->setOnItemSelected([this](const std::string& id) { onThumbnailItemSelected(id); });
}

void OpenResourceDialog::setMessage(std::string text) {
  message = std::move(text);
  messageTimer = MESSAGE_DISPLAY_DURATION;
}

void OpenResourceDialog::fetchProjectsList() {
  isLoading = true;
  serverProjects.clear();
  // The index belongs to the list just cleared; kept, it would select whichever project lands
  // there next.
  selectedServerIndex = -1;
  // The reply can come after the dialog is destroyed. The callback holds only a weak token and
  // tests it before touching a member.
  std::weak_ptr<const void> token = alive;
  loader.listResources(
      [this, token](bool ok, const std::string& body, const std::string& error) {
        if (token.expired()) return;
        isLoading = false;
        if (!ok || body.empty()) {
          if (AuthenticationFlowManager::isAuthenticationError(error)) {
            setMessage("Please login to view your projects");
            // After a refusal: a fresh sign-in, not a retry on the refused session.
            flow.checkLoginAfterRefusal([this, token] {
              // Signing in takes as long as the user needs, so the token is tested a second time.
              if (token.expired()) return;
              show(resourceType);
              fetchProjectsList();
            });
          } else {
            setMessage("Failed to load projects: " + error);
          }
          return;
        }
        // When two fetches overlap, the later reply replaces the earlier list instead of adding to
        // it.
        serverProjects.clear();
        try {
          const nlohmann::json document = nlohmann::json::parse(body);
          // Accepts a bare array or an object holding one under "resources". An object without
          // that key leaves null here, which ends as an empty list.
          const nlohmann::json* list = &document;
          if (document.is_object()) {
            const auto resources = document.find("resources");
            list = resources == document.end() ? nullptr : &*resources;
          }
          if (list && list->is_array()) {
            for (const nlohmann::json& element : *list) {
              if (!element.is_object()) continue;
              ProjectInfo project{member(element, "id"), member(element, "name"), member(element, "description"),
                                  member(element, "thumbnailUrl")};
              // Projects are added one by one, so those ahead of an element that throws stay
              // listed.
              if (!project.id.empty() && !project.name.empty()) serverProjects.push_back(std::move(project));
            }
          }
        } catch (const std::exception& failure) {
          setMessage(std::string("Failed to parse projects JSON: ") + failure.what());
          ZrvLog::message("JSON parse error: " + ZrvLog::printable(failure.what()));
        }
        // Runs after a parse failure too: if nothing was read, this text replaces the parse error,
        // which remains in the log.
        if (serverProjects.empty()) setMessage("No projects found");
      },
      resourceType);
}

void OpenResourceDialog::refreshLocalProjects() {
  localProjects.clear();
  selectedLocalIndex = -1;
  if (LocalStorage::isFeatureAvailable()) {
    for (const LocalProjectInfo& record : LocalStorage::listLocalProjects()) {
      // The folder id serves as the name too, and thumbnailUrl holds a file path for local
      // projects.
      localProjects.push_back({record.id, record.id, "", record.thumbnailPath});
    }
  }
  // A rescan reads every picture again: the grid forgets those it made.
  gridTab = -1;
  // Set even when local storage is unavailable; the list is then loaded and empty.
  localProjectsLoaded = true;
}

void OpenResourceDialog::rebuildFilteredLists() {
  filteredServerProjects = filterProjects(serverProjects, searchQuery);
  filteredLocalProjects = filterProjects(localProjects, searchQuery);
}

void OpenResourceDialog::updateThumbnailGrid() {
  if (!thumbnailGrid) return;
  const float ratio = listPixelRatio();
  if (thumbnailGrid->config.dpiScale != ratio) thumbnailGrid->config.dpiScale = ratio;
  // Each tab starts the grid afresh: a server id equal to a folder name must
  // not show the local picture.
  if (gridTab != activeTab) {
    thumbnailGrid->setItems({});
    gridTab = activeTab;
  }
  const bool local = activeTab == 1;
  const std::vector<ProjectInfo>& shown = local ? filteredLocalProjects : filteredServerProjects;
  std::vector<ThumbnailItem> items;
  items.reserve(shown.size());
  for (const ProjectInfo& project : shown) {
    // A local picture is a file path, so it goes into imagePath and the item's URL stays empty.
    ThumbnailItem item{project.id, project.name, local ? "" : project.thumbnailUrl, nullptr, ""};
    if (local) item.imagePath = project.thumbnailUrl;
    items.push_back(std::move(item));
  }
  thumbnailGrid->setItems(items);
  const std::vector<ProjectInfo>& all = local ? localProjects : serverProjects;
  const int selected = local ? selectedLocalIndex : selectedServerIndex;
  // -1 means no selection. Going from index to id keeps the choice right under a filter: with
  // "Testbed" and "Zoo", index 1 is still "Zoo" when a search shows it alone.
  if (selected >= 0 && static_cast<std::size_t>(selected) < all.size()) {
    thumbnailGrid->setSelectedItemId(all[static_cast<std::size_t>(selected)].id);
  }
}

}  // namespace Zorvane3D
