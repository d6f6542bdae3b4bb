#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <functional>
#include <memory>
#include <string>

struct ImDrawList;
struct ImVec2;
struct lua_State;

namespace Zorvane3D {

class IMyVideoPlayer;

// A video over the whole 2D canvas of a running game. The object makes its
// player on the first source applied while a game runs, polls it once per
// frame from its draw and draws its frames over the viewport; without a
// frame it draws a black rectangle. It can repeat, start by itself and show
// a "Skip" button, and it tells the game through four script functions
// named by "onVideoStart", "onVideoEnd", "onVideoRepeat" and
// "onVideoSkipped".
//
// Sources take effect only while a game runs. "fileName" wins over
// "videoURL"; a "local:" source names a file of the user's local videos.
class ZrvVideo : public ZrvBase2D {
 public:
  using PlayerFactory = std::function<std::shared_ptr<IMyVideoPlayer>()>;

  ZrvVideo();
  ~ZrvVideo() override;

  // The players new videos make: the utilities' player unless replaced
  // (tests put a fake player here); an empty factory restores it.
  static void setPlayerFactory(PlayerFactory factory);

  void init() {}
  void addToScene(ZrvBase2D* parentObject);
  void* getNode() override { return this; }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Closes the player (kept for reuse), forgets the sources and shows the
  // object again; the engine empties its list right after.
  void clear() override;

  void setVideoURL(const std::string& value);
  const std::string& getVideoURL() const { return videoURL; }
  void setVideoFileName(const std::string& value);
  const std::string& getVideoFileName() const { return videoFileName; }
  void setPlay(int value);
  int getPlay() const { return play ? 1 : 0; }
  void setRepeat(int value) { repeat = value != 0; }
  int getRepeat() const { return repeat ? 1 : 0; }
  void setAutoPlay(int value) { autoPlay = value != 0; }
  int getAutoPlay() const { return autoPlay ? 1 : 0; }
  void setDuration(float value) { duration = value; }
  float getDuration() const;
  void setTime(float value);
  float getTime() const;
  void setVolume(float value);
  float getVolume() const { return volume; }
  // "Loading" while a player is not ready, else the last player event.
  std::string getStatus() const;
  void setShowSkipButton(int value) { showSkipButton = value != 0; }
  int getShowSkipButton() const { return showSkipButton ? 1 : 0; }
  void setSkipButtonLabel(const std::string& value) { skipButtonLabel = value; }
  const std::string& getSkipButtonLabel() const { return skipButtonLabel; }
  void setSkipButtonFontSize(float value) { skipButtonFontSize = value; }
  float getSkipButtonFontSize() const { return skipButtonFontSize; }
  void setSkipButtonPosition(const std::string& value) { skipButtonPosition = value; }
  const std::string& getSkipButtonPosition() const { return skipButtonPosition; }
  void setSkipButtonRoundness(float value) { skipButtonRoundness = value; }
  float getSkipButtonRoundness() const { return skipButtonRoundness; }
  void setOnVideoStart(const std::string& value) { onVideoStart = value; }
  const std::string& getOnVideoStart() const { return onVideoStart; }
  void setOnVideoEnd(const std::string& value) { onVideoEnd = value; }
  const std::string& getOnVideoEnd() const { return onVideoEnd; }
  void setOnVideoRepeat(const std::string& value) { onVideoRepeat = value; }
  const std::string& getOnVideoRepeat() const { return onVideoRepeat; }
  void setOnVideoSkipped(const std::string& value) { onVideoSkipped = value; }
  const std::string& getOnVideoSkipped() const { return onVideoSkipped; }
  // Scripts' "visible": hiding pauses the player and clears "play".
  void setVisible(float value);

  // The top-left corner of the 80 x 32 skip button in a video spanning
  // min to max, by its position name (anything unknown is top right).
  static ImVec2 skipButtonCorner(const std::string& position, const ImVec2& min, const ImVec2& max);
  // The URL or path to open for a source; empty for a missing local file.
  // A local file is named "local:NAME" or, by the generated program, by
  // its asset cache copy "local_NAME"; it is looked for where the asset
  // loader reads local files (LocalAssetFolders::filePath).
  static std::string resolvePlaybackUrl(const std::string& source);
  bool hasPlayer() const { return player != nullptr; }
  bool isInScene() const { return inScene; }

  static void initLua(lua_State* L);

 private:
  void syncSceneMembership();
  void ensurePlayer();
  void applySource();
  void onPlayerReady();
  void onPlayerEnd();
  void drawSkipButton(ImDrawList* list, const ImVec2& min, const ImVec2& max, bool interactive, int alphaByte);

  std::shared_ptr<IMyVideoPlayer> player;
  bool inScene = false;
  std::string status;
  std::string videoURL;
  std::string videoFileName;
  std::string currentSource;
  bool play = false;
  bool repeat = false;
  bool autoPlay = false;
  float duration = 0.0f;
  float time = 0.0f;
  float volume = 1.0f;
  bool showSkipButton = false;
  std::string skipButtonLabel = "Skip";
  float skipButtonFontSize = 12.0f;
  std::string skipButtonPosition = "topRight";
  float skipButtonRoundness = 8.0f;
  std::string onVideoStart;
  std::string onVideoEnd;
  std::string onVideoRepeat;
  std::string onVideoSkipped;
  bool startNotified = false;
};

}  // namespace Zorvane3D
