#pragma once

#include "engine/app/ZrvAppContext.h"
#include "engine/app/ZrvEventEnum.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/core/AnimationData.h"
#include "engine/core/CachedMeshGeometry.h"
#include "engine/core/LoopData.h"
#include "engine/core/ScreenPickingKeys.h"
#include "engine/core/TimeoutData.h"
#include "engine/core/ZrvPhysicsClock.h"
#include "engine/core/ZrvViewInsets.h"
#include "engine/input/ZrvInputStep.h"
#include "engine/physics/MeshGeometry.h"
#include "engine/script/binding/LuaState.h"
#include "engine/script/binding/LuaWatchdog.h"
#include "engine/sound/AudioDeviceFactory.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <pugixml.hpp>

struct ImVec2;
struct SDL_Cursor;
class btCollisionObject;
class btDynamicsWorld;
class btGhostPairCallback;
class btRigidBody;

namespace Ogre {
class TerrainGlobalOptions;
}

namespace Zorvane3D {

namespace Bullet {
class DynamicsWorld;
}
class AssetLoader;
class CodeRunner;
class CodeSchema;
class EngineCommands;
class EngineDocumentHost;
class MyHttpClient;
class ScriptParser;
class ZrvEvent;
class ZrvEventManager;
class ZrvFrameEvent;
class ZrvFullscreenManager;
class ZrvEditorCameraController;
class ZrvGameCameraController;
class ZrvGizmo;
class ZrvGizmo2D;
class ZrvKeyboard;
class MaterialManager;
class ModelFileCodecs;
class ZrvKeyboardManager;
class AllEngineUI;
class Loader;
class VirtualKeyboard;
class ZrvBase2D;
class GameMobileControls;
class ZrvJoystick;
class ZrvBase3D;
class ZrvTerrain;
class ZrvMouseManager;
class ZrvSoundManager;
class ZrvRandom;
class ZrvScriptErrors;
class ZrvSourceFiles;
class ZrvSyntheticInput;
class ZrvVideo;
class ZrvView;

// Play status of the engine: edit mode, a game playing or paused, a game
// being loaded (3 is not used).
enum PlayStatus : std::int32_t { Stopped = 0, Playing = 1, Paused = 2, Starting = 4 };

// The one engine object of a process: the application context extended
// with the Lua state, the binding registry, the HTTP client, the physics
// world, the camera and grid, the event bus and the frame step. Hosts run
// the full set-up through setup(); the script compiler runs setupHeadless()
// without a window or an OGRE root.
class Zorvane3DEngine : public ZrvAppContext {
 public:
  // Throws std::runtime_error("Only one instance of Zorvane3DEngine is
  // allowed") while another engine exists.
  explicit Zorvane3DEngine(const std::string& appName);
  ~Zorvane3DEngine() override;

  static Zorvane3DEngine* getEngine() { return engineInstance; }
  static bool isShuttingDown() { return shuttingDown; }

  // Play state: edit mode (0), playing (1), paused (2), loading a game (4).
  // play, restart and stop end in a full reload through updateScript; clear
  // tears down what the running program made (before every reload).
  virtual void play();
  virtual void stop(std::function<void()> onStopped);
  virtual void pause();
  virtual void resume();
  virtual void restart();
  virtual void clear();
  // Game-mode set-up of play (also used by hosts that run a compiled game).
  void initGameMode();
  void setRunning(bool value);
  void setPlayStatus(PlayStatus value) { playStatus = value; }
  bool isPaused() const { return paused; }
  bool isSimulating() const { return running && !paused; }

  // Script update pipeline. updateScript schedules a reload of the game
  // document (game-mode program when `play`) two frame ends from now;
  // executeUpdateScript performs it: teardown, assets, generation,
  // execution, level, on-ready actions, then `onLoaded`. A reload that ends
  // any other way (superseded by a newer one, stopped, failed) calls
  // `onDropped` instead, once.
  struct ScriptLoadTicket {
    ScriptLoadTicket(std::int32_t* counter, std::uint64_t generation, std::function<void()> onAbandoned);
    ~ScriptLoadTicket();
    ScriptLoadTicket(const ScriptLoadTicket&) = delete;
    ScriptLoadTicket& operator=(const ScriptLoadTicket&) = delete;
    // Counts the reload out once, whether it completes or is dropped.
    void finish();
    // Counts it out as dropped: `onAbandoned` runs, unless it was finished.
    void abandon();

    std::int32_t* inFlightCounter;
    bool finished = false;
    // The reload request this ticket belongs to; a newer request makes it
    // stale, and a stale reload starts nothing more.
    std::uint64_t generation;
    std::function<void()> onAbandoned;
  };
  void updateScript(bool play, std::function<void()> onLoaded, bool showLoader,
                    std::function<void()> onDropped = {});
  void executeUpdateScript(bool play, std::function<void()> onLoaded, std::shared_ptr<ScriptLoadTicket> ticket);
  void assetLoaderProgressCallback(double progress);
  void showLoader(bool show);
  void setLoaderProgress(double progress);
  void setCodeBlocksProgress(float progress);
  void setCodeBlocksLogging(bool enabled);
  bool getCodeBlocksLogging() const { return codeBlocksLogging; }
  // Wait-arrow cursor while network requests are in flight.
  void updateLoadingCursor();
  // The engine UI's loading overlay; empty without an engine UI.
  std::shared_ptr<Loader> getLoader() const;
  // The engine UI's on-screen keyboard; empty without an engine UI.
  std::shared_ptr<VirtualKeyboard> getVirtualKeyboard() const;
  std::shared_ptr<AssetLoader> getAssetLoader() const { return assetLoader; }
  void setAssetLoader(std::shared_ptr<AssetLoader> value);

  // Physics world: bodies, gravity in physics units and contact queries.
  bool isCollidingWith(btRigidBody* a, btRigidBody* b);
  bool isCollidingWith(btCollisionObject* a, btRigidBody* b);
  bool isCollidingWith(btRigidBody* a, btCollisionObject* b);
  void setGravity(float x, float y, float z);
  void addCollisionObject(btCollisionObject* object, int group, int mask);
  void addRigidBodyToWorld(btRigidBody* body);
  void removeCollisionObject(btCollisionObject* object);
  // While a multiplayer session is connected: tells both objects of every
  // touching pair (bodies and characters' ghosts) of each other.
  void processMultiplayerCollisions();
  // The camera as a game starts: placed, 60° field of view, mouse unlocked.
  void resetGameCameraState();

  // Object registry of the running game's scene objects.
  void add3DObject(ZrvBase3D* obj);
  void remove3DObject(ZrvBase3D* obj);
  void add2DObject(ZrvBase2D* obj, ZrvBase2D* parent);
  void remove2DObject(ZrvBase2D* obj);
  // Moves a listed object to `index` of the 2D list (its end when beyond
  // it): an object made again in place of another keeps its draw order.
  void move2DObjectTo(ZrvBase2D* obj, std::size_t index);
  void addToObjsByNameMap(ZrvBase3D* obj);
  void removeFromObjsByNameMap(ZrvBase3D* obj);
  void addToObjByEntityNameMap(ZrvBase3D* obj);
  void removeFromObjByEntityNameMap(ZrvBase3D* obj);
  void addToObjByXmlIdMap(ZrvBase3D* obj);
  void removeFromObjByXmlIdMap(ZrvBase3D* obj);
  // Hangs the object's node under `parent` (the scene root when null);
  // throws std::invalid_argument when `parent` is that node or below it.
  void addToScene(ZrvBase3D* obj, Ogre::Node* parent);
  void removeFromScene(ZrvBase3D* obj);
  ZrvBase3D* getObjByXmlId(int id);
  ZrvBase3D* getModelByName(std::string name);
  std::vector<ZrvBase3D*> getModelsByName(const std::string& name);
  ZrvBase3D* getModelByEntityName(std::string entityName);
  ZrvBase2D* get2DObjectByName(std::string name);
  ZrvBase2D* get2DObjectByXmlId(int id);
  const std::list<std::shared_ptr<ZrvBase3D>>& getObjectList() const { return objectList; }
  bool isInObjectList(const ZrvBase3D* obj) const { return objectListIndex.contains(obj); }
  const std::unordered_map<int, std::shared_ptr<ZrvBase3D>>& getObjectsByXmlId() const { return objByXmlIdMap; }
  const std::vector<std::shared_ptr<ZrvBase2D>>& getObjectList2D() const { return objectList2D; }
  // The Lua object of a document id in the program's `objects` table.
  LuaTable getLuaObjectByXmlId(int id);
  pugi::xml_node getXmlNodeById(int id);
  void registerXmlNode(pugi::xml_node& node);

  // Levels: objects of other levels leave the scene and their loops wait.
  // The known levels are those the running program names, in its order:
  // each `Level` element's own line names its level, each registered object
  // its own.
  void setLevel(std::string name);
  void incrementLevel();
  void addEditorLevel(std::string name);
  bool addLevelIfNotExists(std::string name);
  bool isLevelExists(std::string name);
  const std::vector<std::string>& getLevelNames() const { return levelNames; }
  std::string getCurLevel() { return curLevel; }
  // Enters the level when the game knows it; an empty or unknown name
  // changes nothing and logs nothing (the level that was current before a
  // rebuild may be gone after it, an object may have no level).
  void enterLevelIfKnown(const std::string& name);
  // A level's new name reaches the scene being edited (every object inside
  // carries it) by a rebuild once no text field has the keyboard (a rebuild
  // closes the properties panel the name is typed in), which enters the
  // level shown before, by its new name when it was the renamed one. A
  // running game keeps the levels its program made.
  void renameLevel(const std::string& from, const std::string& to);
  // Whether 2D objects of `level` are on the screen the 2D pass last drew;
  // those without a level are on every one.
  bool showsLevel(const std::string& level) const { return level.empty() || level == shownLevel; }

  // The id of the project being run; empty here. Hosts that run a project
  // override it (save data is kept apart per project).
  virtual std::string getProjectId() const { return {}; }

  // Frame hooks.
  bool frameRenderingQueued(const Ogre::FrameEvent& evt) override;
  bool frameEnded(const Ogre::FrameEvent& evt) override;
  bool frameRenderingQueuedManual(const Ogre::FrameEvent& evt) { return frameRenderingQueued(evt); }
  // How long the frame step's network poll may wait for activity: 0 while
  // frames are drawn to the screen, so an open transfer waiting for its
  // answer never holds a frame back; a few milliseconds while the window is
  // hidden or minimised, where the wait paces the loop instead.
  int networkWaitMs() const;

  // Set-up.
  void setup() override;
  // The core set-up only. A host without an OGRE root hands over the code
  // schema it has read, which the script generator then shares.
  void setupHeadless(std::shared_ptr<CodeSchema> schema = nullptr);
  // Throws when the window's code schema is missing or broken (a headless
  // set-up logs it and goes on without the script services).
  void setupEngineCore();
  // A new engine UI root ("allEngineUI") in place of any earlier one.
  void setupEngineUI();
  void setupEngineSystems();
  void setupEngineExtras();
  void setupAssets();
  void setupCamera();
  void setupShadows();
  void setupPhysics();
  void setupGrid();
  // A new transform gizmo (the old one cleared) under the scene root,
  // enabled in edit mode.
  void setupGizmo();
  // The one 2D gizmo, enabled in edit mode.
  void setupGizmo2D();
  // The engine's own video object (made once), published to Lua as
  // engine.videoplayer and the global videoplayer.
  void bindVideoPlayerLua();
  // The engine's own on-screen joystick, outside the 2D list: drawn after
  // the 2D pass on mobile platforms while no game runs, it steers the
  // editor camera.
  void setupJoystick();
  void updateJoystick(const Ogre::RenderTargetViewportEvent& event);
  void setJoystickVisible(bool visible);
  std::shared_ptr<ZrvJoystick> getJoystick() const { return joystick; }
  // The first 2D object of that name when it is a joystick, else null.
  std::shared_ptr<ZrvJoystick> getJoystickByName(const std::string& name) const;
  // A mobile game's own on-screen controls, made when game mode is first
  // entered; null before.
  std::shared_ptr<GameMobileControls> getMobileControls() const { return mobileControls; }
  void setDefaults();
  // A new sound manager in place of the current one, on the default output
  // unless a factory is given; a failure leaves none and logs "Sound
  // disabled: " + why. The Lua global `soundManager` follows.
  void setupSound(const AudioDeviceFactory& deviceFactory = {});

  // Input handlers: the game's key and mouse state and the bus events,
  // gated by full screen, the mouse lock and ImGui's capture, then the
  // context's listener chain. A failure is logged and counts as handled.
  bool keyPressed(const OgreBites::KeyboardEvent& evt) override;
  bool keyReleased(const OgreBites::KeyboardEvent& evt) override;
  bool mouseMoved(const OgreBites::MouseMotionEvent& evt) override;
  bool mousePressed(const OgreBites::MouseButtonEvent& evt) override;
  bool mouseReleased(const OgreBites::MouseButtonEvent& evt) override;
  bool mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) override;
  // The agents' queued events go to the synthetic dispatch below.
  void deliverInput(const ZrvInputEvent& entry) override;
  // Whether the running game uses the left or right mouse button (for the
  // mobile on-screen controls); non-zero sets.
  void setNeedsLeftMouseButton(int needed) { needsLeftMouseButton = needed != 0; }
  void setNeedsRightMouseButton(int needed) { needsRightMouseButton = needed != 0; }
  bool getNeedsLeftMouseButton() const { return needsLeftMouseButton; }
  bool getNeedsRightMouseButton() const { return needsRightMouseButton; }

  // Synthetic input for agents: available after enableInputSimulation().
  // The queue operations check their arguments and, on refusal, return
  // false with the reason in `error`.
  void enableInputSimulation();
  // Whether the playback, or agents' events it queued, still waits.
  bool isSyntheticInputActive() const;
  // Null until enableInputSimulation().
  const ZrvSyntheticInput* getSyntheticInput() const { return syntheticInput.get(); }
  bool queueSyntheticClick(int x, int y, OgreBites::ButtonType button, float holdSeconds, std::string& error);
  bool queueSyntheticDrag(int x0, int y0, int x1, int y1, OgreBites::ButtonType button, float seconds,
                          std::string& error);
  bool queueSyntheticScroll(int x, int y, float amount, std::string& error);
  bool queueSyntheticText(const std::string& text, bool selectAll, std::string& error);
  bool queueSyntheticSequence(const std::vector<ZrvInputStep>& steps, std::string& error);
  bool queueSyntheticKeys(const std::vector<std::string>& keyNames, float holdSeconds, std::string& error);
  // Single injected events, through the paths real input takes; the agents'
  // playback queues them into the input queue, which hands them here.
  void dispatchSyntheticKey(int keyCode, unsigned short modifiers, bool down);
  void dispatchSyntheticMouseButton(int x, int y, OgreBites::ButtonType button, bool down);
  void dispatchSyntheticMouseMove(int x, int y, int xrel, int yrel);
  void dispatchSyntheticMouseWheel(int x, int y, float amount);

  // View settings: every viewport of the first window; nothing without one.
  void setBackgroundColor(const Ogre::ColourValue& colour);
  void setVSync(bool enabled);

  // Shutdown: called by the host after its render loop, before OGRE ends.
  void onClose() override;
  // Asks OGRE to end the render loop.
  void close();

  // Lua.
  void initLua();
  void initViewLua();
  void resetLuaState();
  lua_State* getLua() const { return lua.get(); }

  // Time-outs and periodic timers (engine.setTimeOut, engine.everySeconds).
  // setTimeOut arms a one-shot call of `target`'s "event" function; it does
  // nothing unless a game runs. everySeconds is true at its first ask for
  // `id`, then whenever more than `seconds` have passed since it was last
  // true. handleTimeouts is the frame step's time-out pass.
  void setTimeOut(const LuaTable& target, float seconds);
  bool everySeconds(float seconds, int id);
  void handleTimeouts();

  // Script loops (the Lua globals addScriptLoop and removeScriptLoop). A
  // loop added now joins the active loops at the end of the next loop pass;
  // removal marks active loops and drops pending ones at once, so the list
  // being walked never changes size. handleFunctions is the loop pass.
  // An `ownerXmlId` of 1 or more binds the loop to that scene object: its
  // removal ends the loop and its level suspends it.
  void addScriptLoop(const LuaFunction& function, const std::string& name, int maxFps, int ownerXmlId = 0);
  void removeScriptLoop(const std::string& name);
  // Ends the loops of `object` and of every object below it.
  void removeObjectLoops(ZrvBase3D* object);
  const std::vector<LoopData>& getLoopFunctions() const { return loopFunctions; }
  const std::vector<LoopData>& getLoopFunctionsToAdd() const { return loopFunctionsToAdd; }
  void handleFunctions();

  // Calls `function(argument)` in protected mode; a Lua error goes to the
  // script error report under `context` ("⚠️ Lua Error (" + context + "): "
  // + message in the log) and no further. `argument` may also be an object
  // (userdata).
  void callScriptCallback(const LuaFunction& function, const LuaTable& argument, const std::string& context);
  // On-ready actions (engine.registerOnReady): run once, in registration
  // order, when the next loaded script has finished loading. Actions
  // registered while they run wait for the load after.
  void registerOnReady(const LuaFunction& function);
  void runOnReadyActions();

  // Property animations (engine.PlayAnimation): at most one per target and
  // property; starting another on the same pair finishes the old one, whose
  // onComplete runs at once. `target` and `callbackTable` may be tables or
  // objects. updateAnimations is the frame step's animation pass.
  void playAnimation(const LuaTable& target, const std::string& property, float endValue,
                     const std::string& transition, float seconds, int repeatCount, const LuaTable& callbackTable,
                     int goBack);
  void updateAnimations(float frameSeconds);
  // Whether `node` has an "Animation" child whose name contains `name`
  // (case-insensitive). Answers are cached per node and name.
  bool animationExists(pugi::xml_node& node, const std::string& name);

  // Work to run at the end of the next frame, after a whole frame is drawn.
  void deferAction(std::function<void()> action);
  void executeDeferredActions();

  // Event bus.
  int addEventListener(ZrvEventEnum type, std::function<void(std::shared_ptr<ZrvEvent>)> callback,
                       ZrvListenerMode mode);
  bool removeEventListener(ZrvEventEnum type, int id);
  // A listener holding Lua functions: it leaves the bus before the Lua
  // state closes (a reset or the engine's end).
  int addLuaEventListener(ZrvEventEnum type, std::function<void(std::shared_ptr<ZrvEvent>)> callback);
  bool fireEvents(ZrvEventEnum type, std::shared_ptr<ZrvEvent> event);

  // Selection of scene objects (weak entries, in selection order) and the
  // hand-over of second launches as event 26, once per frame.
  bool addSelectedObject(ZrvBase3D* obj);
  bool removeSelectedObject(ZrvBase3D* obj);
  void clearSelectedObjects();
  // The first live selected object, else the object the gizmo holds.
  ZrvBase3D* getSelectedObject();
  // Whether the 3D or the 2D gizmo holds an object.
  bool isGizmoAttached() const;
  // Whether a handle of either gizmo is being dragged: the camera
  // controller pauses.
  bool isGizmoActive() const;
  void publishInstanceReactivations();

  // Live editing: a dropped scene element runs alone, a deleted subtree
  // whose elements all have live objects is torn down in place.
  bool shouldRunPartialSource(const std::string& commandName, pugi::xml_node node);
  // Whether an ancestor of `node` is a condition, an animation or an action
  // list: its body runs only when the running game runs it.
  bool liesInGameLogic(pugi::xml_node node);
  // Generates `node` with everything nested in it and runs it in the live
  // state with `self` bound to the object of `selfNode`, as the load would
  // have run it; false when it did not run.
  bool runPartialSource(pugi::xml_node& node, pugi::xml_node selfNode);
  bool canRemoveSubtreeInPlace(pugi::xml_node node);
  bool isSubtreeRemovableInPlace(pugi::xml_node node, bool insideShader, const std::shared_ptr<CodeSchema>& schema);
  void destroyObjectSubtree(pugi::xml_node node);
  // Names of the lights ("lighting") and shaders ("shaders") a deleted
  // subtree takes away, whose users need a refresh.
  static void collectRemovalRefreshScopes(pugi::xml_node node, const std::shared_ptr<CodeSchema>& schema,
                                          std::unordered_set<std::string>& lightNames,
                                          std::unordered_set<std::string>& shaderNames);
  void clearLiveObjectsBottomUp(pugi::xml_node node);
  // Shader blocks edited in place: the enclosing shader is rebuilt from its
  // element; a parameter's new value goes into the built shader (false when
  // the element is no named parameter of a built shader).
  void rebuildShaderContaining(int xmlId);
  bool updateShaderParamLive(int xmlId, const std::string& value);
  // Brings the material object of `objects[id]` up to date after an edit;
  // any other value is ignored.
  void rebuildMaterialObject(int id, bool force);

  // Attribute bridge: document attribute values pushed into the running
  // program's objects through its setAttribute/getAttribute.
  bool updateLuaAttribute(int xmlId, const std::string& attrName, const std::string& valueText,
                          const std::string& type);
  bool applyLuaAttribute(int xmlId, const std::string& attrName, const LuaValue& value);
  bool clearLuaAttribute(int xmlId, const std::string& attrName);
  std::string getLuaAttribute(int xmlId, const std::string& attrName, const std::string& extra);
  // The automatic scale of a dropped model, written to the element's scale
  // attributes and to its Lua object; false for an id without a live model.
  bool applyObjectAutoScale(int xmlId);
  float getObjectAutoScale(int xmlId);

  // Material script files, each loaded once per engine.
  bool loadMaterialFile(std::string& fileName, const std::string& group);
  bool unloadMaterialFile(std::string& fileName, const std::string& group);

  // The main game document and its assets list.
  bool setXmlSourceString(std::string xml);
  std::string getSourceXmlString(bool withIds, bool withGuids);
  pugi::xml_document* getSourceXml();
  int getSourceVersion();
  // Whether the document names a local asset (LocalAssetReferences).
  bool sourceHasLocalAssets();
  std::string getAssetsXmlString();
  // Model lookups of the generator, cached until the next clear or
  // document change.
  pugi::xml_node findModelByName(pugi::xml_node& start, const std::string& name);
  static pugi::xml_node findModelByNameRecursive(pugi::xml_node& node, const std::string& name);
  pugi::xml_node getParentModelNode(pugi::xml_node& node);

  // The service's diagnostic log (development environment only).
  void logToServer(const std::string& message);
  void clearServerLog();

  // Screen-point picking and mesh geometry.
  // The names of the entities under a window pixel whose query flags meet
  // `mask`, nearest first: by bounding box (at most `maxResults` hits, 0 for
  // no cap), or with `precise` by their triangles, back faces counting only
  // when `twoSided`. Answers hold until the next frame starts.
  std::vector<std::string> getEntitiesUnderScreenPoint(int x, int y, EntityMaskEnum mask, bool precise,
                                                       unsigned short maxResults, bool twoSided);
  // Whether one of the first `maxNames` names under the pixel (0: any) is
  // the entity of `object` or of an object below it.
  bool isEntityUnderScreenPoint(int x, int y, ZrvBase3D* object, EntityMaskEnum mask, bool precise,
                                unsigned short maxNames, bool twoSided);
  // The nearest of those names (with no cap) whose entity is drawn, empty
  // when none is: what the edit view shows under the pixel. The game's own
  // mouse events find hidden objects too, such as a merge's pieces.
  std::string nearestDrawnEntityUnderScreenPoint(int x, int y, EntityMaskEnum mask, bool precise, bool twoSided);
  // A terrain is no entity: while in the scene it answers these picks
  // itself, under its object's entity name, where the ray meets its height
  // field (its bounds when not `precise`), sorted with the entities.
  void addPickableTerrain(ZrvTerrain* terrain);
  void removePickableTerrain(ZrvTerrain* terrain);
  const IsEntityUnderScreenPointCache& getIsEntityUnderScreenPointCache() const {
    return isEntityUnderScreenPointCache;
  }
  const EntitiesUnderScreenPointCache& getGetEntitiesUnderScreenPointCache() const {
    return entitiesUnderScreenPointCache;
  }
  // The triangles of a mesh, positions scaled, then rotated, then moved;
  // each submesh's vertices come from `vertexDataFor`. Unusable submeshes
  // add nothing; a mesh without vertices or triangles leaves both lists as
  // they were.
  static void readMeshGeometry(const Ogre::Mesh& mesh, const SubMeshVertexSource& vertexDataFor,
                               std::vector<Ogre::Vector3>& vertices, std::vector<std::uint32_t>& indices,
                               const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                               const Ogre::Vector3& scale);
  // From the mesh's own vertex data: in its own space, or transformed.
  static void readLocalMeshGeometry(const Ogre::Mesh& mesh, std::vector<Ogre::Vector3>& vertices,
                                    std::vector<std::uint32_t>& indices);
  static void getMeshInformation(const Ogre::Mesh& mesh, std::vector<Ogre::Vector3>& vertices,
                                 std::vector<std::uint32_t>& indices, const Ogre::Vector3& position,
                                 const Ogre::Quaternion& orientation, const Ogre::Vector3& scale);
  // From the entity's software-skinned vertex data; std::out_of_range when
  // the mesh has more submeshes than the entity has subentities.
  static void extractEntityAnimatedVertices(const Ogre::Entity& entity, std::vector<Ogre::Vector3>& vertices,
                                            std::vector<std::uint32_t>& indices, const Ogre::Vector3& position,
                                            const Ogre::Quaternion& orientation, const Ogre::Vector3& scale);
  // Whether the ray meets one of the entity's triangles where it stands
  // now (back faces only when `twoSided`), with the nearest hit's distance.
  // Any failure counts as a miss.
  bool checkEntityRayIntersection(Ogre::Entity* entity, const Ogre::Ray& ray, bool twoSided, float& distance) const;
  bool checkEntityRayIntersection(Ogre::Entity* entity, const Ogre::Ray& ray, bool twoSided) const;
  // Document ids whose objects' static meshes keep their triangles cached
  // for exact ray tests; negative ids are ignored.
  void markMeshCacheEligibleXmlId(int xmlId);
  bool isMeshCacheEligibleXmlId(int xmlId) const { return meshCacheEligibleXmlIds.count(xmlId) != 0; }
  void clearMeshCacheEligibility() { meshCacheEligibleXmlIds.clear(); }
  // Forgets the cached triangles of a mesh that changed or went away.
  void evictMeshGeometry(Ogre::Mesh* mesh);
  void clearMeshGeometryCache() { meshGeometryCache.clear(); }
  // The scene point under a window pixel on the plane 500 units ahead of
  // the camera, facing it; that plane's centre when the pixel's ray misses.
  Ogre::Vector3 convert2DTo3D(ImVec2 point);
  // Where something dropped at a window pixel comes to rest: the surface of
  // the nearest drawn scene object or terrain under it, as a click there
  // picks it, else the ground plane y = 0.
  // False when the pixel looks at neither.
  bool surfacePointUnder(ImVec2 point, Ogre::Vector3& surface);
  // Where a block dropped from the palette at a window pixel is placed:
  // that surface point, or ahead of the camera at ground height when the
  // pixel looks at the sky.
  Ogre::Vector3 dropPointUnder(ImVec2 point);
  // The centre of the view that the editor's panels leave free.
  ImVec2 getSceneCenterScreenPos();

  // Scene capture, 2D pass and view settings.
  //
  // Captures return the bytes of one JPEG file (quality 80), or nothing
  // when there is nothing to capture. A thumbnail is rendered afresh through
  // the camera at the window's aspect, fitted into the box (it may be larger
  // than the window); captureSceneFromView takes it from `position` looking
  // at `target` and puts the camera back. captureWindowContents copies the
  // last presented frame, 2D layer included, and only ever shrinks it. A
  // project thumbnail is exactly `width` x `height` (sides from 1 to 4096):
  // the middle of the camera's view cut to that shape.
  std::vector<std::uint8_t> captureSceneThumbnail(int maxWidth, int maxHeight);
  std::vector<std::uint8_t> captureProjectThumbnail(int width, int height);
  std::vector<std::uint8_t> captureSceneFromView(int maxWidth, int maxHeight, const Ogre::Vector3& position,
                                                 const Ogre::Vector3& target);
  std::vector<std::uint8_t> captureWindowContents(int maxWidth, int maxHeight);

  // The 2D pass: one ImGui frame opened before OGRE renders a viewport that
  // shows overlays, with the 2D objects (in list order, so later ones cover
  // earlier ones) and the synthetic-input markers. A host's override calls
  // this first, then draws its own UI into the same frame.
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override;
  void draw2D(const Ogre::RenderTargetViewportEvent& event);
  // The camera's projection is centred on the part of the viewport the
  // panels leave free (the insets of the last frame): in edit mode, and
  // between the bars that stay while a game runs; with nothing covered (the
  // player) it is the camera's own.
  void centreViewOnFreeRegion(const Ogre::Viewport& viewport);
  // The engine UI's last layer (the on-screen keyboard), over the host's
  // panels: hosts call it after them, in the same ImGui frame. Nothing
  // without an engine UI or outside an ImGui frame.
  void drawOverlay(const Ogre::RenderTargetViewportEvent& event);
  // Ends an ImGui frame that OGRE opened but did not draw (it draws no
  // overlay in a rebuilt terrain's first frame), so that input arriving
  // between frames never changes ImGui's keys inside a frame.
  void endUndrawnImGuiFrame();
  // The visible 2D objects of the current level (or of every level), drawn
  // while a game runs or, in edit mode, while show2D is on.
  void draw2DObjects(const Ogre::RenderTargetViewportEvent& event);
  // Nothing to do: 2D objects take their viewport afresh in every pass.
  void updateSize() {}
  // Also fires the window-resized event to every listener.
  void windowResized(Ogre::RenderWindow* window) override;

  // The window: full screen at 1920 x 1080 or windowed; size in pixels, 0
  // without a window.
  void setFullScreen(bool fullScreen);
  bool isFullScreen() const;
  unsigned getWindowWidth() const;
  unsigned getWindowHeight() const;
  Ogre::Vector2 getWindowSize() const;

  // Mirrored Z axis (non-zero: on). While on, the camera renders through a
  // reflection in z = 0 and setCamera negates z and the yaw.
  void setEnableZAxisFlip(int enable);
  bool getEnableZAxisFlip() const { return enableZAxisFlip; }
  // Places the camera; angles in degrees, turned yaw, then pitch, then roll.
  // Given `pitch` (a seventh argument), the three rotations are ignored and
  // pitch, yaw and roll apply as given, without the flip.
  void setCamera(float x, float y, float z, float rotationX, float rotationY, float rotationZ,
                 std::optional<float> pitch = std::nullopt, std::optional<float> yaw = std::nullopt,
                 std::optional<float> roll = std::nullopt);
  // The start view: unturned at (0, 100, 500).
  void resetCamera();

  // The editor's view options. A value already set does no work.
  void setShowLights(bool show);
  void setShowGridInEditMode(bool show);
  void setShowShadersInEditMode(bool show);
  bool getShowShadersInEditMode() const { return showShadersInEditMode; }
  void updateEditModeOverlays();
  // In edit mode only: the grid shows exactly when the grid option is on
  // and no screen shader draws over the view.
  void refreshEditModeGrid();

  // Whether 2D objects are drawn in edit mode (the editor's "Show 2D").
  bool show2D = true;
  // What the editor's panels cover, written by the editor every frame.
  using ViewInsets = ZrvViewInsets;
  void setViewInsets(const ViewInsets& insets) { viewInsets = insets; }
  const ViewInsets& getViewInsets() const { return viewInsets; }
  // Whether the grid shows in edit mode.
  bool showGridInEditMode = true;
  // Mirrored Z axis: the camera renders through a reflection in Z = 0.
  bool enableZAxisFlip = true;

  // Accessors.
  std::shared_ptr<MyHttpClient> getHttpClient() const { return httpClient; }
  std::shared_ptr<ScriptParser> getScriptParser() const { return scriptParser; }
  std::shared_ptr<CodeRunner> getCodeRunner() const { return codeRunner; }
  // Where every script error of the running game is reported.
  ZrvScriptErrors& getScriptErrors() const { return *scriptErrors; }
  std::shared_ptr<ZrvKeyboard> getKeyboard() const { return keyboard; }
  std::shared_ptr<MaterialManager> getMaterialManager() const { return materialManager; }
  // Empty when headless or when no audio device opened.
  std::shared_ptr<ZrvSoundManager> getSoundManager() const { return soundManager; }
  std::shared_ptr<ZrvKeyboardManager> getKeyboardManager() const { return keyboardManager; }
  Bullet::DynamicsWorld* getDynamicWorld() const { return dynamicsWorld.get(); }
  btDynamicsWorld* getBulletWorld() const;
  Ogre::SceneNode* getCamNode() const { return camNode; }
  Ogre::Camera* getCamera() const { return camera; }
  Ogre::SceneNode* getGridNode() const { return gridNode; }
  // The running game's camera controller; null in edit mode.
  std::shared_ptr<ZrvGameCameraController> getGameCameraController() const { return gameCameraController; }
  std::shared_ptr<ZrvGizmo> getGizmo() const { return gizmo; }
  std::shared_ptr<ZrvGizmo2D> getGizmo2D() const { return gizmo2D; }
  std::shared_ptr<ZrvVideo> getVideoPlayer() const { return videoPlayer; }
  float getDeltaTime() const { return deltaTime; }
  float getPhysicsScale() const { return physicsScale; }
  PlayStatus getPlayStatus() const { return playStatus; }
  bool isRunning() const { return running; }
  bool isHeadless() const { return headless; }

  // The editor's fly camera follows the flag.
  void enableCameraController(bool enabled);
  // Holds the editor's fly camera (as a gizmo drag does) while set.
  void setCameraControllerPaused(bool value) { cameraControllerPaused = value; }
  std::shared_ptr<ZrvEditorCameraController> getCameraController() const { return cameraController; }
  void enableGrid(bool enabled);
  // OGRE's process-wide terrain options (with their material generator),
  // made by the first terrain and freed before the root.
  Ogre::TerrainGlobalOptions* getTerrainGlobalOptions();
  void releaseTerrainGlobalOptions();

  // Frames during which input counts as agent-driven.
  std::int32_t syntheticInputFrames = 0;
  // Script loads in progress; agents treat a value above 0 as loading.
  std::int32_t scriptLoadsInFlight = 0;
  bool showLights = true;

 protected:
  // The engine's own interface with the loader. Before the runner and the
  // actions, whose reload tickets may still hide the loader.
  std::shared_ptr<AllEngineUI> engineUI;
  std::shared_ptr<AssetLoader> assetLoader;
  std::uint64_t scriptReloadGeneration = 0;
  bool codeBlocksLogging = false;
  bool busyCursorShown = false;
  SDL_Cursor* waitCursor = nullptr;
  SDL_Cursor* arrowCursor = nullptr;
  std::shared_ptr<EngineCommands> engineCommands;
  std::shared_ptr<ScriptParser> scriptParser;
  std::shared_ptr<CodeSchema> headlessSchema;
  // After the generator: it is made with it and goes before it.
  std::shared_ptr<CodeRunner> codeRunner;
  // The asset cache folder registered with OGRE; empty while none is.
  std::string cacheLocation;
  std::atomic<bool> assetsSetupRequested{false};
  bool lastAuthenticated = false;
  bool assetFoldersAdded = false;
  float physicsScale = 100.0f;
  // Declared before the world, whose pair cache points at it.
  std::unique_ptr<btGhostPairCallback> ghostPairCallback;
  std::unique_ptr<Bullet::DynamicsWorld> dynamicsWorld;
  // After the world: it goes first, taking a first-person character out.
  std::shared_ptr<ZrvGameCameraController> gameCameraController;
  // The editor's fly camera (setupCamera).
  std::shared_ptr<ZrvEditorCameraController> cameraController;
  Ogre::Camera* camera = nullptr;
  Ogre::SceneNode* camNode = nullptr;
  float lastFrameSeconds = 0.0f;
  float deltaTime = 1.0f;
  Ogre::SceneNode* gridNode = nullptr;
  std::shared_ptr<ZrvKeyboard> keyboard;
  std::shared_ptr<MaterialManager> materialManager;
  // OGRE's mesh manager loads model files (OBJ, FBX, glTF...) through these.
  std::unique_ptr<ModelFileCodecs> modelFileCodecs;
  std::shared_ptr<ZrvSoundManager> soundManager;
  std::shared_ptr<MyHttpClient> httpClient;
  std::chrono::steady_clock::time_point lastFrameTime{};
  std::int64_t frameElapsedMicros = 0;
  ZrvPhysicsClock physicsClock;
  std::shared_ptr<ZrvMouseManager> mouseManager;
  std::shared_ptr<ZrvSyntheticInput> syntheticInput;
  std::shared_ptr<ZrvView> view;
  std::shared_ptr<ZrvKeyboardManager> keyboardManager;
  std::shared_ptr<ZrvEventManager> eventManager;
  // The editor's transform gizmo (setupGizmo); none when headless.
  std::shared_ptr<ZrvGizmo> gizmo;
  std::shared_ptr<ZrvGizmo2D> gizmo2D;
  std::shared_ptr<ZrvVideo> videoPlayer;
  std::shared_ptr<ZrvJoystick> joystick;
  std::shared_ptr<GameMobileControls> mobileControls;
  std::vector<std::pair<ZrvEventEnum, int>> luaEventListeners;
  // The engine's own listeners: the bus is the process's and outlives it.
  std::vector<std::pair<ZrvEventEnum, int>> engineEventListeners;
  void removeLuaEventListeners();
  std::shared_ptr<ZrvSourceFiles> sourceFiles;
  ZrvFullscreenManager* fullscreenManager = nullptr;
  std::shared_ptr<ZrvFrameEvent> frameEvent;
  std::shared_ptr<ZrvRandom> random;
  bool headless = false;
  PlayStatus playStatus = Stopped;
  bool cameraControllerEnabled = true;
  bool cameraControllerPaused = false;
  bool gridVisible = true;
  bool running = false;
  ViewInsets viewInsets;
  bool paused = false;
  bool needsLeftMouseButton = false;
  bool needsRightMouseButton = false;
  std::list<std::function<void()>> deferredActions;
  std::list<std::function<void()>> readyActions;
  std::vector<TimeoutData> timeouts;
  // Armed by Lua called from the time-out pass; joins `timeouts` after it.
  std::vector<TimeoutData> timeoutsToAdd;
  bool inTimeoutPass = false;
  // When each periodic timer was last due.
  std::unordered_map<int, std::chrono::steady_clock::time_point> periodicTimers;
  std::vector<LoopData> loopFunctions;
  std::vector<LoopData> loopFunctionsToAdd;
  // 60 Hz ticks on which rate-limited loops run, and the time carried
  // toward the next tick (at most one tick).
  std::int64_t loopTickCount = 0;
  std::int64_t loopTickAccumulatorMicros = 0;
  std::vector<LuaFunction> onReadyActions;
  // Keyed by the address of the animated Lua value, then by property.
  using AnimationMap = std::unordered_map<const void*, std::unordered_map<std::string, AnimationData>>;
  AnimationMap animations;
  // Counts clears, so an animation pass notices one made by the Lua it ran.
  std::uint64_t animationClears = 0;
  std::unordered_map<std::string, bool> animationExistsCache;
  // Object registry. objectListIndex finds an object's place in objectList,
  // so removal does not scan the list.
  std::list<std::shared_ptr<ZrvBase3D>> objectList;
  std::unordered_map<const ZrvBase3D*, std::list<std::shared_ptr<ZrvBase3D>>::iterator> objectListIndex;
  std::vector<std::shared_ptr<ZrvBase2D>> objectList2D;
  std::unordered_map<std::string, std::shared_ptr<ZrvBase3D>> objByEntityNameMap;
  std::unordered_map<std::string, std::deque<std::shared_ptr<ZrvBase3D>>> objsByNameMap;
  std::unordered_map<int, std::shared_ptr<ZrvBase3D>> objByXmlIdMap;
  std::vector<std::weak_ptr<ZrvBase3D>> selectedObjects;
  std::unordered_set<std::string> loadedMaterialFiles;
  // Keyed by node identity; valid for one document structure.
  std::unordered_map<std::string, pugi::xml_node> modelNodeByName;
  std::unordered_map<const void*, pugi::xml_node> parentModelNodeCache;
  std::uint64_t modelCacheEpoch = 0;
  // Drops the caches keyed by document nodes when the document's structure
  // changed since they were filled.
  void checkDocumentCaches();

  // Picking caches and mesh geometry.
  EntitiesUnderScreenPointCache entitiesUnderScreenPointCache;
  IsEntityUnderScreenPointCache isEntityUnderScreenPointCache;
  // Local-space triangles by mesh name, filled by exact ray tests.
  mutable std::unordered_map<std::string, CachedMeshGeometry> meshGeometryCache;
  std::unordered_set<int> meshCacheEligibleXmlIds;
  // First thing of every frame: picking answers hold for one frame.
  void clearScreenPointCaches();
  struct RayPick {
    std::string name;
    float distance;
  };
  // What the ray meets among the entities whose query flags meet `mask` and
  // the terrains whose masks do, nearest first; Ogre::Exception on failure.
  std::vector<RayPick> pickAlongRay(const Ogre::Ray& ray, EntityMaskEnum mask, bool precise,
                                    unsigned short maxResults, bool twoSided);
  // Whether what a pick named is drawn: a visible entity, a shown terrain.
  bool isPickDrawn(const std::string& name) const;
  std::vector<std::weak_ptr<ZrvTerrain>> pickableTerrains;

  // Capture, 2D pass and view settings.
  bool showShadersInEditMode = false;

  // Levels.
  std::string curLevel;
  std::unordered_set<std::string> enteredLevels;
  std::vector<std::string> levelNames;
  // The same names, for lookups: a document may name many levels.
  std::unordered_set<std::string> levelNameIndex;
  // While a rename waits for its rebuild: the level to enter after it.
  std::optional<std::string> levelAfterRename;
  // The current level as the 2D pass last drew it: what a click can reach.
  std::string shownLevel;
  // Before the Lua state, which reports to it until it is gone.
  std::unique_ptr<ZrvScriptErrors> scriptErrors;
  LuaState lua = LuaWatchdog::gameState();

  // The steady clock of frames, time-outs and periodic timers; a seam for
  // tests that drive time themselves.
  virtual std::chrono::steady_clock::time_point steadyNow() const { return std::chrono::steady_clock::now(); }
  // Drop the lists with their Lua references (before the state goes).
  void clearTimeouts();
  void clearLoops();
  void clearAnimations();
  // The synchronous part of stop (under the frame mutex).
  void tearDownGame();
  void onScriptAssetsLoaded(bool play, std::function<void()> onLoaded, std::shared_ptr<ScriptLoadTicket> ticket);
  void onScriptPipelineComplete(bool play, const std::function<void()>& onLoaded,
                                const std::shared_ptr<ScriptLoadTicket>& ticket);
  bool isCurrentReload(const ScriptLoadTicket& ticket) const { return ticket.generation == scriptReloadGeneration; }
  // A reload request: counted in flight until finished, and stale once a
  // newer one is made (game packages load under the same numbering).
  std::shared_ptr<ScriptLoadTicket> newReloadTicket(std::function<void()> onDropped = {});
  // What the last game made goes before a reload builds anew: its objects,
  // its running program, its materials and lights.
  void tearDownForReload();
  // The loaded game's start: playing (when `play`) with its mobile
  // controls, its level, lighting, on-ready actions and screen shaders;
  // the loader goes.
  void startLoadedGame(bool play);
  void freeCursors();

 private:
  void init();
  // The generator, the code runner and the asset loader.
  void setupScriptServices();
  void stepPhysics(const Ogre::FrameEvent& evt);
  // The camera step before the gizmo and physics.
  void handleCameraController(const Ogre::FrameEvent& evt);
  // engine.camera.cameraController = the game's controller (nil without one).
  void publishCameraController();
  // Fires event 27 when the sign-in state differs from the last frame's.
  void checkAuthenticationChange();
  // A registered object's level, 2D or 3D: known from then on, and current
  // when no level is yet (the first such object chooses where a game starts).
  void registerObjectLevel(const std::string& level);
  // At a frame's end: the rebuild a rename waits for, once nothing is typed.
  void rebuildAfterRename();
  // The scene through the camera at `width` x `height`, the middle of the
  // view cut to that shape, as JPEG bytes.
  std::vector<std::uint8_t> renderSceneCapture(std::uint32_t width, std::uint32_t height);

  std::unique_ptr<EngineDocumentHost> documentHost;
  struct TerrainOptionsDeleter {
    void operator()(Ogre::TerrainGlobalOptions* options) const;
  };
  std::unique_ptr<Ogre::TerrainGlobalOptions, TerrainOptionsDeleter> terrainGlobalOptions;

  static Zorvane3DEngine* engineInstance;
  static bool shuttingDown;
};

}  // namespace Zorvane3D
