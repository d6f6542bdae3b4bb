#pragma once

#include "engine/document/ZrvXmlHistory.h"
#include "utils/storage/SaveOutcome.h"
#include "utils/storage/XmlParseFailure.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct lua_State;

namespace Zorvane3D {

// The one store of the project's game documents in a process. It holds named
// XML documents ("main" is the game document, root `Quillmoor3D`), numbers
// their elements (`id`) and gives them GUIDs (`guidId`) on every load, keeps
// an index by id per document and one by GUID, offers the edit operations
// that feed the undo history and the autosave, and derives export text,
// automatic names and GUID carry-over. Main thread only, except the first
// getInstance().
//
// Index entries are handles into the documents. The store drops the entries
// of an element it removes or a document it reparses or erases, so a lookup
// never hands out a handle into freed memory; code that removes elements
// behind the store's back must call unregisterSubtree first.
class ZrvSourceFiles : public std::enable_shared_from_this<ZrvSourceFiles> {
 public:
  using IdIndex = std::unordered_map<int, pugi::xml_node>;
  using GuidIndex = std::unordered_map<std::string, pugi::xml_node>;

  // The project an autosave was made for, as the editor names it.
  struct AutoSaveOwner {
    std::string projectName;
    std::string resourceId;
    std::string localFolder;
    std::string resourceType;
  };
  struct AutoSaveSnapshot {
    std::string xml;
    std::string projectName;
    std::string resourceId;
    std::string localFolder;
    std::string resourceType;
    std::int64_t timestamp = 0;
  };

  static constexpr double kSettleSeconds = 0.5;

  // The process's store, created on first call (thread-safe).
  static std::shared_ptr<ZrvSourceFiles> getInstance();

  ZrvSourceFiles();
  ~ZrvSourceFiles();
  ZrvSourceFiles(const ZrvSourceFiles&) = delete;
  ZrvSourceFiles& operator=(const ZrvSourceFiles&) = delete;

  // Documents. Loading parses with pugixml's default options, migrates,
  // renumbers every id from 0 and gives GUIDs; text that does not parse
  // changes nothing.
  bool addSourceFile(std::string name, std::string xmlText);
  bool addSourceFile(std::string xmlText);
  bool updateSourceFile(std::string name, std::string xmlText);
  bool updateSourceFile(std::string xmlText);
  // Takes over a document already parsed as the main document, as loading
  // its text would, without writing and parsing it again.
  bool updateSourceDocument(pugi::xml_document&& parsed);
  bool removeSourceFile(std::string name);
  bool isSourceFileExists(std::string name) const;
  // Valid until the document is erased; replacing its content keeps it.
  pugi::xml_document* getSourceFile(std::string name);
  pugi::xml_document* getMainSourceFile();
  std::vector<std::string> getSourceFileNames() const;
  void clear();
  static bool isXmlSourceStringValid(std::string xmlText);
  // Where and why loading `xmlText` would fail to parse it; nothing when it
  // parses. What the user is told of a document that does not load.
  static std::optional<XmlParseFailure> findParseFailure(const std::string& xmlText);

  // Id index. A numbering pass gives id-less elements (every element when
  // forced) the next free numbers.
  void updateSourceXmlNodeIds(std::string name, pugi::xml_node& node, bool force);
  void updateSourceXmlNodeIds(std::string name, bool force);
  void updateSourceXmlNodeIds(bool force);
  pugi::xml_node getXmlNodeByIdAndName(std::string name, int id);
  pugi::xml_node getXmlNodeById(int id);
  IdIndex& getSourceNodeListByIdMap(std::string name);
  IdIndex& getSourceNodeListByIdMap();
  // The id source of new elements of the main document: past every id the
  // store handed out, saw on load or has in its index (the engine's
  // registerXmlNode fills it too), so a new element never takes a live id.
  // The process counter (Zorvane3DUtils::getNextId) names OGRE and ImGui
  // objects and knows nothing of these numbers.
  int takeNewId();
  // Gives `node` and each element below it, in document order, a new id
  // from takeNewId (through setAttribute, so the edit is recorded) and puts
  // it in the main document's index. Walked without recursion.
  void assignNewIds(pugi::xml_node node);
  // Takes the element and its descendants out of the main document's
  // indexes; call before removing them from the tree by other means than
  // the store's own removeChild.
  void unregisterSubtree(pugi::xml_node node);

  // GUID index. Registration always goes into the main document's index.
  void updateNodeGuid(pugi::xml_node& node, bool force);
  void updateSourceXmlNodeGuids(std::string name, pugi::xml_node& node, bool force);
  void updateSourceXmlNodeGuids(std::string name, bool force);
  void updateSourceXmlNodeGuids(bool force);
  pugi::xml_node getXmlNodeByGuid(const std::string& guid) const;

  // Appends a numbered `Level` named `levelName` to the document's root;
  // the new element (empty when the document has no root).
  pugi::xml_node addLevelToXmlSource(std::string name, std::string levelName);
  pugi::xml_node addLevelToXmlSource(std::string levelName);

  // Registers the global "getXmlNodeById" (read-only element values).
  void initLua(lua_State* lua);
  // Moves on whenever elements may leave the documents (removed, about to be
  // removed, reloaded, erased): element values handed to Lua check it before
  // they touch their element.
  std::uint64_t getStructureEpoch() const { return structureEpoch; }

  // Edit operations: each changes the tree and marks a pending history edit
  // when the change happened.
  void setAttribute(pugi::xml_node& node, const char* name, const char* value);
  void setAttribute(pugi::xml_node& node, const char* name, const std::string& value);
  void setAttribute(pugi::xml_node& node, const char* name, int value);
  void setAttribute(pugi::xml_node& node, const char* name, float value);
  void setAttribute(pugi::xml_node& node, const char* name, double value);
  void setAttribute(pugi::xml_node& node, const char* name, bool value);
  void removeAttribute(pugi::xml_node& node, const char* name);
  pugi::xml_node appendChild(pugi::xml_node& parent, const char* name);
  void removeChild(pugi::xml_node& parent, pugi::xml_node& child);
  pugi::xml_node appendMove(pugi::xml_node& parent, pugi::xml_node& node);
  pugi::xml_node prependMove(pugi::xml_node& parent, pugi::xml_node& node);
  pugi::xml_node insertMoveAfter(pugi::xml_node& parent, pugi::xml_node& node, const pugi::xml_node& sibling);
  // Copies get new GUIDs and keep the source's ids.
  pugi::xml_node appendCopy(pugi::xml_node& parent, const pugi::xml_node& source);
  pugi::xml_node insertCopyAfter(pugi::xml_node& parent, const pugi::xml_node& source, const pugi::xml_node& sibling);

  // History driving: pending edits become one undo step once they have
  // settled for half a second (checked every frame), when the outermost
  // edit group closes, when flushed, or before an undo.
  void notifyChanged();
  // A change still being made (a field being typed into) keeps the pending
  // edit from settling: each call holds it through the next frame tick, so
  // it lapses by itself once the calls stop. releaseHeldEdit lets the
  // pending edit become its step at the next tick (the field was committed).
  void holdPendingEdit();
  void releaseHeldEdit();
  // Whether a field holds the pending edit now.
  bool isEditHeld() const;
  // A whole new text made from the live document while a field holds its
  // edit: the text of that change alone over the last step (to be loaded
  // and committed as its step), with the held edit set aside in `held` by
  // GUID; the text itself, `held` empty, while no edit is held.
  std::string setAsideHeldEdit(const std::string& xmlText, std::vector<XmlMerge::UserOp>& held);
  // The set-aside edit over the document loaded since, pending and held
  // again: once the field is committed it is one step, on top. Returns why
  // a part of it could not be laid (its element is gone), else empty.
  std::string layHeldEditOver(const std::vector<XmlMerge::UserOp>& held);
  void beginEditGroup();
  void endEditGroup();
  void flushHistory();
  void commitPendingChange();
  void commitFullLoad();
  void commitLiveState(bool saveOnSeed);
  void onFrameTick();
  void setHistoryEnabled(bool enabled);
  void resetHistory();
  void clearHistoryState();
  bool canUndo() const;
  bool canRedo() const;
  bool undo();
  bool redo();
  void applyHistoryXml(const std::string& xmlText);
  void setOnSnapshotApplied(std::function<void(const std::string&)> callback);
  static double nowSeconds();
  // The clock of edit marks and the settle check (steady seconds by default).
  void setClock(std::function<double()> clock);

  bool isHistoryEnabled() const { return historyEnabled; }
  bool isPendingEdit() const { return pendingEdit; }
  bool isApplyingSnapshot() const { return applyingSnapshot; }
  int getEditGroupDepth() const { return editGroupDepth; }
  const ZrvXmlHistory& getHistory() const { return history; }

  // Autosave in the key-value store.
  void setAutoSaveEnabled(bool enabled);
  bool isAutoSaveEnabled() const { return autoSaveEnabled; }
  void setAutoSaveOwner(const AutoSaveOwner& owner);
  // Runs once, before the next committed change is autosaved (whether or
  // not autosave is on): the editor sets an offered crash copy aside there
  // before anything is written over it.
  void setBeforeNextAutoSave(std::function<void()> action);
  // Each write says where the document was kept, or what could not be
  // written and why (and "auto-save is off" while it is).
  SaveOutcome saveAutoBackup();
  // The same with a text of the editor's own in place of the document (the
  // Source tab's, not yet loaded), for the same project.
  SaveOutcome saveAutoBackupText(const std::string& xmlText);
  // Writes the current document as the autosave even while autosave is
  // off (a relaunch keeps unsaved work this way).
  SaveOutcome writeAutoBackupNow();
  // How many autosaves this process has written: a save started at count
  // N covers the autosave only while the count is still N.
  std::uint64_t autoSaveWrites() const { return autoSaveWriteCount; }
  // Deletes the autosave (never the copy set aside) when no autosave was
  // written since `writes`.
  void clearAutoBackupCoveredBy(std::uint64_t writes);
  static std::string compressXml(const std::string& xmlText);
  static std::string decompressXml(const std::string& bytes);
  std::optional<AutoSaveSnapshot> loadAutoBackup() const;
  // The autosave in storage while the one there is from this process's
  // write number `write` or a later one (0 takes one from before this
  // process too), whole: it reads back, parses and tells its time. A write
  // that failed leaves the older one standing, and this finds it.
  std::optional<AutoSaveSnapshot> loadAutoBackupWrittenSince(std::uint64_t write) const;
  // The autosave's document file, where the store keeps it.
  static std::string autoBackupFile();
  std::optional<AutoSaveSnapshot> loadDismissedAutoBackup() const;
  static std::optional<AutoSaveSnapshot> loadSnapshotFromKeys(const char* xmlKey, const char* metaKey);
  bool autoBackupExists();
  bool hasDismissedAutoBackup() const;
  void dismissAutoBackup();
  void clearAutoBackup();
  static std::int64_t nowUnixSeconds();

  // Export text, automatic names and GUID carry-over.
  std::string getSourceFileString(std::string name, bool withIds, bool withGuids);
  std::string getMainSourceFileString(bool withIds, bool withGuids);
  static void removeAttributesByName(pugi::xml_node& node, const std::string& attributeName);
  std::string getNextAutoName(const std::string& baseName);
  std::string carryCurrentGuidsInto(const std::string& xmlText);
  void regenerateProjectGuid();
  void regenerateSubtreeGuids(pugi::xml_node& node);

 private:
  // A parsed document takes the place of the one under `name`, or a new slot.
  bool replaceDocument(const std::string& name, pugi::xml_document& parsed);
  bool loadInto(const std::string& name, pugi::xml_document& slot, pugi::xml_document& parsed);
  // Drops every index entry that points into the document or subtree.
  void forgetDocument(const std::string& name);
  void forgetSubtree(pugi::xml_node node);
  std::string documentNameOf(pugi::xml_node node) const;
  long long nextFreeId(const std::string& name, pugi::xml_node node, bool force);
  void mark();
  bool deliverSnapshot(const std::string& xmlText, const char* operation);
  static void findMaxNumberForBaseName(pugi::xml_node element, const std::string& lowerBase, long long& maximum);

  std::string mainSourceName = "main";
  std::unordered_map<std::string, pugi::xml_document> sourceFiles;
  std::unordered_map<std::string, IdIndex> sourceNodeListByIdMaps;
  std::unordered_map<std::string, GuidIndex> sourceNodeListByGuidMaps;
  std::function<void(const std::string&)> onSnapshotApplied;
  ZrvXmlHistory history;
  double lastEditTime = 0;
  int frameListenerId = -1;
  int editGroupDepth = 0;
  bool historyEnabled = false;
  bool pendingEdit = false;
  bool applyingSnapshot = false;
  // Frame ticks seen, and the last tick through which a pending edit is held.
  std::uint64_t frameTicks = 0;
  std::uint64_t heldThroughTick = 0;
  SaveOutcome writeAutoBackup();
  SaveOutcome writeAutoBackupOf(const std::string& xmlText);

  bool autoSaveEnabled = false;
  AutoSaveOwner autoSaveOwner;
  std::function<void()> beforeNextAutoSave;
  std::uint64_t autoSaveWriteCount = 0;
  // The write number of the document in storage: 0 for one from before
  // this process, none once this process has removed or moved it.
  std::optional<std::uint64_t> storedAutoSaveWrite = 0;
  // Per document, one past the highest id handed out or seen, so a new id
  // never repeats a live one after elements were removed.
  std::unordered_map<std::string, long long> idHighWater;
  std::uint64_t structureEpoch = 0;
  std::function<double()> clock = &ZrvSourceFiles::nowSeconds;
};

}  // namespace Zorvane3D
