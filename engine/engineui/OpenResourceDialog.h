#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/FieldFocus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class AuthenticationFlowManager;
class AuthenticationManager;
class DialogTextInput;
class MyHttpClient;
class ResourceLoader;
class ThumbnailGrid;

// One project of the server or the local list. A local project's id and name
// are its folder's name and its picture address the thumbnail file's path.
struct ProjectInfo {
  std::string id;
  std::string name;
  std::string description;
  std::string thumbnailUrl;
};

// The modal open-project dialog: the signed-in user's cloud projects and the
// local ones as a picture grid, filtered by name. The chosen project goes to
// `onResourceLoaded` (document, id, name, metadata line); in selection mode
// the chosen resource's name goes to the selection callback. A request the
// service refuses for lack of a session starts the sign-in and comes back.
// While another modal is up the dialog waits, still open. It opens with the
// keyboard in the search field; a search that leaves one project of the
// tab selects it, and Enter there presses Open. Its owner draws it every
// frame and releases it, with its textures, before OGRE's root goes. Main
// thread only.
class OpenResourceDialog : public BaseUI {
 public:
  static constexpr float MESSAGE_DISPLAY_DURATION = 3.0f;
  using ResourceLoadedCallback =
      std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)>;

  // On the process's resource client, account service and sign-in flow.
  explicit OpenResourceDialog(std::string name);
  // Tests give their own, which must outlive the dialog.
  OpenResourceDialog(std::string name, ResourceLoader& loader, AuthenticationManager& account,
                     AuthenticationFlowManager& flow);
  ~OpenResourceDialog() override;

  void init() override;
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void show(const std::string& type);
  void showForSelection(const std::string& type, std::function<void(const std::string&)> callback);
  void hide();
  void setOnResourceLoaded(ResourceLoadedCallback callback) { onResourceLoaded = std::move(callback); }
  void clearFields();

  // Lists.
  void fetchProjectsList();
  void refreshLocalProjects();
  void rebuildFilteredLists();
  void updateThumbnailGrid();

  // Choosing and opening.
  void onThumbnailItemSelected(const std::string& id);
  void onProjectSelected(int index);
  void onLocalProjectSelected(int index);
  void onOpenButtonClicked(const std::string& id);
  void openSelectedLocalProject();
  // The metadata line a local open hands on: {"local":true,"name":<folder>}.
  static std::string localMetadata(const std::string& folder);

  bool isShown() const { return isOpen; }
  bool isLoadingList() const { return isLoading; }
  bool isOpening() const { return isOpeningProject; }
  int getActiveTab() const { return activeTab; }
  void setActiveTab(int tab) { activeTab = tab; }
  const std::string& getMessage() const { return message; }
  float getMessageTimer() const { return messageTimer; }
  const std::vector<ProjectInfo>& getServerProjects() const { return serverProjects; }
  const std::vector<ProjectInfo>& getLocalProjects() const { return localProjects; }
  const std::vector<ProjectInfo>& getFilteredServerProjects() const { return filteredServerProjects; }
  const std::vector<ProjectInfo>& getFilteredLocalProjects() const { return filteredLocalProjects; }
  // What the search field would set.
  void setSearchQuery(const std::string& query) { searchQuery = query; }
  ThumbnailGrid* getThumbnailGrid() const { return thumbnailGrid.get(); }

 private:
  void drawBody(int columns, float thumbnailWidth, float padding);
  void drawTabBar();
  void drawServerTab(int columns, float thumbnailWidth, float padding);
  void drawLocalTab(int columns, float thumbnailWidth, float padding);
  void drawProjectGrid(int columns, float thumbnailWidth, float padding);
  void drawDialogButtons();
  void drawSignInPlaceholder();
  // The one project the search leaves on the active tab is the selected one.
  void selectOnlyMatch();
  void setMessage(std::string text);
  void close();
  float scaled(float value) const;

  ResourceLoader& loader;
  AuthenticationManager& account;
  AuthenticationFlowManager& flow;
  std::string resourceType = "project";
  bool selectionMode = false;
  std::function<void(const std::string&)> onSelection;
  bool isOpen = false;
  std::shared_ptr<DialogTextInput> searchInput;
  FieldFocus searchFocus;
  bool isOpeningProject = false;
  std::string message;
  float messageTimer = 0.0f;
  std::vector<ProjectInfo> serverProjects;
  std::vector<ProjectInfo> filteredServerProjects;
  std::int32_t selectedServerIndex = -1;
  bool isLoading = false;
  std::string searchQuery;
  std::vector<ProjectInfo> localProjects;
  std::vector<ProjectInfo> filteredLocalProjects;
  std::int32_t selectedLocalIndex = -1;
  bool localProjectsLoaded = false;
  std::int32_t activeTab = 0;
  std::unique_ptr<ThumbnailGrid> thumbnailGrid;
  std::shared_ptr<MyHttpClient> httpClient;
  ResourceLoadedCallback onResourceLoaded;
  // The tab whose items the grid holds; -1 after a local rescan.
  int gridTab = -1;
  // `show` ran since the last draw: the popup opens on top of any other.
  bool openRequested = false;
  // The tab `show` chose is selected in the tab bar once.
  bool tabRequested = false;
  // Frames left in which the window is placed at the centre: an auto-sized
  // popup is placed again on its second frame.
  int placeFrames = 0;
  // Completions that arrive after the dialog is gone do nothing.
  const std::shared_ptr<const void> alive = std::make_shared<char>();
};

}  // namespace Zorvane3D
