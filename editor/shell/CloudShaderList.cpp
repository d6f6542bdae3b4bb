/*
 * Scans the service's shader list once, passing over entries without a usable name, and keeps "no
 * such shader" (true, empty id) apart from "unreadable answer" (false, with a reason).
 */
#include "editor/shell/CloudShaderList.h"

#include "utils/storage/Zorvane3DUtils.h"

#include <nlohmann/json.hpp>

namespace Zorvane3D::CloudShaderList {

bool findShaderId(const std::string& listJson, const std::string& name, std::string& id, std::string& error) {
  // Cleared before any return, so an id left from an earlier call cannot pass for a match.
  id.clear();
  nlohmann::json reply;
  try {
    reply = nlohmann::json::parse(listJson);
  } catch (const nlohmann::json::exception& failure) {
    error = failure.what();
    return false;
  }
  if (!reply.is_object()) return true;
  const auto resources = reply.find("resources");
  if (resources == reply.end() || !resources->is_array()) return true;
  const std::string wanted = Zorvane3DUtils::toLower(name);
  for (const nlohmann::json& entry : *resources) {
    if (!entry.is_object()) continue;
    const auto entryName = entry.find("name");
    if (entryName == entry.end() || !entryName->is_string()) continue;
    // get_ref throws on a non-string and stands outside the try, so the type check above must come
    // first.
    if (Zorvane3DUtils::toLower(entryName->get_ref<const std::string&>()) != wanted) continue;
    const auto entryId = entry.find("id");
    // The first match ends the search even without an id; later namesakes are not tried.
    if (entryId == entry.end()) return true;
    if (!entryId->is_string()) {
      error = "shader \"" + name + "\" has an id that is not a string";
      return false;
    }
    id = entryId->get<std::string>();
    return true;
  }
  return true;
}

}  // namespace Zorvane3D::CloudShaderList
