/*
 * Prepares a gizmo test and cleans up after it. SetUp puts the gizmo in move mode, records its
 * attach and detach events and loads a small document into the store; TearDown takes this back
 * while the engine still exists. In between, tests make cubes, send pointer and key input in
 * window pixels and step the engine with frame. The store is a shared instance, so its clock,
 * callback and history setting have to be reset for the next test.
 */
#pragma once

#include "engine/app/ZrvEvent.h"
#include "engine/core/SuiteEngineWindow.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/primitives/ZrvCube.h"

#include <OgreCamera.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The engine's gizmo on the shared window, driven by synthetic input, with
// the camera mirrored and unmirrored (ZRV_BOTH_CAMERAS), a one-cube game
// document in the store and history on, timed by a clock the test moves.
class GizmoGlTest : public CameraTableTest {
 protected:
  static constexpr const char* kGame =
      R"(<Quillmoor3D><Level name="a"><Cube name="Box" x="0" y="0" z="0" rotationX="0" rotationY="0" rotationZ="0"/></Level></Quillmoor3D>)";

  void SetUp() override {
    CameraTableTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked here
    // before engine is used.
    if (HasFatalFailure()) return;
    engine->setRunning(false);
    gizmo = engine->getGizmo();
    ASSERT_TRUE(gizmo);
    gizmo->setPickChildObjectsByDefault(false);
    gizmo->setGizmoType(GizmoType::Move);
    for (const ZrvEventEnum type : {ZrvEventEnum::GizmoAttached, ZrvEventEnum::GizmoDetached}) {
      listeners.emplace_back(type, engine->addEventListener(
                                       type, [this, type](std::shared_ptr<ZrvEvent>) { events.push_back(int(type)); },
                                       ZrvListenerMode::Always));
    }
    store = ZrvSourceFiles::getInstance();
    store->setClock([this] { return now; });
    // Text from an applied snapshot becomes the source file again, so the document follows the
    // history.
    store->setOnSnapshotApplied([this](const std::string& text) { store->updateSourceFile(text); });
    ASSERT_TRUE(store->addSourceFile(kGame));
    store->setHistoryEnabled(true);
    store->resetHistory();
  }
  void TearDown() override {
    if (!engine) return;
    // The gizmo lets go first, so that it isn't attached to an object while that object is
    // cleared.
    if (auto current = engine->getGizmo()) current->detach();
    for (const auto& object : objects) object->clear();
    objects.clear();
    // The listeners and the store's callbacks capture this fixture, so they must be gone before it
    // is destroyed.
    for (const auto& [type, id] : listeners) engine->removeEventListener(type, id);
    store->setHistoryEnabled(false);
    store->setOnSnapshotApplied(nullptr);
    store->setClock(&ZrvSourceFiles::nowSeconds);
    store->clear();
    CameraTableTest::TearDown();
    frame();
  }

  void frame() {
    engine->getRoot()->renderOneFrame();
    // Brings the derived transforms up to date after the frame, so that positions projected next
    // are current.
    engine->getRootSceneNode()->_update(true, false);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }

  // A cube made as generated edit-mode code makes it, under `parent` (the
  // scene root when null).
  std::shared_ptr<ZrvCube> cube(const Ogre::Vector3& position = Ogre::Vector3::ZERO,
                                Ogre::SceneNode* parent = nullptr) {
    auto made = std::make_shared<ZrvCube>();
    made->setGizmoEnabled(1);
    made->init();
    made->addToScene(parent);
    made->setPosition(position);
    // Kept so that TearDown can clear it even if the test drops its own pointer.
    objects.push_back(made);
    return made;
  }
  pugi::xml_node cubeElement() { return store->getMainSourceFile()->first_child().child("Level").child("Cube"); }
  // The cube bound to the document's element.
  std::shared_ptr<ZrvCube> documentCube() {
    auto made = cube();
    // kGame itself gives no id, and as_int reads a missing one as 0.
    made->setXmlId(cubeElement().attribute("id").as_int());
    return made;
  }

  // Input as a user gives it, at window pixels.
  void press(const Ogre::Vector2& at) {
    pointer = at;
    engine->dispatchSyntheticMouseButton(px(at.x), px(at.y), OgreBites::BUTTON_LEFT, true);
  }
  void release(const Ogre::Vector2& at) {
    engine->dispatchSyntheticMouseButton(px(at.x), px(at.y), OgreBites::BUTTON_LEFT, false);
  }
  void moveTo(const Ogre::Vector2& at) {
    // Both ends are rounded before subtracting, so the steps add up to the real pixel distance:
    // from 10.4 to 10.6 is pixel 10 to 11, a step of 1, where rounding the difference would give
    // 0.
    engine->dispatchSyntheticMouseMove(px(at.x), px(at.y), px(at.x) - px(pointer.x), px(at.y) - px(pointer.y));
    pointer = at;
  }
  void click(const Ogre::Vector2& at) {
    press(at);
    release(at);
  }
  void key(const std::string& name, bool down) {
    engine->dispatchSyntheticKey(engine->getKeyboard()->getKeyCode(name), 0, down);
  }
  static int px(float value) { return static_cast<int>(std::lround(value)); }
  Ogre::Vector2 centre() const { return Ogre::Vector2(static_cast<float>(cx), static_cast<float>(cy)); }

  // Where a point shows, and where a point in the gizmo's own units shows.
  Ogre::Vector2 screenOf(const Ogre::Vector3& world) const { return gizmo->projectWorldPositionToScreen(world); }
  Ogre::Vector2 onGizmo(const Ogre::Vector3& local) const {
    // Going through the node's full transform includes the gizmo's position, turn and scale, so a
    // local point stays on its handle.
    return screenOf(gizmo->getNode()->_getFullTransform() * local);
  }

  std::shared_ptr<ZrvGizmo> gizmo;
  std::shared_ptr<ZrvSourceFiles> store;
  std::vector<std::shared_ptr<ZrvBase3D>> objects;
  std::vector<std::pair<ZrvEventEnum, int>> listeners;
  std::vector<int> events;
  double now = 100.0;
  Ogre::Vector2 pointer = Ogre::Vector2::ZERO;
};

}  // namespace Zorvane3D::Testing

