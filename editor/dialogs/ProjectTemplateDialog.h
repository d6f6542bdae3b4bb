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
// service's published ones as a thumbnail grid, the first one framed as
// chosen until the user picks another; "OK" hands the framed one to the
// shell and waits, showing "Opening ...", until the shell answers:
// `templateOpened` closes the dialog, `templateFailed` shows the reason in
// it and lets the user pick again. A list the service did not give says
// why in the dialog too. Only the reply to the latest `show` is listed, and
// a reply that arrives after the dialog is gone does nothing. An agent's new
// game document closes it without a callback. Main thread only.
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

  // The pick OK handed to the shell is being opened; its number tells one
  // pick from the next.
  bool isOpening() const { return opening; }
  unsigned getOpeningNumber() const { return openingNumber; }
  // Whether the dialog still waits for the pick `number`: not cancelled,
  // closed or shown again since.
  bool awaits(unsigned number) const { return visible && opening && number == openingNumber; }
  // The shell's answers to the pick being opened.
  void templateOpened();
  void templateFailed(std::string reason);
  // What the dialog shows in red about the last pick; empty when nothing failed.
  const std::string& getFailure() const { return failure; }
  // Why the service's templates are missing from the list; empty when they came.
  const std::string& getListNotice() const { return listNotice; }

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
  // The lines under the grid: the pick being opened, its failure, the list's notice.
  void drawNotes(float wrapWidth);
  float notesHeight(float wrapWidth) const;
  // "Opening "<name>"..." while a pick is being opened, else empty.
  std::string openingNote() const;
  void close();

  std::function<void(const ProjectTemplate&)> onTemplateSelected;
  bool visible = false;
  bool openPending = false;
  std::vector<ProjectTemplate> templates;
  bool loading = false;
  std::unique_ptr<ThumbnailGrid> grid;
  std::string selectedTemplateId;
  bool opening = false;
  unsigned openingNumber = 0;
  std::string openingName;
  std::string failure;
  std::string listNotice;
  // Numbers the template list requests: a reply to an earlier `show` is
  // not listed.
  unsigned requestNumber = 0;
  // Replies hold it weakly: one that comes after the dialog went does nothing.
  const std::shared_ptr<const void> alive = std::make_shared<char>();
};

}  // namespace Zorvane3D
