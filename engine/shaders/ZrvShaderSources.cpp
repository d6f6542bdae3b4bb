// GLSL sources of a shader: fixed text around the collected definition, one
// vertex and one pixel source for each target.
#include "engine/shaders/ZrvShader.h"

#include <cstdio>
#include <functional>

namespace Zorvane3D {

namespace {

// Stands before the user functions, which may therefore call it; a user function with the same
// name and parameter types would be a second definition and not compile. The noise blends the
// hashes of the four corners of a cell. The fbm adds five octaves weighted 0.5, 0.25 and so on
// down to 0.03125, together 0.96875, so its result stays below 1.
const char* const kFunctionLibrary =
    "\n"
    "float hash(float n) { return fract(sin(n) * 43758.5453123); }\n"
    "float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453123); }\n"
    "float noise(vec2 p) {\n"
    "    vec2 i = floor(p);\n"
    "    vec2 f = fract(p);\n"
    "    vec2 u = f * f * (3.0 - 2.0 * f);\n"
    "    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x),\n"
    "               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);\n"
    "}\n"
    "float fbm(vec2 p) {\n"
    "    float value = 0.0;\n"
    "    float amplitude = 0.5;\n"
    "    for (int octave = 0; octave < 5; octave++) {\n"
    "        value += amplitude * noise(p);\n"
    "        p = p * 2.0;\n"
    "        amplitude *= 0.5;\n"
    "    }\n"
    "    return value;\n"
    "}\n"
    "mat2 rotate2d(float angle) {\n"
    "    float c = cos(angle);\n"
    "    float s = sin(angle);\n"
    "    return mat2(c, -s, s, c);\n"
    "}\n"
    "vec3 hsv2rgb(vec3 c) {\n"
    "    vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);\n"
    "    vec3 p = abs(fract(c.xxx + K.xyz) * 6.0 - K.www);\n"
    "    return c.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), c.y);\n"
    "}\n"
    "float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }\n";

// GLSL ES gives fragment stages no default precision for floats, so this has to precede the first
// float of a pixel source. Vertex stages have a default and go without it.
const char* const kPrecision =
    "#ifdef GL_ES\n"
    "precision highp float;\n"
    "#endif\n";

// The names the stage bodies may use, from the uniforms.
const char* const kStageBuiltins =
    "    float time = zrvTime.x;\n"
    "    vec2 resolution = zrvResolution.xy;\n"
    "    vec2 pixelSize = zrvResolution.zw;\n"
    "    vec2 mouse = zrvMouse.xy;\n";

// Added to pixel bodies only. A vertex body can reach the lights just through the uniforms
// themselves.
const char* const kLightBuiltins =
    "    vec3 lightPosition = zrvLightPosition.xyz;\n"
    "    vec3 lightColor = zrvLightColor.rgb;\n"
    "    vec3 ambientColor = zrvAmbientColor.rgb;\n";

// The uniform block: fixed declarations around the shared built-ins and
// parameters, then the function library and the user functions.
std::string uniformsAndFunctions(const std::string& before, const std::string& block, const std::string& after,
                                 const std::string& functions) {
  // The functions come after the uniforms and outside main: they can read parameters and zrvTime
  // by name, but not time or uv, which are locals of main.
  return "OGRE_UNIFORMS(\n" + before + block + after + ")\n" + kFunctionLibrary + functions;
}

// The unit is the position in the list, so the order of the names decides which texture a sampler
// reads: {"a", "b"} gives a unit 0 and b unit 1.
std::string samplerDeclarations(const std::vector<std::string>& samplers) {
  std::string declarations;
  for (std::size_t unit = 0; unit < samplers.size(); ++unit) {
    declarations += "SAMPLER2D(" + samplers[unit] + ", " + std::to_string(unit) + ");\n";
  }
  return declarations;
}

}  // namespace

// Covers the full text of both stages, so a change of language, of the fixed text or of a
// parameter's name or type changes the digest too. Parameter values are not in the text, and a
// live edit leaves it as it is.
std::string ZrvShader::sourceDigest() const {
  const bool screen = !isMaterialTarget();
  const std::string code = screen ? assembleScreenVertexSource() + assembleScreenPixelSource()
                                  : assembleVertexSource() + assemblePixelSource();
  // libstdc++ hashes strings the same way in every run.
  char text[17];
  // Padded to 16 hex digits, which with the closing zero fill the buffer exactly.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(std::hash<std::string>{}(code)));
  return text;
}

// Has to open every source, since GLSL accepts the version directive only ahead of all other code.
// Any language but "glsles" gets the desktop version.
std::string ZrvShader::sourcePrelude(const std::string& language) {
  // OGRE 1.12 has no version directive of its own, and its packaged unified
  // header declares samplers without `uniform` (the run-time shader system
  // includes it, so it stays as it is): the project's header stands in.
  return std::string(language == "glsles" ? "#version 300 es\n" : "#version 150\n") +
         "#include <ZrvUserShader.glsl>\n";
}

// Both material stages and the screen pixel stage use this one text. GLSL ES demands the same type
// and precision for a uniform declared in two stages, hence the highp written out on each.
std::string ZrvShader::builtinsAndParamsBlock() const {
  std::string block =
      "uniform highp vec4 zrvTime;\n"
      "uniform highp vec4 zrvResolution;\n"
      "uniform highp vec4 zrvMouse;\n"
      "uniform highp vec3 cameraPosition;\n"
      "uniform highp vec4 zrvLightPosition;\n"
      "uniform highp vec4 zrvLightColor;\n"
      "uniform highp vec4 zrvAmbientColor;\n";
  for (const ParamDef& param : params) {
    // Without a name the line would read "uniform highp float ;" and break the whole source.
    if (param.name.empty()) continue;
    // GLSL has no color type: a parameter tint of type color becomes "uniform highp vec4 tint;".
    // Other types are written as given.
    block += "uniform highp " + (param.type == "color" ? std::string("vec4") : param.type) + " " + param.name + ";\n";
  }
  return block;
}

std::string ZrvShader::assembleVertexSource() const {
  std::string source = sourcePrelude(resolveShaderLanguage());
  source += uniformsAndFunctions("uniform mat4 worldViewProj;\nuniform mat4 world;\n", builtinsAndParamsBlock(), "",
                                 functionsText);
  source +=
      "MAIN_PARAMETERS\n"
      "IN(vec4 vertex, POSITION)\n"
      "IN(vec3 normal0, NORMAL)\n"
      "IN(vec2 uv0, TEXCOORD0)\n"
      "OUT(vec2 vUv, TEXCOORD0)\n"
      "OUT(vec3 vNormal, TEXCOORD1)\n"
      "OUT(vec3 vWorldPos, TEXCOORD2)\n"
      "MAIN_DECLARATION\n"
      "{\n"
      "    vec3 position = vertex.xyz;\n"
      "    vec3 normal = normal0;\n"
      "    vec2 uv = uv0;\n";
  source += kStageBuiltins;
  // Stage inputs cannot be written to, so the body works on the copies position, normal and uv.
  // The outputs are set after it and so carry its changes; both positions come from the moved
  // vertex.
  source += vertexBody;
  source +=
      "    vUv = uv;\n"
      "    vNormal = normal;\n"
      "    vWorldPos = mul(world, vec4(position, 1.0)).xyz;\n"
      "    gl_Position = mul(worldViewProj, vec4(position, 1.0));\n"
      "}\n";
  return source;
}

std::string ZrvShader::assemblePixelSource() const {
  std::string source = sourcePrelude(resolveShaderLanguage());
  source += kPrecision;
  source += samplerDeclarations(samplerNames());
  source += uniformsAndFunctions("", builtinsAndParamsBlock(), "", functionsText);
  // The three inputs must keep the names and types of the vertex stage's outputs, or the program
  // does not link.
  source +=
      "MAIN_PARAMETERS\n"
      "IN(vec2 vUv, TEXCOORD0)\n"
      "IN(vec3 vNormal, TEXCOORD1)\n"
      "IN(vec3 vWorldPos, TEXCOORD2)\n"
      "MAIN_DECLARATION\n"
      "{\n"
      "    vec2 uv = vUv;\n"
      "    vec3 normal = normalize(vNormal);\n"
      "    vec3 worldPosition = vWorldPos;\n";
  source += kStageBuiltins;
  source += kLightBuiltins;
  // A body that never sets outColor draws opaque black.
  source += "    vec4 outColor = vec4(0.0, 0.0, 0.0, 1.0);\n";
  source += pixelBody;
  source +=
      "    gl_FragColor = outColor;\n"
      "}\n";
  return source;
}

// Takes no user code. The signs of the corner give the texture coordinate, with v running
// downwards: the corner (-1, 1) becomes (0, 0) and (1, -1) becomes (1, 1).
std::string ZrvShader::assembleScreenVertexSource() const {
  return sourcePrelude(resolveShaderLanguage()) +
         "OGRE_UNIFORMS(\n"
         "uniform mat4 worldViewProj;\n"
         ")\n"
         "MAIN_PARAMETERS\n"
         "IN(vec4 vertex, POSITION)\n"
         "OUT(vec2 vUv, TEXCOORD0)\n"
         "MAIN_DECLARATION\n"
         "{\n"
         "    gl_Position = mul(worldViewProj, vertex);\n"
         "    vec2 inPos = sign(vertex.xy);\n"
         "    vUv = (vec2(inPos.x, -inPos.y) + 1.0) * 0.5;\n"
         "}\n";
}

std::string ZrvShader::assembleScreenPixelSource() const {
  const bool depth = usesDepthTexture();
  std::string source = sourcePrelude(resolveShaderLanguage());
  source += kPrecision;
  source += samplerDeclarations(samplerNames());
  if (depth) {
    // Depth is spread over four channels, each worth 1/255 of the one before, and the dot product
    // adds them up again. It reads depthTexture, so it comes after the samplers and only for
    // shaders that use depth.
    source +=
        "float zrvSampleDepth(vec2 depthUv) {\n"
        "    return dot(texture2D(depthTexture, depthUv), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));\n"
        "}\n";
  }
  source += "OGRE_UNIFORMS(\n";
  source += builtinsAndParamsBlock();
  source +=
      "uniform float zrvNearClip;\n"
      "uniform float zrvFarClip;\n"
      "uniform float zrvDepthRange;\n"
      "uniform mat4 invViewProj;\n"
      ")\n";
  if (depth) {
    // Follows the uniforms because it reads zrvDepthRange. With a range of 2, depths up to 2 apart
    // weigh 1, 3 apart 0.5, and 4 or more 0. Zero or less turns the weighting off; it must return
    // early, as smoothstep is undefined for equal edges.
    source +=
        "float zrvDepthRangeWeight(float centerDepth, float sampleDepth) {\n"
        "    if (zrvDepthRange <= 0.0) { return 1.0; }\n"
        "    return 1.0 - smoothstep(zrvDepthRange, zrvDepthRange * 2.0, abs(sampleDepth - centerDepth));\n"
        "}\n";
  }
  source += kFunctionLibrary;
  source += functionsText;
  // The screen's vertex stage passes on only vUv, so a body here has no normal or worldPosition to
  // use.
  source +=
      "MAIN_PARAMETERS\n"
      "IN(vec2 vUv, TEXCOORD0)\n"
      "MAIN_DECLARATION\n"
      "{\n"
      "    vec2 uv = vUv;\n";
  source += kStageBuiltins;
  source +=
      "    float nearClip = zrvNearClip;\n"
      "    float farClip = zrvFarClip;\n";
  source += kLightBuiltins;
  // Starts from the picture so far, so a body that leaves outColor alone passes the screen through
  // unchanged.
  source += "    vec4 outColor = texture2D(screenTexture, uv);\n";
  source += pixelBody;
  source +=
      "    gl_FragColor = outColor;\n"
      "}\n";
  return source;
}

}  // namespace Zorvane3D
