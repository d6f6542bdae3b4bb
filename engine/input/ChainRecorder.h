/*
 * Turns each input callback into one line of text, so a test can compare the whole sequence of
 * offered events with plain strings. The callbacks all end in the same helper, which stores the
 * line and then throws or answers according to two flags the test sets beforehand.
 */
#pragma once

#include <OgreInput.h>

#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// A listener for the context's input chain that notes every event it is
// offered, and handles them when told to.
struct ChainRecorder : OgreBites::InputListener {
  bool keyPressed(const OgreBites::KeyboardEvent& evt) override {
    return note("keyPressed " + std::to_string(evt.keysym.sym) + " mod " + std::to_string(evt.keysym.mod));
  }
  bool keyReleased(const OgreBites::KeyboardEvent& evt) override {
    return note("keyReleased " + std::to_string(evt.keysym.sym) + " mod " + std::to_string(evt.keysym.mod));
  }
  bool mouseMoved(const OgreBites::MouseMotionEvent& evt) override {
    // A move to x 10, y 20 is noted as "mouseMoved 10,20", with no space after the comma.
    return note("mouseMoved " + std::to_string(evt.x) + "," + std::to_string(evt.y));
  }
  bool mousePressed(const OgreBites::MouseButtonEvent& evt) override {
    return note("mousePressed " + std::to_string(evt.button));
  }
  bool mouseReleased(const OgreBites::MouseButtonEvent& evt) override {
    return note("mouseReleased " + std::to_string(evt.button));
  }
  bool mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) override {
    return note("mouseWheelRolled " + std::to_string(evt.y));
  }
  // The label is made a std::string first, since two C strings can't be joined with a plus.
  bool textInput(const OgreBites::TextInputEvent& evt) override { return note(std::string("textInput ") + evt.chars); }
  bool touchPressed(const OgreBites::TouchFingerEvent& evt) override {
    return note("touchPressed " + std::to_string(evt.fingerId));
  }
  bool touchReleased(const OgreBites::TouchFingerEvent& evt) override {
    return note("touchReleased " + std::to_string(evt.fingerId));
  }
  bool touchMoved(const OgreBites::TouchFingerEvent& evt) override {
    return note("touchMoved " + std::to_string(evt.fingerId));
  }

  // The line is stored before the throw, so an event whose handling failed still shows in the
  // list. When both flags are set, the throw wins.
  bool note(std::string what) {
    seen.push_back(std::move(what));
    if (throws) throw std::runtime_error("listener broke");
    return handles;
  }

  std::vector<std::string> seen;
  bool handles = false;
  bool throws = false;
};

}  // namespace Zorvane3D::Testing
