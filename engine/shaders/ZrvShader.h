#pragma once

#include "engine/shaders/ShaderDefinitionHandler.h"

#include <OgrePrerequisites.h>
#include <OgreSharedPtr.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct lua_State;

namespace pugi {
class xml_node;
}

namespace Ogre {
class Rectangle2D;
}

namespace Zorvane3D {

class ZrvEventManager;
class ZrvShaderManager;

// The game's own GPU programs: one object per shader block of a running
// game. It collects the block's definition (parameters, channels, stage and
// function texts) through the handler calls, assembles GLSL sources from it,
// compiles them under versioned program names, keeps one material named like
// the shader, and writes parameter values into every live parameter set that
// runs its code. The manager finds it by name; Lua owns it.
class ZrvShader : public ShaderDefinitionHandler {
 public:
  struct ParamDef {
    std::string name;
    std::string type;
    std::string value;
    std::vector<float> components;
  };
  struct ChannelDef {
    std::string name;
    std::string source;
    std::string picture;
    std::string shader;
  };

  ZrvShader();
  ~ZrvShader() override;
  ZrvShader(const ZrvShader&) = delete;
  ZrvShader& operator=(const ZrvShader&) = delete;

  // ---- Settings ----
  int getXmlId() const { return xmlId; }
  void setXmlId(int value) { xmlId = value; }
  const std::string& getName() const { return name; }
  // Once registered, the shader keeps its name: the registry, its programs
  // and its material are all filed under it.
  void setName(const std::string& value);
  const std::string& getLevel() const { return level; }
  void setLevel(const std::string& value) { level = value; }
  const std::string& getTarget() const { return target; }
  void setTarget(const std::string& value) { target = value; }
  const std::string& getBlendMode() const { return blendMode; }
  void setBlendMode(const std::string& value) { blendMode = value; }
  int getAlphaBlending() const { return alphaBlending; }
  void setAlphaBlending(int value) { alphaBlending = value; }
  int getBothSides() const { return bothSides; }
  void setBothSides(int value) { bothSides = value; }
  int getDepthWrite() const { return depthWrite; }
  void setDepthWrite(int value) { depthWrite = value; }
  int getRenderToTexture() const { return renderToTexture; }
  void setRenderToTexture(int value) { renderToTexture = value; }
  int getExcludeTransparentFromDepth() const { return excludeTransparentFromDepth; }
  void setExcludeTransparentFromDepth(int value) { excludeTransparentFromDepth = value; }
  float getDepthRange() const { return depthRange; }
  void setDepthRange(float value) { depthRange = value; }
  const std::string& getScreenRenderSize() const { return screenRenderSize; }
  // Also the numeric cap: the leading decimal integer, 0 when negative,
  // missing or beyond 32 bits.
  void setScreenRenderSize(const std::string& value);
  int getScreenRenderMaxDimension() const { return screenRenderMaxDimension; }
  float getTextureWidth() const { return textureWidth; }
  void setTextureWidth(float value) { textureWidth = value; }
  float getTextureHeight() const { return textureHeight; }
  void setTextureHeight(float value) { textureHeight = value; }
  int getVisible() const { return visible; }
  // A change tells the manager, which adds or drops the shader's passes.
  void setVisible(int value);

  // What the generated Lua expects of every scene object: a shader is no
  // object in the scene.
  bool getGizmoEnabled() const { return false; }
  void setGizmoEnabled(int) {}
  Ogre::SceneNode* getNode() const { return nullptr; }
  void addToScene(Ogre::SceneNode*) {}

  // ---- Queries ----
  bool isBuilt() const { return built; }
  bool isMaterialTarget() const { return target != "Screen"; }
  bool isActive() const { return built && visible != 0; }
  bool usesDepthTexture() const;
  // The pixel program's samplers in the order of its pass's texture units
  // (applyChannelTextures makes them so), each on the unit of its place: a
  // screen shader's picture of the scene, the channels, a screen shader's
  // depth picture.
  std::vector<std::string> samplerNames() const;
  int channelUnit(std::size_t index) const { return static_cast<int>(index) + (isMaterialTarget() ? 0 : 1); }
  // The texture units one pass may sample: what OGRE's passes and
  // compositors take (OGRE_MAX_TEXTURE_LAYERS), or fewer when the render
  // system has fewer.
  static int maxTextureUnits();
  // The channels that get a unit: the first ones, as many as fit beside a
  // screen shader's pictures of the scene and of the depth.
  std::size_t boundChannelCount() const;
  int depthTextureUnit() const { return channelUnit(boundChannelCount()); }
  int getProgramGeneration() const { return programGeneration; }
  // 16 hexadecimal digits naming the GLSL the shader's sources make now,
  // and the code it was last built with (empty before its first build).
  std::string sourceDigest() const;
  const std::string& getCodeDigest() const { return codeDigest; }
  const std::vector<ParamDef>& getParams() const { return params; }
  const std::vector<ChannelDef>& getChannels() const { return channels; }
  const std::string& getPixelBody() const { return pixelBody; }
  const std::string& getVertexBody() const { return vertexBody; }
  const std::string& getFunctionsText() const { return functionsText; }
  // The first parameter of that name, or null.
  const std::vector<float>* getParamComponents(const std::string& paramName) const;
  // The first parameter of that name, or null.
  const ParamDef* findParam(const std::string& paramName) const;

  // ---- Definition (ShaderDefinitionHandler) ----
  void addParam(const std::string& paramName, const std::string& type, const std::string& value) override;
  void addChannel(const std::string& channelName, const std::string& source, const std::string& picture,
                  const std::string& shader) override;
  void beginVertex() override;
  void beginPixel() override;
  void beginFunction(const std::string& signature) override;
  void endFunction() override;
  void addStatement(const std::string& text) override;
  void beginBlock(const std::string& header) override;
  void endBlock() override;
  // Kept until the definition is cleared; a shader with one is not built.
  void reportError(const std::string& message) override;
  std::string indentText() const;
  // Empties the definition; settings, programs and material stay.
  void clearDefinition();

  // ---- Parameters ----
  // The value decoded for the type; never empty.
  std::vector<float> paramComponents(const ParamDef& param) const;
  static void applyParamValue(const ParamDef& param, Ogre::GpuProgramParameters& parameters);
  // False (with a warning) when no parameter has the name.
  bool setParamValue(const std::string& paramName, const std::string& valueText);
  void applyParamToPass(const std::string& paramName, Ogre::Pass* pass) const;
  void registerExternalParams(const std::string& materialName, const Ogre::GpuProgramParametersSharedPtr& first,
                              const Ogre::GpuProgramParametersSharedPtr& second);
  void unregisterExternalParams(const std::string& materialName);
  void forEachLiveParams(const std::function<void(Ogre::GpuProgramParameters&)>& operation) const;
  bool hasExternalParams(const std::string& materialName) const { return externalParams.count(materialName) != 0; }
  void updateBuiltins(const Ogre::Vector4& time, const Ogre::Vector4& resolution, const Ogre::Vector4& mouse,
                      const Ogre::Vector3& cameraPosition, const Ogre::Matrix4& inverseViewProjection);

  // ---- GLSL sources ----
  std::string assembleVertexSource() const;
  std::string assemblePixelSource() const;
  std::string assembleScreenVertexSource() const;
  std::string assembleScreenPixelSource() const;
  std::string builtinsAndParamsBlock() const;
  // What stands in the place of OGRE 13's version directive and unified
  // header: the language's version line and the project's header.
  static std::string sourcePrelude(const std::string& language);

  // ---- Channel textures and render target ----
  void applyChannelTextures(Ogre::Pass* pass);
  // The texture's name, or empty when the picture cannot be loaded.
  std::string loadChannelTexture(const std::string& picture);
  void refreshChannelBindings();
  void setupRenderTexture(const Ogre::MaterialPtr& material);
  void teardownRenderTexture();
  bool hasRenderTexture() const { return static_cast<bool>(renderTexture); }

  // ---- Build and lifecycle ----
  // The program language the active render system compiles: "glsles" for
  // OpenGL ES, "glsl" for desktop OpenGL, empty for any other or none.
  static std::string resolveShaderLanguage();
  std::string programName(int generation, bool isVertex) const;
  bool compilePrograms(const std::string& language, int generation);
  void destroyPrograms(int generation) const;
  bool configurePassPrograms(Ogre::Pass* pass);
  bool build();
  void init();
  bool rebuildFromXml(const pugi::xml_node& shaderElement);
  void remove();
  // What the shader could not do: `detail` to the normal log, naming the
  // shader, and `reason` (one line) to the game's errors on its block.
  void reportFailure(const std::string& detail, const std::string& reason) const;
  // "the shader does not compile", then `where` ("inside material 'M'"),
  // then the compiler's first error of `compilerLines` ("0:12(5): error:
  // what").
  static std::string compileFailureReason(const std::string& compilerLines, const std::string& where = "");

  static void initLua(lua_State* L);

 private:
  enum class Output { None, Vertex, Pixel, Functions };
  std::string* currentText();
  void appendLine(const std::string& text);
  std::vector<float> decodeComponents(const ParamDef& param, bool& valid) const;
  void warnInvalid(const ParamDef& param, const std::string& text) const;
  void warnUnboundChannels() const;
  // The material named like the shader, when the shader may draw with it.
  bool mayUseMaterial(const Ogre::MaterialPtr& existing) const;
  std::string versionedName(int generation) const;
  void judgeBuildAfresh() const;

  ZrvShaderManager* manager;
  std::shared_ptr<ZrvEventManager> eventManager;
  int xmlId = -1;
  std::string name;
  std::string level;
  std::string target = "Material";
  std::string blendMode = "Add";
  int alphaBlending = 0;
  int bothSides = 0;
  int depthWrite = -1;
  int renderToTexture = 0;
  float textureWidth = 512.0f;
  float textureHeight = 512.0f;
  int visible = 1;
  int excludeTransparentFromDepth = 1;
  float depthRange = 0.0f;
  std::string screenRenderSize = "2160";
  int screenRenderMaxDimension = 2160;
  std::vector<ParamDef> params;
  std::vector<ChannelDef> channels;
  std::string vertexBody;
  std::string pixelBody;
  std::string functionsText;
  std::vector<std::string> definitionErrors;
  Output currentOutput = Output::None;
  int indent = 0;
  int programGeneration = 0;
  std::string codeDigest;
  bool built = false;
  bool materialAnnounced = false;
  // Set while the manager holds the shader under its name.
  bool registered = false;
  std::vector<Ogre::GpuProgramParametersSharedPtr> liveParams;
  std::map<std::string, std::vector<Ogre::GpuProgramParametersSharedPtr>> externalParams;
  Ogre::TexturePtr renderTexture;
  std::unique_ptr<Ogre::Rectangle2D> renderQuad;
  Ogre::SceneNode* renderQuadNode = nullptr;
  Ogre::SceneNode* renderCameraNode = nullptr;
  Ogre::Camera* renderCamera = nullptr;

  friend class ZrvShaderManager;
};

}  // namespace Zorvane3D
