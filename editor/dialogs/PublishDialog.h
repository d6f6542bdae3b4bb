#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/FieldFocus.h"

#include <functional>
#include <string>
#include <vector>

namespace Zorvane3D {

// Publishes the current cloud project as a game: its title, an edited
// description, one of 17 fixed categories and the "Unlisted" and "View
// Source" options go to the owner, who answers with `hide` on success or a
// status text (clearing `publishing`) on failure. The form stays disabled
// while `publishing`. It opens with the keyboard in the description, the
// cursor after its text. Main thread only.
class PublishDialog : public BaseUI {
 public:
  struct Category {
    std::string id;
    std::string name;
  };

  explicit PublishDialog(std::string name);

  void init() override { BaseUI::init(); }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  static const std::vector<Category>& getCategories();
  void show(std::string title, const std::string& description, const std::string& categoryId, bool viewSource);
  void hide() { visible = false; }
  void setOnPublish(std::function<void(const std::string&, const std::string&, bool, bool)> callback);
  void setStatusMessage(std::string text) { statusMessage = std::move(text); }

  bool isShowing() const { return visible; }
  const std::string& getStatusMessage() const { return statusMessage; }
  std::string getDescription() const { return description; }
  int getSelectedCategory() const { return selectedCategory; }

  // Set by Publish; the owner clears it on failure.
  bool publishing = false;

 private:
  void drawBody();
  void drawForm();

  std::function<void(const std::string&, const std::string&, bool, bool)> onPublish;
  bool visible = false;
  bool openPending = false;
  std::string statusMessage;
  std::string title;
  char description[1024] = {};
  FieldFocus descriptionFocus;
  int selectedCategory = 0;
  bool unlisted = false;
  bool viewSource = true;
};

}  // namespace Zorvane3D
