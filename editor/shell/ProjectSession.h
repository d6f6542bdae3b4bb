#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Zorvane3D {

// Which project is open: its cloud id (empty for a local one), its folder
// when local, and the metadata it was opened with.
struct ProjectIdentity {
  std::string resourceId;
  std::string localProjectFolder;
  std::string projectName;
  std::string description;
  std::string categoryId;
  std::string resourceType = "project";
  bool viewSource = true;
  bool published = false;
  // Published but not listed: off the site's lists, still on the service.
  bool publishedUnlisted = false;
};

// The one owner of the open project: its identity, the hash of the text it
// last loaded, wrote or sent (for the unsaved-changes check) and a serial
// that moves on every time another project, or none, takes its place.
// Work that finishes later (a cloud reply, a download) keeps the serial it
// started with and changes nothing once it no longer matches. Listeners
// hear of every replacement: of the project, or of the same project's whole
// document. Main thread only.
class ProjectSession {
 public:
  enum class Replacement { Project, Document };
  using Listener = std::function<void(Replacement)>;

  const ProjectIdentity& identity() const { return current; }
  // The open project's own changes that keep it the same project: a Save
  // As gives it a target, a rename a name, a publish its flags.
  ProjectIdentity& identity() { return current; }

  std::uint64_t serial() const { return serialNumber; }
  bool isCurrent(std::uint64_t serial) const { return serial == serialNumber; }

  // Another project, or none, is open: identity and saved state change
  // together and the serial moves on. Without `savedHash` the document
  // counts as never saved (recovered work), so leaving it asks first.
  void replaceProject(ProjectIdentity identity, std::optional<std::uint64_t> savedHash);
  // The open project's whole document was replaced (an AI or agent edit,
  // the Source tab's text): same project, same serial.
  void documentReplaced();

  void markSaved(std::uint64_t hash);
  bool isChanged(std::uint64_t hash) const { return !savedHash || *savedHash != hash; }

  // Listeners run after each replacement, in the order they were added.
  int addReplacementListener(Listener listener);
  void removeReplacementListener(int id);

 private:
  void notify(Replacement replacement);

  ProjectIdentity current;
  std::optional<std::uint64_t> savedHash = 0;
  std::uint64_t serialNumber = 0;
  int nextListenerId = 1;
  std::map<int, Listener> listeners;
};

}  // namespace Zorvane3D
