// The code the point-light stage adds: the vertex stage hands on the world
// position and normal; the pixel stage adds each light's diffuse (and, when
// shadowed, specular) light times its falloff and unshadowed share, then
// clamps the colour once.
#include "engine/shaders/RTShaderPointLightShadow.h"

#include <OgreShaderFFPRenderState.h>
#include <OgreShaderFunction.h>
#include <OgreShaderFunctionAtom.h>
#include <OgreShaderProgram.h>
#include <OgreShaderProgramSet.h>

#include <ostream>
#include <string>

namespace Zorvane3D {

using Ogre::RTShader::Function;
using Ogre::RTShader::In;
using Ogre::RTShader::Out;
using Ogre::RTShader::ParameterPtr;

namespace {

// Groups run in ascending order and the operations of one group in the order they were added, so
// the order of calls below is the order of the shader's statements.
constexpr int kVertexGroup = Ogre::RTShader::FFP_VS_TEXTURING + 1;
constexpr int kPixelGroup = Ogre::RTShader::FFP_PS_TEXTURING;
// The shadow test's bias, in units of the shadow distance, and the offset
// of the four outer samples.
constexpr float kSlopeBias = 0.03f;
constexpr float kConstantBias = 0.005f;
// Added to x or y of a unit-length direction, so it acts as an angle of about 0.004 radians: at
// 500 units from the light the samples lie up to about 2 units apart from the centre one.
constexpr float kSampleOffset = 0.004f;
// A radius at or past the falloff distance leaves this much range: full
// light up to the falloff distance, none beyond.
constexpr float kMinimumRange = 0.0001f;

// "dst = name(arguments);" for a built-in function of the shading language
// (the library's own invocations pass results as out arguments).
class BuiltinCallAtom : public Ogre::RTShader::FunctionAtom {
 public:
  BuiltinCallAtom(const char* name, std::initializer_list<Ogre::RTShader::Operand> arguments, const Out& result,
                  int groupOrder) {
    mFunctionName = name;
    mGroupExecutionOrder = groupOrder;
    mOperands.assign(arguments.begin(), arguments.end());
    // The result must stay the last operand: writeSourceCode takes the last one as the destination
    // and all before it as arguments, giving for example "lightDist0 = length(lightToFrag0);".
    mOperands.push_back(result);
  }
  void writeSourceCode(std::ostream& os, const Ogre::String&) const override {
    os << mOperands.back().toString() << " = " << mFunctionName << "(";
    writeOperands(os, mOperands.begin(), mOperands.end() - 1);
    os << ");";
  }
};

// The operations of one group of one function.
class Code {
 public:
  // Several Code objects may be made for the same function and group; they append to the same
  // list, so the helpers below can each make their own and still interleave in call order.
  Code(Function* function, int groupOrder) : function(function), group(groupOrder), stage(function->getStage(groupOrder)) {}

  ParameterPtr local(Ogre::GpuConstantType type, const std::string& name, int index) {
    // The index keeps the lights' variables apart ("lightDist0", "lightDist1"). Asking again for
    // the same name and type gives the same variable.
    return function->resolveLocalParameter(type, name + std::to_string(index));
  }
  void call(const char* name, std::initializer_list<Ogre::RTShader::Operand> arguments, const Out& result) {
    // The function owns the atom from here and deletes it.
    function->addAtomInstance(new BuiltinCallAtom(name, arguments, result, group));
  }
  const Ogre::RTShader::FunctionStageRef& operator*() const { return stage; }
  const Ogre::RTShader::FunctionStageRef* operator->() const { return &stage; }

 private:
  Function* function;
  int group;
  Ogre::RTShader::FunctionStageRef stage;
};

In xyz(const ParameterPtr& parameter) { return In(In(parameter).xyz()); }
// Writing through this mask leaves the fourth component as it was, which is how the colour keeps
// its alpha.
Out xyzOut(const ParameterPtr& parameter) { return Out(Out(parameter).xyz()); }
In component(const ParameterPtr& parameter, Ogre::RTShader::Operand::OpMask mask) {
  return In(In(parameter).mask(mask));
}
Out componentOut(const ParameterPtr& parameter, Ogre::RTShader::Operand::OpMask mask) {
  return Out(Out(parameter).mask(mask));
}

}  // namespace

// Builds the vertex code, then one block of pixel code per light, then the final clamp. Each light
// adds to outputColour, so the colour must already hold its unlit value when this group runs.
// False as soon as one light is refused; operations added before that stay in the functions.
bool RTShaderPointLightShadow::addFunctionInvocations(Ogre::RTShader::ProgramSet* programSet) {
  using Ogre::RTShader::Operand;
  Function* vsMain = programSet->getCpuProgram(Ogre::GPT_VERTEX_PROGRAM)->getMain();
  Function* psMain = programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM)->getMain();

  Code vs(vsMain, kVertexGroup);
  vs->mul(In(worldMatrix), In(vertexPosition), Out(worldPositionOut));
  // The normal as a direction (w = 0), through the inverse transpose.
  const ParameterPtr normal4 = vsMain->resolveLocalParameter(Ogre::GCT_FLOAT4, "normalExpanded");
  const ParameterPtr worldNormal4 = vsMain->resolveLocalParameter(Ogre::GCT_FLOAT4, "tempNormal4");
  vs->assign(xyz(vertexNormal), xyzOut(normal4));
  vs->assign(In(0.0f), componentOut(normal4, Operand::OPM_W));
  // The inverse transpose keeps normals perpendicular under uneven scaling: with a scale of (2, 1,
  // 1) the normal (1, 1, 0) turns into (0.5, 1, 0) before it is normalized.
  vs->mul(In(normalMatrix), In(normal4), Out(worldNormal4));
  vs.call("normalize", {xyz(worldNormal4)}, Out(worldNormalOut));

  for (int i = 0; i < lightCount; ++i) {
    if (!addPSInvocationForLight(psMain, kPixelGroup, i)) return false;
  }
  Code ps(psMain, kPixelGroup);
  // Must follow the last light, since it bounds the sum: contributions of 0.7 and 0.6 on black end
  // at 1.
  ps.call("clamp", {xyz(outputColour), In(0.0f), In(1.0f)}, xyzOut(outputColour));
  return true;
}

// Emits the vector and distance shared by both kinds of light, then picks the kind. Only the list
// of positions is checked against the index; the other per-light lists are read with the same
// index and need an entry for each light that passes.
bool RTShaderPointLightShadow::addPSInvocationForLight(Function* function, int groupOrder, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= lightPositions.size()) return false;
  Code ps(function, groupOrder);
  const ParameterPtr lightToFrag = ps.local(Ogre::GCT_FLOAT3, "lightToFrag", index);
  const ParameterPtr lightDist = ps.local(Ogre::GCT_FLOAT1, "lightDist", index);
  ps->sub(xyz(worldPositionIn), In(lightPositions[index]), Out(lightToFrag));
  ps.call("length", {In(lightToFrag)}, Out(lightDist));
  // A light without a cube sampler takes the path with no shadow test and no specular term.
  if (cubeSamplers[index]) {
    addShadowedLight(function, groupOrder, index, lightToFrag, lightDist);
  } else {
    addUnshadowedLight(function, groupOrder, index, lightToFrag, lightDist);
  }
  return true;
}

// Linear falloff: (falloff distance - distance) / (falloff distance - radius), held to 0..1. With
// a radius of 20 and a falloff distance of 100, a fragment at 20 or nearer gets 1, one at 60 gets
// 0.5 and one at 100 or farther gets 0.
ParameterPtr RTShaderPointLightShadow::addAttenuation(Function* function, int groupOrder, int index,
                                                      const ParameterPtr& lightDist) {
  Code ps(function, groupOrder);
  const ParameterPtr attenuation = ps.local(Ogre::GCT_FLOAT1, "attenuation", index);
  const ParameterPtr range = ps.local(Ogre::GCT_FLOAT1, "attRange", index);
  const ParameterPtr numerator = ps.local(Ogre::GCT_FLOAT1, "attNumer", index);
  ps->sub(In(falloffDistances[index]), In(radii[index]), Out(range));
  // Without this a radius equal to the falloff distance would divide by zero, and a larger one
  // would make the range negative and turn the falloff round.
  ps.call("max", {In(range), In(kMinimumRange)}, Out(range));
  ps->sub(In(falloffDistances[index]), In(lightDist), Out(numerator));
  ps->div(In(numerator), In(range), Out(attenuation));
  ps.call("clamp", {In(attenuation), In(0.0f), In(1.0f)}, Out(attenuation));
  return attenuation;
}

RTShaderPointLightShadow::LightFacing RTShaderPointLightShadow::addFacing(Function* function, int groupOrder,
                                                                         int index, const ParameterPtr& lightToFrag,
                                                                         const char* toLightName) {
  Code ps(function, groupOrder);
  const LightFacing facing{ps.local(Ogre::GCT_FLOAT3, "worldNormal", index), ps.local(Ogre::GCT_FLOAT3, toLightName, index),
                           ps.local(Ogre::GCT_FLOAT1, "NdotL", index)};
  // Interpolation shortens unit normals: halfway between (1, 0, 0) and (0, 1, 0) the length is
  // about 0.71.
  ps.call("normalize", {xyz(worldNormalIn)}, Out(facing.normal));
  // The reversed vector gets its own variable because the shadowed path still needs lightToFrag
  // unchanged for its cube lookup.
  ps->mul(In(lightToFrag), In(-1.0f), Out(facing.toLight));
  ps.call("normalize", {In(facing.toLight)}, Out(facing.toLight));
  ps.call("dot", {In(facing.normal), In(facing.toLight)}, Out(facing.nDotL));
  // A surface turned away gets zero; a negative value would take light off the running sum.
  ps.call("max", {In(facing.nDotL), In(0.0f)}, Out(facing.nDotL));
  return facing;
}

void RTShaderPointLightShadow::addUnshadowedLight(Function* function, int groupOrder, int index,
                                                  const ParameterPtr& lightToFrag, const ParameterPtr& lightDist) {
  Code ps(function, groupOrder);
  const ParameterPtr attenuation = addAttenuation(function, groupOrder, index, lightDist);
  const LightFacing facing = addFacing(function, groupOrder, index, lightToFrag, "lightDirNorm");
  const ParameterPtr diffuse = ps.local(Ogre::GCT_FLOAT3, "diffuseContrib", index);
  // A colour of 0.8 with nDotL 0.5 and a falloff of 0.5 adds 0.2.
  ps->mul(In(diffuseColours[index]), In(facing.nDotL), Out(diffuse));
  ps->mul(In(diffuse), In(attenuation), Out(diffuse));
  ps->add(xyz(outputColour), In(diffuse), xyzOut(outputColour));
}

void RTShaderPointLightShadow::addShadowedLight(Function* function, int groupOrder, int index,
                                                const ParameterPtr& lightToFrag, const ParameterPtr& lightDist) {
  using Ogre::RTShader::Operand;
  Code ps(function, groupOrder);
  const auto local = [&](Ogre::GpuConstantType type, const char* name) { return ps.local(type, name, index); };
  const ParameterPtr lookup = local(Ogre::GCT_FLOAT3, "lightDir");
  const ParameterPtr normalizedDist = local(Ogre::GCT_FLOAT1, "normalizedDist");
  const ParameterPtr shadowFactor = local(Ogre::GCT_FLOAT1, "shadowFactor");

  // Brings the distance to the scale of the cube's stored depth, which it is compared with: 250
  // units with a shadow distance of 500 gives 0.5.
  ps->div(In(lightDist), In(shadowDistances[index]), Out(normalizedDist));
  const LightFacing facing = addFacing(function, groupOrder, index, lightToFrag, "lightDirToLight");
  const ParameterPtr& normal = facing.normal;
  const ParameterPtr& toLight = facing.toLight;
  const ParameterPtr& nDotL = facing.nDotL;
  // The cube's faces are laid out for the light-to-fragment direction with
  // z negated (see ZrvPointLightShadowMapper).
  ps.call("normalize", {In(lightToFrag)}, Out(lookup));
  ps->mul(component(lookup, Operand::OPM_Z), In(-1.0f), componentOut(lookup, Operand::OPM_Z));

  const ParameterPtr sample = local(Ogre::GCT_FLOAT4, "cubemapSample");
  const ParameterPtr closest = local(Ogre::GCT_FLOAT1, "closestDepth");
  const ParameterPtr bias = local(Ogre::GCT_FLOAT1, "shadowBias");
  const ParameterPtr biased = local(Ogre::GCT_FLOAT1, "biasedDist");
  const ParameterPtr result = local(Ogre::GCT_FLOAT1, "sampleResult");
  const ParameterPtr sum = local(Ogre::GCT_FLOAT1, "shadowSum");
  const ParameterPtr offset = local(Ogre::GCT_FLOAT3, "offsetDir");
  const ParameterPtr slope = local(Ogre::GCT_FLOAT1, "slopeFactor");
  // The bias grows from 0.005 for light falling straight on the surface to
  // 0.035 at grazing light.
  ps->sub(In(1.0f), In(nDotL), Out(slope));
  // For nDotL 0.5 the bias comes to 0.5 * 0.03 + 0.005 = 0.02.
  ps->mul(In(slope), In(kSlopeBias), Out(slope));
  ps->add(In(slope), In(kConstantBias), Out(bias));
  // Moves the fragment slightly toward the light, so that a surface does not shadow itself where
  // the stored depth is a little too near.
  ps->sub(In(normalizedDist), In(bias), Out(biased));
  // sampleAt only adds to the sum, so it has to be zeroed before the first sample.
  ps->assign(In(0.0f), Out(sum));
  // Runs while the shader is generated: each call appends another read and comparison, reusing the
  // same temporaries.
  const auto sampleAt = [&](const ParameterPtr& direction) {
    ps.call("texture", {In(cubeSamplers[index]), In(direction)}, Out(sample));
    ps->assign(component(sample, Operand::OPM_X), Out(closest));
    // step gives 1 when the fragment is blocked. With a biased distance of 0.495, a stored depth
    // of 0.3 counts as shadow and one of 0.5 as lit.
    ps.call("step", {In(closest), In(biased)}, Out(result));
    ps->add(In(sum), In(result), Out(sum));
  };
  sampleAt(lookup);
  // The first outer sample fills all three components of the offset direction; the later ones
  // change only what differs.
  ps->add(component(lookup, Operand::OPM_X), In(kSampleOffset), componentOut(offset, Operand::OPM_X));
  ps->assign(component(lookup, Operand::OPM_Y), componentOut(offset, Operand::OPM_Y));
  ps->assign(component(lookup, Operand::OPM_Z), componentOut(offset, Operand::OPM_Z));
  sampleAt(offset);
  ps->sub(component(lookup, Operand::OPM_X), In(kSampleOffset), componentOut(offset, Operand::OPM_X));
  sampleAt(offset);
  // Puts x back to the centre before y moves, so the five samples form a cross.
  ps->assign(component(lookup, Operand::OPM_X), componentOut(offset, Operand::OPM_X));
  ps->add(component(lookup, Operand::OPM_Y), In(kSampleOffset), componentOut(offset, Operand::OPM_Y));
  sampleAt(offset);
  ps->sub(component(lookup, Operand::OPM_Y), In(kSampleOffset), componentOut(offset, Operand::OPM_Y));
  sampleAt(offset);
  const ParameterPtr rawShadow = local(Ogre::GCT_FLOAT1, "rawShadow");
  // The divisor is the number of sampleAt calls above and must change with them. Two blocked
  // samples give 0.4, which leaves an unshadowed share of 0.6.
  ps->div(In(sum), In(5.0f), Out(rawShadow));
  ps->sub(In(1.0f), In(rawShadow), Out(shadowFactor));

  const ParameterPtr attenuation = addAttenuation(function, groupOrder, index, lightDist);
  const ParameterPtr diffuse = local(Ogre::GCT_FLOAT3, "diffuseContrib");
  const ParameterPtr view = local(Ogre::GCT_FLOAT3, "viewDir");
  const ParameterPtr half = local(Ogre::GCT_FLOAT3, "halfVector");
  const ParameterPtr nDotH = local(Ogre::GCT_FLOAT1, "NdotH");
  const ParameterPtr power = local(Ogre::GCT_FLOAT1, "specularPower");
  const ParameterPtr specular = local(Ogre::GCT_FLOAT3, "specularContrib");
  const ParameterPtr total = local(Ogre::GCT_FLOAT3, "totalLight");
  ps->mul(In(diffuseColours[index]), In(nDotL), Out(diffuse));
  ps->sub(In(cameraPosition), xyz(worldPositionIn), Out(view));
  ps.call("normalize", {In(view)}, Out(view));
  // The direction halfway between light and viewer; the closer the normal lies to it, the stronger
  // the highlight.
  ps->add(In(toLight), In(view), Out(half));
  ps.call("normalize", {In(half)}, Out(half));
  ps.call("dot", {In(normal), In(half)}, Out(nDotH));
  // pow is undefined for a negative base in GLSL, so this has to come first.
  ps.call("max", {In(nDotH), In(0.0f)}, Out(nDotH));
  ps.call("pow", {In(nDotH), In(shininess)}, Out(power));
  ps->mul(In(specularColours[index]), In(power), Out(specular));
  ps->add(In(diffuse), In(specular), Out(total));
  // Falloff and shadow scale diffuse and specular together, so a fully blocked fragment adds
  // nothing.
  ps->mul(In(total), In(attenuation), Out(total));
  ps->mul(In(total), In(shadowFactor), Out(total));
  ps->add(xyz(outputColour), In(total), xyzOut(outputColour));
}

}  // namespace Zorvane3D
