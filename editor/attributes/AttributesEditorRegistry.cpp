// The renderer registry of the properties panel and the rule that picks the
// renderer of a schema attribute.
#include "editor/attributes/AttributesEditor.h"

#include "editor/assetlibrary/MediaFilePickers.h"
#include "editor/assetlibrary/ModelFilePicker.h"
#include "editor/attributes/BooleanInput.h"
#include "editor/attributes/ButtonInput.h"
#include "editor/attributes/CodeInput.h"
#include "editor/attributes/ColorInput.h"
#include "editor/attributes/FogPicker.h"
#include "editor/attributes/KeyPicker.h"
#include "editor/attributes/LightPicker.h"
#include "editor/attributes/NumberInput.h"
#include "editor/attributes/OptionsPicker.h"
#include "editor/attributes/PickerByType.h"
#include "editor/attributes/PluginFilePicker.h"
#include "editor/attributes/SceneNodePicker.h"
#include "editor/attributes/ShaderPicker.h"
#include "editor/attributes/StringInput.h"
#include "editor/attributes/TexturePicker.h"
#include "editor/attributes/VarPicker.h"
#include "engine/engineui/RecordedWidgets.h"

#include <imgui.h>

#include <string_view>
#include <unordered_set>
#include <utility>

namespace Zorvane3D {

namespace {

// A value list this long or shorter is a combo.
constexpr std::size_t kMaxComboValues = 12;

}  // namespace

template <class Renderer, class... Args>
void AttributesEditor::addRenderer(const std::string& type, Args&&... args) {
  auto renderer = std::make_unique<Renderer>(std::forward<Args>(args)...);
  renderer->setContext(&context);
  renderers[type] = std::move(renderer);
}

template <class Picker>
void AttributesEditor::addNamedPicker(const std::string& name) {
  auto picker = std::make_unique<Picker>();
  picker->setContext(&context);
  namedPickers[name] = std::move(picker);
}

// One renderer object per entry serves every attribute dispatched to it, in
// every block. Entries keep the order of the registry's tables; a type or
// name whose renderer is not here falls through the dispatch rule.
void AttributesEditor::initializeRenderers() {
  addRenderer<StringInput>("string");
  addRenderer<CodeInput>("code");
  addRenderer<NumberInput>("number");
  addRenderer<NumberInput>("int");
  addRenderer<BooleanInput>("boolean");
  addRenderer<ColorInput>("color");
  addRenderer<ButtonInput>("button");
  addRenderer<VarPicker>("picker");
  addRenderer<OptionsPicker>("optionsPicker");
  addRenderer<ValuesDialogPicker>("valuesDialogPicker");
  addRenderer<AnimationPicker>("animationPicker");
  addRenderer<ModelFilePicker>("modelFilePicker");
  addRenderer<ModelFilePicker>("animationFilePicker");
  addRenderer<SoundFilePicker>("soundFilePicker");
  addRenderer<VideoFilePicker>("videoFilePicker");
  addRenderer<FogPicker>("fogPicker");
  addRenderer<PluginFilePicker>("pluginFilePicker");
  addRenderer<SceneNodePicker>("functionPicker", "//Function[@name]", "Search functions...", "", "");
  addRenderer<SceneNodePicker>("soundPicker", "//LoadSound[@name]", "Search sounds...", "", "");
  addRenderer<SceneNodePicker>("arrayPicker", "//Array[@name]", "Search arrays...", "", "");
  // Levels directly under the root only.
  addRenderer<SceneNodePicker>("levelPicker", "/*/Level[@name]", "Search levels...", "", "");
  addRenderer<SceneNodePicker>("skyBoxPicker", "//SkyBox[@name]", "Search sky boxes...", "SkyBox", "SkyBox");
  addRenderer<SceneNodePicker>("joystickPicker", "//Joystick[@name]", "Search joysticks...", "Joystick", "Joystick");
  addRenderer<CollisionPicker>("collisionPicker");
  addRenderer<TargetObjectPicker>("targetObjectAll", true, true);
  addRenderer<TargetObjectPicker>("targetObjectPicker", true, false);
  addRenderer<TargetObjectPicker>("lookAtObjectPicker", false, false);
  addRenderer<PickerByType>("pickerByType");
  addRenderer<PickerPlus>("pickerPlus");
  addNamedPicker<ModelFilePicker>("fileName");
  addNamedPicker<TexturePicker>("texture");
  addNamedPicker<KeyPicker>("key");
  addNamedPicker<PicturePicker>("picture");
  addNamedPicker<PicturePicker>("reflectionPicture");
  addNamedPicker<LightPicker>("lightPicker");
  addNamedPicker<ShaderPicker>("shaderPicker");
  addNamedPicker<ShaderPicker>("shader");
  addNamedPicker<FogPicker>("fog");
  addRenderer<PicturePicker>("picture");
}

AttributeRendererBase* AttributesEditor::dispatchFor(const pugi::xml_node& schemaAttribute) const {
  // Asset and plugin file types win over a picker of the attribute's name.
  static const std::unordered_set<std::string> typeFirst{"soundFilePicker", "videoFilePicker", "animationFilePicker",
                                                         "pluginFilePicker"};
  const std::string name = schemaAttribute.attribute("name").value();
  const std::string type = schemaAttribute.attribute("type").value();
  const auto rendererOf = [this](const std::string& key) -> AttributeRendererBase* {
    const auto entry = renderers.find(key);
    return entry == renderers.end() ? nullptr : entry->second.get();
  };
  if (typeFirst.contains(type)) {
    if (AttributeRendererBase* renderer = rendererOf(type)) return renderer;
  }
  if (const auto picker = namedPickers.find(name); picker != namedPickers.end()) return picker->second.get();
  const std::string_view values = schemaAttribute.attribute("values").value();
  if (!values.empty() && values != "dynamic") {
    const bool shortList = AttributeRendererBase::splitValues(std::string(values)).size() <= kMaxComboValues;
    if (AttributeRendererBase* renderer = rendererOf(shortList ? "optionsPicker" : "valuesDialogPicker")) {
      return renderer;
    }
  }
  if (AttributeRendererBase* renderer = rendererOf(type)) return renderer;
  return rendererOf("string");
}

void AttributesEditor::renderAttributeInTable(const pugi::xml_node& schemaAttribute, const std::string& fieldName) {
  const std::string name = schemaAttribute.attribute("name").value();
  const pugi::xml_attribute attr = xmlNode.attribute(name.c_str());
  const RecordedWidgets::FieldName named(fieldName);
  ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
  if (AttributeRendererBase* renderer = dispatchFor(schemaAttribute)) {
    renderer->render(name, attr, xmlNode, schemaAttribute);
  }
  ImGui::PopItemWidth();
}

}  // namespace Zorvane3D
