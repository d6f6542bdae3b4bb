#pragma once

#include <memory>

namespace Ogre {
class LogManager;
class Root;
}  // namespace Ogre

namespace Zorvane3D::Fuzz {

// An OGRE root without plug-ins or render system, for the services that
// expect one (resource groups, the log). Its log writes nowhere: the
// fuzzer's own lines are its output. One may exist at a time.
class QuietOgre {
 public:
  QuietOgre();
  ~QuietOgre();
  QuietOgre(const QuietOgre&) = delete;
  QuietOgre& operator=(const QuietOgre&) = delete;

  Ogre::Root* root() const { return root_.get(); }

 private:
  std::unique_ptr<Ogre::LogManager> logManager_;
  std::unique_ptr<Ogre::Root> root_;
};

}  // namespace Zorvane3D::Fuzz
