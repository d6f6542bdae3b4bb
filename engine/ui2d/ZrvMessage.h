#pragma once

#include "engine/ui2d/ZrvLabelBase.h"

#include <functional>
#include <string>
#include <vector>

struct lua_State;

namespace Zorvane3D {

// A timed notice: a new text shows at once, stays for timeOut ms, fades out
// over 500 ms and hides. The text wraps to textWidth canvas units, each line
// centred in the block. Only one message runs its display period at a time.
class ZrvMessage : public ZrvLabelBase {
 public:
  // Sizes of one frame's drawing in screen pixels.
  struct Metrics {
    float size = 0.0f;
    float stretch = 1.0f;
    float wrapWidth = 0.0f;
    float lineStep = 0.0f;
  };
  // Milliseconds of a running timer; OGRE's root timer unless a test sets one.
  using Clock = std::function<float()>;

  ZrvMessage();
  ~ZrvMessage() override;

  void setText(const LuaValue& value) override;
  void setX(float value) override;
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // Stores the text and, when it changed and is not empty, shows it and
  // starts the display period.
  void showText(const std::string& value);
  void startTimeout();
  void cancelMessage();
  void updateFade();
  std::vector<std::string> wrapText(ImFont* font, float size, float stretch, float maxWidth) const;
  Metrics metrics() const;
  // The block's left edge in screen pixels: at x once a script set it,
  // else centred in the viewport rectangle.
  float blockLeft(float blockWidth) const;
  float getTimeOut() const { return timeOut; }
  void setTimeOut(float value) { timeOut = value; }
  float getTextWidth() const { return textWidth; }
  void setTextWidth(float value) { textWidth = value; }
  float getFadeAlpha() const { return fadeAlpha; }
  void init() {}

  static void setClock(Clock clock);
  static const ZrvMessage* getActiveMessage() { return activeMessage; }
  static void initLua(lua_State* L);

 private:
  void startPeriod();
  static float lineWidth(ImFont* font, float size, float stretch, const std::string& line);

  bool hasCustomX = false;
  float timeOut = 5000.0f;
  float textWidth = 450.0f;
  float fadeAlpha = 1.0f;
  bool isFading = false;
  float fadeStartMs = 0.0f;
  float startMs = 0.0f;
  bool isTiming = false;

  // Not owned; the destructor clears it when it points to the message.
  static ZrvMessage* activeMessage;
};

}  // namespace Zorvane3D
