// The video warm-up gate: a game that uses video starts once the video
// player is warm, or after a time-out, never before its assets are in.
#include "engine/assets/AssetLoader.h"

#include "engine/app/ZrvEvent.h"
#include "engine/assets/VideoWarmup.h"
#include "engine/core/Zorvane3DEngine.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/XmlTreeWalk.h"

#include <pugixml.hpp>

#include <cstring>
#include <thread>

namespace Zorvane3D {

namespace {

// A "Video" element, or a script that uses the engine's "videoplayer".
bool xmlReferencesVideo(const pugi::xml_node& element) {
  bool found = false;
  XmlTreeWalk::preOrder(element, [&found](pugi::xml_node node) {
    if (node.type() != pugi::node_element) return XmlTreeWalk::Step::Over;
    found = std::strcmp(node.name(), "Video") == 0;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute && !found;
         attribute = attribute.next_attribute()) {
      found = std::strstr(attribute.value(), "videoplayer") != nullptr;
    }
    return found ? XmlTreeWalk::Step::Stop : XmlTreeWalk::Step::Into;
  });
  return found;
}

std::string durationText(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

}  // namespace

void AssetLoader::setVideoWarmup(std::shared_ptr<VideoWarmup> value) {
  videoWarmup = value ? std::move(value) : std::make_shared<VideoWarmup>();
}

bool AssetLoader::startVideoWarmupFor(pugi::xml_document* document) {
  if (!document || !xmlReferencesVideo(document->document_element())) return false;
  if (videoWarmup->isWarmedUp()) return false;
  if (!videoWarmup->isWarmupStarted()) {
    // The thread keeps the warm-up alive; nothing joins it but the gate's look.
    std::thread([warmup = videoWarmup] { warmup->warmUp(); }).detach();
  }
  return true;
}

AssetLoader::Completion AssetLoader::wrapWithVideoWarmupGate(Completion completion, bool gate) {
  return [this, completion = std::move(completion), gate] {
    if (!gate || !engine || videoWarmup->isWarmedUp()) {
      if (completion) completion();
      return;
    }
    struct GateState {
      int listenerId = 0;
      bool fired = false;
      FrameTime deadline;
    };
    auto state = std::make_shared<GateState>();
    state->deadline = videoWarmupClock() + videoWarmupTimeout;
    Zorvane3DEngine* host = engine;
    state->listenerId = host->addEventListener(
        ZrvEventEnum::FrameRenderingQueued,
        [state, host, completion, warmup = videoWarmup, timeout = videoWarmupTimeout,
         clock = videoWarmupClock](std::shared_ptr<ZrvEvent>) {
          if (state->fired) return;
          const bool warm = warmup->isWarmedUp();
          if (!warm && clock() < state->deadline) return;
          state->fired = true;
          if (!warm) {
            ZrvLog::message("AssetLoader: Video warm-up did not finish within " + durationText(timeout) +
                            "; starting without it");
          }
          // Not from inside the bus's own walk over its listeners.
          host->deferAction([state, host] {
            host->removeEventListener(ZrvEventEnum::FrameRenderingQueued, state->listenerId);
          });
          if (completion) completion();
        },
        ZrvListenerMode::Always);
  };
}

}  // namespace Zorvane3D
