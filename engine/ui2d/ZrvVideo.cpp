/*
 * Shows a video across the whole 2D viewport and reports its progress to script hooks. Setting a
 * URL or file name leads to applySource, which opens the source in a player while a game runs; the
 * player is made on first need and then reused. Each visible frame, draw polls the player,
 * refreshes its texture and paints it with an optional skip button. The player's ready and end
 * handlers update the status and call the hooks. The flags play and startNotified tie these paths
 * together, and syncSceneMembership puts the object into the scene once it has a player.
 */
#include "engine/ui2d/ZrvVideo.h"

#include "engine/assets/AssetLoader.h"
#include "engine/assets/LocalAssetFolders.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/ui2d/Common2DMembers.h"
#include "utils/core/ZrvLog.h"
#include "utils/desktop/MyVideoPlayer.h"
#include "utils/storage/AssetNames.h"

#include <OgreTexture.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace Zorvane3D {

namespace {

constexpr float kSkipWidth = 80.0f;
constexpr float kSkipHeight = 32.0f;
constexpr float kSkipMargin = 12.0f;
constexpr std::string_view kVideoLocalPrefix = "local:";
// The generated program hands a Video its local file by the name of its
// asset cache copy.
constexpr std::string_view kVideoCachePrefix = "local_";
// How many player events one frame delivers at most (the player may ignore it).
constexpr int kEventsPerFrame = 14;

// One factory serves all videos. It is built on the first call, so it exists however early a
// factory is set.
ZrvVideo::PlayerFactory& playerFactory() {
  static ZrvVideo::PlayerFactory factory;
  return factory;
}

}  // namespace

ZrvVideo::ZrvVideo() = default;

// The player's handlers point at this object; the player goes with it.
ZrvVideo::~ZrvVideo() = default;

void ZrvVideo::setPlayerFactory(PlayerFactory factory) { playerFactory() = std::move(factory); }

void ZrvVideo::addToScene(ZrvBase2D* parentObject) {
  if (Zorvane3DEngine* live = liveEngine()) live->add2DObject(this, parentObject);
}

void ZrvVideo::setVideoURL(const std::string& value) {
  videoURL = value;
  applySource();
}

void ZrvVideo::setVideoFileName(const std::string& value) {
  videoFileName = value;
  applySource();
}

// The player's own value wins once there is a player; the stored one answers before that.
float ZrvVideo::getDuration() const { return player ? static_cast<float>(player->getDuration()) : duration; }

float ZrvVideo::getTime() const { return player ? static_cast<float>(player->getTime()) : time; }

void ZrvVideo::setTime(float value) {
  time = value;
  if (player) player->seek(static_cast<double>(value));
}

// The value is also kept, because applySource hands it to the player after opening a source.
void ZrvVideo::setVolume(float value) {
  volume = value;
  if (player) player->setVolume(value);
}

std::string ZrvVideo::getStatus() const { return player && !player->isReady() ? "Loading" : status; }

std::string ZrvVideo::resolvePlaybackUrl(const std::string& source) {
  // A source with neither prefix is passed on unchanged. Both "local:intro.mp4" and
  // "local_intro.mp4" lead to intro.mp4 in the videos folder.
  if (!source.starts_with(kVideoLocalPrefix) && !source.starts_with(kVideoCachePrefix)) return source;
  // The library's name of the file, either prefix cut.
  const std::string name = AssetNames::shownName(source);
  // Where the asset loader reads the game's local files: the user's store,
  // or the media folder of an exported game.
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const std::shared_ptr<AssetLoader> loader = engine ? engine->getAssetLoader() : nullptr;
  return (loader ? loader->getLocalAssetFolders() : LocalAssetFolders::userStore()).filePath("videos", name);
}

// Safe to call after any change: inScene prevents a second add. Without a live engine the flag
// stays as it is, so a later call can still add the object.
void ZrvVideo::syncSceneMembership() {
  Zorvane3DEngine* live = liveEngine();
  if (!live) return;
  if (player && !inScene) {
    live->add2DObject(this, nullptr);
    inScene = true;
  } else if (!player && inScene) {
    live->remove2DObject(this);
    inScene = false;
  }
}

void ZrvVideo::ensurePlayer() {
  if (player) return;
  const PlayerFactory& factory = playerFactory();
  player = factory ? factory() : std::make_shared<MyVideoPlayer>();
  // A factory may return null; the code after this call relies on a player being there.
  if (!player) player = std::make_shared<MyVideoPlayer>();
  player->setOnEnd([this] { onPlayerEnd(); });
  player->setOnReady([this] { onPlayerReady(); });
  player->setOnError([this] { status = "Video.Not.Supported"; });
}

void ZrvVideo::onPlayerReady() {
  status = "Play.Start";
  syncSceneMembership();
  // Set before the hook runs, so the start is reported once until a new source or a fresh start
  // clears the flag.
  if (!startNotified) {
    startNotified = true;
    callScriptFunction(onVideoStart);
  }
}

void ZrvVideo::onPlayerEnd() {
  status = "Buffer.Empty";
  // A repeating video starts over before its hook runs, and it neither hides nor calls onVideoEnd.
  if (repeat && player) {
    player->replay();
    callScriptFunction(onVideoRepeat);
    return;
  }
  callScriptFunction(onVideoEnd);
  // The hook may have shown or hidden the video itself.
  const bool wasVisible = visible;
  // The base setter only changes the visibility, so the pause and the reset of play follow here.
  // If the hook already hid the video, setVisible has done both.
  ZrvBase2D::setVisible(0.0f);
  if (wasVisible) {
    if (player) player->pause();
    play = false;
  }
  syncSceneMembership();
}

// The file name wins over the URL when both are set. With neither, the player is closed but kept
// for the next source.
void ZrvVideo::applySource() {
  const std::string chosen = !videoFileName.empty() ? videoFileName : videoURL;
  if (chosen.empty()) {
    currentSource.clear();
    time = 0.0f;
    startNotified = false;
    if (player) player->close();
    syncSceneMembership();
    return;
  }
  Zorvane3DEngine* live = liveEngine();
  // In edit mode the source is only stored and nothing is opened.
  if (!live || !live->isRunning()) return;
  // Setting the same source again plays it from the start without opening it anew.
  if (chosen == currentSource && player) {
    time = 0.0f;
    startNotified = false;
    visible = true;
    player->replay();
    syncSceneMembership();
    return;
  }
  currentSource = chosen;
  // Cleared before open, so that the ready handler can report the start of the new source.
  startNotified = false;
  time = 0.0f;
  ensurePlayer();
  const std::string url = resolvePlaybackUrl(chosen);
  if (!url.empty()) {
    if (player->open(url)) {
      player->setVolume(volume);
      // A play set before there was a player takes effect here, even without autoPlay.
      if (autoPlay || play) {
        play = true;
        player->play();
      }
    }
  } else {
    ZrvLog::warning("[ZrvVideo] local video not found: " + ZrvLog::printable(AssetNames::shownName(chosen)));
  }
  // Shown even if nothing could be opened; draw fills the viewport with black while the player has
  // no texture.
  visible = true;
  syncSceneMembership();
}

void ZrvVideo::setPlay(int value) {
  if (value != 0) {
    // Only the step from stopped to playing clears startNotified; setting play again while it is
    // on leaves it alone. Without a player the flag just waits for applySource.
    if (!play) {
      startNotified = false;
      visible = true;
      play = true;
    }
    if (player) {
      // A video that has ended must be started over, while a paused one goes on from where it
      // stopped.
      if (player->isEnded()) {
        player->replay();
      } else {
        player->play();
      }
    }
  } else {
    play = false;
    if (player) player->pause();
  }
  syncSceneMembership();
}

void ZrvVideo::setVisible(float value) {
  const bool wasVisible = visible;
  ZrvBase2D::setVisible(value);
  // Only the step from visible to hidden pauses the video. Showing it again does not resume it;
  // the script has to set play.
  if (wasVisible && !visible) {
    if (player) player->pause();
    play = false;
  }
  syncSceneMembership();
}

void ZrvVideo::clear() {
  if (player) player->close();
  videoURL.clear();
  videoFileName.clear();
  // Were this kept, setting the same source again would replay the closed player instead of
  // opening the source.
  currentSource.clear();
  status.clear();
  play = false;
  startNotified = false;
  inScene = false;
  visible = true;
  ZrvBase2D::clear();
}

// Gives the button's top left corner. In a 1280 x 720 area, bottomRight gives 1280 - 80 - 12 =
// 1188 and 720 - 32 - 12 = 676, and center gives 600, 344. Any other name means the top right,
// 1188, 12.
ImVec2 ZrvVideo::skipButtonCorner(const std::string& position, const ImVec2& min, const ImVec2& max) {
  if (position == "topLeft") return {min.x + kSkipMargin, min.y + kSkipMargin};
  if (position == "bottomLeft") return {min.x + kSkipMargin, max.y - kSkipHeight - kSkipMargin};
  if (position == "bottomRight") return {max.x - kSkipWidth - kSkipMargin, max.y - kSkipHeight - kSkipMargin};
  if (position == "center") {
    return {min.x + (max.x - min.x - kSkipWidth) * 0.5f, min.y + (max.y - min.y - kSkipHeight) * 0.5f};
  }
  return {max.x - kSkipWidth - kSkipMargin, min.y + kSkipMargin};
}

void ZrvVideo::drawSkipButton(ImDrawList* list, const ImVec2& min, const ImVec2& max, bool interactive,
                              int alphaByte) {
  if (!showSkipButton) return;
  const ImVec2 b = skipButtonCorner(skipButtonPosition, min, max);
  const ImVec2 e(b.x + kSkipWidth, b.y + kSkipHeight);
  const auto a = static_cast<ImU32>(alphaByte);
  list->AddRectFilled(b, e, IM_COL32(58, 90, 104, a), skipButtonRoundness);
  list->AddRect(b, e, IM_COL32(24, 40, 52, a), skipButtonRoundness, 0, 1.0f);
  if (interactive) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The false turns off repeats, so a held button counts as one click. The click is handled
    // before the font check below, so skipping works without a default font.
    if (mouse.x >= b.x && mouse.x <= e.x && mouse.y >= b.y && mouse.y <= e.y && ImGui::IsMouseClicked(0, false)) {
      play = false;
      callScriptFunction(onVideoSkipped);
    }
  }
  ImFont* font = ImGui::GetIO().FontDefault;
  if (!font) return;
  const char* text = skipButtonLabel.c_str();
  const char* textEnd = text + skipButtonLabel.size();
  const ImVec2 measured = font->CalcTextSizeA(skipButtonFontSize, std::numeric_limits<float>::max(), 0.0f, text, textEnd);
  // Centres the label: text 40 pixels wide starts 20 pixels from the button's left edge.
  const ImVec2 at(b.x + (kSkipWidth - measured.x) * 0.5f, b.y + (kSkipHeight - measured.y) * 0.5f);
  list->AddText(font, skipButtonFontSize, at, IM_COL32(204, 221, 228, a), text, textEnd);
}

void ZrvVideo::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  // A hidden video is not polled, so its player events wait until it is shown.
  if (!visible || viewport.width <= 0.0f || viewport.height <= 0.0f) return;
  Zorvane3DEngine* live = liveEngine();
  const bool running = live && live->isRunning();
  if (player) {
    player->pollEvents(kEventsPerFrame);
    player->updateTexture();
    // Starts a video whose autoPlay was switched on after its source was opened. Once the start
    // has been reported this no longer applies, so a script that pauses the video is not
    // overruled.
    if (running && autoPlay && !startNotified && !play && !currentSource.empty()) {
      play = true;
      player->play();
    }
  }
  ImDrawList* list = ImGui::GetCurrentContext() ? ImGui::GetBackgroundDrawList() : nullptr;
  // The player has been served by now, so events arrive even where there is no ImGui context to
  // draw in.
  if (!list) return;
  const float clamped = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  // The fraction is cut off: an alpha of 0.5 gives 127.
  const int a = static_cast<int>(clamped * 255.0f);
  const ImVec2 min(viewport.left, viewport.top);
  const ImVec2 max(viewport.left + viewport.width, viewport.top + viewport.height);
  const Ogre::TexturePtr texture = player ? player->getTexture() : Ogre::TexturePtr();
  if (texture) {
    // OGRE's ImGui overlay finds a texture by its resource handle, so the handle serves as the
    // ImGui id.
    const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture->getHandle()));
    list->AddImage(id, min, max, ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f), IM_COL32(255, 255, 255, a));
    if (running) drawSkipButton(list, min, max, true, a);
    return;
  }
  // Without a picture, edit mode draws nothing, while a running game gets a black area that can
  // still be skipped.
  if (!running) return;
  list->AddRectFilled(min, max, IM_COL32(0, 0, 0, a), 0.0f);
  drawSkipButton(list, min, max, true, a);
}

// Scripts set visible through this class's setter, not the base one, so hiding a video from Lua
// also pauses it. The property fileName stands for videoFileName, and status can only be read.
void ZrvVideo::initLua(lua_State* L) {
  using V = ZrvVideo;
  using B = ZrvBase2D;
  LuaClass<V> type(L, "ZrvVideo");
  type.factories([] { return std::make_shared<V>(); }).bases<ZrvBase2D>();
  type.method("init", &V::init)
      .method("addToScene", [](V& video) { video.addToScene(nullptr); })
      .method("getNode", &pushNode<V>)
      .property("name", &B::getName, &B::setName)
      .property("level", &B::getLevel, &B::setLevel)
      .property("xmlId", &B::getXmlId, &B::setXmlId)
      .property("gizmoEnabled", &B::getGizmoEnabled, &B::setGizmoEnabled)
      .property("visible", &B::getVisible, &V::setVisible)
      .property("alpha", &B::getAlpha, &B::setAlpha)
      .property("videoURL", &V::getVideoURL, &V::setVideoURL)
      .property("fileName", &V::getVideoFileName, &V::setVideoFileName)
      .property("play", &V::getPlay, &V::setPlay)
      .property("repeat", &V::getRepeat, &V::setRepeat)
      .property("autoPlay", &V::getAutoPlay, &V::setAutoPlay)
      .property("duration", &V::getDuration, &V::setDuration)
      .readOnly("status", &V::getStatus)
      .property("time", &V::getTime, &V::setTime)
      .property("volume", &V::getVolume, &V::setVolume)
      .property("showSkipButton", &V::getShowSkipButton, &V::setShowSkipButton)
      .property("skipButtonLabel", &V::getSkipButtonLabel, &V::setSkipButtonLabel)
      .property("skipButtonFontSize", &V::getSkipButtonFontSize, &V::setSkipButtonFontSize)
      .property("skipButtonPosition", &V::getSkipButtonPosition, &V::setSkipButtonPosition)
      .property("skipButtonRoundness", &V::getSkipButtonRoundness, &V::setSkipButtonRoundness)
      .property("onVideoStart", &V::getOnVideoStart, &V::setOnVideoStart)
      .property("onVideoEnd", &V::getOnVideoEnd, &V::setOnVideoEnd)
      .property("onVideoRepeat", &V::getOnVideoRepeat, &V::setOnVideoRepeat)
      .property("onVideoSkipped", &V::getOnVideoSkipped, &V::setOnVideoSkipped);
  bindCommon2DHooks(type);
}

}  // namespace Zorvane3D
