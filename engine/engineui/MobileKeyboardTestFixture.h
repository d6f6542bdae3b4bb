#pragma once

// A headless engine standing in for a touch platform, with its on-screen
// keyboard typing from a clipboard the test fills.
#include "engine/core/TimedEngineFixture.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "utils/desktop/IClip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Zorvane3D::Testing {

class TextClip : public IClip {
 public:
  void getText(std::string& out) const override { out = text; }
  void setText(const std::string& value) override { text = value; }
  std::string text;
};

class MobileKeyboardTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    engine->mobile = true;
    keyboard = engine->getVirtualKeyboard();
    ASSERT_NE(keyboard, nullptr);
    setKeyboardClipboardBackendForTesting(&clip);
  }
  void TearDown() override {
    setKeyboardClipboardBackendForTesting(nullptr);
    keyboard.reset();
    TimedEngineTest::TearDown();
  }

  TextClip clip;
  std::shared_ptr<VirtualKeyboard> keyboard;
};

}  // namespace Zorvane3D::Testing
