/*
 * Holds the state and helpers that the panel's inputs share between drawing a field and writing
 * its value. setContext comes first, since without a document store the edit holding does nothing.
 * In each frame shownValue picks the text before the field is drawn, and noteEditing records
 * afterwards whether an edit cleared it, which shownValue reads in the next frame. Writes that
 * fire later go through laterWrite, which finds its element again.
 */
#include "editor/attributes/AttributeRendererBase.h"

#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/PendingKeyboardOpen.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvElementRef.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/ZrvScriptErrors.h"

#include <OgreOverlayManager.h>
#include <imgui.h>

#include <utility>

namespace Zorvane3D {

void AttributeRendererBase::setContext(AttributeContext* value) {
  context = value;
  // The engine's document store is the process's one.
  sourceFiles = context && context->engine ? ZrvSourceFiles::getInstance() : nullptr;
}

std::string AttributeRendererBase::getAttributeValue(const pugi::xml_node& command, const std::string& name,
                                                     const pugi::xml_node& schemaAttribute) {
  if (const pugi::xml_attribute own = command.attribute(name.c_str())) return own.value();
  // Only shown: looking at a block never writes its document.
  return schemaAttribute.attribute("default").value();
}

std::string AttributeRendererBase::shownValue(pugi::xml_attribute attr, pugi::xml_node& command,
                                              const std::string& name, const pugi::xml_node& schemaAttribute) {
  if (attr) return attr.value();
  // The key must match the label given to noteEditing, or the default would reappear under the
  // user's cursor.
  if (clearedFields.contains("##" + name)) return {};
  return getAttributeValue(command, name, schemaAttribute);
}

void AttributeRendererBase::noteEditing(const std::string& label, bool cleared) {
  // ImGui answers for the last item submitted, so this has to run before another widget is drawn.
  // While the field stays active, a call without `cleared` keeps the earlier entry.
  if (!ImGui::IsItemActive()) {
    clearedFields.erase(label);
  } else if (cleared) {
    clearedFields.insert(label);
  }
  holdStepWhileEditing();
}

void AttributeRendererBase::holdStepWhileEditing() {
  if (!sourceFiles) return;
  // The field keeps the document's pending edit open while it is edited;
  // once committed (Enter, the focus leaving it) the edit is one step, and
  // what the game's objects failed to build from it is said once.
  ZrvScriptErrors* errors = context && context->engine ? &context->engine->getScriptErrors() : nullptr;
  if (ImGui::IsItemActive()) {
    sourceFiles->holdPendingEdit();
    // Repeated in every frame the field is active; the release below runs in the single frame
    // where ImGui reports the deactivation.
    if (errors) errors->holdFailures();
  } else if (ImGui::IsItemDeactivated()) {
    sourceFiles->releaseHeldEdit();
    if (errors) errors->releaseHeldFailures();
  }
}

std::vector<std::string> AttributeRendererBase::splitValues(const std::string& values) {
  std::vector<std::string> tokens;
  std::string current;
  for (const char c : values) {
    if (c == '|') {
      tokens.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // "a||b|" gives "a", "" and "b"; an empty text gives no tokens.
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

std::string AttributeRendererBase::toLowerCase(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

float AttributeRendererBase::scaledSize(float size) const {
  const auto* overlays = Ogre::OverlayManager::getSingletonPtr();
  const float ratio = overlays ? overlays->getPixelRatio() : 1.0f;
  // With a ratio of 2, 10 becomes 20; with 0.5 it stays 10.
  return ratio > 1.0f ? size * ratio : size;
}

bool AttributeRendererBase::isMobileMode() const { return context && context->engine && context->engine->isMobile(); }

PendingKeyboardOpen& AttributeRendererBase::getPendingKeyboardOpen() {
  // One record shared by all renderers, made on the first call.
  static PendingKeyboardOpen record;
  return record;
}

std::function<void(const std::string&)> AttributeRendererBase::laterWrite(
    pugi::xml_node& command, std::function<void(AttributeRendererBase&, pugi::xml_node&, const std::string&)> write) {
  return [renderer = this, alive = std::weak_ptr<const void>(lifetime),
          element = ZrvElementRef(ZrvSourceFiles::getInstance(), command),
          write = std::move(write)](const std::string& text) {
    // The captured renderer pointer may dangle once the renderer is destroyed, so this check has
    // to precede its use.
    if (!alive.lock()) return;
    pugi::xml_node current = element.resolve();
    if (!current) return;
    write(*renderer, current, text);
  };
}

}  // namespace Zorvane3D
