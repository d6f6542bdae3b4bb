// The shader object's settings, its definition as the handler calls build
// it, and its parameters: decoding value texts and writing them into the
// parameter sets that run the shader's code.
#include "engine/shaders/ZrvShader.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreGpuProgramParams.h>
#include <OgreMatrix4.h>
#include <OgrePass.h>
#include <OgreRectangle2D.h>
#include <OgreVector.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace Zorvane3D {

namespace {

// The decimal integer at the start of `text` (blanks and a sign allowed,
// the rest ignored), as strtol reads it; nothing when there is none or it
// does not fit in 32 bits.
std::optional<long> leadingInteger(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but does not reset it on success, so a leftover ERANGE would
  // reject a good number.
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  // "12px" gives 12 and "px" gives nothing, as no character was consumed. The INT limits matter
  // where long has 64 bits, since strtol then reads 3000000000 without an error.
  if (end == start || errno == ERANGE || value > INT_MAX || value < INT_MIN) return std::nullopt;
  return value;
}

}  // namespace

ZrvShader::ZrvShader() : manager(ZrvShaderManager::getInstance()), eventManager(ZrvEventManager::getInstance()) {}

ZrvShader::~ZrvShader() {
  // A destructor must not let an exception out, as that would end the program; a failing remove()
  // is therefore only logged.
  try {
    remove();
  } catch (const std::exception& error) {
    ZrvLog::error("removing shader", error.what());
  }
}

void ZrvShader::setName(const std::string& value) {
  // Setting the same name again passes silently. Before registration any name is taken as it is.
  if (registered && value != name) {
    ZrvLog::warning("ZrvShader [" + name + "] keeps its name once initialised; '" + ZrvLog::printable(value) +
                    "' ignored");
    return;
  }
  name = value;
}

void ZrvShader::setScreenRenderSize(const std::string& value) {
  screenRenderSize = value;
  const std::optional<long> number = leadingInteger(value);
  // The text itself is kept unchanged beside the number. "512" gives 512, while "0", "-4" and
  // "full" all give 0, meaning no usable size.
  screenRenderMaxDimension = number && *number > 0 ? static_cast<int>(*number) : 0;
}

void ZrvShader::setVisible(int value) {
  // The manager hears of real changes only, and the new value is stored first so that it can
  // already read it from the shader.
  if (value == visible) return;
  visible = value;
  manager->shaderVisibilityChanged(this);
}

bool ZrvShader::usesDepthTexture() const {
  // This is a plain text search of the pixel body, so the name counts wherever it appears there,
  // even within a longer word.
  return target == "Screen" && (pixelBody.find("depthTexture") != std::string::npos ||
                                pixelBody.find("zrvSampleDepth") != std::string::npos);
}

std::vector<std::string> ZrvShader::samplerNames() const {
  std::vector<std::string> names;
  // The order is fixed: the screen picture, the bound channels in the order they were added, then
  // depth. A screen shader with bound channels a and b that reads depth gives screenTexture, a, b,
  // depthTexture.
  if (!isMaterialTarget()) names.emplace_back("screenTexture");
  const std::size_t bound = boundChannelCount();
  for (std::size_t index = 0; index < bound; ++index) names.push_back(channels[index].name);
  if (usesDepthTexture()) names.emplace_back("depthTexture");
  return names;
}

const ZrvShader::ParamDef* ZrvShader::findParam(const std::string& paramName) const {
  // addParam does not refuse a repeated name, so the first entry wins here, just as it does in
  // setParamValue.
  for (const ParamDef& param : params) {
    if (param.name == paramName) return &param;
  }
  return nullptr;
}

const std::vector<float>* ZrvShader::getParamComponents(const std::string& paramName) const {
  const ParamDef* param = findParam(paramName);
  // The pointer leads into params: a later addParam may move the entry and clearDefinition
  // destroys it, so it should not be kept across those calls.
  return param ? &param->components : nullptr;
}

// ---- Definition ----

void ZrvShader::addParam(const std::string& paramName, const std::string& type, const std::string& value) {
  if (paramName.empty()) return;
  ParamDef param{paramName, type.empty() ? "float" : type, value, {}};
  // The text is decoded once, here or in setParamValue, so writing a value into a parameter set
  // needs no parsing. A bad text is warned about at this point and the param is still added, with
  // 0.
  param.components = paramComponents(param);
  params.push_back(std::move(param));
}

void ZrvShader::addChannel(const std::string& channelName, const std::string& source, const std::string& picture,
                           const std::string& shader) {
  if (channelName.empty()) return;
  channels.push_back({channelName, source.empty() ? "Picture" : source, picture, shader});
}

std::string* ZrvShader::currentText() {
  switch (currentOutput) {
    case Output::Vertex: return &vertexBody;
    case Output::Pixel: return &pixelBody;
    case Output::Functions: return &functionsText;
    case Output::None: break;
  }
  // With no section open there is nowhere to write, and appendLine drops the line.
  return nullptr;
}

void ZrvShader::appendLine(const std::string& text) {
  std::string* output = currentText();
  if (!output) return;
  output->append(text).push_back('\n');
}

// Depth 0 already gives four spaces because the statements sit inside a function body; one open
// block gives eight.
std::string ZrvShader::indentText() const { return std::string(4 * (indent + 1), ' '); }

void ZrvShader::beginVertex() {
  // Only the depth is reset. Text already in the vertex body stays, and a second call goes on
  // appending to it until clearDefinition empties it.
  indent = 0;
  currentOutput = Output::Vertex;
}

void ZrvShader::beginPixel() {
  indent = 0;
  currentOutput = Output::Pixel;
}

void ZrvShader::beginFunction(const std::string& signature) {
  indent = 0;
  currentOutput = Output::Functions;
  // The signature goes out without indentation, so the output has to be switched to the functions
  // text before this line is written.
  appendLine(signature + " {");
}

void ZrvShader::endFunction() {
  if (currentOutput != Output::Functions) return;
  appendLine("}");
  // From here on statements and blocks are dropped until the next begin call picks an output.
  currentOutput = Output::None;
  indent = 0;
}

void ZrvShader::addStatement(const std::string& text) {
  if (currentOutput == Output::None) return;
  appendLine(indentText() + text);
}

void ZrvShader::beginBlock(const std::string& header) {
  if (currentOutput == Output::None) return;
  // The header is written before the depth grows and endBlock lowers the depth before it writes
  // the brace, so both line up: at depth 0 the header gets four spaces, the content eight and the
  // brace four again.
  appendLine(indentText() + header + " {");
  ++indent;
}

void ZrvShader::endBlock() {
  // A surplus call at depth 0 is ignored, so it cannot close the function around the statements.
  if (currentOutput == Output::None || indent <= 0) return;
  --indent;
  appendLine(indentText() + "}");
}

void ZrvShader::reportError(const std::string& message) { definitionErrors.push_back(message); }

// Empties what the handler calls built, including collected errors. Settings such as the name,
// target and visibility stay, and so do the registered parameter sets.
void ZrvShader::clearDefinition() {
  definitionErrors.clear();
  params.clear();
  channels.clear();
  vertexBody.clear();
  pixelBody.clear();
  functionsText.clear();
  currentOutput = Output::None;
  indent = 0;
}

// ---- Parameters ----

void ZrvShader::warnInvalid(const ParamDef& param, const std::string& text) const {
  ZrvLog::warning("ZrvShader [" + name + "] invalid value '" + ZrvLog::printable(text) + "' for param '" +
                  ZrvLog::printable(param.name) + "'");
}

std::vector<float> ZrvShader::decodeComponents(const ParamDef& param, bool& valid) const {
  // An empty value counts as "0" for each type, so a param without a value is valid and causes no
  // warning.
  const std::string text = param.value.empty() ? "0" : param.value;
  valid = true;
  if (param.type == "int") {
    const std::optional<long> number = leadingInteger(text);
    valid = number.has_value();
    // "3.7" becomes 3, because reading stops at the dot. Components are floats, so whole numbers
    // beyond 16777216 may be rounded.
    return {valid ? static_cast<float>(*number) : 0.0f};
  }
  if (param.type == "color") {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    MaterialManager::getStrColorRGB(text, red, green, blue);
    // The fourth component is fixed at 1, and `valid` stays true for colours whatever the text is.
    return {red, green, blue, 1.0f};
  }
  std::vector<float> components;
  std::istringstream fields(text);
  // Blanks before a number are skipped, so "1, 2" gives 1 and 2. An empty field as in "1,,3" makes
  // the whole value invalid, whereas a trailing comma adds no field.
  for (std::string field; std::getline(fields, field, ',');) {
    const char* start = field.c_str();
    char* end = nullptr;
    errno = 0;
    const float number = std::strtof(start, &end);
    // strtof also accepts "inf" and "nan"; the finite check keeps them from reaching a shader.
    if (end == start || errno == ERANGE || !std::isfinite(number)) {
      valid = false;
      return {0.0f};
    }
    components.push_back(number);
  }
  if (components.empty()) components.push_back(0.0f);
  return components;
}

std::vector<float> ZrvShader::paramComponents(const ParamDef& param) const {
  bool valid = true;
  std::vector<float> components = decodeComponents(param, valid);
  if (valid) return components;
  warnInvalid(param, param.value.empty() ? "0" : param.value);
  // One bad field discards the good ones too: "1,x,3" becomes a single 0, and applyParamValue
  // fills the other components with 0.
  return {0.0f};
}

void ZrvShader::applyParamValue(const ParamDef& param, Ogre::GpuProgramParameters& parameters) {
  // Missing components read as 0 and surplus ones are ignored: a vec3 given "1,2" is written as
  // (1, 2, 0).
  const auto at = [&param](std::size_t index) {
    return index < param.components.size() ? param.components[index] : 0.0f;
  };
  if (param.type == "int") {
    parameters.setNamedConstant(param.name, static_cast<int>(std::trunc(at(0))));
  } else if (param.type == "float") {
    parameters.setNamedConstant(param.name, at(0));
  } else if (param.type == "vec2") {
    const float values[2] = {at(0), at(1)};
    // The last two arguments mean one element of two floats. The default element size of four
    // would read past the end of the array.
    parameters.setNamedConstant(param.name, values, 1, 2);
  } else if (param.type == "vec3") {
    parameters.setNamedConstant(param.name, Ogre::Vector3(at(0), at(1), at(2)));
  } else {
    // Covers vec4 and color, and also any type name not listed above.
    parameters.setNamedConstant(param.name, Ogre::Vector4(at(0), at(1), at(2), at(3)));
  }
}

bool ZrvShader::setParamValue(const std::string& paramName, const std::string& valueText) {
  auto found = params.begin();
  while (found != params.end() && found->name != paramName) ++found;
  if (found == params.end()) {
    ZrvLog::warning("ZrvShader [" + name + "] SetShaderParam: unknown param '" + ZrvLog::printable(paramName) + "'");
    return false;
  }
  found->value = valueText;
  // The stored entry is updated before anything is written, since applyParamToPass looks the
  // components up in params by name. An undecodable text is stored as well, with component 0, and
  // the call still returns true.
  found->components = paramComponents(*found);
  const ParamDef& param = *found;
  forEachLiveParams([&param](Ogre::GpuProgramParameters& parameters) { applyParamValue(param, parameters); });
  if (isMaterialTarget()) manager->applyLiveMaterialParam(this, paramName);
  return true;
}

void ZrvShader::applyParamToPass(const std::string& paramName, Ogre::Pass* pass) const {
  const ParamDef* param = findParam(paramName);
  if (!pass || !param) return;
  // A program's parameters are asked for only if the pass has that program; the empty pointer used
  // otherwise is skipped in the loop.
  for (const Ogre::GpuProgramParametersSharedPtr& parameters :
       {pass->hasVertexProgram() ? pass->getVertexProgramParameters() : Ogre::GpuProgramParametersSharedPtr(),
        pass->hasFragmentProgram() ? pass->getFragmentProgramParameters() : Ogre::GpuProgramParametersSharedPtr()}) {
    if (!parameters) continue;
    // A param may be used by just one of the two programs, and Ogre throws for an unknown constant
    // name unless told to ignore it.
    parameters->setIgnoreMissingParams(true);
    applyParamValue(*param, *parameters);
  }
}

void ZrvShader::registerExternalParams(const std::string& materialName,
                                       const Ogre::GpuProgramParametersSharedPtr& first,
                                       const Ogre::GpuProgramParametersSharedPtr& second) {
  // Repeated calls for one material add further pairs, and unregisterExternalParams drops them all
  // together. The shared pointers keep the sets alive until then; null ones are skipped when
  // visited.
  auto& sets = externalParams[materialName];
  sets.push_back(first);
  sets.push_back(second);
}

void ZrvShader::unregisterExternalParams(const std::string& materialName) { externalParams.erase(materialName); }

// The operation must not register or unregister sets, because that would change the containers
// while they are being walked.
void ZrvShader::forEachLiveParams(const std::function<void(Ogre::GpuProgramParameters&)>& operation) const {
  for (const auto& parameters : liveParams) {
    if (parameters) operation(*parameters);
  }
  for (const auto& [material, sets] : externalParams) {
    for (const auto& parameters : sets) {
      if (parameters) operation(*parameters);
    }
  }
}

void ZrvShader::updateBuiltins(const Ogre::Vector4& time, const Ogre::Vector4& resolution, const Ogre::Vector4& mouse,
                               const Ogre::Vector3& cameraPosition, const Ogre::Matrix4& inverseViewProjection) {
  const bool screen = !isMaterialTarget();
  forEachLiveParams([&](Ogre::GpuProgramParameters& parameters) {
    parameters.setNamedConstant("zrvTime", time);
    parameters.setNamedConstant("zrvResolution", resolution);
    parameters.setNamedConstant("zrvMouse", mouse);
    // Material shaders get only the three values above; the camera values go to screen shaders
    // alone.
    if (!screen) return;
    parameters.setNamedConstant("cameraPosition", cameraPosition);
    parameters.setNamedConstant("invViewProj", inverseViewProjection);
  });
}

}  // namespace Zorvane3D
