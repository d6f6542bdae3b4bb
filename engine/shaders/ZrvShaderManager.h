#pragma once

#include <OgrePrerequisites.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct lua_State;

namespace Zorvane3D {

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

  static bool csvContains(const std::string& shaderList, const std::string& name);
  static void initLua(lua_State* L);

 private:
  ZrvShaderManager() = default;
  // The manager's pieces of a shader list, in order.
  static std::vector<std::string> splitList(const std::string& shaderList);

  std::unordered_map<std::string, ZrvShader*> shaders;
  std::vector<ZrvShader*> shaderOrder;
  std::unordered_map<std::string, std::string> materialShaders;
  std::unordered_set<std::string> channelTextures;
};

}  // namespace Zorvane3D
