// The project tools: saving, opening and starting projects through the
// editor's headless operations, and the local and cloud project lists.
// Names go to the editor and the local store as given: they refuse the ones
// that would leave the store.
#include "editor/mcp/ZrvMcpTools.h"

#include "editor/mcp/McpJson.h"
#include "editor/mcp/OperationTicket.h"
#include "editor/shell/ProjectTexts.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/storage/LocalStorage.h"

#include <optional>
#include <utility>

namespace Zorvane3D {

using nlohmann::json;

namespace {

bool isProjectLocation(const std::string& location) { return location == "local" || location == "cloud"; }

// The editor's (success, message) completion, reported to the slot through
// the operation's ticket.
std::function<void(bool, const std::string&)> reportProjectOutcome(std::shared_ptr<OperationTicket> ticket) {
  return [ticket = std::move(ticket)](bool success, const std::string& message) { ticket->finish(success, message); };
}

// A local save has finished by the time the editor returns; a cloud one
// runs on.
json projectSaveAnswer(const OperationSlot& slot) {
  if (slot.state == "running") {
    return ZrvMcpTools::textResult("Cloud save started \xe2\x80\x94 poll get_operation_status.");
  }
  if (slot.state == "done") return ZrvMcpTools::textResult("Saved: " + slot.result);
  return ZrvMcpTools::errorResult("Save failed: " + slot.error);
}

// A load that finishes before it returns (a local open, a new project),
// answered with its own texts.
json answerAtOnce(ZrvMcpTools& tools, const ZrvMcpTools::ProjectLoad& load) {
  std::optional<std::pair<bool, std::string>> outcome;
  load(tools, [&outcome](bool success, const std::string& text) { outcome.emplace(success, text); });
  if (!outcome) return ZrvMcpTools::errorResult(OperationTicket::kAbandonedText);
  return outcome->first ? ZrvMcpTools::textResult(outcome->second) : ZrvMcpTools::errorResult(outcome->second);
}

}  // namespace

json ZrvMcpTools::saveProject(const json&) {
  if (editor->project.resourceId.empty() && editor->project.localProjectFolder.empty()) {
    return errorResult("The project was never saved \xe2\x80\x94 use save_project_as with a name.");
  }
  json refusal;
  if (!beginOperation("save_project", refusal)) return refusal;
  editor->saveProjectHeadless(reportProjectOutcome(operationTicket()));
  return projectSaveAnswer(slot);
}

json ZrvMcpTools::saveProjectAs(const json& arguments) {
  const std::string name = arguments.value("name", std::string());
  const std::string location = arguments.value("location", std::string());
  if (name.empty() || !isProjectLocation(location)) {
    return errorResult("save_project_as requires 'name' and location local | cloud.");
  }
  json refusal;
  if (!beginOperation("save_project_as", refusal)) return refusal;
  editor->createProjectHeadless(name, location == "local", reportProjectOutcome(operationTicket()));
  return projectSaveAnswer(slot);
}

json ZrvMcpTools::openProject(const json& arguments) {
  const std::string nameOrId = arguments.value("nameOrId", std::string());
  const std::string location = arguments.value("location", std::string());
  if (nameOrId.empty() || !isProjectLocation(location)) {
    return errorResult("open_project requires 'nameOrId' and location local | cloud.");
  }
  // Before the sign-in: an agent must hear about unsaved work first.
  if (std::optional<json> guard = checkUnsavedChanges(arguments)) return *guard;
  if (location == "cloud" && !AuthenticationManager::getInstance().isAuthenticated()) {
    return errorResult("Not logged in \xe2\x80\x94 cloud projects need the user to log in first.");
  }
  // One load for both paths, so the answer's texts are the same either way.
  const ProjectLoad open = [nameOrId, location](ZrvMcpTools& tools, ProjectLoadDone done) {
    if (location == "cloud") {
      tools.editor->openCloudProjectHeadless(nameOrId, std::move(done));
      return;
    }
    std::string error;
    if (!tools.editor->openLocalProjectHeadless(nameOrId, error)) {
      done(false, error);
      return;
    }
    done(true, "Opened local project '" + nameOrId + "'. Call get_game_xml to read it.");
  };
  if (editor->isRecoveryQuestionOpen()) return waitForRecoveryAnswer("open_project", arguments, open);
  if (location == "local") return answerAtOnce(*this, open);
  json refusal;
  if (!beginOperation("open_project", refusal)) return refusal;
  open(*this, reportProjectOutcome(operationTicket()));
  return textResult("Cloud open started \xe2\x80\x94 poll get_operation_status, then get_game_xml.");
}

json ZrvMcpTools::newProject(const json& arguments) {
  if (std::optional<json> guard = checkUnsavedChanges(arguments)) return *guard;
  const ProjectLoad start = [](ZrvMcpTools& tools, ProjectLoadDone done) {
    std::string error;
    if (!tools.editor->newProjectHeadless(error)) {
      done(false, "No new project was started: " + error);
      return;
    }
    done(true, "Started a fresh empty project.");
  };
  if (editor->isRecoveryQuestionOpen()) return waitForRecoveryAnswer("new_project", arguments, start);
  return answerAtOnce(*this, start);
}

json ZrvMcpTools::waitForRecoveryAnswer(const std::string& operation, const json& arguments, ProjectLoad load) {
  json refusal;
  if (!beginOperation(operation, refusal)) return refusal;
  editor->afterRecoveryQuestion([ticket = operationTicket(), arguments, load = std::move(load)] {
    ZrvMcpTools* owner = ticket->current();
    if (!owner) return;
    // The answer may have loaded the user's recovered work.
    if (std::optional<json> guard = owner->checkUnsavedChanges(arguments)) {
      ticket->finish(false, (*guard)["content"][0].value("text", std::string()));
      return;
    }
    load(*owner, reportProjectOutcome(ticket));
  });
  return textResult(std::string(ProjectTexts::kWaitsForRecoveryAnswer) + " Poll get_operation_status.");
}

json ZrvMcpTools::listProjects(const json&) {
  json local = json::array();
  for (const LocalProjectInfo& project : LocalStorage::listLocalProjects()) local.push_back(project.id);
  json answer{{"localProjects", std::move(local)}};
  if (AuthenticationManager::getInstance().isAuthenticated()) {
    json refusal;
    if (!beginOperation("list_projects", refusal)) return refusal;
    // The service's list reaches the agent as it came.
    ResourceLoader::getInstance().listResources(
        [ticket = operationTicket()](bool success, const std::string& data, const std::string& error) {
          ticket->finish(success, success ? data : error);
        },
        "project");
    answer["cloudProjects"] = "fetching \xe2\x80\x94 poll get_operation_status";
  } else {
    answer["cloudProjects"] = "skipped \xe2\x80\x94 not logged in";
  }
  // Folder names need not be UTF-8.
  return textResult(McpJson::write(answer, 2));
}

}  // namespace Zorvane3D
