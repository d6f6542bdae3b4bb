#include "editor/chrome/AllUI.h"

#include "editor/chrome/BottomBar.h"
#include "editor/chrome/Menu.h"
#include "editor/chrome/SourceEditor.h"
#include "editor/chrome/Tabs.h"
#include "editor/chrome/ToastNotification.h"
#include "editor/chrome/TopBar.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/LoginDialog.h"
#include "engine/engineui/OpenResourceDialog.h"

#include <utility>

namespace Zorvane3D {

AllUI::AllUI(std::string name) : BaseUI(std::move(name)) {
  menu = std::make_shared<Menu>("menu");
  topBar = std::make_shared<TopBar>("topBar");
  bottomBar = std::make_shared<BottomBar>("bottomBar");
  tabs = std::make_shared<Tabs>("tabs");
  sourceEditor = std::make_shared<SourceEditor>("sourceEditor");
  loginDialog = std::make_shared<LoginDialog>("loginDialog");
  openResourceDialog = std::make_shared<OpenResourceDialog>("openResourceDialog");
  toastNotification = std::make_shared<ToastNotification>("toastNotification");

  // Every child exists before the first init, so each finds its siblings.
  menu->init();
  topBar->init();
  bottomBar->init();
  sourceEditor->init();
  tabs->init();
  loginDialog->init();
  openResourceDialog->init();
  toastNotification->init();

  AuthenticationFlowManager::getInstance().setShowLoginDialogCallback(
      [this](std::function<void()> onSignedIn) { showLoginDialog(std::move(onSignedIn)); });
}

AllUI::~AllUI() {
  // The flow must not call into a root that is gone.
  AuthenticationFlowManager::getInstance().setShowLoginDialogCallback(nullptr);
}

void AllUI::showLoginDialog(std::function<void()> onSignedIn) {
  loginDialog->setOnLoginSuccess(std::move(onSignedIn));
  loginDialog->setOnLoginCancelled([] { AuthenticationFlowManager::getInstance().notifyLoginCancelled(); });
  loginDialog->show();
}

void AllUI::draw(const Ogre::RenderTargetViewportEvent& event) {
  ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0.1f, 0.1f, 0.1f, 0.85f));
  ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, ImVec4(0.0f, 0.0f, 0.0f, 0.35f));
  loginDialog->draw(event);
  openResourceDialog->draw(event);
  topBar->draw(event);
  tabs->draw(event);
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) {
    // While a game runs its 2D objects sit below the bars that stay.
    Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
    insets.right = 0.0f;
    insets.playTop = topBar->getSize().y + tabs->getSize().y;
    engine->setViewInsets(insets);
  }
  toastNotification->draw(event);
  ImGui::PopStyleColor(2);
}

}  // namespace Zorvane3D
