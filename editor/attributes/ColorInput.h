#pragma once

#include "editor/attributes/AttributeRendererBase.h"
#include "editor/attributes/ColorChannels.h"

namespace Zorvane3D {

// Colour attributes: a swatch, whose picker sets the whole colour, and a
// field for each of the red, green and blue bytes ("R", "G", "B", in
// decimal), over the value shown (the attribute's, else its default; "0x"
// optional; not hexadecimal shows black). A click into a field selects its
// number, so what is typed replaces it; every edit is written at once, the
// other two channels as they were. With neither value nor default, the
// swatch, "Not set" and empty fields, which take a channel typed over
// black. Every change is written as "0x" and six upper-case digits, black
// included.
class ColorInput : public AttributeRendererBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;

 private:
  // The field of channel `n` (0 red, 1 green, 2 blue), showing `shown`.
  void channelField(int n, const std::string& shown, const std::string& name, pugi::xml_node& command,
                    const pugi::xml_node& schemaAttribute);
  // The one writer of every colour change: `channels` as the attribute's
  // text, when it differs from what the command holds.
  void writeColour(const ColorChannels::Channels& channels, const std::string& name, pugi::xml_node& command,
                   const pugi::xml_node& schemaAttribute);
  // Channel `n` typed as `typed` into the colour the command shows now.
  void writeTypedChannel(int n, const std::string& typed, const std::string& name, pugi::xml_node& command,
                         const pugi::xml_node& schemaAttribute);
};

}  // namespace Zorvane3D
