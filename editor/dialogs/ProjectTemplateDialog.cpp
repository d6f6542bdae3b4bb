/*
 * Fills a modal grid with built-in project templates, appends those the service publishes, and
 * passes the confirmed one to a callback. A show resets the state, lists the built-ins and posts a
 * request whose reply comes back through handleTemplatesReply, while drawBody reads the same
 * members frame by frame. The list and the grid are kept in step by updateThumbnailGrid, which has
 * to run after a change to the templates. After OK the dialog stays in its opening state until
 * templateOpened, templateFailed, a close or another show ends it.
 */
#include "editor/dialogs/ProjectTemplateDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ThumbnailGrid.h"
#include "engine/engineui/WrappedText.h"
#include "utils/account/ApiConfig.h"
#include "utils/net/ServiceReach.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/Utf8Cut.h"

#include <OgreRenderWindow.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Zorvane3D {

namespace {

// Opening, beginning and closing the modal all go by this one string, so the three must keep
// sharing it. ImGui also shows it as the window title.
constexpr const char* kProjectTemplatePopupId = "Welcome to Zorvane3D Editor";
// The list is an array of flat objects: anything deeper is not a template list.
constexpr int kMaxReplyDepth = 8;

struct BuiltIn {
  const char* id;
  const char* name;
  const char* description;
  const char* thumbnailPath;
};

// Order matters: the first row is the one selected when the dialog is shown, because
// updateThumbnailGrid falls back to the front of the list. Thumbnail paths start with a slash
// since createDefaultTemplates appends them straight to the host.
constexpr BuiltIn kBuiltIns[] = {
    {"empty", "Empty Project", "Start with a blank project", "/editor/data/6/0/pic.jpg"},
    {"simple", "Simple Project", "Start with a simple scene", "/editor/data/6/1/pic.jpg"},
    {"66812", "Lost Temple Adventure", "Explore a temple, solve its puzzles and find the way out",
     "/editor/data/6/8911/pic.jpg"},
    {"66840", "Volumetric Lighting Example", "Example project with volumetric lighting",
     "/files/volumetricLightingProjectPic.jpg"},
    {"66874", "Moving Spot Light Example", "Example project with moving spot light and volumetric lighting",
     "/files/movingSpotLightProjectPic.jpeg"},
    {"46779", "Multiple Lights Example", "Example project with multiple light sources",
     "/editor/data/6/46779/pic.jpg"},
    {"66905", "Terrain Example", "Example project showcasing terrain features", "/files/terrainProjectPic.jpeg"},
};

const ImVec4 kNoteColour(0.75f, 0.75f, 0.75f, 1.0f);
const ImVec4 kFailureColour(1.0f, 0.35f, 0.35f, 1.0f);
// Starts with a space because it is appended to a finished sentence, giving for example "The
// service sent an empty template list. Only the built-in templates are listed."
constexpr const char* kBuiltInsOnly = " Only the built-in templates are listed.";

// Why the list request brought no list.
std::string listRequestFailure(const HttpRequestData* result) {
  // The lines below read through the result, so a null one has to be caught by this first check.
  if (ServiceReach::unanswered(result)) return ServiceReach::unreachedSentence(ApiConfig::getApiBaseUrl()) + ".";
  // The caller comes here with a successful result only if its body was empty, so success can be
  // reported as an empty list.
  if (result->success) return "The service sent an empty template list.";
  if (!result->clientError.empty()) return "The template list was not read: " + result->clientError + ".";
  // A status of 0 gives "(no answer)", while 404 gives "(HTTP 404)".
  return "The service did not list its templates (" +
         (result->statusCode == 0 ? std::string("no answer") : "HTTP " + std::to_string(result->statusCode)) + ").";
}

// Throws on malformed JSON as well as on too much nesting; handleTemplatesReply catches both and
// turns them into a notice.
nlohmann::json parseTemplateList(const std::string& body) {
  using json = nlohmann::json;
  bool tooDeep = false;
  // The parser counts depth from 0 at the outermost value, so a plain list of objects uses depths
  // 0 and 1. Eight nested levels reach depth 7 and pass; a ninth opens at depth 8 and sets the
  // flag. From then on each callback returns false, so the parser discards the values instead of
  // building them.
  const json::parser_callback_t limitDepth = [&tooDeep](int depth, json::parse_event_t event, json&) {
    const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && depth >= kMaxReplyDepth) tooDeep = true;
    return !tooDeep;
  };
  json parsed = json::parse(body, limitDepth);
  // Discarding values is not an error to the parser, so without this throw a cut-down document
  // would be returned as if it were the whole reply.
  if (tooDeep) throw std::runtime_error("nested more than " + std::to_string(kMaxReplyDepth) + " levels deep");
  return parsed;
}

}  // namespace

ProjectTemplateDialog::ProjectTemplateDialog(std::string name) : BaseUI(std::move(name)) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  // The grid must exist before createDefaultTemplates runs below, since updateThumbnailGrid
  // dereferences it. Without an engine it is given a null client.
  grid = std::make_unique<ThumbnailGrid>(engine ? engine->getHttpClient() : nullptr);
  grid->config.thumbnailWidth = 100.0f;
  grid->config.thumbnailHeight = 75.0f;
  grid->config.columns = 4;
  // Capturing this is sound because the dialog owns the grid, so the callback held there goes away
  // with it.
  grid->setOnItemSelected([this](const std::string& id) { onTemplateGridSelected(id); });
  createDefaultTemplates();
}

// Defaulted here and not in the header, where ThumbnailGrid is only declared: destroying the
// unique_ptr needs the complete type.
ProjectTemplateDialog::~ProjectTemplateDialog() = default;

void ProjectTemplateDialog::setOnTemplateSelected(std::function<void(const ProjectTemplate&)> callback) {
  onTemplateSelected = std::move(callback);
}

void ProjectTemplateDialog::show() {
  visible = true;
  openPending = true;
  opening = false;
  failure.clear();
  listNotice.clear();
  selectedTemplateId.clear();
  // Has to be emptied before the fetch, because createDefaultTemplates appends; otherwise a second
  // show would list the built-ins twice. The selection cleared above then falls back to the first
  // built-in.
  templates.clear();
  fetchProjectTemplates();
}

// Stores the id alone; the template itself is looked up in the list when OK is pressed.
void ProjectTemplateDialog::onTemplateGridSelected(const std::string& id) { selectedTemplateId = id; }

void ProjectTemplateDialog::createDefaultTemplates() {
  // The service's public web host serves the pictures.
  const std::string host = ApiConfig::prodApiBaseUrl;
  for (const BuiltIn& builtIn : kBuiltIns) {
    templates.push_back({builtIn.id, builtIn.name, builtIn.description, host + builtIn.thumbnailPath});
  }
  updateThumbnailGrid();
}

void ProjectTemplateDialog::fetchProjectTemplates() {
  createDefaultTemplates();
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const std::shared_ptr<MyHttpClient> client = engine ? engine->getHttpClient() : nullptr;
  // Counted up before the client is checked, so an earlier request is outdated even if no new one
  // can be sent. If show runs twice, the first reply carries 1, finds requestNumber at 2 and is
  // dropped. Closing the dialog does not change the number, so a reply to the last show is still
  // taken in while hidden.
  const unsigned number = ++requestNumber;
  if (!client) {
    loading = false;
    return;
  }
  // Set before the post so that a reply handled inside the call would still have the last word on
  // it.
  loading = true;
  const std::string url = ApiConfig::getApiBaseUrl() + "/api/templates.php";
  const std::weak_ptr<const void> living = alive;
  client->httpPost(
      url.c_str(), "",
      [this, living, number](std::shared_ptr<HttpRequestData> result) {
        // The order of the two tests matters: requestNumber is a member, so it may be read only
        // once the dialog is known to be alive.
        if (living.expired() || number != requestNumber) return;
        handleTemplatesReply(result.get());
      },
      3, true, 30000);
}

void ProjectTemplateDialog::handleTemplatesReply(const HttpRequestData* result) {
  loading = false;
  // A null result counts as an empty body and so ends in the failure branch below.
  const std::string body = result ? result->responseText() : "";
  ZrvLog::message(std::string("Templates response received. isOk=") + (result && result->success ? "true" : "false") +
                  " size=" + std::to_string(body.size()));
  if (result && result->success && !body.empty()) {
    ZrvLog::message("Templates JSON (first 200 chars): " + ZrvLog::printable(utf8Prefix(body, 200)));
    try {
      const nlohmann::json root = parseTemplateList(body);
      if (!root.is_array()) {
        ZrvLog::message("Templates response is not an array!");
        listNotice = std::string("The service's template list could not be read.") + kBuiltInsOnly;
        return;
      }
      ZrvLog::message("Templates array size: " + std::to_string(root.size()));
      // Entries are gathered here first and join templates only after the whole array was read. If
      // one entry throws halfway, the list still holds just what it had before, which agrees with
      // the notice set in the catch.
      std::vector<ProjectTemplate> kept;
      for (const nlohmann::json& entry : root) {
        if (!entry.is_object()) continue;
        // An entry without the key reads as 0 and is skipped. A value whose JSON type does not
        // convert, such as text here or a number as the id, throws and so rejects the whole list,
        // not just that entry.
        if (entry.value("view_source", 0) != 1) continue;
        ProjectTemplate made{entry.value("id", std::string()), entry.value("name", std::string()),
                             entry.value("description", std::string()), entry.value("thumbnailUrl", std::string())};
        // An empty id would match the empty selection, which stands for no pick, and an entry with
        // no name would have nothing to show in the grid or the opening note.
        if (made.id.empty() || made.name.empty()) continue;
        ZrvLog::message("Added template: id=" + ZrvLog::printable(made.id) + " name=" + ZrvLog::printable(made.name));
        kept.push_back(std::move(made));
      }
      ZrvLog::message("Added " + std::to_string(kept.size()) + " server templates");
      templates.insert(templates.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
      updateThumbnailGrid();
    } catch (const std::exception& error) {
      ZrvLog::message(std::string("Error parsing templates JSON: ") + ZrvLog::printable(error.what()));
      listNotice = std::string("The service's template list could not be read.") + kBuiltInsOnly;
    }
  } else {
    std::string line = "Failed to fetch templates.";
    if (result) {
      line += " Status: " + std::to_string(result->statusCode) + " Size: " + std::to_string(body.size());
    }
    ZrvLog::message(line);
    listNotice = listRequestFailure(result) + kBuiltInsOnly;
  }
}

void ProjectTemplateDialog::templateOpened() { close(); }

// Leaves the dialog visible; with opening false again, OK is enabled for another try.
void ProjectTemplateDialog::templateFailed(std::string reason) {
  opening = false;
  failure = std::move(reason);
}

// Rebuilds the grid's items from templates, then makes sure the selection names a listed entry, or
// is empty if there is none.
void ProjectTemplateDialog::updateThumbnailGrid() {
  std::vector<ThumbnailItem> items;
  items.reserve(templates.size());
  for (const ProjectTemplate& entry : templates) {
    ThumbnailItem item;
    item.id = entry.id;
    item.name = entry.name;
    item.imageUrl = entry.thumbnailUrl;
    items.push_back(std::move(item));
  }
  grid->setItems(items);
  grid->createPlaceholderTexture();
  // The framed template is the one OK takes: the first until the user picks
  // another, and the pick stays while the service's templates join the list.
  const bool listed = std::any_of(templates.begin(), templates.end(),
                                  [this](const ProjectTemplate& entry) { return entry.id == selectedTemplateId; });
  if (!listed) selectedTemplateId = templates.empty() ? std::string() : templates.front().id;
  grid->setSelectedItemId(selectedTemplateId);
}

// Changes flags only. The popup itself is ended by drawBody, either in the same frame or through
// ModalQueue on the next one, so this can be called outside drawing.
void ProjectTemplateDialog::close() {
  visible = false;
  openPending = false;
  opening = false;
}

std::string ProjectTemplateDialog::openingNote() const {
  return opening ? "Opening \"" + openingName + "\"..." : std::string();
}

// Measures the same three notes that drawNotes prints, at the same wrap width, so the grid can be
// shortened beforehand. A note added to one must be added to the other, or the buttons shift.
float ProjectTemplateDialog::notesHeight(float wrapWidth) const {
  float height = 0.0f;
  for (const std::string& note : {openingNote(), failure, listNotice}) {
    if (note.empty()) continue;
    height += ImGui::CalcTextSize(note.c_str(), nullptr, false, wrapWidth).y + ImGui::GetStyle().ItemSpacing.y;
  }
  return height;
}

void ProjectTemplateDialog::drawNotes(float wrapWidth) {
  // wrappedText is given a position and not a width, hence the cursor's x is added.
  const float wrapX = ImGui::GetCursorPosX() + wrapWidth;
  if (opening) wrappedText(kNoteColour, openingNote(), wrapX);
  if (!failure.empty()) wrappedText(kFailureColour, failure, wrapX);
  if (!listNotice.empty()) wrappedText(kNoteColour, listNotice, wrapX);
}

void ProjectTemplateDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  DialogFrame::guarded("ProjectTemplateDialog::draw", [this] { drawBody(); });
}

void ProjectTemplateDialog::drawBody() {
  // Runs ahead of the early return so that it is told of the hidden state too.
  syncMcpGameXmlLoadedListener(visible, [this] { close(); });
  if (!visible) {
    // Closed from outside its drawing (an agent's game document): no stale modal.
    ModalQueue::close(kProjectTemplatePopupId);
    return;
  }
  ModalQueue::openWhenDue(kProjectTemplatePopupId, openPending);

  // Stands in for the size while there is no window. On 1920 by 1080 outside mobile mode the
  // dialog is 576 by 561.6 and sits at 672, 259.2.
  ImVec2 area(1920.0f, 1080.0f);
  if (Ogre::RenderWindow* window = getWindow()) {
    area = ImVec2(static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight()));
  }
  ImVec2 extent(0.3f * area.x, 0.52f * area.y);
  // Landscape takes the full height and 30 percent of the width; portrait, which includes a square
  // area, takes the full width and 60 percent of the height.
  if (isMobileMode()) extent = area.x > area.y ? ImVec2(0.3f * area.x, area.y) : ImVec2(area.x, 0.6f * area.y);
  ImGui::SetNextWindowSize(extent, ImGuiCond_Always);
  ImGui::SetNextWindowPos(ImVec2((area.x - extent.x) / 2.0f, (area.y - extent.y) / 2.0f), ImGuiCond_Always);

  bool open = true;
  if (!beginPopupModal(kProjectTemplatePopupId, &open, 0)) {
    // The close control closes; another modal over this one only displaces it.
    if (!open) close();
    return;
  }
  // Drawing goes on after this, because a popup that was begun has to reach EndPopup.
  if (!open) close();
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.2f, 0.2f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.3f, 0.3f, 0.3f, 1.0f));
  // The result is ignored: the button acts as a heading, and a width of -FLT_MIN stretches it to
  // the right edge.
  RecordedWidgets::button("New Project", ImVec2(-FLT_MIN, 0.0f));
  ImGui::PopStyleColor(2);
  ImGui::Separator();
  const float wrapWidth = ImGui::GetContentRegionAvail().x;
  if (loading) {
    ImGui::TextUnformatted("Loading templates...");
  } else if (templates.empty()) {
    ImGui::TextUnformatted("No templates available.");
  } else {
    // The notes under the grid take their room from it.
    const float height = ImGui::GetContentRegionAvail().y - 90.0f - notesHeight(wrapWidth);
    if (ImGui::BeginChild("TemplatesGrid", ImVec2(0.0f, height), true)) {
      const ImVec2 room = ImGui::GetContentRegionAvail();
      grid->render(room.x, room.y);
    }
    // Stands outside the if because ImGui requires EndChild whatever BeginChild returned.
    ImGui::EndChild();
  }
  drawNotes(wrapWidth);
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Centres two buttons of 120 with one gap: with 560 available and a spacing of 8, the row is 248
  // wide and moves in by 156.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (ImGui::GetContentRegionAvail().x - (240.0f + spacing)) / 2.0f);
  bool confirmed = false;
  // Covers OK alone, so Cancel still works during loading and while a pick is being opened.
  ImGui::BeginDisabled(selectedTemplateId.empty() || loading || opening);
  if (RecordedWidgets::button("OK", ImVec2(120.0f, 0.0f))) confirmed = true;
  ImGui::EndDisabled();
  ImGui::SameLine();
  const bool cancelled = RecordedWidgets::button("Cancel", ImVec2(120.0f, 0.0f));
  // A copy, so the call at the end does not depend on the member, which the callback may replace.
  // The chosen template is copied for the same reason: show clears the list.
  const std::function<void(const ProjectTemplate&)> action = confirmed ? onTemplateSelected : nullptr;
  ProjectTemplate chosen;
  bool found = false;
  if (confirmed) {
    // Takes the first match; built-ins come before the service's entries, so a built-in wins if an
    // id occurs twice.
    const auto match = std::find_if(templates.begin(), templates.end(),
                                    [this](const ProjectTemplate& entry) { return entry.id == selectedTemplateId; });
    if (match != templates.end()) {
      chosen = *match;
      found = true;
    }
  }
  // A pick the shell takes keeps the dialog open until the shell answers.
  const bool handedOver = found && action;
  // OK with no callback set, or with an id that is not in the list, closes just as Cancel does,
  // since no answer would ever come.
  if (cancelled || (confirmed && !handedOver)) {
    close();
    ImGui::CloseCurrentPopup();
  } else if (handedOver) {
    // Set before the callback runs, so that an answer given inside it is not overwritten here.
    opening = true;
    // Not reset by show, so an answer meant for pick 1 fails awaits(1) once pick 2 is being
    // opened.
    ++openingNumber;
    openingName = chosen.name;
    failure.clear();
  }
  calculateSize();
  ImGui::EndPopup();
  // Last: the shell may answer at once, or show this dialog again.
  if (handedOver) action(chosen);
}

}  // namespace Zorvane3D
