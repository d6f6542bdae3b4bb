// Screen shader blocks of a played game document: their chain and its
// thumbnails over many plays and stops, and the time they are given.
#include "engine/shaders/ShaderTestScene.h"


#include <OgreCompositorManager.h>
#include <OgreGpuProgramParams.h>
#include <OgreImage.h>
#include <OgreViewport.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ScreenShaderPlayGlTest : public ShaderDocumentTest {
 protected:
  // Red fills the screen with red. Deep multiplies by step(0.0, depth), which is 1 for any depth
  // from 0 up, so the picture stays red while the chain has to supply a depth texture.
  static constexpr const char* kGame = R"(<Quillmoor3D>
      <Shader id="1" name="Red" target="Screen">
        <PixelShader id="2"><ShaderCode id="3" code="outColor = vec4(1.0, 0.0, 0.0, 1.0);"/></PixelShader>
      </Shader>
      <Shader id="4" name="Deep" target="Screen">
        <PixelShader id="5"><ShaderCode id="6" code="outColor.rgb *= step(0.0, zrvSampleDepth(uv));"/></PixelShader>
      </Shader>
    </Quillmoor3D>)";

  const char* game() const override { return kGame; }
  Ogre::ColourValue thumbnailMiddle() {
    const std::vector<std::uint8_t> jpeg = engine->captureSceneThumbnail(64, 64);
    // Black has a red part of 0, so a failed capture also fails the check for red.
    if (jpeg.empty()) return Ogre::ColourValue::Black;
    // The stream borrows the vector's bytes and, with false, does not free them; jpeg must
    // therefore outlive the load.
    Ogre::DataStreamPtr stream(
        new Ogre::MemoryDataStream(const_cast<std::uint8_t*>(jpeg.data()), jpeg.size(), false));
    Ogre::Image image;
    image.load(stream, "jpg");
    return image.getColourAt(image.getWidth() / 2, image.getHeight() / 2, 0);
  }
  float timeOf(const std::string& shaderName) {
    // -1 stays when the shader is not found or none of its live parameter sets has zrvTime, so
    // callers can tell this from a real time.
    float seconds = -1.0f;
    ZrvShader* found = ZrvShaderManager::getInstance()->getShaderByName(shaderName);
    if (!found) return seconds;
    found->forEachLiveParams([&seconds](Ogre::GpuProgramParameters& parameters) {
      const Ogre::GpuConstantDefinition* definition = parameters._findNamedConstantDefinition("zrvTime");
      if (definition) seconds = *parameters.getFloatPointer(definition->physicalIndex);
    });
    return seconds;
  }
};

TEST_F(ScreenShaderPlayGlTest, playsWithThumbnailsLeaveNoCompositorBehind) {
  auto& compositors = Ogre::CompositorManager::getSingleton();
  const auto count = [&compositors] {
    std::size_t total = 0;
    for (auto resources = compositors.getResourceIterator(); resources.hasMoreElements(); resources.moveNext()) ++total;
    return total;
  };
  // Edit mode shows the document's shaders too: count from there.
  playGame();
  engine->stop(nullptr);
  settle();
  // Counted after one full play and stop, so whatever edit mode keeps is part of the baseline.
  const std::size_t before = count();
  for (int cycle = 0; cycle < 50; ++cycle) {
    playGame();
    // The frames let the chain be rebuilt before the thumbnail is taken.
    for (int frame = 0; frame < 3; ++frame) engine->getRoot()->renderOneFrame();
    const Ogre::ColourValue middle = thumbnailMiddle();
    // JPEG is lossy, hence the tolerance of 0.1.
    ASSERT_NEAR(middle.r, 1.0f, 0.1f) << "cycle " << cycle;
    ASSERT_EQ(ZrvShaderManager::getInstance()->getScreenChain().size(), 2u) << "cycle " << cycle;
    engine->stop(nullptr);
    settle();
  }
  EXPECT_EQ(count(), before);
}

TEST_F(ScreenShaderPlayGlTest, theTimeStartsAgainWithEveryPlay) {
  playGame();
  for (int frame = 0; frame < 20; ++frame) engine->getRoot()->renderOneFrame();
  const float played = timeOf("Red");
  EXPECT_GT(played, 0.0f);
  engine->stop(nullptr);
  settle();
  playGame();
  // Read straight after the start, before any of the 20 frames the first play had; a clock that
  // ran on would give at least the earlier value.
  const float again = timeOf("Red");
  // This also rules out the -1 of a missing shader or constant.
  EXPECT_GE(again, 0.0f);
  EXPECT_LT(again, played);
}

}  // namespace
