// The store itself: the singleton, the document slots and their loading, the
// id index, the GUID index and levels.
#include "engine/document/ZrvSourceFiles.h"

#include "engine/document/ZrvDocumentHost.h"
#include "engine/document/ZrvGuid.h"
#include "engine/document/ZrvXmlMigration.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/storage/XmlUtils.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Zorvane3D {

namespace {

using XmlTreeWalk::Step;

// Turns an exception thrown while parsing into an out-of-memory status, so callers have a single
// kind of failure to check, the parse result.
pugi::xml_parse_result parseText(pugi::xml_document& document, const std::string& text) {
  try {
    return document.load_buffer(text.data(), text.size(), pugi::parse_default);
  } catch (...) {
    pugi::xml_parse_result failed;
    failed.status = pugi::status_out_of_memory;
    return failed;
  }
}

bool parseDocument(pugi::xml_document& document, const std::string& text) {
  return static_cast<bool>(parseText(document, text));
}

bool isElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

// Erases `key` only while it still names this very element: an entry that
// meanwhile points elsewhere (a copy sharing the id) stays.
template <class Index, class Key>
void eraseIfSame(Index& index, const Key& key, pugi::xml_node node) {
  auto found = index.find(key);
  if (found != index.end() && found->second == node) index.erase(found);
}

}  // namespace

// The static shared pointer keeps the store alive until the process ends, even when no caller
// holds it.
std::shared_ptr<ZrvSourceFiles> ZrvSourceFiles::getInstance() {
  static std::shared_ptr<ZrvSourceFiles> instance = std::make_shared<ZrvSourceFiles>();
  return instance;
}

ZrvSourceFiles::ZrvSourceFiles() = default;

ZrvSourceFiles::~ZrvSourceFiles() {
  // A negative id means no frame tick was registered. Otherwise the tick has to go, or the host
  // would call into a destroyed store; the host itself may already be uninstalled.
  if (frameListenerId >= 0) {
    if (ZrvDocumentHost* host = ZrvDocumentHost::get()) host->removeFrameTick(frameListenerId);
  }
}

// ---- Documents ----

bool ZrvSourceFiles::addSourceFile(std::string name, std::string xmlText) {
  // A name already held is refused, unlike in updateSourceFile, which replaces it. The text is
  // parsed into a local document first, so a failure leaves no empty slot under the name.
  if (sourceFiles.count(name)) return false;
  pugi::xml_document parsed;
  if (!parseDocument(parsed, xmlText)) return false;
  return loadInto(name, sourceFiles[name], parsed);
}

bool ZrvSourceFiles::addSourceFile(std::string xmlText) { return addSourceFile(mainSourceName, std::move(xmlText)); }

bool ZrvSourceFiles::updateSourceFile(std::string name, std::string xmlText) {
  pugi::xml_document parsed;
  if (!parseDocument(parsed, xmlText)) return false;
  return replaceDocument(name, parsed);
}

bool ZrvSourceFiles::updateSourceFile(std::string xmlText) {
  return updateSourceFile(mainSourceName, std::move(xmlText));
}

// With the parsing already done nothing here reports failure, so the result is true. The caller's
// document is moved from and must not be read for its content afterwards.
bool ZrvSourceFiles::updateSourceDocument(pugi::xml_document&& parsed) {
  return replaceDocument(mainSourceName, parsed);
}

bool ZrvSourceFiles::replaceDocument(const std::string& name, pugi::xml_document& parsed) {
  auto held = sourceFiles.find(name);
  // An unknown name gets a new slot. For a held one the index entries go before the new content is
  // moved in, because forgetDocument reads the old nodes to find their document, and the move
  // frees them.
  if (held == sourceFiles.end()) return loadInto(name, sourceFiles[name], parsed);
  forgetDocument(name);
  return loadInto(name, held->second, parsed);
}

bool ZrvSourceFiles::loadInto(const std::string& name, pugi::xml_document& slot, pugi::xml_document& parsed) {
  // Moved, not parsed again: the slot keeps its address for holders of
  // getSourceFile().
  slot = std::move(parsed);
  ZrvXmlMigration::migrate(slot.child("Quillmoor3D"));
  // Ids are forced and so start again at 0 in document order: a root with one Level holding one
  // Cube gets 0, 1 and 2. GUIDs are not forced, so an element keeps its guidId across reloads.
  // Both passes follow the migration and so cover the tree it leaves.
  updateSourceXmlNodeIds(name, true);
  updateSourceXmlNodeGuids(name, false);
  return true;
}

bool ZrvSourceFiles::removeSourceFile(std::string name) {
  if (!sourceFiles.count(name)) return false;
  forgetDocument(name);
  sourceNodeListByIdMaps.erase(name);
  idHighWater.erase(name);
  // The main GUID index also takes the registrations of other documents, so it stays when main is
  // removed; forgetDocument has already taken out the entries of main itself.
  if (name != mainSourceName) sourceNodeListByGuidMaps.erase(name);
  sourceFiles.erase(name);
  return true;
}

bool ZrvSourceFiles::isSourceFileExists(std::string name) const { return sourceFiles.count(name) > 0; }

// The pointer survives the adding of other documents, since an unordered_map does not move its
// values when it grows. An unknown name gives nullptr and creates no slot.
pugi::xml_document* ZrvSourceFiles::getSourceFile(std::string name) {
  auto held = sourceFiles.find(name);
  return held == sourceFiles.end() ? nullptr : &held->second;
}

pugi::xml_document* ZrvSourceFiles::getMainSourceFile() { return getSourceFile(mainSourceName); }

std::vector<std::string> ZrvSourceFiles::getSourceFileNames() const {
  std::vector<std::string> names;
  names.reserve(sourceFiles.size());
  // The names come in the map's unspecified order; sort them where order matters.
  for (const auto& [name, document] : sourceFiles) names.push_back(name);
  return names;
}

void ZrvSourceFiles::clear() {
  sourceNodeListByIdMaps.clear();
  sourceNodeListByGuidMaps.clear();
  idHighWater.clear();
  sourceFiles.clear();
  // Makes each ZrvElementRef look its element up again; with the indexes empty it then resolves to
  // an empty node instead of a freed one.
  ++structureEpoch;
}

bool ZrvSourceFiles::isXmlSourceStringValid(std::string xmlText) {
  pugi::xml_document scratch;
  return parseDocument(scratch, xmlText);
}

std::optional<XmlParseFailure> ZrvSourceFiles::findParseFailure(const std::string& xmlText) {
  pugi::xml_document scratch;
  const pugi::xml_parse_result result = parseText(scratch, xmlText);
  if (result) return std::nullopt;
  return XmlParseFailure::of(result, xmlText);
}

void ZrvSourceFiles::forgetDocument(const std::string& name) {
  auto held = sourceFiles.find(name);
  if (held == sourceFiles.end()) return;
  const pugi::xml_node document = held->second;
  ++structureEpoch;
  if (auto ids = sourceNodeListByIdMaps.find(name); ids != sourceNodeListByIdMaps.end()) ids->second.clear();
  // Ids are kept per document and can be cleared whole, but a GUID index can mix documents, so
  // each entry is tested by its root. That reads the node, so this must run while the old tree
  // still exists.
  for (auto& [indexName, guids] : sourceNodeListByGuidMaps) {
    for (auto entry = guids.begin(); entry != guids.end();) {
      entry = entry->second.root() == document ? guids.erase(entry) : std::next(entry);
    }
  }
}

// Compares the node's root with each held document. A null node or one from a foreign document
// gives the empty name.
std::string ZrvSourceFiles::documentNameOf(pugi::xml_node node) const {
  const pugi::xml_node document = node.root();
  for (const auto& [name, held] : sourceFiles) {
    if (pugi::xml_node(held) == document) return name;
  }
  return {};
}

void ZrvSourceFiles::forgetSubtree(pugi::xml_node node) {
  if (!node) return;
  ++structureEpoch;
  IdIndex* ids = nullptr;
  // Uses the id index of the document that owns the node, where unregisterSubtree takes main's. A
  // node of no held document leaves the id indexes alone.
  if (auto found = sourceNodeListByIdMaps.find(documentNameOf(node)); found != sourceNodeListByIdMaps.end()) {
    ids = &found->second;
  }
  GuidIndex& guids = sourceNodeListByGuidMaps[mainSourceName];
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node element) {
    if (!isElement(element)) return Step::Over;
    if (ids && element.attribute("id")) eraseIfSame(*ids, element.attribute("id").as_int(-1), element);
    if (const char* guid = element.attribute("guidId").value(); *guid) eraseIfSame(guids, std::string(guid), element);
    return Step::Into;
  });
}

// ---- Id index ----

long long ZrvSourceFiles::nextFreeId(const std::string& name, pugi::xml_node node, bool force) {
  // Counted in long long so that INT_MAX + 1 can stand for a used-up range without overflowing.
  long long next = idHighWater[name];
  // The index may hold ids that were entered from outside the numbering passes. With a high-water
  // mark of 3 and ids 0 and 7 in the index, the next number is 8.
  for (const auto& [id, element] : sourceNodeListByIdMaps[name]) next = std::max(next, static_cast<long long>(id) + 1);
  if (!force) {
    // Without force the ids already in the subtree stay, and they may be in no index yet, so they
    // are counted too. A forced pass discards them and need not look.
    XmlTreeWalk::preOrder(node, [&](pugi::xml_node element) {
      if (!isElement(element)) return Step::Over;
      if (pugi::xml_attribute id = element.attribute("id")) {
        // Capping comes before the + 1: an id of 9999999999 counts as 2147483647 and makes next
        // 2147483648, which callers take as no number left.
        next = std::max(next, std::min(id.as_llong(-1), static_cast<long long>(INT_MAX)) + 1);
      }
      return Step::Into;
    });
  }
  return next;
}

void ZrvSourceFiles::updateSourceXmlNodeIds(std::string name, pugi::xml_node& node, bool force) {
  if (!node) return;
  IdIndex& index = sourceNodeListByIdMaps[name];
  // Numbers go on after the highest one in use rather than after the index
  // size, which repeats a live id once anything was unregistered.
  long long next = nextFreeId(name, node, force);
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node element) {
    if (!isElement(element)) return Step::Over;
    if (force) {
      // Has to come before the attribute is removed, as the old id is the key of the entry to
      // drop.
      if (pugi::xml_attribute old = element.attribute("id")) eraseIfSame(index, old.as_int(-1), element);
      element.remove_attribute("id");
    }
    // An element that already has an id, possible only without force, is passed over: it keeps the
    // number and gets no index entry here.
    if (!element.attribute("id")) {
      int id = 0;
      if (next <= INT_MAX) {
        id = static_cast<int>(next++);
      } else {
        while (index.count(id)) ++id;  // the number range is used up: take the lowest free one
      }
      element.append_attribute("id").set_value(id);
      index[id] = element;
    }
    return Step::Into;
  });
  // Kept even if the newest elements are removed later, so their numbers are not given out again
  // until a forced pass over the document resets the mark.
  idHighWater[name] = next;
}

void ZrvSourceFiles::updateSourceXmlNodeIds(std::string name, bool force) {
  pugi::xml_document* document = getSourceFile(name);
  if (!document || document->empty()) return;
  // Both must be reset for numbering to start at 0; a mark left at 50 would make the root 50.
  if (force) {
    sourceNodeListByIdMaps[name].clear();
    idHighWater[name] = 0;
  }
  pugi::xml_node root = document->first_child();
  updateSourceXmlNodeIds(name, root, force);
}

void ZrvSourceFiles::updateSourceXmlNodeIds(bool force) { updateSourceXmlNodeIds(mainSourceName, force); }

int ZrvSourceFiles::takeNewId() {
  // The null node and force skip the subtree scan, leaving the high-water mark and the index to
  // decide.
  const long long next = nextFreeId(mainSourceName, pugi::xml_node(), true);
  if (next > INT_MAX) throw std::runtime_error("No element id is left");
  // The mark moves at once, so two calls in a row give different ids even if the first was never
  // put in the index.
  idHighWater[mainSourceName] = next + 1;
  return static_cast<int>(next);
}

void ZrvSourceFiles::assignNewIds(pugi::xml_node node) {
  IdIndex& index = sourceNodeListByIdMaps[mainSourceName];
  // One look at the index for the whole subtree, then consecutive numbers.
  long long& next = idHighWater[mainSourceName];
  // next refers to the stored mark itself, so the mark advances with each number. If the range
  // runs out midway and this throws, the numbers already given stay taken, and the elements before
  // that point keep their new ids.
  next = nextFreeId(mainSourceName, pugi::xml_node(), true);
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node element) {
    if (!isElement(element)) return Step::Over;
    if (next > INT_MAX) throw std::runtime_error("No element id is left");
    const int id = static_cast<int>(next++);
    setAttribute(element, "id", id);
    index[id] = element;
    return Step::Into;
  });
}

pugi::xml_node ZrvSourceFiles::getXmlNodeByIdAndName(std::string name, int id) {
  // Uses find, not the subscript, so asking for an unknown document does not create an index for
  // it; getSourceNodeListByIdMap does create one.
  auto index = sourceNodeListByIdMaps.find(name);
  if (index == sourceNodeListByIdMaps.end()) return {};
  auto found = index->second.find(id);
  return found == index->second.end() ? pugi::xml_node() : found->second;
}

pugi::xml_node ZrvSourceFiles::getXmlNodeById(int id) { return getXmlNodeByIdAndName(mainSourceName, id); }

ZrvSourceFiles::IdIndex& ZrvSourceFiles::getSourceNodeListByIdMap(std::string name) {
  return sourceNodeListByIdMaps[name];
}

ZrvSourceFiles::IdIndex& ZrvSourceFiles::getSourceNodeListByIdMap() { return getSourceNodeListByIdMap(mainSourceName); }

void ZrvSourceFiles::unregisterSubtree(pugi::xml_node node) {
  // The caller is about to remove the subtree: Lua values must stop trusting
  // their handles.
  ++structureEpoch;
  // Both indexes are main's, whichever document the node is in. The walk reads attributes, so the
  // subtree must still be in place.
  IdIndex& ids = sourceNodeListByIdMaps[mainSourceName];
  GuidIndex& guids = sourceNodeListByGuidMaps[mainSourceName];
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node element) {
    if (!isElement(element)) return Step::Over;
    // The root keeps its entry under 0.
    if (const int id = element.attribute("id").as_int(-1); id > 0) eraseIfSame(ids, id, element);
    if (const char* guid = element.attribute("guidId").value(); *guid) eraseIfSame(guids, std::string(guid), element);
    return Step::Into;
  });
}

// ---- GUID index ----

void ZrvSourceFiles::updateNodeGuid(pugi::xml_node& node, bool force) {
  if (!isElement(node)) return;
  GuidIndex& index = sourceNodeListByGuidMaps[mainSourceName];
  if (force) {
    // Removed and appended again, so a forced guidId ends up as the last attribute.
    node.remove_attribute("guidId");
    const std::string guid = ZrvGuid::generate();
    node.append_attribute("guidId").set_value(guid.c_str());
    index[guid] = node;
  } else if (!node.attribute("guidId")) {
    // Without a guidId, a non-empty guid value is carried over: guid="k1" becomes guidId="k1" and
    // is indexed as k1. Only when that is absent or empty is a new one generated.
    const char* legacy = node.attribute("guid").value();
    const std::string guid = *legacy ? std::string(legacy) : ZrvGuid::generate();
    node.append_attribute("guidId").set_value(guid.c_str());
    index[guid] = node;
  } else {
    // The element keeps its GUID and is registered again. If two elements share one, the later
    // registered takes the entry.
    index[node.attribute("guidId").value()] = node;
  }
  // Dropped in all three cases, so a node leaves here with guidId only.
  node.remove_attribute("guid");
}

// The name is ignored, since updateNodeGuid registers in the main index whatever the document.
void ZrvSourceFiles::updateSourceXmlNodeGuids(std::string, pugi::xml_node& node, bool force) {
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node element) {
    if (!isElement(element)) return Step::Over;
    updateNodeGuid(element, force);
    return Step::Into;
  });
}

void ZrvSourceFiles::updateSourceXmlNodeGuids(std::string name, bool force) {
  pugi::xml_document* document = getSourceFile(name);
  if (!document || document->empty()) return;
  // For main this rebuilds the index from the tree, so after a forced pass the replaced GUIDs can
  // no longer be found.
  sourceNodeListByGuidMaps[name].clear();
  pugi::xml_node root = document->first_child();
  updateSourceXmlNodeGuids(name, root, force);
}

void ZrvSourceFiles::updateSourceXmlNodeGuids(bool force) { updateSourceXmlNodeGuids(mainSourceName, force); }

pugi::xml_node ZrvSourceFiles::getXmlNodeByGuid(const std::string& guid) const {
  auto index = sourceNodeListByGuidMaps.find(mainSourceName);
  if (index == sourceNodeListByGuidMaps.end()) return {};
  auto found = index->second.find(guid);
  return found == index->second.end() ? pugi::xml_node() : found->second;
}

// ---- Levels ----

pugi::xml_node ZrvSourceFiles::addLevelToXmlSource(std::string name, std::string levelName) {
  pugi::xml_document* document = getSourceFile(name);
  pugi::xml_node root = document ? document->first_child() : pugi::xml_node();
  pugi::xml_node level;
  if (root) {
    level = root.append_child("Level");
    // Marks a pending edit only when the element was really added.
    if (level) mark();
    XmlUtils::setAttribute(level, "name", levelName);
    mark();
  }
  // Neither pass is forced, so ids and GUIDs already present stay as they are. They run without a
  // root too, and the empty level is then returned.
  updateSourceXmlNodeIds(mainSourceName, false);
  updateSourceXmlNodeGuids(mainSourceName, false);
  return level;
}

pugi::xml_node ZrvSourceFiles::addLevelToXmlSource(std::string levelName) {
  return addLevelToXmlSource(mainSourceName, std::move(levelName));
}

}  // namespace Zorvane3D
