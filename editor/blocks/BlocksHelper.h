#pragma once

#include <OgrePrerequisites.h>
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace Zorvane3D {

class Block;
class BlockEditHost;
class CodeSchema;
class ScriptParser;
class ZrvBase3D;
class ZrvSourceFiles;

// The document edits behind blocks, the context menu and the gizmo: adding
// a command with its schema defaults, deleting in place or by a full
// reload, duplicating beside the original, inserting a shader text once;
// and the small queries the shell, the context menu and the tree ask (the
// parent of a new object, offsets by direction, model categories, free
// placement, colour text); copies along the gizmo's copy arrows. Every
// document change goes through the store;
// everything that touches the running game, the selection or rendering goes
// through the callbacks the editor shell installs (an unset one is
// skipped). New elements are numbered by the store (`assignNewIds`), never
// by the process counter. The root UI element owns the one instance and is
// its host. Main thread only.
class BlocksHelper : public std::enable_shared_from_this<BlocksHelper> {
 public:
  using ShowErrorCallback = std::function<void(const std::string&)>;
  using RegisterXmlNodeCallback = std::function<void(pugi::xml_node&)>;
  using RunPartialSourceCallback = std::function<void(pugi::xml_node&, pugi::xml_node&)>;
  using Convert2DTo3DCallback = std::function<Ogre::Vector3(ImVec2)>;
  using GetSourceXmlCallback = std::function<pugi::xml_document*()>;
  using GetCurLevelCallback = std::function<std::string()>;
  using SetLevelCallback = std::function<void(const std::string&)>;
  // (play, completion, drop report): the completion runs when the reload
  // has loaded, the drop report when it ended any other way.
  using UpdateScriptCallback = std::function<void(bool, std::function<void()>, std::function<void()>)>;
  using VoidCallback = std::function<void()>;
  using SetXmlSourceStringCallback = std::function<void(const std::string&)>;
  using StopRenderingCallback = std::function<void(bool)>;
  using GetSelectedObjectCallback = std::function<void*()>;
  using GetSceneCenterScreenPosCallback = std::function<ImVec2()>;

  BlocksHelper() = default;
  BlocksHelper(const BlocksHelper&) = delete;
  BlocksHelper& operator=(const BlocksHelper&) = delete;

  void setSourceFiles(std::shared_ptr<ZrvSourceFiles> value) { sourceFiles = std::move(value); }
  // The UI root that owns this helper (not owned back).
  void setUI(BlockEditHost* value) { ui = value; }
  void setScriptParser(std::shared_ptr<ScriptParser> value) { scriptParser = std::move(value); }
  void setShowErrorCallback(ShowErrorCallback value) { showErrorCallback = std::move(value); }
  void setRegisterXmlNodeCallback(RegisterXmlNodeCallback value) { registerXmlNodeCallback = std::move(value); }
  void setRunPartialSourceCallback(RunPartialSourceCallback value) { runPartialSourceCallback = std::move(value); }
  void setConvert2DTo3DCallback(Convert2DTo3DCallback value) { convert2DTo3DCallback = std::move(value); }
  void setGetSourceXmlCallback(GetSourceXmlCallback value) { getSourceXmlCallback = std::move(value); }
  void setGetCurLevelCallback(GetCurLevelCallback value) { getCurLevelCallback = std::move(value); }
  void setSetLevelCallback(SetLevelCallback value) { setLevelCallback = std::move(value); }
  void setUpdateScriptCallback(UpdateScriptCallback value) { updateScriptCallback = std::move(value); }
  // Nothing stays selected, in the scene or in the tree (a block deleted).
  void setDeselectAllCallback(VoidCallback value) { deselectAllCallback = std::move(value); }
  void setSetXmlSourceStringCallback(SetXmlSourceStringCallback value) { setXmlSourceStringCallback = std::move(value); }
  void setStopRenderingCallback(StopRenderingCallback value) { stopRenderingCallback = std::move(value); }
  void setGetSelectedObjectCallback(GetSelectedObjectCallback value) { getSelectedObjectCallback = std::move(value); }
  void setGetSceneCenterScreenPosCallback(GetSceneCenterScreenPosCallback value) {
    getSceneCenterScreenPosCallback = std::move(value);
  }

  // The element a new object goes under: the selected object's element
  // (when `useSelected`), else the current level's `Level` child of the
  // root, else the root; empty without a document.
  pugi::xml_node getParentNodeForAddObject(bool useSelected);
  // Where a `child` element put into `parent` goes, as a drop decides: a
  // statement that holds no children passes it to its own parent (beside
  // it), and the element that takes it must allow it
  // (`ScriptParser::mayHold`); empty when none does.
  static pugi::xml_node holderFor(pugi::xml_node parent, const std::string& child);
  // Adds `command` (a schema command element) with its non-empty defaults
  // under the parent above, at the world point under `screenPos` unless it
  // goes under the selection (`asChild`). One undo step.
  void addObject(pugi::xml_node& command, ImVec2 screenPos, bool asChild);
  // Adds `command` under the block's element (the root block's when null);
  // a freely placed parent puts it under the scene view's centre. One undo
  // step.
  void onBlockAdd(const std::shared_ptr<Block>& block, pugi::xml_node& command);
  // Deletes the element with its subtree: in place when the running game
  // can drop its objects, else by a full reload. One undo step.
  void deleteObject(pugi::xml_node& node);
  void deleteObjectFullReload(pugi::xml_node& node, pugi::xml_node& parent);
  void onBlockDelete(const std::shared_ptr<Block>& block);
  // Inserts a copy of the block's element right after it, with new ids,
  // moved by one object size in `direction` ("Same" and "Same Position"
  // keep the place). One undo step.
  void onBlockDuplicate(const std::shared_ptr<Block>& block, const std::string& direction);
  // New ids for `node` and its descendants, in document order.
  void assignIdsRecursive(pugi::xml_node& node);

  // Copies along the gizmo's arrows. A 3D model with a live mesh of finite
  // size is copied `count` times (at least once) in a chain, each copy made
  // from the one before, placed so that its box touches its source's along
  // `direction` turned into the model's own axes; the last copy is announced
  // selected (event 19). Any other block is duplicated once in place,
  // without an event; a direction that is no finite vector copies nothing.
  // One undo step.
  void onBlockCopy(const std::shared_ptr<Block>& block, const Ogre::Vector3& direction, int count);
  // As onBlockCopy, and each copy's pivot sits on the face it shares with
  // its source; a change the user made to the newest copy before copying it
  // again in the same direction is learned as a step that every further
  // copy in that direction repeats; the auto-scale option nudges `scaleY`.
  void onBlockSmartCopy(const std::shared_ptr<Block>& block, const Ogre::Vector3& direction, int count);
  void performCopyOperation(const std::shared_ptr<Block>& block, const Ogre::Vector3& direction, int count,
                            bool smart);
  // Forgets the newest copy and the learned step, unless a copy is under
  // way (the copy's own selection detaches the gizmo).
  static void resetSmartCopySession();
  static bool getSmartCopyAutoScale() { return smartCopyAutoScale; }
  static void setSmartCopyAutoScale(bool value) { smartCopyAutoScale = value; }

  // Makes the shader in `shaderXml` available under a name, which it
  // returns: an existing shader equal after normalisation is reused; else
  // the shader is appended to the root with new ids, renamed when its name
  // is taken by another shader or a material, and started. Empty on
  // failure (`shaderRefusal` for text that is no `Shader` element). One
  // undo step.
  std::string insertShaderSubtree(const std::string& shaderXml);
  // What the user is told of a text that is no `Shader` element: where and
  // why it does not parse ("Invalid shader XML at line 1, column 7: Error
  // parsing start element tag"), else "Invalid shader XML.".
  static std::string shaderRefusal(const pugi::xml_parse_result& parsed, const std::string& shaderXml);
  // Attributes in the subtree that name `oldName` as a shader get `newName`.
  void rewriteShaderSelfReferences(pugi::xml_node& node, const std::string& oldName, const std::string& newName);

  static Ogre::Vector3 getPositionOffset(const std::string& direction, bool is3D, const Ogre::Vector3& size);
  static bool is3DModelCategory(const std::string& category);
  static bool is2DModelCategory(const std::string& category);
  bool is3DModelBlock(pugi::xml_node node) const;
  bool is2DModelBlock(pugi::xml_node node) const;
  // Whether objects directly under `node` are placed in the scene: the
  // tree's root, or a command whose schema says `freeChildPosition`.
  bool isFreeBlockPosition(pugi::xml_node node) const;

  // Hexadecimal RRGGBB text, optionally after "0x" or "0X" and leading
  // white space, read as one signed 32-bit number (reading stops at the
  // first character that is no hexadecimal digit); only its low 24 bits
  // count, alpha is 1. `fallback` for an empty text and for text that gives
  // no number or one above 7FFFFFFF (a leading "#", eight digits F).
  static ImVec4 hexColorToImVec4(const std::string& hex, const ImVec4& fallback);

 private:
  struct SmartCopySourceSnapshot;
  struct SmartCopyAxisWrite;
  struct SmartCopySpiralResult;
  struct SmartCopySession;

  // The copy steps, in the order a copy runs them.
  void updateSmartCopySession(const SmartCopySourceSnapshot& snapshot, const Ogre::Vector3& direction);
  // The number of copies under way; resetSmartCopySession waits for 0.
  static int& smartCopySuppressResetCounter();
  // A copy of `source` right after it, with new ids.
  pugi::xml_node duplicateSmartCopyXml(pugi::xml_node parent, pugi::xml_node source);
  SmartCopyAxisWrite applySmartCopyEdgeToEdge(pugi::xml_node copy, pugi::xml_node source,
                                              const Ogre::Vector3& direction, const Ogre::AxisAlignedBox& box,
                                              const Ogre::Quaternion& orientation, const Ogre::Vector3& scale,
                                              bool smart);
  void applySmartCopyAutoScale(pugi::xml_node copy);
  SmartCopySpiralResult applySmartCopySpiralDelta(pugi::xml_node copy, const SmartCopySourceSnapshot& snapshot,
                                                  SmartCopyAxisWrite& written);
  void mirrorSmartCopyToLiveModel(ZrvBase3D* object, const Ogre::Vector3& direction,
                                  const SmartCopyAxisWrite& written, const SmartCopySpiralResult& spiral);

  CodeSchema* schema() const;
  pugi::xml_document* sourceXml() const;
  // Appends `command` under `parent` with its defaults and a new id.
  pugi::xml_node appendCommand(pugi::xml_node& parent, pugi::xml_node& command);
  // Registers, adds the block (after `after`) and runs the new element once,
  // with everything nested in it, as the load runs it.
  void announceNewElement(pugi::xml_node& node, pugi::xml_node& parent, pugi::xml_node after);
  void writePosition(pugi::xml_node& node, const Ogre::Vector3& position);
  // Writes `value` with six decimals; a value that is no finite number is
  // never written (false).
  bool writeNumber(pugi::xml_node& node, const char* name, float value);
  // The block's element, or empty when the tree no longer matches the
  // document (its handle may point into freed memory).
  static pugi::xml_node elementOf(const std::shared_ptr<Block>& block);
  pugi::xml_node rootBlockNode() const;
  void reloadBlockTree() const;
  void reportError(const std::string& message) const;
  void resumeRendering() const;

  BlockEditHost* ui = nullptr;
  std::shared_ptr<ScriptParser> scriptParser;
  std::shared_ptr<ZrvSourceFiles> sourceFiles;
  ShowErrorCallback showErrorCallback;
  RegisterXmlNodeCallback registerXmlNodeCallback;
  RunPartialSourceCallback runPartialSourceCallback;
  Convert2DTo3DCallback convert2DTo3DCallback;
  GetSourceXmlCallback getSourceXmlCallback;
  GetCurLevelCallback getCurLevelCallback;
  SetLevelCallback setLevelCallback;
  UpdateScriptCallback updateScriptCallback;
  VoidCallback deselectAllCallback;
  SetXmlSourceStringCallback setXmlSourceStringCallback;
  StopRenderingCallback stopRenderingCallback;
  GetSelectedObjectCallback getSelectedObjectCallback;
  GetSceneCenterScreenPosCallback getSceneCenterScreenPosCallback;

  // Process-wide, main thread only.
  static bool smartCopyAutoScale;
  // The sign of the next auto-scale nudge: flips after each, never reset.
  static bool smartCopyAutoScaleAdd;
  static SmartCopySession smartCopySession;
};

// The shader-sameness rule of insertShaderSubtree. Normalising removes
// `id`, `guidId` and attributes named with a leading underscore, and
// writes a placeholder for the shader's own name `shaderName` (its `name`,
// and attributes whose schema says they reference a shader); walked
// without recursion. The text is what two equal shaders share.
void normalizeShaderForHash(pugi::xml_node node, const std::string& shaderName, CodeSchema* schema);
std::string normalizedShaderText(const pugi::xml_node& shader, CodeSchema* schema);
std::uint64_t normalizedShaderHash(const pugi::xml_node& shader, CodeSchema* schema);

}  // namespace Zorvane3D
