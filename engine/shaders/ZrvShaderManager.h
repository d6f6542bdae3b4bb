#pragma once

#include "engine/script/binding/LuaLife.h"

#include <OgrePrerequisites.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct lua_State;

namespace Zorvane3D {

class ScreenCompositorListener;

// Splits a stored "key<TAB>number" line at its last tab; false (and key and
// value untouched) without a tab or a leading number.
bool parseKeyIntLine(const std::string& line, std::string& key, int& value);

class ZrvShader;
struct ZrvMaterialShaderLayer;

// The process-wide registry of the running game's user shaders by name. It
// puts material shaders onto the materials that list them (as an extra pass
// each, or as a layer of the generated pixel shader for blend mode
// "Alpha"), carries live parameter changes to those passes, and forgets
// everything at each game reload. It never owns a shader. Main thread only.
class ZrvShaderManager {
 public:
  static constexpr const char* LAYERED_PASS_PREFIX = "zrvshader:";
  static constexpr const char* DEPTH_SCHEME = "ZrvDepth";
  static constexpr const char* SCREEN_COMPOSITOR_PREFIX = "zrvshader/comp/";
  static constexpr const char* SCREEN_CANARY_STORE = "screenShaderCanary";
  static constexpr const char* SCREEN_DEGRADE_STORE = "screenShaderDegrade";
  static constexpr const char* MATERIAL_CANARY_STORE = "materialShaderCanary";
  static constexpr const char* MATERIAL_BLOCK_STORE = "materialShaderBlocked";
  static constexpr const char* DEPTH_VP_NAME = "zrvshader/depth/VP";
  static constexpr const char* DEPTH_FP_NAME = "zrvshader/depth/FP";

  static ZrvShaderManager* getInstance();

  // ---- Registry ----
  // A shader without a name is not registered; a second shader of a name
  // takes the name over.
  void registerShader(ZrvShader* shader);
  // By the object itself, whatever its name says now. When another
  // registered object has the same name, it holds the name from then on.
  void unregisterShader(ZrvShader* shader);
  ZrvShader* getShaderByName(const std::string& name) const;
  // Whether a registered shader other than `shader` is named `name`.
  bool nameHeldByOther(const std::string& name, const ZrvShader* shader) const;
  // The newest program generation of the registered shaders of that name;
  // 0 when none has programs.
  int highestGeneration(const std::string& name) const;
  void shaderBuilt(ZrvShader* shader);
  void shaderVisibilityChanged(ZrvShader* shader);
  const std::vector<ZrvShader*>& getShaderOrder() const { return shaderOrder; }

  // ---- Material shader lists ----
  // `shaderList` is shader names separated by commas, applied in order.
  void setMaterialShaders(const std::string& materialName, const std::string& shaderList);
  std::string getMaterialShaders(const std::string& materialName) const;
  void applyShaderPasses(const Ogre::MaterialPtr& material, const std::string& shaderList);
  void applyShaderPassesToMaterialAndClones(const std::string& materialName, const std::string& shaderList);
  void refreshMaterialsUsing(const std::string& shaderName);
  // The material is going: shaders drop their parameter sets for it and its
  // layers go. Its list stays.
  void materialRemoved(const std::string& materialName);
  ZrvMaterialShaderLayer buildMaterialShaderLayer(const ZrvShader& shader) const;

  // ---- Live parameters ----
  void applyLiveMaterialParam(ZrvShader* shader, const std::string& paramName);
  void applyLayeredParamToPasses(const std::string& materialName, const std::string& passName, ZrvShader* shader,
                                 const std::string& paramName);
  void setParam(const std::string& shaderName, const std::string& paramName, const std::string& value);

  // ---- Channel pictures ----
  // A channel texture made from a picture; released by clear.
  void channelTextureLoaded(const std::string& textureName) { channelTextures.insert(textureName); }

  // Removes every shader and strips the listed materials of their passes.
  void clear();

  // ---- Screen shaders: the compositor chain of the main viewport ----
  Ogre::Viewport* mainViewport() const;
  bool screenShaderModeEnabled() const;
  bool screenShadersEnabledForCapture() const;
  std::string createScreenCompositor(ZrvShader* shader);
  void attachScreenCompositorForShader(ZrvShader* shader, Ogre::Viewport* viewport);
  // Coalesced: any number of requests in a frame rebuild once, at its end.
  void rebuildScreenChain();
  void rebuildScreenChainNow();
  void refreshScreenShaderActivation();
  bool anyScreenCompositorActive() const;
  // A render into another viewport (a thumbnail) with the same chain.
  void attachScreenCompositors(Ogre::Viewport* viewport);
  void detachScreenCompositors(Ogre::Viewport* viewport);
  void computeScreenRttSize(int cap, int& width, int& height) const;
  void onViewportResized();
  void listenToCompositorInstance(Ogre::CompositorInstance* instance, ZrvShader* shader, Ogre::Viewport* viewport);
  void ensureViewportShaderScheme();
  const std::vector<std::string>& getScreenChain() const { return screenChain; }
  int getScreenChainRebuilds() const { return screenChainRebuilds; }

  // ---- Screen shaders: crash guard and render-size ladder ----
  static std::string screenDegradeKey(const ZrvShader& shader);
  int effectiveScreenRenderCap(const ZrvShader& shader) const;
  int stepDownScreenCap(int cap) const;
  void loadScreenSizeLadder();
  void loadScreenShaderSafety();
  void saveScreenShaderDegrade() const;
  // Records the running screen shaders (those of the chain that draw) and
  // every built material shader, and restarts the 30-frame countdown.
  void armScreenShaderCanary();
  // The same with the screen shaders given: those a chain build is about
  // to run, before it starts.
  void armScreenShaderCanary(const std::vector<const ZrvShader*>& screens);
  void disarmScreenShaderCanary();
  // A material shader is known by its name and the digest of its code: a
  // change of code gives a shader that crashed a new chance.
  static std::string materialGuardKey(const std::string& shaderName, const std::string& codeDigest);
  // Whether that code crashed the program in an earlier run.
  bool materialShaderBlocked(const std::string& shaderName, const std::string& codeDigest);
  int getCanaryFramesLeft() const { return canaryFramesLeft; }

  // ---- Depth picture and per-frame built-ins ----
  bool ensureDepthResources();
  bool depthExcludesTransparent() const;
  void ensureDepthSkyQueueListener(Ogre::SceneManager* sceneManager);
  void ensureFrameListener();
  void updateFrameBuiltins(float deltaSeconds);
  // The OGRE listeners belong to the engine's OGRE objects: they go with it.
  void detachEngineListeners();

  static bool csvContains(const std::string& shaderList, const std::string& name);
  static void initLua(lua_State* L);

 private:
  ZrvShaderManager() = default;
  // The manager's pieces of a shader list, in order.
  static std::vector<std::string> splitList(const std::string& shaderList);
  void loadMaterialShaderSafety();

  std::unordered_map<std::string, ZrvShader*> shaders;
  std::vector<ZrvShader*> shaderOrder;
  std::unordered_map<std::string, std::string> materialShaders;
  std::unordered_set<std::string> channelTextures;

  std::vector<std::string> screenChain;
  std::unordered_set<std::string> failedScreenShaders;
  std::unordered_map<std::string, int> screenDegradeCaps;
  bool safetyLoaded = false;
  int canaryFramesLeft = -1;
  std::string armedCanaryText;
  std::string armedMaterialCanaryText;
  std::unordered_set<std::string> blockedMaterialShaders;
  std::unordered_map<Ogre::Viewport*, std::vector<std::unique_ptr<ScreenCompositorListener>>> compositorListeners;
  bool depthResourcesReady = false;
  bool rebuildPending = false;
  int frameListenerId = -1;
  float elapsedTime = 0.0f;
  std::vector<int> screenSizeLadder;
  int screenChainRebuilds = 0;
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvShaderManager> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
