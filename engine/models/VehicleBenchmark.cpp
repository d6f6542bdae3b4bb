// Times one vehicle driving for 10 s of game time among 1,000 static boxes
// and 100 static triangle meshes on a headless engine: microseconds per
// physics sub-step (the engine's fixed step of 8333 µs) and the share of
// the suspension rays (castRay) in it. Exits with 2 above 1 ms a sub-step.
// Usage: ZrvVehicleBenchmark [seconds]
#include "engine/core/HeadlessBenchmark.h"
#include "engine/models/ModelFileCodec.h"
#include "engine/models/ModelFixtures.h"
#include "engine/models/ZrvSubModel.h"
#include "engine/models/ZrvVehicle.h"
#include "engine/models/ZrvVehicleRaycaster.h"

#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace Zorvane3D;
using Clock = std::chrono::steady_clock;

constexpr float kSubStepSeconds = 0.008333f;
constexpr double kBarMicros = 1000.0;

// A bumpy patch of 10 x 10 cells, 40 units each.
std::unique_ptr<btTriangleMesh> patch(std::mt19937& random) {
  std::uniform_real_distribution<float> height(0, 15);
  auto mesh = std::make_unique<btTriangleMesh>();
  // Ten cells need eleven corners a side. Neighbouring cells read the same heights, so the surface
  // has no gaps.
  float heights[11][11];
  for (auto& row : heights) {
    for (float& value : row) value = height(random);
  }
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      const btVector3 a(i * 40.0f, heights[i][j], j * 40.0f);
      const btVector3 b((i + 1) * 40.0f, heights[i + 1][j], j * 40.0f);
      const btVector3 c(i * 40.0f, heights[i][j + 1], (j + 1) * 40.0f);
      const btVector3 d((i + 1) * 40.0f, heights[i + 1][j + 1], (j + 1) * 40.0f);
      // Both triangles share the diagonal from a to d and wind the same way.
      mesh->addTriangle(a, b, d);
      mesh->addTriangle(a, d, c);
    }
  }
  return mesh;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number reads as 0 and is raised to 0.1 s. That still gives 12 sub-steps, so
  // the averages at the end never divide by zero.
  const double seconds = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 10.0;

  // The process id keeps the folders of simultaneous runs apart.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zrv-vehicle-benchmark-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "car.obj") << Testing::ModelFixtures::objParts(Testing::ModelFixtures::carParts());

  Benchmark::HeadlessScene scene("ZrvVehicleBenchmark");
  // The model files' codecs, which the engine's own set-up would register.
  const ModelFileCodecs codecs;
  Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder.string(), "FileSystem", "General");
  scene.startRunning();
  Zorvane3DEngine& engine = scene.getEngine();
  btDynamicsWorld* world = engine.getBulletWorld();

  // The ground, the boxes and the patches, none on the car's lane (|x| < 400).
  std::mt19937 random(11);
  // The generator's seed is constant, so repeated runs of one build time the same layout.
  std::uniform_real_distribution<float> across(400, 20000);
  std::uniform_real_distribution<float> along(-2000, 30000);
  std::uniform_int_distribution<int> side(0, 1);
  // Bullet keeps plain pointers to bodies, shapes and triangle meshes. These vectors own them and
  // must hold them for as long as the world uses them.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  auto addStatic = [&](std::unique_ptr<btCollisionShape> shape, const btVector3& at) {
    btTransform transform;
    transform.setIdentity();
    transform.setOrigin(at);
    // Mass 0 makes the body static. It has no motion state, so its transform is set by hand,
    // before the world takes it in and computes its bounds.
    bodies.push_back(std::make_unique<btRigidBody>(0, nullptr, shape.get()));
    bodies.back()->setWorldTransform(transform);
    world->addRigidBody(bodies.back().get());
    shapes.push_back(std::move(shape));
  };
  // The centre at -50 and the half height of 50 put the ground's surface at y = 0.
  addStatic(std::make_unique<btBoxShape>(btVector3(40000, 50, 40000)), btVector3(0, -50, 0));
  for (int index = 0; index < 1000; ++index) {
    const float x = side(random) ? across(random) : -across(random);
    addStatic(std::make_unique<btBoxShape>(btVector3(30, 40, 30)), btVector3(x, 40, along(random)));
  }
  for (int index = 0; index < 100; ++index) {
    meshes.push_back(patch(random));
    // A patch extends 400 units towards +x from its origin. On the left side the extra -400 makes
    // up for that: a draw of 400 gives x = -800, and the patch ends at -400.
    const float x = side(random) ? across(random) : -across(random) - 400;
    addStatic(std::make_unique<btBvhTriangleMeshShape>(meshes.back().get(), true), btVector3(x, 0, along(random)));
  }

  auto vehicle = std::make_shared<ZrvVehicle>();
  vehicle->setName("car");
  vehicle->setFileName("car.obj");
  vehicle->init();
  vehicle->addToScene(nullptr);
  vehicle->getNode()->setPosition(0, 70, 0);
  std::vector<std::shared_ptr<ZrvSubModel>> parts;
  for (int index = 0; index < 5; ++index) {
    auto part = std::make_shared<ZrvSubModel>();
    part->setXmlId(index);
    part->setSubModelNumber(index);
    part->setFileName("car.obj");
    part->init();
    part->addToScene(vehicle->getNode());
    part->setPosition(Testing::ModelFixtures::carParts()[static_cast<std::size_t>(index)].centre);
    parts.push_back(part);
  }
  // Collision is switched on once all five parts hang under the vehicle's node at their places;
  // the check below expects the four wheels right after it.
  vehicle->setCollision(1);
  btRaycastVehicle* bullet = vehicle->getRaycastVehicle();
  if (!bullet || bullet->getNumWheels() != 4) {
    std::fprintf(stderr, "the vehicle was not built\n");
    // Exit code 1 means that nothing was measured, as opposed to 2 for a sub-step above the bar.
    return 1;
  }
  vehicle->setEngineForce(3500);

  // The same rays as the wheels cast, timed on their own.
  ZrvVehicleRaycaster rays(world, vehicle->getRigidBody());
  // The default 10 s gives 1200 sub-steps, the fraction being cut off.
  const int subSteps = static_cast<int>(seconds / kSubStepSeconds);
  double stepMicros = 0;
  double rayMicros = 0;
  for (int step = 0; step < subSteps; ++step) {
    // Frames come every other sub-step at 60 Hz; the car weaves.
    if (step % 2 == 0) {
      // The steering changes sign every 120 sub-steps, about once a second: positive for 0 to 119,
      // negative for 120 to 239.
      vehicle->setVehicleSteering(static_cast<float>(step % 240 < 120 ? 0.2 : -0.2) / 0.9f);
      vehicle->onFrameUpdate(1.0f / 60);
    }
    const auto start = Clock::now();
    // Bullet advances in slices of 6250 µs and carries the remainder over, so a call of 8333 µs
    // runs one or two of them. The returned count tells the loop below how often to repeat the
    // rays.
    const int internal = world->stepSimulation(kSubStepSeconds, 3, 0.00625f);
    stepMicros += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    const auto rayStart = Clock::now();
    for (int repeat = 0; repeat < internal; ++repeat) {
      for (int wheel = 0; wheel < 4; ++wheel) {
        const btWheelInfo& info = bullet->getWheelInfo(wheel);
        // The ray reaches from the hard point to the bottom of a wheel hanging at the suspension's
        // rest length.
        const btScalar reach = info.getSuspensionRestLength() + info.m_wheelsRadius;
        btVehicleRaycaster::btVehicleRaycasterResult result;
        rays.castRay(info.m_raycastInfo.m_hardPointWS,
                     info.m_raycastInfo.m_hardPointWS + info.m_raycastInfo.m_wheelDirectionWS * reach, result);
      }
    }
    rayMicros += std::chrono::duration<double, std::micro>(Clock::now() - rayStart).count();
  }
  const btVector3 end = vehicle->getRigidBody()->getWorldTransform().getOrigin();
  const double perStep = stepMicros / subSteps;
  std::printf("%d sub-steps, %zu static bodies, car moved to (%.0f, %.0f, %.0f)\n", subSteps, bodies.size(),
              end.x(), end.y(), end.z());
  std::printf("%-36s %8.1f us (bar %.0f us)\n", "physics sub-step", perStep, kBarMicros);
  // The rays are timed after the step, as a repetition of those cast inside it, so their time is
  // not part of stepMicros.
  std::printf("%-36s %8.1f %%\n", "share of castRay", 100.0 * rayMicros / stepMicros);

  vehicle->clear();
  for (auto& part : parts) part->clear();
  // The bodies leave the world here because their vector is destroyed before the scene, and the
  // world would be left with dangling pointers.
  for (auto& body : bodies) world->removeRigidBody(body.get());
  std::filesystem::remove_all(folder);
  return perStep <= kBarMicros ? 0 : 2;
}
