#pragma once

#include "engine/engineui/BaseUI.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class ThumbnailGrid;
struct HttpRequestData;

// A template a new project starts from; the shell turns its id into the
// project's document.
struct ProjectTemplate {
  std::string id;
  std::string name;
  std::string description;
  std::string thumbnailUrl;
};

// The welcome and new-project window: the seven built-in templates and the
// service's published ones as a thumbnail grid; "OK" hands the picked one
// to the shell. Only the reply to the latest `show` is listed, and a reply
// that arrives after the dialog is gone does nothing. An agent's new game
// document closes it without a callback. Main thread only.
class ProjectTemplateDialog : public BaseUI {
 public:
  explicit ProjectTemplateDialog(std::string name);
  ~ProjectTemplateDialog() override;

  void init() override { BaseUI::init(); }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void setOnTemplateSelected(std::function<void(const ProjectTemplate&)> callback);
  // Opens on the built-ins and asks the service for its templates.
  void show();
  void onTemplateGridSelected(const std::string& id);

  // The service's reply to the template list request, as its handler reads it.
  void handleTemplatesReply(const HttpRequestData* result);

  bool isShowing() const { return visible; }
  bool isLoading() const { return loading; }
  const std::vector<ProjectTemplate>& getTemplates() const { return templates; }
  const std::string& getSelectedTemplateId() const { return selectedTemplateId; }
  const ThumbnailGrid& getGrid() const { return *grid; }

 private:
  void createDefaultTemplates();
  void fetchProjectTemplates();
  void updateThumbnailGrid();
  void drawBody();
  void close();

  std::function<void(const ProjectTemplate&)> onTemplateSelected;
  bool visible = false;
  bool openPending = false;
  std::vector<ProjectTemplate> templates;
  bool loading = false;
  std::unique_ptr<ThumbnailGrid> grid;
  std::string selectedTemplateId;
  // Numbers the template list requests: a reply to an earlier `show` is
  // not listed.
  unsigned requestNumber = 0;
  // Replies hold it weakly: one that comes after the dialog went does nothing.
  const std::shared_ptr<const void> alive = std::make_shared<char>();
};

}  // namespace Zorvane3D
