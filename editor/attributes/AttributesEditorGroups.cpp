// The panel's attribute list: visibility, search, groups in the schema's
// order, and the rows of each group.
#include "editor/attributes/AttributesEditor.h"

#include "editor/attributes/AttributeRendererBase.h"
#include "editor/attributes/CaptionLines.h"
#include "editor/attributes/NumberInput.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/script/ScriptParser.h"

#include <imgui.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Zorvane3D {

namespace {

const ImVec4 kCaptionColour(0.0f, 1.0f, 1.0f, 1.0f);
// Up to this many attributes named after their group share one row.
constexpr std::size_t kMaxSharedRow = 3;
// A caption takes at most this share of its row; a longer one wraps, so
// the input keeps room and no caption is cut off.
constexpr float kMaxCaptionShare = 0.5f;

std::string lower(std::string_view text) { return AttributeRendererBase::toLowerCase(std::string(text)); }

CodeSchema* schemaOf(Zorvane3DEngine* engine) {
  if (!engine) return nullptr;
  const std::shared_ptr<ScriptParser> parser = engine->getScriptParser();
  return parser ? parser->getCodeSchema().get() : nullptr;
}

// "1" and "true" are one value, "", "0" and "false" another.
std::string_view normalisedFlag(std::string_view text) {
  if (text == "1" || text == "true") return "1";
  if (text.empty() || text == "0" || text == "false") return "0";
  return text;
}

std::string captionOf(const pugi::xml_node& schemaAttribute) {
  const std::string caption = schemaAttribute.attribute("en_caption").value();
  return caption.empty() ? schemaAttribute.attribute("name").value() : caption;
}

float captionWidth(const std::string& caption) { return ImGui::CalcTextSize(caption.c_str()).x; }

// The caption of `attribute`, in lines no wider than `width`, recorded
// whole for agents and tests.
void drawCaption(const pugi::xml_node& attribute, const std::string& caption, float width) {
  std::string drawn;
  for (const std::string& line : captionLines(caption, width, captionWidth)) {
    if (!drawn.empty()) drawn += '\n';
    drawn += line;
  }
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, kCaptionColour);
  RecordedWidgets::textItem((std::string("##caption_") + attribute.attribute("name").value()).c_str(), drawn, caption);
  ImGui::PopStyleColor();
}

// What a field under a group's header is called: its caption, after the
// group's name unless the caption already begins with it ("Position X").
std::string groupedFieldName(const std::string& group, const std::string& shown) {
  return lower(shown).starts_with(lower(group)) ? shown : group + " " + shown;
}

// The widest a caption of a row of `available` pixels may be.
float captionRoom(float available) { return std::max(1.0f, available * kMaxCaptionShare); }

// A label between separator lines, as later ImGui versions draw it.
void separatorText(const std::string& label) {
  constexpr float kIndent = 20.0f;
  constexpr float kLineWidth = 3.0f;
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float left = ImGui::GetCursorScreenPos().x;
  const float right = left + ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kIndent);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label.c_str());
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const float middle = (min.y + max.y) * 0.5f;
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Separator);
  list->AddLine(ImVec2(left, middle), ImVec2(min.x - gap, middle), colour, kLineWidth);
  if (right > max.x + gap) list->AddLine(ImVec2(max.x + gap, middle), ImVec2(right, middle), colour, kLineWidth);
}

}  // namespace

bool AttributesEditor::isAttributeVisible(const pugi::xml_node& schemaAttribute) const {
  if (schemaAttribute.attribute("hidden").as_bool()) return false;
  const std::string_view condition = schemaAttribute.attribute("showWhen").value();
  const std::size_t equals = condition.find('=');
  if (equals == std::string_view::npos) return true;
  const std::string key(condition.substr(0, equals));
  const std::string_view expected = condition.substr(equals + 1);
  return normalisedFlag(xmlNode.attribute(key.c_str()).value()) == normalisedFlag(expected);
}

bool AttributesEditor::matchesSearch(const pugi::xml_node& schemaAttribute, const std::string& group,
                                     const std::string& search) {
  if (search.empty()) return true;
  return lower(group).find(search) != std::string::npos ||
         lower(schemaAttribute.attribute("name").value()).find(search) != std::string::npos ||
         lower(schemaAttribute.attribute("en_caption").value()).find(search) != std::string::npos;
}

std::string AttributesEditor::stripPrefixIgnoreCase(const std::string& text, const std::string& fallback,
                                                    const std::string& prefix) {
  if (text.size() > prefix.size() && lower(text).starts_with(lower(prefix))) return text.substr(prefix.size());
  return fallback;
}

std::vector<AttributesEditor::AttributeGroup> AttributesEditor::groupAttributes(const std::string& search) const {
  std::vector<AttributeGroup> groups;
  CodeSchema* schema = schemaOf(context.engine);
  const std::string command = xmlNode.name();
  if (!schema || command.empty()) return groups;
  std::unordered_map<std::string, std::size_t> indexOf;
  for (const pugi::xml_node& attribute : schema->getAttributes(command, "")) {
    if (!isAttributeVisible(attribute)) continue;
    std::string group = attribute.attribute("group").value();
    if (group.empty()) group = "Other";
    if (!matchesSearch(attribute, group, search)) continue;
    const auto [entry, added] = indexOf.try_emplace(group, groups.size());
    if (added) groups.push_back({group, schema->isAttributeGroupDefaultOpen(group), {}});
    groups[entry->second].attributes.push_back(attribute);
  }
  // Listed groups by their place in the schema's list; the others just
  // before "Other", or after every listed group when "Other" is not listed.
  const int other = schema->getAttributeGroupPriority("Other");
  const int unlisted = other >= 0 ? 2 * other - 1 : INT_MAX;
  std::vector<std::pair<int, AttributeGroup>> ranked;
  ranked.reserve(groups.size());
  for (AttributeGroup& group : groups) {
    const int priority = schema->getAttributeGroupPriority(group.name);
    ranked.emplace_back(priority >= 0 ? 2 * priority : unlisted, std::move(group));
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  groups.clear();
  for (auto& [rank, group] : ranked) groups.push_back(std::move(group));
  return groups;
}

void AttributesEditor::renderAllAttributesGrouped(const std::string& search) {
  if (!xmlNode || *xmlNode.name() == '\0') return;
  // By GUID, which a reload keeps while ids are numbered afresh: a field
  // being typed in stays ImGui's active item through an agent's edit.
  const char* guid = xmlNode.attribute("guidId").value();
  if (*guid != '\0') {
    ImGui::PushID(guid);
  } else {
    ImGui::PushID(xmlNode.attribute("id").as_int(0));
  }
  for (const AttributeGroup& group : groupAttributes(search)) {
    if (!search.empty()) {
      separatorText(group.name);
      renderGroup(group.name, group.attributes);
    } else if (RecordedWidgets::collapsingHeader(group.name.c_str(),
                                                 group.defaultOpen ? ImGuiTreeNodeFlags_DefaultOpen : 0)) {
      renderGroup(group.name, group.attributes);
    }
  }
  ImGui::PopID();
}

void AttributesEditor::splitByPrefix(const std::string& group, const std::vector<pugi::xml_node>& attributes,
                                     std::vector<pugi::xml_node>& prefixed, std::vector<pugi::xml_node>& table) {
  const std::string g = lower(group);
  const bool axes = g == "position" || g == "rotation" || g == "scale";
  for (const pugi::xml_node& attribute : attributes) {
    const std::string n = lower(attribute.attribute("name").value());
    const bool axis = axes && (n == "x" || n == "y" || n == "z");
    const bool named = (axis || n.starts_with(g)) && !attribute.attribute("newLine").as_bool();
    (named ? prefixed : table).push_back(attribute);
  }
}

void AttributesEditor::renderGroup(const std::string& group, const std::vector<pugi::xml_node>& attributes) {
  if (attributes.empty()) return;
  std::vector<pugi::xml_node> prefixed;
  std::vector<pugi::xml_node> table;
  splitByPrefix(group, attributes, prefixed, table);
  renderPrefixMatchedAttributes(group, prefixed);
  if (table.empty()) return;
  // The caption column is as wide as the widest caption, up to its share
  // of the row; the input takes the rest.
  const float room = captionRoom(ImGui::GetContentRegionAvail().x);
  float widest = 0.0f;
  for (const pugi::xml_node& attribute : table) widest = std::max(widest, captionWidth(captionOf(attribute)));
  const float captions = std::min(widest, room);
  if (!ImGui::BeginTable(("table_nonprefix_" + group).c_str(), 2,
                         ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_NoSavedSettings, ImVec2(0.0f, 0.0f))) {
    return;
  }
  ImGui::TableSetupColumn("caption", ImGuiTableColumnFlags_WidthFixed, captions);
  ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
  // A "text" string gets a line of its own below the table, as wide as the
  // panel.
  std::vector<pugi::xml_node> ownLines;
  for (const pugi::xml_node& attribute : table) {
    if (std::string_view(attribute.attribute("name").value()) == "text" &&
        std::string_view(attribute.attribute("type").value()) == "string") {
      ownLines.push_back(attribute);
      continue;
    }
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    drawCaption(attribute, captionOf(attribute), captions);
    ImGui::TableSetColumnIndex(1);
    renderAttributeInTable(attribute, captionOf(attribute));
  }
  ImGui::EndTable();
  for (const pugi::xml_node& attribute : ownLines) {
    drawCaption(attribute, captionOf(attribute), captionRoom(ImGui::GetContentRegionAvail().x));
    ImGui::SameLine(0.0f, -1.0f);
    renderAttributeInTable(attribute, captionOf(attribute));
  }
}

void AttributesEditor::renderPrefixMatchedAttributes(const std::string& group,
                                                     const std::vector<pugi::xml_node>& attributes) {
  const std::size_t count = attributes.size();
  // A column holds a caption and a field of eight characters: a narrow
  // panel puts fewer of them on a row.
  const ImGuiStyle& style = ImGui::GetStyle();
  float caption = 0.0f;
  for (const pugi::xml_node& attribute : attributes) {
    const std::string shown = stripPrefixIgnoreCase(attribute.attribute("name").value(), captionOf(attribute), group);
    caption = std::max(caption, ImGui::CalcTextSize(shown.c_str()).x);
  }
  const float column = caption + style.ItemSpacing.x + NumberInput::fieldWidth() + 2.0f * style.CellPadding.x;
  const float available = ImGui::GetContentRegionAvail().x;
  const std::size_t fitting = std::max<std::size_t>(1, static_cast<std::size_t>(available / column));
  const std::size_t perRow = count <= kMaxSharedRow ? std::min(count, fitting) : 1;
  for (std::size_t start = 0; start < count;) {
    const std::size_t columns = std::min(perRow, count - start);
    const std::string id = "table_prefix_" + group + std::to_string(start);
    // Stretched columns share the width the borders and padding leave, so
    // the last one is as wide as the others.
    if (ImGui::BeginTable(id.c_str(), static_cast<int>(columns),
                          ImGuiTableFlags_SizingStretchSame | ImGuiTableFlags_BordersInnerV |
                              ImGuiTableFlags_NoSavedSettings,
                          ImVec2(0.0f, 0.0f))) {
      for (std::size_t i = 0; i < columns; ++i) {
        ImGui::TableSetupColumn(("col" + std::to_string(i)).c_str(), ImGuiTableColumnFlags_WidthStretch, 1.0f);
      }
      ImGui::TableNextRow();
      for (std::size_t i = 0; i < columns; ++i) {
        const pugi::xml_node& attribute = attributes[start + i];
        ImGui::TableSetColumnIndex(static_cast<int>(i));
        const std::string shown =
            stripPrefixIgnoreCase(attribute.attribute("name").value(), captionOf(attribute), group);
        drawCaption(attribute, shown, captionRoom(ImGui::GetContentRegionAvail().x));
        ImGui::SameLine(0.0f, -1.0f);
        renderAttributeInTable(attribute, groupedFieldName(group, shown));
      }
      ImGui::EndTable();
    }
    start += columns;
  }
}

}  // namespace Zorvane3D
