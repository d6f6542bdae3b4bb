/*
 * Rebuilds a live 2D object from its document element when a written attribute is one that adds
 * rather than sets. The lookup hands back the element only if the schema marks the attribute, and
 * an empty node otherwise; the rebuild takes such an element, notes where its object stands, tears
 * it down and runs the element again.
 */
#include "engine/core/AppendingAttributes.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvGizmo2D.h"

#include <pugixml.hpp>

#include <algorithm>

namespace Zorvane3D::AppendingAttributes {

pugi::xml_node elementAppending(Zorvane3DEngine& engine, CodeSchema* schema, int xmlId,
                                const std::string& attrName) {
  if (!schema) return {};
  const pugi::xml_node element = engine.getXmlNodeById(xmlId);
  if (!element) return {};
  const pugi::xml_node schemaAttribute = schema->getAttribute(element.name(), attrName);
  return schemaAttribute.attribute("appends").as_bool() ? element : pugi::xml_node();
}

bool remake2DObject(Zorvane3DEngine& engine, pugi::xml_node element) {
  // A missing id reads as -1, and an id of 0 or less skips the lookup, so such an element is
  // refused before anything changes.
  const int id = element.attribute("id").as_int(-1);
  ZrvBase2D* shown = id > 0 ? engine.get2DObjectByXmlId(id) : nullptr;
  if (!shown || engine.liesInGameLogic(element)) return false;
  const std::shared_ptr<ZrvGizmo2D> gizmo = engine.getGizmo2D();
  // Gizmo attachment and list position must be read while the old object is still alive and
  // listed.
  const bool held = gizmo && gizmo->getAttachedObj() == shown;
  // Made again, it is drawn and picked where it was among the others.
  const auto& listed = engine.getObjectList2D();
  const auto place = std::find_if(listed.begin(), listed.end(),
                                  [shown](const std::shared_ptr<ZrvBase2D>& entry) { return entry.get() == shown; });
  const std::size_t index = static_cast<std::size_t>(place - listed.begin());
  // At once, not at the frame's end: a second write within the frame finds
  // the new object, never the old one.
  shown->clear();
  engine.remove2DObject(shown);
  const auto objects = LuaTable::globals(engine.getLua()).get<LuaValue>("objects");
  // Overwrites the script-side entry for this id before the element runs, so it no longer refers
  // to the removed object.
  if (objects.type() == LuaType::Table) objects.as<LuaTable>().set(static_cast<LuaInteger>(id), LuaValue{});
  // False here comes after the teardown, unlike the early return above.
  if (!engine.runPartialSource(element, element.parent())) return false;
  ZrvBase2D* made = engine.get2DObjectByXmlId(id);
  if (made) engine.move2DObjectTo(made, index);
  if (made && held) gizmo->attach(made);
  return true;
}

}  // namespace Zorvane3D::AppendingAttributes
