#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <cstdint>
#include <string>

struct ImDrawList;
struct ImFont;
struct ImVec2;

namespace Zorvane3D {

// The text base of the label and the message: the text and its look, the
// loosely typed Lua setters, and measuring and drawing of horizontally
// stretched text. Draws nothing itself.
class ZrvLabelBase : public ZrvBase2D {
 public:
  struct Size {
    float width = 0.0f;
    float height = 0.0f;
  };
  struct Point {
    float x = 0.0f;
    float y = 0.0f;
  };

  ZrvLabelBase() = default;
  ~ZrvLabelBase() override = default;

  void setName(const std::string& value) override { ZrvBase2D::setName(value); }
  // The object itself: children made inside it get it as their parent.
  void* getNode() override { return this; }
  bool isPointInside(float px, float py) override;
  // Any Lua value as text; carriage returns become line feeds.
  virtual void setText(const LuaValue& value);

  std::string getText() const { return text; }
  // For engine code: the same as setting a Lua string.
  void setTextString(const std::string& value);
  std::string getFontName() const { return fontName; }
  void setFontName(const std::string& value) { fontName = value; }
  float getFontSize() const { return fontSize; }
  void setFontSize(const LuaValue& value);
  std::string getColor() const;
  void setColor(const std::string& value);
  bool getBold() const { return bold; }
  void setBold(std::int32_t value) { bold = value != 0; }
  bool getShadow() const { return shadow; }
  void setShadow(std::int32_t value) { shadow = value != 0; }
  bool getAutoCenter() const { return autoCenter; }
  void setAutoCenter(std::int32_t value) { autoCenter = value != 0; }
  std::uint32_t getColorValue() const { return color; }

  // Puts the object into the engine's 2D list (once); a parent given from
  // Lua does not change where it is drawn, so none is taken.
  void addToScene();

  // Screen pixels per canvas unit in each direction.
  void calculateScaleFactors(float& sx, float& sy) const;
  static ImFont* getScaledFont(float size);
  static Size calculateTextSize(ImFont* font, float size, float stretch, const std::string& value);
  static Point calculateTextPosition(float px, float py, Size size, float stretch, bool center, float pivotXValue,
                                     float pivotYValue);
  static void drawStretchedText(ImDrawList* list, ImFont* font, float size, float stretch, Point position,
                                std::uint32_t packedColour, const std::string& value);

 protected:
  std::string text;
  std::string fontName = "Verdana";
  float fontSize = 12.0f;
  std::uint32_t color = 0xFFFFFF;
  bool bold = false;
  bool shadow = false;
  bool autoCenter = false;
};

}  // namespace Zorvane3D
