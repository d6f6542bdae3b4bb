#pragma once

#include "engine/engineui/BaseUI.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class MyHttpClient;

// The tools a local export still needs, listed with their sizes and, on the
// user's consent, installed one after another by the tool service with a
// progress bar. A failure stops the chain with Cancel and Retry; the last
// tool in place closes the dialog and runs the completion, Cancel (or the
// close control, Escape) runs the cancel callback. It never checks what is
// installed: the caller lists only what is missing. Either end drops both
// callbacks, and with them whatever the waiting run holds. Main thread only.
class PrerequisitesDialog : public BaseUI {
 public:
  struct Tool {
    std::string toolName;
    std::string displayName;
    std::string sizeText;
  };
  enum class Stage : std::uint8_t { ToolList = 0, Downloading = 1, Failed = 2 };

  explicit PrerequisitesDialog(std::string name);
  ~PrerequisitesDialog() override;

  void init() override { BaseUI::init(); }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // Replaces everything; downloads nothing yet.
  void show(std::string title, std::vector<Tool> tools, std::shared_ptr<MyHttpClient> http,
            std::function<void()> onComplete, std::function<void()> onCancel);
  void startDownloads();
  void ensureNext();

  bool isShowing() const { return visible; }
  const std::vector<Tool>& getTools() const { return tools; }
  Stage getStage() const { return stage; }
  // (index + fraction of the current tool) / number of tools.
  float overallProgress() const;
  const std::string& getStatusText() const { return statusText; }
  const std::string& getErrorText() const { return errorText; }

  static constexpr std::uint32_t kDimColor = 0x96000000u;

 private:
  void drawBody();
  void drawToolList();
  void drawProgress();
  void drawError();
  void cancel();

  std::string title;
  std::vector<Tool> tools;
  std::shared_ptr<MyHttpClient> http;
  std::function<void()> onComplete;
  std::function<void()> onCancel;
  Stage stage = Stage::ToolList;
  std::size_t currentIndex = 0;
  float currentFraction = 0.0f;
  std::string statusText;
  std::string errorText;
  bool visible = false;
  bool openPending = false;
  int centringFrames = 0;
  // Counts the chains started by Download and Retry: a reply of an earlier
  // chain (a Retry pressed while it was still failing) changes nothing.
  std::uint64_t chain = 0;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace Zorvane3D
