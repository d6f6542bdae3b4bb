#pragma once

#include "engine/engineui/UiImageGroup.h"
#include "runtime/ZrvRuntime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D {

class LoginDialog;
class ZrvEvent;

// The player's application object: a runtime that plays one published game
// in its window without any editor aid. When no compiled package of the
// game can be downloaded, when a fresh build was asked for, or when the
// package comes from another compiler version, it asks the service to
// compile the game and plays what comes back. Along the window's bottom it
// draws the control bar: Play, Pause, Rewind and Mute, and the engagement
// group (who is signed in, the play count, likes and favourites) that it
// keeps with the service. It owns the sign-in dialog that the engagement
// needs. One per process.
class ZrvPlayer : public ZrvRuntime {
 public:
  // Throws std::runtime_error("ZrvPlayer instance already exists") while
  // another player exists, before any engine part is made.
  explicit ZrvPlayer(const std::string& name);
  ~ZrvPlayer() override;

  static ZrvPlayer* getInstance() { return playerInstance; }

  void setClearCache(bool flag) { clearCache = flag; }
  bool getClearCache() const { return clearCache; }
  // The single-instance key this player holds, taken back when a relaunch
  // for another game cannot start.
  void setInstanceKey(const std::string& key) { instanceKey = key; }

  void setup() override;
  void setupAuthentication();
  // The engine's 2D pass, the sign-in dialog, the control bar, then the
  // engine UI's last layer on top.
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override;
  // Stopping a game never brings the editor's grid or fly camera back.
  void stop(std::function<void()> onStopped) override;
  // Lets go of the sign-in dialog (and its texture), the control bar's
  // textures and the account service's client while OGRE still exists.
  void onClose() override;

  void downloadGamePackage() override;
  void onDownloadFailed(const std::string& error) override;
  void onGameLoaded() override;
  void onVersionMismatch(std::int32_t packageVersion) override;

  // Asks the service to compile the game and plays the package it sends;
  // a `packageVersion` above 0 names the version that did not fit.
  void requestCompilation(std::int32_t packageVersion);
  // A later launch handed over: another game starts a fresh player.
  void onInstanceReactivated(const std::shared_ptr<ZrvEvent>& event);

  std::shared_ptr<LoginDialog> getLoginDialog() const { return loginDialog; }

  // The control bar (ZrvPlayerControlBar.cpp). Nothing is drawn while a
  // game loads, before all ten images are loaded, or without a window.
  void drawControlBar();
  void drawControlButton(const char* label, void* texture, bool enabled, const std::function<void()>& action);
  // Loads the ten images once from the control bar's folder, in a resource
  // group of their own (a game picture of the same name is another
  // texture); a failure is logged once until a load succeeds and tried
  // again next frame.
  void initControlBarTextures();
  // The overlay's pixel ratio, never below 1, and `value` scaled by it.
  float dpiScale() const;
  float scaledSize(float value) const;
  // Where the images are read from: media/player beside the program unless
  // set. Images loaded from another folder are let go, and the next frame
  // loads from this one.
  void setControlBarFolder(const std::string& folder);
  static constexpr std::size_t kControlBarTextureCount = 10;
  // Sizes at a pixel ratio of 1.
  static constexpr float kControlBarHeight = 40.0f;
  static constexpr float kControlBarIconSize = 20.0f;
  enum ControlBarImage : std::size_t {
    PlayImage,
    PauseImage,
    RewindImage,
    SoundImage,
    NoSoundImage,
    EyeImage,
    HeartImage,
    HeartOutlineImage,
    StarImage,
    StarOutlineImage
  };
  // The ImGui texture id of an image; null before the images are loaded.
  void* getControlBarTexture(ControlBarImage image) const { return controlBarTextures[image]; }
  // The Mute button's state: the sound manager's, or, when no audio device
  // opened (no manager), the user's own choice, so the button still shows
  // what it was asked.
  bool isSoundMuted() const;
  // The Mute button: toggles the state; without a device the log says that
  // sound is off whatever the choice.
  void toggleSoundMuted();

  // A load that failed, told in the middle of the window until the next
  // load (ZrvPlayerLoadFailure.cpp): the headline and the reason.
  void drawLoadFailure();
  static constexpr const char* kLoadFailureHeadline = "This game could not be loaded.";
  // The reason of a failed load at `stage`, in the words the window shows.
  static std::string loadFailureReason(const std::string& stage, const std::string& message);

  // The engagement group (ZrvPlayerEngagement.cpp): only for a game that
  // did not fail to load, since likes and plays need one.
  void drawEngagementGroup(float barWidth, float barHeight);
  float authControlWidth();
  void drawAuthControl();
  // Asks the service for the game's statistics; calls while one request
  // runs fold into one more request after it.
  void fetchGameStats();
  // Shows the user's choice at once and takes it back when the service
  // refuses it.
  void sendLike(bool value);
  void sendFavorite(bool value);
  void onAuthChanged();

  std::int32_t getWatchCount() const { return watchCount; }
  std::int32_t getRate() const { return rate; }
  bool isLiked() const { return liked; }
  bool isFavorite() const { return favorite; }
  bool isFetchingStats() const { return statsRequestInFlight; }

 private:
  void hideEditorAids();
  void releaseControlBarTextures();
  // Applies a statistics reply's body; a value of the wrong type ends the
  // reading there, keeping what was set before it.
  void applyGameStats(const std::string& body);
  // The form body's "&token=..." for a session, else nothing.
  static std::string tokenParameter();

  static ZrvPlayer* playerInstance;

  std::shared_ptr<LoginDialog> loginDialog;
  bool clearCache = false;
  std::string instanceKey;

  // Mute pressed while no audio device is open.
  bool mutedWithoutDevice = false;
  std::array<void*, kControlBarTextureCount> controlBarTextures{};
  bool texturesLoaded = false;
  bool textureFailureLogged = false;
  UiImageGroup controlBarImages{"ZrvPlayerControlBar", "player"};
  std::int32_t watchCount = 0;
  std::int32_t rate = 0;
  bool liked = false;
  bool favorite = false;
  bool statsRequestInFlight = false;
  bool statsRefetchPending = false;
  // Sign-in continuations kept by the process's sign-in flow see it gone
  // once the player is.
  std::shared_ptr<char> lifetime = std::make_shared<char>();
};

}  // namespace Zorvane3D
