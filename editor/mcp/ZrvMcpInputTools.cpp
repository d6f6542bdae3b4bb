// "send_input": the agent's keys, clicks, drags, wheel and sequences, in
// window pixels, checked and clamped here and played by the engine's queue.
#include "editor/mcp/McpArguments.h"
#include "editor/mcp/ZrvMcpTools.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/input/ZrvInputStep.h"
#include "engine/ui2d/ZrvBase2D.h"

#include <algorithm>

namespace Zorvane3D {

using nlohmann::json;
using McpArguments::floatArgument;
using McpArguments::intArgument;

namespace {

// Turns one send_input request into one call on the engine's synthetic input queue. sendInput
// picks a handler by the type string; the handler refuses missing arguments, reads the rest with
// defaults and bounds, and pulls pixel positions into the window. The queue call's bool and error
// text then become the answer through queuedOr, so success means accepted, not yet played.
constexpr float kMaxSeconds = 10.0f;
constexpr float kMaxScrollTicks = 100.0f;

// Tests presence only: a key holding null still counts, so {"x": null, "y": 3} has both x and y.
bool hasKeys(const json& arguments, std::initializer_list<const char*> keys) {
  return arguments.is_object() &&
         std::all_of(keys.begin(), keys.end(), [&](const char* key) { return arguments.contains(key); });
}

// Keep error a reference. Callers fill it inside the call that forms the first argument, and C++
// does not fix the order in which arguments are evaluated, so a by-value copy could be taken while
// it is still empty.
json queuedOr(bool queued, const std::string& error) {
  return queued ? ZrvMcpTools::textResult(ZrvMcpTools::kQueuedText) : ZrvMcpTools::errorResult(error);
}

}  // namespace

json ZrvMcpTools::sendInput(const json& arguments) {
  // The empty default covers a missing key only. Arguments that are not an object, or a type that
  // is not a string, make value() throw the JSON library's type_error.
  const std::string type = arguments.value("type", std::string());
  if (type == "keys") return sendInputKeys(arguments);
  if (type == "click") return sendInputClick(arguments);
  if (type == "drag") return sendInputDrag(arguments);
  if (type == "scroll") return sendInputScroll(arguments);
  if (type == "sequence") return sendInputSequence(arguments);
  return errorResult("Unknown send_input type \xE2\x80\x94 use keys | click | drag | scroll | sequence.");
}

json ZrvMcpTools::sendInputKeys(const json& arguments) {
  // hasKeys has to come first: on a const json, operator[] with a missing key is undefined
  // behaviour, not an insertion.
  if (!hasKeys(arguments, {"keys"}) || !arguments["keys"].is_array()) {
    return errorResult("send_input type 'keys' requires a non-empty 'keys' array.");
  }
  std::vector<std::string> names;
  for (const json& key : arguments["keys"]) {
    // Entries that are not strings are dropped without an error: ["W", 3] passes on W alone.
    if (key.is_string()) names.push_back(key.get<std::string>());
  }
  const float hold = floatArgument(arguments, "holdSeconds", kDefaultHoldSeconds, 0.0f, kMaxSeconds);
  std::string error;
  return queuedOr(engine->queueSyntheticKeys(names, hold, error), error);
}

json ZrvMcpTools::sendInputClick(const json& arguments) {
  int x = 0;
  int y = 0;
  // A target wins over x and y when a request carries both.
  if (hasKeys(arguments, {"target"})) {
    const std::string target = arguments.value("target", std::string());
    ZrvBase2D* element = engine->get2DObjectByName(target);
    if (element == nullptr) {
      return errorResult("No live 2D element named '" + target +
                         "' \xE2\x80\x94 see get_ui_info for the current names.");
    }
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    element->getCachedBounds(left, top, right, bottom);
    // Refused only when both extents are empty, which includes the four zeros set above. A line
    // with left = right = 100, top 50 and bottom 90 still passes.
    if (right <= left && bottom <= top) {
      return errorResult("2D element '" + target +
                         "' has no on-screen bounds (hidden or not drawn yet) \xE2\x80\x94 check get_ui_info "
                         "visible/screenBounds.");
    }
    // The centre, with its fraction cut off: left 10 and right 21 give 15.5, then 15.
    x = static_cast<int>((left + right) * 0.5f);
    y = static_cast<int>((top + bottom) * 0.5f);
  } else if (hasKeys(arguments, {"x", "y"})) {
    x = intArgument(arguments, "x", 0);
    y = intArgument(arguments, "y", 0);
  } else {
    return errorResult(
        "send_input type 'click' requires 'x' and 'y' window pixels, or target:'<2D element name>' from "
        "get_ui_info.");
  }
  // Applies to a target's centre too: bounds from -60 to -20 give x = -40, which becomes 0.
  clampToWindow(x, y);
  const float hold = floatArgument(arguments, "holdSeconds", kDefaultHoldSeconds, 0.0f, kMaxSeconds);
  const OgreBites::ButtonType button = McpArguments::buttonArgument(arguments);
  std::string error;
  return queuedOr(engine->queueSyntheticClick(x, y, button, hold, error), error);
}

json ZrvMcpTools::sendInputDrag(const json& arguments) {
  if (!hasKeys(arguments, {"fromX", "fromY", "toX", "toY"})) {
    return errorResult("send_input type 'drag' requires 'fromX', 'fromY', 'toX' and 'toY' window pixels.");
  }
  int fromX = intArgument(arguments, "fromX", 0);
  int fromY = intArgument(arguments, "fromY", 0);
  int toX = intArgument(arguments, "toX", 0);
  int toY = intArgument(arguments, "toY", 0);
  // Each end is clamped by itself, so the slope of a drag can change: in an 800 x 600 window,
  // (100, 100) to (900, 300) ends at (799, 300).
  clampToWindow(fromX, fromY);
  clampToWindow(toX, toY);
  const float seconds = floatArgument(arguments, "durationSeconds", 0.5f, 0.05f, kMaxSeconds);
  const OgreBites::ButtonType button = McpArguments::buttonArgument(arguments);
  std::string error;
  return queuedOr(engine->queueSyntheticDrag(fromX, fromY, toX, toY, button, seconds, error), error);
}

json ZrvMcpTools::sendInputScroll(const json& arguments) {
  if (!hasKeys(arguments, {"x", "y"})) {
    return errorResult("send_input type 'scroll' requires 'x' and 'y' window pixels.");
  }
  int x = intArgument(arguments, "x", 0);
  int y = intArgument(arguments, "y", 0);
  clampToWindow(x, y);
  // Amount is optional and signed; left out, it is 0.
  const float amount = floatArgument(arguments, "amount", 0.0f, -kMaxScrollTicks, kMaxScrollTicks);
  std::string error;
  return queuedOr(engine->queueSyntheticScroll(x, y, amount, error), error);
}

json ZrvMcpTools::sendInputSequence(const json& arguments) {
  if (!hasKeys(arguments, {"steps"}) || !arguments["steps"].is_array() || arguments["steps"].empty()) {
    return errorResult("send_input type 'sequence' requires a non-empty 'steps' array.");
  }
  std::vector<ZrvInputStep> steps;
  std::string error;
  for (const json& element : arguments["steps"]) {
    ZrvInputStep step;
    step.op = 6;
    // One bad step refuses the whole sequence: the queue is called only after the loop, so the
    // good steps before it are not played either.
    if (!parseSequenceStep(element, step, error)) return errorResult(error);
    steps.push_back(std::move(step));
  }
  return queuedOr(engine->queueSyntheticSequence(steps, error), error);
}

// Fills only the fields its op uses; the others keep what the caller's step held. The numbers 0 to
// 6 written to out.op must stay in agreement with the engine code that reads ZrvInputStep. On
// false, error holds the message and out is untouched.
bool ZrvMcpTools::parseSequenceStep(const json& step, ZrvInputStep& out, std::string& error) const {
  const std::string op = step.value("op", std::string());
  if (op == "move" || op == "scroll") {
    out.op = op == "move" ? 0 : 5;
    out.x = intArgument(step, "x", 0);
    out.y = intArgument(step, "y", 0);
    clampToWindow(out.x, out.y);
    if (op == "move") out.seconds = floatArgument(step, "seconds", 0.5f, 0.0f, kMaxSeconds);
    if (op == "scroll") out.amount = floatArgument(step, "amount", 0.0f, -kMaxScrollTicks, kMaxScrollTicks);
  } else if (op == "down" || op == "up") {
    out.op = op == "down" ? 1 : 2;
    out.button = McpArguments::buttonArgument(step);
  } else if (op == "keyDown" || op == "keyUp") {
    out.op = op == "keyDown" ? 3 : 4;
    out.key = step.value("key", std::string());
  } else if (op == "wait") {
    out.op = 6;
    out.seconds = floatArgument(step, "seconds", 0.0f, 0.0f, kMaxSeconds);
  } else {
    error = "Unknown sequence step op '" + op +
            "' \xE2\x80\x94 use move | down | up | keyDown | keyUp | scroll | wait.";
    return false;
  }
  return true;
}

// The last pixel is size - 1: at width 1280, x = 1280 becomes 1279 and -5 becomes 0. The inner max
// keeps the upper bound from going to -1 when the window size is 0, so the result is never
// negative.
void ZrvMcpTools::clampToWindow(int& x, int& y) const {
  const Ogre::Vector2 size = engine->getWindowSize();
  const int width = static_cast<int>(size.x);
  const int height = static_cast<int>(size.y);
  x = x < 0 ? 0 : std::min(x, std::max(width - 1, 0));
  y = y < 0 ? 0 : std::min(y, std::max(height - 1, 0));
}

}  // namespace Zorvane3D
