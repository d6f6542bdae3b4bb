// Every kind of GL program the engine ships or generates, drawn in the
// engine's window: GL forbids samplers of different types on one texture
// unit, drivers of real graphics cards refuse such a draw, and Mesa only
// says so in the program's validation log. Each kind is built in a small
// scene of its own and drawn; then no validation message may have been
// logged, no GL error may stand, and every sampler of the kind's programs
// must sit on a unit of its own.
#include "engine/core/SuiteEngineWindow.h"
#include "engine/environment/SkyPictures.h"
#include "engine/environment/ZrvSkyBox.h"
#include "engine/environment/ZrvTerrain.h"
#include "engine/environment/ZrvWater.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvPointLight.h"
#include "engine/lighting/ZrvSpotLight.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/shaders/RTShaderMaterialFade.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <OgreMaterialManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreShaderGenerator.h>
#include <OgreTextureManager.h>
#include <RenderSystems/GL3Plus/OgreGLContext.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A sampler uniform of a linked GL program and the unit it reads.
struct LinkedSampler {
  std::string name;
  GLenum type;
  GLint unit;
};

struct LinkedProgram {
  GLuint id;
  std::vector<std::string> uniforms;
  std::vector<LinkedSampler> samplers;
  std::string validation;
};

bool isSamplerType(GLenum type) {
  switch (type) {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_CUBE_SHADOW:
      return true;
    default:
      return false;
  }
}

// Every program object of the current GL context, with its samplers'
// units as they stand and what validating it now says. OGRE keeps its
// programs for the life of its root, so the names run from 1 up; the
// search stops after a long run of names that are not programs.
std::vector<LinkedProgram> linkedPrograms() {
  std::vector<LinkedProgram> programs;
  constexpr GLuint kGap = 256;
  for (GLuint id = 1, missing = 0; missing < kGap; ++id) {
    if (!glIsProgram(id)) {
      ++missing;
      continue;
    }
    missing = 0;
    GLint linked = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) continue;
    LinkedProgram program{id, {}, {}, {}};
    GLint uniforms = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint index = 0; index < uniforms; ++index) {
      char name[256] = {};
      GLsizei length = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(id, static_cast<GLuint>(index), sizeof(name), &length, &size, &type, name);
      program.uniforms.emplace_back(name);
      if (!isSamplerType(type)) continue;
      GLint unit = -1;
      glGetUniformiv(id, glGetUniformLocation(id, name), &unit);
      program.samplers.push_back({name, type, unit});
    }
    glValidateProgram(id);
    char log[1024] = {};
    GLsizei logLength = 0;
    glGetProgramInfoLog(id, sizeof(log), &logLength, log);
    program.validation.assign(log, static_cast<std::size_t>(logLength));
    programs.push_back(std::move(program));
  }
  return programs;
}

std::string describe(const LinkedProgram& program) {
  std::ostringstream text;
  text << "program " << program.id << ":";
  for (const LinkedSampler& sampler : program.samplers) {
    text << " " << sampler.name << " (type 0x" << std::hex << sampler.type << std::dec << ") on unit " << sampler.unit;
  }
  if (!program.validation.empty()) text << "; validation: " << program.validation;
  return text.str();
}

// Whether the program declares a uniform whose name starts with `prefix`
// (the shader generator numbers the names it makes).
bool declares(const LinkedProgram& program, const std::string& prefix) {
  return std::any_of(program.uniforms.begin(), program.uniforms.end(),
                     [&prefix](const std::string& uniform) { return uniform.rfind(prefix, 0) == 0; });
}

bool unitsShared(const LinkedProgram& program) {
  for (std::size_t i = 0; i < program.samplers.size(); ++i) {
    for (std::size_t j = i + 1; j < program.samplers.size(); ++j) {
      if (program.samplers[i].unit == program.samplers[j].unit) return true;
    }
  }
  return false;
}

class GlProgramsTest;

// One kind of program: how a scene draws it, and uniform names (or their
// start, for generated names) that only programs of the kind declare, each
// of which some drawn program must declare.
struct ProgramKind {
  std::string name;
  std::vector<std::string> marks;
  std::function<void(GlProgramsTest&)> build;
};

void PrintTo(const ProgramKind& kind, std::ostream* out) { *out << kind.name; }

class GlProgramsTest : public SuiteEngineTest, public ::testing::WithParamInterface<ProgramKind> {
 public:
  static constexpr const char* kTextured = "GlProgramsTextured";

  void SetUp() override {
    SuiteEngineTest::SetUp();
    if (HasFatalFailure()) return;
    flipBefore = engine->getEnableZAxisFlip();
    engine->setEnableZAxisFlip(0);
    engine->getCamNode()->setPosition(0, 250, 450);
    engine->getCamNode()->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
  }
  void TearDown() override {
    engine->setRunning(false);
    engine->setShowShadersInEditMode(false);
    ZrvShaderManager::getInstance()->clear();
    shaders.clear();
    for (const auto& object : objects) object->clear();
    objects.clear();
    for (const auto& light : lights) light->clear();
    lights.clear();
    ZrvLightManager::getInstance()->clear();
    RTShaderMaterialFade::clearFadeAlpha(kTextured);
    MaterialManager::releaseMaterialResource(kTextured);
    engine->setEnableZAxisFlip(flipBefore ? 1 : 0);
    render(2);
    SuiteEngineTest::TearDown();
  }

  void render(int frames) {
    ZrvLightManager::getInstance()->updateLightingState();
    for (int frame = 0; frame < frames; ++frame) {
      engine->getRoot()->renderOneFrame();
      engine->executeDeferredActions();
    }
  }
  // What glGetError reports, in order, with the window's context current.
  std::vector<GLenum> glErrors() {
    Ogre::GLContext* context = nullptr;
    engine->getWindow()->getCustomAttribute("GLCONTEXT", &context);
    if (context) context->setCurrent();
    std::vector<GLenum> errors;
    for (GLenum error = glGetError(); error != GL_NO_ERROR && errors.size() < 16; error = glGetError()) {
      errors.push_back(error);
    }
    return errors;
  }
  // OGRE logs " GLSL validation result : " after each link, followed by
  // the driver's log; the lines whose log is not empty.
  std::vector<std::string> validationMessages() const {
    static const std::string marker = "GLSL validation result :";
    std::vector<std::string> messages;
    for (const std::string& line : window->log.recorder().lines()) {
      const std::size_t at = line.find(marker);
      if (at == std::string::npos) continue;
      const std::string rest = line.substr(at + marker.size());
      if (rest.find_first_not_of(" \t\r\n") != std::string::npos) messages.push_back(line);
    }
    return messages;
  }

  // ---- Scene pieces ----
  std::shared_ptr<ZrvSkyBox> skyBox(const std::string& name) {
    const auto faces = pictures.writeFaces(name + "_", 32);
    auto sky = std::make_shared<ZrvSkyBox>();
    objects.push_back(sky);
    sky->init();
    sky->setName(name);
    sky->setRight(faces[0]);
    sky->setLeft(faces[1]);
    sky->setTop(faces[2]);
    sky->setBottom(faces[3]);
    sky->setFront(faces[4]);
    sky->setBack(faces[5]);
    sky->addToScene(nullptr);
    return sky;
  }
  std::shared_ptr<ZrvWater> water(const std::function<void(ZrvWater&)>& configure) {
    auto made = std::make_shared<ZrvWater>();
    objects.push_back(made);
    made->init();
    made->setWidth(600);
    made->setHeight(600);
    configure(*made);
    made->addToScene(nullptr);
    return made;
  }
  void terrain() {
    auto made = std::make_shared<ZrvTerrain>();
    objects.push_back(made);
    made->init();
    made->setSegmentsW(64);
    made->setSegmentsH(64);
    made->setTerrainWidth(600);
    made->setTerrainDepth(600);
    made->setTerrainHeight(50);
    made->setHeightMap(pictures.write("GlProgramsHeights.png", 65, 65, Ogre::ColourValue::Black));
    made->setTexturePicture(pictures.write("GlProgramsBase.png", 8, 8, Ogre::ColourValue::Red));
    made->setGrassPicture(pictures.write("GlProgramsGrass.png", 8, 8, Ogre::ColourValue::Green));
    made->setRockPicture(pictures.write("GlProgramsRock.png", 8, 8, Ogre::ColourValue::Blue));
    engine->executeDeferredActions();
    engine->executeDeferredActions();
    made->addToScene(nullptr);
  }
  // A lit material showing a picture, with a shadow type so that it
  // receives shadows.
  void texturedMaterial() {
    Ogre::TextureManager::getSingleton().load("ZrvGrid.png", Ogre::RGN_DEFAULT);
    ASSERT_TRUE(engine->getMaterialManager()->generateMaterialFromExistingTexture(kTextured, "ZrvGrid.png", true, false));
    engine->getMaterialManager()->setMaterialReceiveShadows(kTextured, true);
  }
  // A ground and a box above it, both of `material`; lights reach objects
  // of the document, those with an id.
  void groundAndBox(const std::string& material) {
    int xmlId = 9100;
    for (const auto& [size, centre] : {std::pair{Ogre::Vector3(600, 10, 600), Ogre::Vector3(0, -5, 0)},
                                       std::pair{Ogre::Vector3(100, 100, 100), Ogre::Vector3(0, 120, 0)}}) {
      auto cube = std::make_shared<ZrvCube>(size.x, size.y, size.z);
      objects.push_back(cube);
      cube->setXmlId(xmlId++);
      cube->init();
      cube->addToScene(nullptr);
      cube->setPosition(centre);
      cube->setTexture(material);
    }
  }
  std::shared_ptr<ZrvPointLight> shadowedPointLight() {
    auto light = std::make_shared<ZrvPointLight>();
    add(light);
    light->setName("GlProgramsLamp");
    light->setY(300);
    light->setEffectAllMaterials(1);
    light->setCastShadows(1);
    light->setGizmoEnabled(0);
    light->init();
    light->addToScene(nullptr);
    return light;
  }
  // A user shader; `channels` name its picture channels, of the grid and
  // the ripples in turn.
  ZrvShader& shader(const std::string& name, const std::string& target, const std::vector<std::string>& channels,
                    const std::vector<std::string>& body) {
    shaders.push_back(std::make_unique<ZrvShader>());
    ZrvShader& made = *shaders.back();
    made.setName(name);
    made.setTarget(target);
    for (std::size_t index = 0; index < channels.size(); ++index) {
      made.addChannel(channels[index], "Picture", index % 2 == 0 ? "ZrvGrid.png" : "water_normals.jpg", "");
    }
    made.beginPixel();
    for (const std::string& line : body) made.addStatement(line);
    return made;
  }

  void playGame() { engine->setRunning(true); }
  void add(const std::shared_ptr<ZrvLightBase>& light) { lights.push_back(light); }

 private:
  SkyPictures pictures;
  std::vector<std::shared_ptr<ZrvBase3D>> objects;
  std::vector<std::shared_ptr<ZrvLightBase>> lights;
  std::vector<std::unique_ptr<ZrvShader>> shaders;
  bool flipBefore = true;
};

// A spot light shining down on the scene, with shadows and, if asked, shafts.
void spotLight(GlProgramsTest& test, bool shafts) {
  auto spot = std::make_shared<ZrvSpotLight>();
  test.add(spot);
  spot->setRotationX(90);
  spot->setY(400);
  spot->setCastShadows(1);
  spot->setEffectAllMaterials(1);
  spot->setVolumetricEnabled(shafts ? 1 : 0);
  spot->addToScene(nullptr);
}

const std::vector<ProgramKind> kKinds = {
    {"SkyBox", {"skyCube"}, [](GlProgramsTest& test) { test.skyBox("GlProgramsSky"); }},
    {"WaterReflectingASkyBox", {"envMap"},
     [](GlProgramsTest& test) {
       test.skyBox("GlProgramsWaterSky");
       test.water([](ZrvWater& water) { water.setSkyBox("GlProgramsWaterSky"); });
     }},
    {"WaterWithTrueReflections", {"reflectionMap"},
     [](GlProgramsTest& test) {
       test.groundAndBox("defaultMaterial");
       test.water([](ZrvWater& water) {
         water.setY(20);
         water.setTrueReflections(1);
       });
     }},
    {"PointLightCubeShadowAndDepthCasterOnATexturedMaterial", {"pointLightShadowCubemap", "diffuseMap"},
     [](GlProgramsTest& test) {
       test.texturedMaterial();
       test.groundAndBox(GlProgramsTest::kTextured);
       test.shadowedPointLight();
     }},
    {"SpotLightShaftsAndShadowReceiverOfATexturedMaterial", {"shadowMap", "shadow_map"},
     [](GlProgramsTest& test) {
       test.texturedMaterial();
       test.groundAndBox(GlProgramsTest::kTextured);
       spotLight(test, true);
     }},
    {"MaterialShaderWithPictureChannels", {"paintedGrid", "paintedRipples"},
     [](GlProgramsTest& test) {
       test.shader("GlProgramsPainted", "Material", {"paintedGrid", "paintedRipples"},
                   {"outColor = texture2D(paintedGrid, uv) + texture2D(paintedRipples, uv);"})
           .init();
       test.groundAndBox("GlProgramsPainted");
     }},
    {"ScreenShaderWithChannelsAndTheDepth", {"screenTexture", "screenRipples", "depthTexture"},
     [](GlProgramsTest& test) {
       test.groundAndBox("defaultMaterial");
       test.shader("GlProgramsScreen", "Screen", {"screenGrid", "screenRipples"},
                   {"outColor *= texture2D(screenGrid, uv) * texture2D(screenRipples, uv) * zrvSampleDepth(uv);"})
           .init();
       test.playGame();
     }},
    {"ShaderLayerAndFadeOnATexturedMaterialUnderAShadowedPointLight", {"materialFadeAlpha"},
     [](GlProgramsTest& test) {
       test.texturedMaterial();
       ZrvShader& layer = test.shader("GlProgramsLayer", "Material", {}, {"outColor.rgb *= 0.5;"});
       layer.setBlendMode("Alpha");
       layer.init();
       ZrvShaderManager::getInstance()->setMaterialShaders(GlProgramsTest::kTextured, "GlProgramsLayer");
       RTShaderMaterialFade::setFadeAlpha(GlProgramsTest::kTextured, 0.75f);
       test.groundAndBox(GlProgramsTest::kTextured);
       test.shadowedPointLight();
     }},
    {"TerrainUnderASpotLight", {"globalNormal", "blendTex0"},
     [](GlProgramsTest& test) {
       test.terrain();
       spotLight(test, false);
     }},
};

TEST_P(GlProgramsTest, everySamplerHasAUnitOfItsOwnAndTheDrawLeavesNoGlError) {
  const ProgramKind& kind = GetParam();
  window->log.recorder().clear();
  glErrors();
  kind.build(*this);
  if (HasFatalFailure()) return;
  render(4);

  EXPECT_THAT(glErrors(), ::testing::IsEmpty()) << "GL errors after drawing " << kind.name;
  EXPECT_THAT(validationMessages(), ::testing::IsEmpty());
  std::map<std::string, int> declaring;
  for (const LinkedProgram& program : linkedPrograms()) {
    bool ofTheKind = false;
    for (const std::string& mark : kind.marks) {
      if (!declares(program, mark)) continue;
      ++declaring[mark];
      ofTheKind = true;
    }
    if (!ofTheKind) continue;
    EXPECT_FALSE(unitsShared(program)) << describe(program);
    EXPECT_EQ(program.validation, "") << describe(program);
  }
  for (const std::string& mark : kind.marks) {
    EXPECT_GT(declaring[mark], 0) << "no linked program declares " << mark << ": the scene did not draw it";
  }

}

INSTANTIATE_TEST_SUITE_P(Kinds, GlProgramsTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<ProgramKind>& info) { return info.param.name; });

}  // namespace
