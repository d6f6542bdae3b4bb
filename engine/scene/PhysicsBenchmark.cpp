// Times the physics of scene objects in a running game on a headless
// engine: isCollidingWith("") of one cube among many colliding cubes, none
// touching; one frame of ray casts with one ray per object; and the frame
// step a game pays every frame while 1,000 bodies of the engine's shapes
// fall onto a static ground, against Bullet's own stepSimulation on a copy
// of the same world without the engine, timed frame by frame in turn.
// Usage: ZrvPhysicsBenchmark [runs] [frames]
#include "engine/core/HeadlessBenchmark.h"
#include "engine/primitives/ZrvConePrimitive.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvCylinderPrimitive.h"
#include "engine/primitives/ZrvPlanePrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"

#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Zorvane3D;
using Benchmark::medianMilliseconds;

// `count` moving cubes on a grid 300 units apart, registered and colliding.
std::vector<std::shared_ptr<ZrvCubePrimitive>> placeCubes(int count) {
  std::vector<std::shared_ptr<ZrvCubePrimitive>> cubes;
  for (int index = 0; index < count; ++index) {
    auto cube = std::make_shared<ZrvCubePrimitive>();
    cube->init();
    cube->addToScene(nullptr);
    const auto column = static_cast<float>(index % 50);
    const auto row = static_cast<float>(index / 50);
    cube->setPosition(Ogre::Vector3(300.0f * column, 0, 300.0f * row));
    cube->setCollision(1);
    cubes.push_back(cube);
  }
  return cubes;
}

// The engine's frame: 1/60 s, two physics sub-steps of 8333 µs, each one
// Bullet step of 0.008333 s in internal steps of 0.00625 s (at most 3).
constexpr std::int64_t kFrameMicros = 16666;
constexpr int kSubSteps = 2;
constexpr float kSubStepSeconds = 0.008333f;
constexpr int kMaxInternalSteps = 3;
constexpr float kInternalStepSeconds = 0.00625f;

// A static ground and `count` bodies above it in layers of 10 x 10, the
// shapes taking turns: cube (box), sphere, cylinder and cone (convex hull).
std::vector<std::shared_ptr<ZrvBase3D>> fallingScene(int count) {
  std::vector<std::shared_ptr<ZrvBase3D>> objects;
  const auto place = [&objects](std::shared_ptr<ZrvBase3D> object, const Ogre::Vector3& at, bool isStatic) {
    object->init();
    object->addToScene(nullptr);
    object->setPosition(at);
    object->setStatic(isStatic ? 1 : 0);
    object->setCollision(1);
    objects.push_back(std::move(object));
  };
  place(std::make_shared<ZrvPlanePrimitive>(4000, 4000), Ogre::Vector3::ZERO, true);
  for (int index = 0; index < count; ++index) {
    const int layer = index / 100;
    const Ogre::Vector3 at(150.0f * static_cast<float>(index % 10 - 5), 200.0f + 150.0f * static_cast<float>(layer),
                           150.0f * static_cast<float>(index / 10 % 10 - 5));
    switch (index % 4) {
      case 0: place(std::make_shared<ZrvCubePrimitive>(), at, false); break;
      case 1: place(std::make_shared<ZrvSpherePrimitive>(), at, false); break;
      case 2: place(std::make_shared<ZrvCylinderPrimitive>(), at, false); break;
      default: place(std::make_shared<ZrvConePrimitive>(), at, false); break;
    }
  }
  return objects;
}

// The engine's world rebuilt with Bullet alone: the same parts, gravity and
// broadphase setting, and a body for each of the engine's, in the same
// order, with the same shape (shared), place, mass, friction and state.
// Bodies keep Bullet's default motion state; no engine hook is installed.
class BareWorld {
 public:
  explicit BareWorld(btDynamicsWorld& like)
      : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
    world.setGravity(like.getGravity());
    world.setForceUpdateAllAabbs(like.getForceUpdateAllAabbs());
    const btCollisionObjectArray& objects = like.getCollisionObjectArray();
    for (int index = 0; index < objects.size(); ++index) {
      if (const btRigidBody* body = btRigidBody::upcast(objects[index])) copy(*body);
    }
  }
  ~BareWorld() {
    for (const auto& body : bodies) world.removeRigidBody(body.get());
  }

  void step() {
    for (int step = 0; step < kSubSteps; ++step) world.stepSimulation(kSubStepSeconds, kMaxInternalSteps, kInternalStepSeconds);
  }
  // The largest distance between a body here and its original.
  float largestDrift(const btDynamicsWorld& like) const {
    float largest = 0;
    const btCollisionObjectArray& objects = like.getCollisionObjectArray();
    for (std::size_t index = 0; index < bodies.size(); ++index) {
      const btVector3& there = objects[static_cast<int>(index)]->getWorldTransform().getOrigin();
      largest = std::max(largest, there.distance(bodies[index]->getWorldTransform().getOrigin()));
    }
    return largest;
  }

 private:
  void copy(const btRigidBody& original) {
    const btScalar mass = original.getInvMass() == 0 ? 0 : 1 / original.getInvMass();
    states.push_back(std::make_unique<btDefaultMotionState>(original.getWorldTransform()));
    btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), const_cast<btCollisionShape*>(original.getCollisionShape()),
                                                  original.getLocalInertia());
    info.m_friction = original.getFriction();
    info.m_restitution = original.getRestitution();
    info.m_rollingFriction = original.getRollingFriction();
    info.m_spinningFriction = original.getSpinningFriction();
    info.m_linearDamping = original.getLinearDamping();
    info.m_angularDamping = original.getAngularDamping();
    info.m_linearSleepingThreshold = original.getLinearSleepingThreshold();
    info.m_angularSleepingThreshold = original.getAngularSleepingThreshold();
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags(original.getCollisionFlags());
    body->setFlags(original.getFlags());
    const btBroadphaseProxy* proxy = original.getBroadphaseHandle();
    world.addRigidBody(body.get(), proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
    body->setGravity(original.getGravity());
    body->forceActivationState(original.getActivationState());
    bodies.push_back(std::move(body));
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

// Takes every body out of the world and puts it back in the same order, so
// that its broadphase is built from the same insertions as the copy's
// (moves made while the scene was built reshape the tree): the two worlds
// then simulate alike, step for step.
void reinsertBodies(btDynamicsWorld& world) {
  struct Entry {
    btRigidBody* body;
    int group;
    int mask;
    int activation;
  };
  std::vector<Entry> entries;
  const btCollisionObjectArray& objects = world.getCollisionObjectArray();
  for (int index = 0; index < objects.size(); ++index) {
    btRigidBody* body = btRigidBody::upcast(objects[index]);
    if (!body) continue;
    const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
    entries.push_back({body, proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask, body->getActivationState()});
  }
  for (const Entry& entry : entries) world.removeRigidBody(entry.body);
  for (const Entry& entry : entries) {
    world.addRigidBody(entry.body, entry.group, entry.mask);
    entry.body->forceActivationState(entry.activation);
  }
}

// The processor time this thread spends on `work`, in milliseconds: on a
// shared machine the time other processes take the processor away would
// scatter wall-clock figures far more than the difference measured.
double threadMillisecondsOf(const std::function<void()>& work) {
  const auto now = [] {
    timespec at{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return static_cast<double>(at.tv_sec) * 1e3 + static_cast<double>(at.tv_nsec) / 1e6;
  };
  const double start = now();
  work();
  return now() - start;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Returns false when the engine is more than 10% slower than Bullet alone.
bool compareFrameSteps(Benchmark::HeadlessScene& scene, int frames) {
  constexpr int kBodies = 1000;
  const std::vector<std::shared_ptr<ZrvBase3D>> objects = fallingScene(kBodies);
  btDynamicsWorld& engineWorld = *scene.getEngine().getBulletWorld();
  reinsertBodies(engineWorld);
  BareWorld bare(engineWorld);
  std::vector<double> engineFrames;
  std::vector<double> bareFrames;
  // In turn, and each first every other frame, so that neither always finds
  // the caches warmed or cooled by the other.
  for (int frame = 0; frame < frames; ++frame) {
    const auto timeEngine = [&] { engineFrames.push_back(threadMillisecondsOf([&] { scene.frame(kFrameMicros); })); };
    const auto timeBare = [&] { bareFrames.push_back(threadMillisecondsOf([&] { bare.step(); })); };
    if (frame % 2 == 0) {
      timeEngine();
      timeBare();
    } else {
      timeBare();
      timeEngine();
    }
  }
  double engineTotal = 0;
  double bareTotal = 0;
  for (double ms : engineFrames) engineTotal += ms;
  for (double ms : bareFrames) bareTotal += ms;
  const double ratio = engineTotal / bareTotal;
  std::printf("%d bodies falling onto a static ground, %d frames of 1/60 s (%d Bullet steps each), processor time:\n",
              kBodies, frames, kSubSteps);
  std::printf("  %-40s %9.2f ms in all, median %7.4f ms a frame\n", "engine frame step", engineTotal,
              median(engineFrames));
  std::printf("  %-40s %9.2f ms in all, median %7.4f ms a frame\n", "Bullet's stepSimulation alone", bareTotal,
              median(bareFrames));
  std::printf("  ratio %.3f (bar: at most 1.1); largest distance between the two worlds' bodies %g\n", ratio,
              bare.largestDrift(engineWorld));
  for (const auto& object : objects) object->clear();
  return ratio <= 1.1;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
  const int frames = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100000) : 600;

  Benchmark::HeadlessScene scene("ZrvPhysicsBenchmark");
  scene.startRunning();
  Zorvane3DEngine& engine = scene.getEngine();

  std::printf("median of %d runs\n", runs);
  {
    auto cubes = placeCubes(2000);
    ZrvCubePrimitive& probe = *cubes.front();
    std::printf("%-44s %8.4f ms\n", "isCollidingWith(\"\") among 2000 objects",
                medianMilliseconds(runs, [&] { probe.isCollidingWith(""); }));
    engine.clear();
  }
  {
    auto cubes = placeCubes(1000);
    // Each ray reaches the neighbour in +x, so every ray strikes.
    for (const auto& cube : cubes) cube->addRayCast(0, 0, 0, 300, 0, 0);
    std::printf("%-44s %8.4f ms\n", "ray casts of 1000 objects, one frame",
                medianMilliseconds(runs, [&] {
                  for (const auto& cube : cubes) cube->updateRayCasts();
                }));
    engine.clear();
  }
  return compareFrameSteps(scene, frames) ? 0 : 2;
}
