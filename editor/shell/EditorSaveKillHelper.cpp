// The save-kill helper of the editor's own saves: "autosave" (the document
// store's autosave of the open game) and "settings" (the editor settings
// document). Same usage and output as the storage library's helper.
#include "editor/shell/EditorSettings.h"
#include "engine/document/ZrvSourceFiles.h"
#include "utils/storage/DataPersist.h"
#include "utils/storage/SaveKillHelperMain.h"

#include <pugixml.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* settingsKey = "killTarget";

// The payload as the value of one variable of a game, autosaved.
bool autosave(const std::string& text) {
  pugi::xml_document game;
  pugi::xml_node root = game.append_child("Quillmoor3D");
  root.append_attribute("name") = "kill";
  pugi::xml_node variable = root.append_child("Var");
  variable.append_attribute("name") = "payload";
  variable.append_attribute("value") = text.c_str();
  std::ostringstream xml;
  game.save(xml, "", pugi::format_raw);
  const std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  store->setHistoryEnabled(true);
  store->setAutoSaveEnabled(true);
  if (!store->updateSourceFile(xml.str())) return false;
  store->resetHistory();
  // The game is in the store: what follows is the autosave itself.
  saveKillSay("saving");
  store->saveAutoBackup();
  return true;
}

bool readAutosave(std::string& text) {
  const auto snapshot = ZrvSourceFiles::getInstance()->loadAutoBackup();
  if (!snapshot) return false;
  pugi::xml_document game;
  // A torn autosave does not decompress or parse: it reads as no payload.
  if (!game.load_string(snapshot->xml.c_str())) return true;
  text = game.select_node("//Var").node().attribute("value").value();
  return true;
}

const std::vector<SaveKillKind> kinds{
    {"autosave", [] { return (DataPersist::getPersistDirectory() / "zrvAutoSave" / "xml").string(); }, autosave,
     readAutosave, false},
    {"settings", [] { return (DataPersist::getPersistDirectory() / "zrvEditor" / "settings").string(); },
     [](const std::string& text) {
       EditorSettings::getInstance().setString(settingsKey, text);
       return true;
     },
     [](std::string& text) {
       text = EditorSettings::getInstance().getString(settingsKey, "");
       return !text.empty();
     }},
};

}  // namespace

int main(int argc, char** argv) { return runSaveKillHelper(argc, argv, kinds); }
