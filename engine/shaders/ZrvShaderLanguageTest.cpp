/*
 * Checks that asking for the language before an OGRE root exists gives an empty text.
 */
#include "engine/shaders/ZrvShader.h"

#include <OgreRoot.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(ZrvShaderLanguageTest, NoRenderSystemHasNoLanguage) {
  ASSERT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
  EXPECT_EQ(ZrvShader::resolveShaderLanguage(), "");
}
