#pragma once

#include <Bites/OgreApplicationContext.h>
#include <Bites/OgreInput.h>
#include <Bites/OgreTrays.h>
#include <OgreRenderTargetListener.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ImGuiStyle;

namespace Ogre {
class ImGuiOverlay;
}

namespace OgreBites {
struct ImGuiInputListener;
}

namespace Zorvane3D {

class ImGuiPixelSpace;
class ZrvInputQueue;
class ZrvKeyCapture;
class ZrvPanelCapture;
struct ZrvInputEvent;

// The application shell every running program stands on: the render
// system choice, the one SDL window with its OGRE render window, the scene
// manager, the tray manager, the ImGui overlay, the input listener chain and
// the quit handling. The engine derives from it; there is one per process.
//
// The order of the virtual operations declared here is part of the
// library's interface (other deliverables derive from the engine).
class ZrvAppContext : public OgreBites::ApplicationContextSDL,
                      public OgreBites::InputListener,
                      public OgreBites::TrayListener,
                      public Ogre::RenderTargetListener {
 public:
  explicit ZrvAppContext(const std::string& appName);
  ~ZrvAppContext() override;
  ZrvAppContext(const ZrvAppContext&) = delete;
  ZrvAppContext& operator=(const ZrvAppContext&) = delete;

  // The living context; null before any and after it is destroyed.
  static ZrvAppContext* getInstance() { return appContextInstance; }

  bool frameRenderingQueued(const Ogre::FrameEvent& evt) override;
  void windowResized(Ogre::RenderWindow* window) override;
  void setup() override;
  // OGRE's root with the plug-ins of plugins.cfg (makeRootWithPlugins),
  // and the overlay system, once the display opens; without a display, or
  // when a plug-in fails to start, a std::runtime_error says why.
  void createRoot() override;
  // Where the program's plugins.cfg or resources.cfg is: the user's own in
  // OGRE's writable folder when there is one, else the one beside the
  // program, which the program is installed with. Never OGRE's system-wide
  // files nor the working folder's: a file missing beside the program is
  // named as missing there.
  std::string installFilePath(const std::string& name) const;
  // OGRE's own file (ogre.cfg, ogre.log) in its writable folder; empty, so
  // that OGRE keeps none, when that folder could not be made.
  std::string ogreFile(const std::string& name) const;
  bool oneTimeConfig() override;
  void pollEvents() override;
  // The frame's start: the window's events are collected into the input
  // queue (pollEvents), then this frame's share of it is delivered.
  bool frameStarted(const Ogre::FrameEvent& evt) override;
  // The locations of resources.cfg, relative ones taken from the folder of
  // the file (beside the programs) rather than from the working folder, so
  // the programs find their own files wherever they are started from.
  // A missing or broken file throws BrokenInstallFile.
  void locateResources() override;
  // Lets go of what the context added to OGRE (tray manager, ImGui overlay
  // and its input listener, the window and render-queue listeners) while
  // the window, its GL context and the overlay manager still exist, then
  // closes OGRE's side as the base class does. Afterwards the getters
  // return null.
  void shutdown() override;
  // OGRE's close (OgreBites' closeApp: shutdown, then Root::saveConfig),
  // then a configuration saved for the next start is written again: that
  // save writes the running render system over it. The base's closeApp is
  // not virtual: hosts call this one on their context.
  void closeApp();
  // Makes `text` OGRE's configuration file (ogre.cfg, as Root::restoreConfig
  // reads it), replacing it whole, and keeps it to write again after the
  // close. False with the reason in `error` when the write fails; the file
  // and an earlier kept text are then unchanged.
  bool saveConfigForNextStart(const std::string& text, std::string& error);
  // Adds the launch options (display, hidden, minimised) to the window's.
  OgreBites::NativeWindowPair createWindow(const Ogre::String& name, uint32_t width = 0, uint32_t height = 0,
                                           Ogre::NameValuePairList miscParams = Ogre::NameValuePairList()) override;
  virtual void onClose() {}
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) override {}

  // Input handlers: stamp the input time and offer the event to the input
  // listener chain; true when a listener handled it. A failure is logged
  // and counts as handled.
  bool keyPressed(const OgreBites::KeyboardEvent& evt) override;
  bool keyReleased(const OgreBites::KeyboardEvent& evt) override;
  bool mouseMoved(const OgreBites::MouseMotionEvent& evt) override;
  bool mousePressed(const OgreBites::MouseButtonEvent& evt) override;
  bool mouseReleased(const OgreBites::MouseButtonEvent& evt) override;
  bool mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) override;
  bool textInput(const OgreBites::TextInputEvent& evt) override;
  // Touches also feed the touch tracker and act as the left mouse button.
  bool touchPressed(const OgreBites::TouchFingerEvent& evt) override;
  bool touchReleased(const OgreBites::TouchFingerEvent& evt) override;
  bool touchMoved(const OgreBites::TouchFingerEvent& evt) override;

  Ogre::RenderWindow* getWindow() const { return renderWindow; }
  Ogre::SceneManager* getSceneManager() const { return sceneManager; }
  Ogre::SceneNode* getRootSceneNode() const { return rootSceneNode; }
  SDL_Window* getPrimaryNativeWindow() const;
  OgreBites::TrayManager* getTrayManager() const { return trayManager; }
  Ogre::ImGuiOverlay* getImGuiOverlay() const { return imguiOverlay; }
  // The desktop build answers false; tests stand in for a mobile platform.
  virtual bool isMobile() const { return false; }

  // The input listener chain: the first listener that handles an event
  // stops it. Every change builds a new chain; null listeners are skipped.
  void addListenersToChain(std::vector<OgreBites::InputListener*> listeners);
  void addListenerToChain(OgreBites::InputListener* listener);
  // Removes every occurrence.
  void removeListenerFromChain(OgreBites::InputListener* listener);

  // Straight to ImGui's input listener, past the chain and without stamping
  // the input time; false without one.
  bool sendImGuiMouseMoved(const OgreBites::MouseMotionEvent& evt);
  bool sendImGuiMousePressed(const OgreBites::MouseButtonEvent& evt);
  bool sendImGuiMouseReleased(const OgreBites::MouseButtonEvent& evt);
  bool sendImGuiMouseWheel(const OgreBites::MouseWheelEvent& evt);
  bool sendImGuiTouchMoved(const OgreBites::TouchFingerEvent& evt);
  bool sendImGuiTouchPressed(const OgreBites::TouchFingerEvent& evt);
  bool sendImGuiTouchReleased(const OgreBites::TouchFingerEvent& evt);

  // The input queue between the window (and agents) and every consumer.
  ZrvInputQueue& getInputQueue() { return *inputQueue; }
  // Who the mouse event at hand belongs to: the panels or what lies under them.
  ZrvPanelCapture& getPanelCapture() { return *panelCapture; }
  // Who the key event at hand belongs to: the panels or the game.
  ZrvKeyCapture& getKeyCapture() { return *keyCapture; }
  // Hands this frame's share of the queue to deliverInput, in order.
  void deliverQueuedInput();
  // One queued event: the window's go to the input handlers above.
  virtual void deliverInput(const ZrvInputEvent& entry);

  void markInputActivity();
  // Monotonic milliseconds of the last input event; 0 before the first.
  std::int64_t getLastInputActivityMs() const { return lastInputActivityMs; }
  float getCurrentInputScale() const { return inputScale; }

  // The display scale (OGRE's overlay pixel ratio), decided from the window
  // and applied to ImGui's fonts and style once ImGui exists.
  float getCurrentDPIScale() const;
  void updateDPIScaling(Ogre::RenderWindow* window);
  void updateDesktopDPIScaling(Ogre::RenderWindow* window);
  void updateMobileDPIScaling(Ogre::RenderWindow* window);
  void configureImGuiScaling(float scale);

  // Window operations.
  // Sets the render system's "FSAA" option (when there is a render system)
  // and remembers the value; -1 means never set.
  void setAntiAliasing(int samples);
  int getAntiAliasing() const { return antiAliasing; }
  void setupWindowSize(int width, int height);
  // The largest display mode; false (nothing written) when none can be
  // asked for.
  bool getMaxResolution(int& width, int& height);
  void setWindowTitle(const std::string& title);
  void bringToFront();
  // Calls windowResized when the window's drawable size changed.
  void resyncWindowSizeIfChanged();
  // Whether the frames drawn reach the screen: false while the window is
  // hidden or minimised, and without a window.
  bool isWindowShown() const;

  // Asked before a quit the user started (closing the window): true lets
  // it proceed, false cancels it.
  void setQuitRequestHandler(std::function<bool()> handler);
  // Ends rendering unconditionally; the handler is not asked.
  void requestQuit();

  // Launch settings, written before set-up: the 1-based display the window
  // opens on (0 or less: no choice) and whether it opens minimised.
  static std::int32_t startMonitorIndex;
  static bool startMinimized;
  // Whether the window is brought inside its screen's work area when it
  // opens (the programs ask for it; test hosts open the size they set).
  static bool fitToScreen;
  // The samples per pixel the window opens with when no saved configuration
  // was restored (a saved "FSAA" governs): 4, or ZRV_ANTI_ALIASING (0, 2, 4
  // or 8) where software rendering makes multisampling the larger part of a
  // frame's cost (the test suite runs with 0).
  static int startAntiAliasing();

 protected:
  void setupWindow();
  // The window's "FSAA": the restored one, else startAntiAliasing().
  void applyStartAntiAliasing();
  void setupSceneManager();
  void setupResources();
  void setupImGui();
  void setupInputChain();
  void applyStartupWindowState(void* sdlWindow);
  // Brings the window's size and place inside its screen's work area.
  void fitWindowToItsScreen(SDL_Window* window);

  Ogre::SceneManager* sceneManager = nullptr;
  Ogre::SceneNode* rootSceneNode = nullptr;
  Ogre::RenderWindow* renderWindow = nullptr;
  OgreBites::TrayManager* trayManager = nullptr;
  // Owned by OGRE's overlay manager once added.
  Ogre::ImGuiOverlay* imguiOverlay = nullptr;
  bool isStopping = false;
  // The frame mutex: frame step against a stop. Recursive, so a stop asked
  // for from inside the locked half of a frame does not wait for itself.
  std::recursive_mutex contextMutex;
  std::int32_t lastDrawableWidth = 0;
  std::int32_t lastDrawableHeight = 0;
  std::vector<OgreBites::InputListener*> inputListeners;
  // Replaced, never edited, so a dispatch always walks an unchanging list.
  std::shared_ptr<OgreBites::InputListenerChain> inputChain;
  std::unique_ptr<OgreBites::ImGuiInputListener> imguiInputListener;
  std::unique_ptr<ZrvInputQueue> inputQueue;
  std::unique_ptr<ZrvPanelCapture> panelCapture;
  std::unique_ptr<ZrvKeyCapture> keyCapture;
  int antiAliasing = -1;
  // oneTimeConfig restored OGRE's saved configuration.
  bool configRestored = false;
  // ImGui's style before any scaling; every rescale starts from it.
  std::unique_ptr<ImGuiStyle> baseImGuiStyle;
  std::unique_ptr<ImGuiPixelSpace> imguiPixelSpace;
  float inputScale = 1.0f;
  std::int64_t lastInputActivityMs = 0;
  std::function<bool()> quitRequestHandler;
  bool quitRequested = false;

 private:
  template <class Event, class Handler>
  bool offerToChain(const char* operation, const Event& evt, Handler handler);
  void rebuildChain();

  // Empty while nothing was saved for the next start.
  std::string configForNextStart;

  static ZrvAppContext* appContextInstance;
};

}  // namespace Zorvane3D
