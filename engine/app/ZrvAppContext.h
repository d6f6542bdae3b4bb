#pragma once

#include <Bites/OgreApplicationContext.h>
#include <Bites/OgreInput.h>
#include <Bites/OgreTrays.h>
#include <OgreRenderTargetListener.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace Zorvane3D {

// The application shell every running program stands on: the render
// system choice, the one SDL window with its OGRE render window, the scene
// manager, the tray manager and the quit handling. The engine derives from
// it; there is one per process.
class ZrvAppContext : public OgreBites::ApplicationContextSDL,
                      public OgreBites::InputListener,
                      public OgreBites::TrayListener,
                      public Ogre::RenderTargetListener {
 public:
  explicit ZrvAppContext(const std::string& appName);
  ~ZrvAppContext() override;
  ZrvAppContext(const ZrvAppContext&) = delete;
  ZrvAppContext& operator=(const ZrvAppContext&) = delete;

  // The last constructed context; null before any.
  static ZrvAppContext* getInstance() { return appContextInstance; }

  bool frameRenderingQueued(const Ogre::FrameEvent& evt) override;
  void windowResized(Ogre::RenderWindow* window) override;
  void setup() override;
  bool oneTimeConfig() override;
  void pollEvents() override;
  virtual void onClose() {}
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) override {}

  Ogre::RenderWindow* getWindow() const { return renderWindow; }
  Ogre::SceneManager* getSceneManager() const { return sceneManager; }
  Ogre::SceneNode* getRootSceneNode() const { return rootSceneNode; }
  SDL_Window* getPrimaryNativeWindow() const;
  OgreBites::TrayManager* getTrayManager() const { return trayManager; }
  bool isMobile() const { return false; }

  // Sets the render system's "FSAA" option (when there is a render system)
  // and remembers the value; -1 means never set.
  void setAntiAliasing(int samples);
  int getAntiAliasing() const { return antiAliasing; }

  // Asked before a quit the user started (closing the window): true lets
  // it proceed, false cancels it.
  void setQuitRequestHandler(std::function<bool()> handler);
  // Ends rendering unconditionally; the handler is not asked.
  void requestQuit();

  float getCurrentInputScale() const { return inputScale; }

 protected:
  void setupWindow();
  void setupSceneManager();
  void setupResources();

  Ogre::SceneManager* sceneManager = nullptr;
  Ogre::SceneNode* rootSceneNode = nullptr;
  Ogre::RenderWindow* renderWindow = nullptr;
  OgreBites::TrayManager* trayManager = nullptr;
  bool isStopping = false;
  std::mutex contextMutex;  // the frame mutex: frame step against a stop
  int antiAliasing = -1;
  float inputScale = 1.0f;
  std::function<bool()> quitRequestHandler;
  bool quitRequested = false;

 private:
  static ZrvAppContext* appContextInstance;
};

}  // namespace Zorvane3D
