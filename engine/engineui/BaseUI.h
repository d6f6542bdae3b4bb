#pragma once

#include <imgui.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class RenderWindow;
struct RenderTargetViewportEvent;
}  // namespace Ogre

namespace Zorvane3D {

class TouchScrollHelper;

// The base of every ImGui panel of the editor and the engine. A panel
// registers under its name so its siblings can find it; its owner calls
// `init` once and `draw` once per frame inside the ImGui frame.
//
// Panels may outlive the engine and the window they were made under (test
// programs make one engine after another), so a panel keeps neither: it asks
// for the engine (`Zorvane3DEngine::getEngine()`) and the window
// (`getWindow()`) when it needs them, and its destructor takes back its
// registry entry and its bus listener. Main thread only.
class BaseUI {
 public:
  // Registers the panel unless a live panel already holds the name: the
  // first of a name stays the one found.
  explicit BaseUI(std::string name);
  virtual ~BaseUI();
  BaseUI(const BaseUI&) = delete;
  BaseUI& operator=(const BaseUI&) = delete;

  virtual void init() {}
  virtual void draw(const Ogre::RenderTargetViewportEvent&) {}

  // The live panel registered under exactly this name (case-sensitive), or
  // null.
  static BaseUI* getElementByName(const std::string& name);
  const std::string& getName() const { return name; }

  // Stores the size of the ImGui window being drawn; called between the
  // panel's window begin and end.
  void calculateSize();
  // The size stored by the last `calculateSize`.
  const ImVec2& getSize() const { return size; }
  // True only while a living application context says it runs on a touch
  // platform.
  bool isMobileMode() const;
  // The factor of the chrome's fixed sizes: the overlay pixel ratio when it
  // is above 1, else 1.
  static float uiScale();
  // Advances the fade of the panel's touch scroll bar: shown at once on
  // activity, held for 1 s after the last, then faded out in 0.2 s. Always
  // fully shown on the desktop.
  void updateScrollbarVisibility(bool active);
  // Advances the panel's scroll bar fade with the region's activity (it
  // scrolls by finger or still coasts); whether the bar is shown. True and
  // nothing changed for no panel.
  static bool updateAndGetScrollbarState(const TouchScrollHelper& region, BaseUI* panel);
  // The panel's scroll bar opacity; 1 for no panel.
  static float getScrollbarAlphaFromPanel(const BaseUI* panel);
  // A button in tab colours; true when clicked.
  bool tabButton(const char* label, bool selected, const ImVec2& size);
  // Keeps one listener for the game document being replaced (event 28) on
  // the process's event bus exactly while `active`; the first callback given
  // while active is the one called.
  void syncMcpGameXmlLoadedListener(bool active, std::function<void()> onLoaded);
  // ImGui's modal popup that also closes on Escape: when Escape is pressed
  // while the popup has focus, whatever item of it is in use (a text field
  // with the keyboard lets go of it without taking the key), `*open` turns
  // false and the popup closes on the next call. That Escape goes no
  // further than the dialog (`ImGuiCapture::keyTaken`). A click on the
  // title bar's close button does the same: the popup is still shown in
  // that frame, so a dialog closes by it as by Escape. The popup is kept
  // inside the display (`ModalFit`). A popup opened over it takes Escape
  // for itself (its focus is not this one's); one opened from inside it (a
  // combo's list) that was up in the last frame takes the Escape too, and
  // closes alone, so a second Escape closes the dialog. A null `open` never
  // closes and shows no close button.
  static bool beginPopupModal(const char* name, bool* open, int flags);
  // Closes the windows, child windows and pushes a failed drawer left open,
  // so ImGui's end-of-frame checks find balanced stacks. Nothing outside a
  // frame.
  static void recoverImGuiStack();
  // Ends the windows and child windows a failed drawer left open above the
  // window stack's `depth`, with their pushes, so the frame goes on.
  static void recoverImGuiWindowsTo(int depth);

  // The panel's text and number fields, for the desktop and for touch
  // (MobileInput, whose contracts these are). The on-screen keyboard bound
  // to a field writes its storage only while this panel lives, so a field's
  // buffer or integer must be the panel's own.
  bool inputText(const char* label, char* buffer, std::size_t bufferSize,
                 std::function<void(const std::string&)> onChange, const char* hint = nullptr,
                 bool numericOnly = false, int flags = 0);
  bool inputTextMultiline(const char* label, char* buffer, std::size_t bufferSize, const ImVec2& size,
                          std::function<void(const std::string&)> onChange, int flags = 0);
  // A buffer that grows with its text, on both.
  bool inputTextMultiline(const char* label, std::vector<char>& buffer, const ImVec2& size,
                          std::function<void(const std::string&)> onChange, int flags = 0);
  bool inputInt(const char* label, int* value, std::function<void()> onChange);

  // Height in pixels of the shown on-screen keyboard, 0 while it is hidden.
  // Only the keyboard writes it.
  static inline float keyboardOffset = 0.0f;

 protected:
  // The program's main render window, null before the host stores it and
  // after it is gone.
  static Ogre::RenderWindow* getWindow();

  // The panel's ImGui window size as of the last `calculateSize`.
  ImVec2 size{0.0f, 0.0f};
  bool scrollbarVisible = false;
  // ImGui time, in seconds, of the last scrolling activity.
  float lastScrollActivityTime = 0.0f;
  float scrollbarAlpha = 0.0f;

 private:
  // -1 while no listener is registered.
  int mcpGameXmlLoadedListenerId = -1;
  // The registry key; fixed, so the entry can be found again on destruction.
  const std::string name;
  // Lives exactly as long as the panel: bindings of its fields hold it
  // weakly.
  const std::shared_ptr<const void> lifetime = std::make_shared<char>();
};

}  // namespace Zorvane3D
