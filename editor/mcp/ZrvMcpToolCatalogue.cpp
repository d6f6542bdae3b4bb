/*
 * Builds the list of tool definitions that tells agents what they can call and with which
 * arguments. One function fills a vector through a small local helper, which pairs a name and a
 * description with a JSON schema made from a property list and a list of required names. Schemas
 * with arguments are mostly written as JSON text and parsed while the list is built, so a slip in
 * that text shows up at run time rather than at compile time. Nothing here runs a tool; the
 * handlers read the arguments on their own, so names, defaults and enum words have to be kept in
 * step with them by hand.
 */
#include "editor/mcp/ZrvMcpTools.h"

// The tools offered to agents. The descriptions are the agents' manual and
// part of the wire format: they state the workflow between tools, the
// coordinate spaces and the defaults and limits of the arguments, which no
// schema states (schemas carry only type, properties, required,
// description, enum and items).

namespace Zorvane3D {

using nlohmann::json;

namespace {

// The ops contract, both the ops argument's description and the end of the
// apply_edits description.
const char* const kApplyEditsOps =
    "Edit ops (JSON array), each targeting nodes by their id attribute from get_game_xml:"
    " {\"op\":\"createDocument\",\"xml\":\"<Quillmoor3D>...</Quillmoor3D>\"} full new game |"
    " {\"op\":\"update\",\"id\":\"42\",\"attrs\":{...},\"removeAttrs\":[...]} |"
    " {\"op\":\"replace\",\"id\":\"17\",\"xml\":\"<...>\"} |"
    " {\"op\":\"insert\",\"parentId\":\"3\",\"after\":\"16\",\"xml\":\"<...>\"} | {\"op\":\"delete\",\"id\":\"88\"}";

}  // namespace

// Builds a new list on each call and keeps no state between calls. The tools come out in the order
// of the add calls below, grouped roughly by workflow: game document, running, observing, input,
// assets, editor UI, projects, shaders, export and help. json::parse throws on malformed text, so
// one bad literal makes the whole call fail, not just the tool it belongs to.
std::vector<ZrvMcpProtocol::ToolDefinition> ZrvMcpTools::definitions() {
  // Wraps a property map and a list of required names in the outer schema every tool shares. Both
  // are taken by value so that callers can pass temporaries and have them moved through without a
  // deep copy.
  auto objectSchema = [](json properties, json required) {
    // The json library turns a braced list into an object when each element is a two-item list
    // starting with a string, as here. The members are stored sorted by name, so the order written
    // here, or in the parsed literals below, is not the order in which they are written out.
    return json{{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}};
  };
  // Filled by push_back alone, so position in the list follows from where an add call stands. A
  // new tool can go next to its relatives without renumbering anything.
  std::vector<ZrvMcpProtocol::ToolDefinition> tools;
  // One slot for each add call below, which saves regrowing the vector. It is a hint and not a
  // limit: a thirty-sixth tool would still be stored, at the price of one reallocation.
  tools.reserve(35);
  // Captures tools and objectSchema by reference, which is fine because add is not used after this
  // function returns. The description is a std::string since apply_edits joins its text at run
  // time, while the others pass plain literals that convert.
  auto add = [&](const char* name, std::string description, json properties, json required) {
    // The braces fill the definition in the order name, description, schema. The three arguments
    // are moved from and must not be read after this line.
    tools.push_back({name, std::move(description), objectSchema(std::move(properties), std::move(required))});
  };

  // A tool without arguments passes json::object() and json::array(), which gives empty braces for
  // properties and empty brackets for required. A default-made json value would be null instead,
  // and a schema with null in those places is not valid.
  add("get_game_xml",
      "Read the current game XML. Every node carries a numeric id attribute for targeting edits, plus a"
      " revision token to pass as apply_edits baseRevision. Node ids are reassigned after every apply —"
      " always re-read before editing.",
      json::object(), json::array());
  // The text ends with the ops contract because the schema below describes an op as nothing more
  // than an object. The properties come from a lambda called on the spot, since a constant cannot
  // be spliced into a raw literal: the fixed part is parsed first and ops is added afterwards.
  // Just ops is required, so an agent may leave out baseRevision and with it the check for a stale
  // document.
  add("apply_edits",
      std::string("Apply minimal edit operations to the game XML. A running game is stopped first; the new XML then"
                  " loads in edit mode (asynchronous — poll get_status until loadInFlight is false, then run_game to"
                  " play). Rejected while a previous load is still in flight. Nothing is applied when schema"
                  " violations are reported — fix and retry. ") +
          kApplyEditsOps,
      [] {
        // The zrv delimiter is needed. Several descriptions end in a closing parenthesis followed
        // by a quote, as in "(then re-read)" below, and with a plain raw literal that pair would
        // end the string in the middle of the JSON. The literals further down use the same
        // delimiter for the same reason.
        json properties = json::parse(R"zrv({
          "baseRevision": {
            "type": "string",
            "description": "revision from your last get_game_xml; rejected as stale if the document changed since (then re-read)"
          }
        })zrv");
        // The doubled braces after items matter: {{"type", "object"}} is an object with one
        // member, while {"type", "object"} would become an array of two strings. The description
        // is the shared constant, so the argument and the tool text cannot drift apart.
        properties["ops"] = {{"type", "array"}, {"items", {{"type", "object"}}}, {"description", kApplyEditsOps}};
        return properties;
      }(),
      json::array({"ops"}));
  // Takes a whole document where apply_edits takes ops, and describes the same course: stop, load
  // in edit mode, poll, run. There is no baseRevision here, so the call has no way to say which
  // version of the document it replaces. The xml text asks for no id attributes, while
  // get_game_xml returns them, so XML that was read cannot be sent back as it stands.
  add("set_game_xml",
      "Replace the whole game with a new XML document (equivalent to a single createDocument op). A"
      " running game is stopped first; the new XML then loads in edit mode (asynchronous — poll get_status"
      " until loadInFlight is false, then run_game to play). Rejected while a previous load is still in"
      " flight. Prefer apply_edits for modifications to an existing game.",
      json::parse(R"zrv({
        "xml": {
          "type": "string",
          "description": "complete <Quillmoor3D>...</Quillmoor3D> document, without id attributes"
        },
        "skipValidation": {
          "type": "boolean",
          "description": "apply without schema validation (well-formedness is still required) — for debugging documents that intentionally violate the schema (default false)"
        }
      })zrv"),
      json::array({"xml"}));
  // The reply does not mean that the game is running. The progress shows in the playStatus member
  // of get_status, where the starting state reads as loading and a running game as playing; the
  // status test pins these words.
  add("run_game",
      "Start the game (like the editor Play button). Asynchronous — poll get_status.",
      json::object(), json::array());
  // The counterpart of run_game, watched through the same member: playStatus reads stopped once
  // the engine is back in edit mode. An agent that is about to edit need not call it first,
  // because the edit tools say that they stop a running game themselves.
  add("stop_game",
      "Stop the game and return to edit mode. Asynchronous.",
      json::object(), json::array());
  // Shares the wait on loadInFlight with the edit tools, as an undo also reloads the document. A
  // revision is a hash of the XML text with its ids, so one read before the undo matches
  // afterwards just when that text is the same again. Reading the XML anew is the simple way to
  // get current ids and a current token.
  add("undo",
      "Undo the last edit (same as Ctrl+Z / Edit > Undo). Asynchronous reload — poll get_status until"
      " loadInFlight is false. Errors if nothing to undo.",
      json::object(), json::array());
  // Worded in parallel with undo on purpose of use: both end in the same reload and the same poll,
  // so a change to how one is waited for belongs in both texts.
  add("redo",
      "Redo the last undone edit (same as Ctrl+Y / Edit > Redo). Asynchronous reload — poll get_status"
      " until loadInFlight is false. Errors if nothing to redo.",
      json::object(), json::array());
  // The one tool whose success cuts the connection it was called through, so the text has to
  // prepare the agent for failed requests and tell it to retry. State held from before needs care
  // as well: a fresh log buffer counts from id 0, so a sinceId such as 300 kept from the old
  // process would hide the first lines of the new one.
  add("restart_editor",
      "Relaunch this editor process on the same MCP port with the same launch parameters (--multi-session"
      " / --power-save / --minimized), reopening the current cloud project when there is one. UNSAVED"
      " CHANGES ARE DISCARDED — call save_project first. The MCP connection drops while the new process"
      " starts; retry requests until the server answers again (typically a few seconds).",
      json::object(), json::array());
  // Other descriptions lean on this tool by member name: loadInFlight after edits, playStatus
  // after run_game, inputActive after send_input, and the window size for turning screenshot
  // pixels into window pixels. Renaming a member in getStatus therefore means changing the texts
  // of those tools too. The revision is the same kind of token that apply_edits takes, so a
  // changed document can be noticed without fetching it.
  add("get_status",
      "Editor state: play status, open project name/id, current XML revision, and the latest log line id."
      " Also reports windowWidth/windowHeight — the window pixel space send_input coordinates use (NOT"
      " screenshot pixels, which are downscaled) — and inputActive (true while a queued send_input is"
      " still playing out; wait for false before the next action or a screenshot).",
      json::object(), json::array());
  add("get_logs",
      "Recent editor/engine log lines (script parse errors, Lua runtime errors, engine messages). Poll"
      " incrementally with sinceId; after apply_edits or run_game check for 'critical' lines to catch"
      " script errors.",
      json::parse(R"zrv({
        "sinceId": {
          "type": "integer",
          "description": "return only lines with id greater than this (0 = from the beginning of the buffer)"
        },
        "maxLines": {
          "type": "integer",
          "description": "cap on returned lines, most recent kept (default 200)"
        },
        "minLevel": {
          "type": "string",
          "enum": [
            "trivial",
            "normal",
            "warning",
            "critical"
          ],
          "description": "minimum severity (default normal)"
        }
      })zrv"),
      json::array({}));
  // Three ways to capture share one tool: the live camera, a chosen viewpoint, and the whole
  // window. The schema marks nothing as required, so the pairing of cameraPosition with lookAt,
  // and the ban on mixing them with includeOverlay, stand in the descriptions alone. Width and
  // height are upper bounds and the window's shape is kept: a 1920x1080 window under the default
  // 1280 by 800 comes to 1280x720, a scale of two thirds.
  add("get_screenshot",
      "Capture the scene as a JPEG image. By default it renders only the 3D scene from what the user"
      " currently sees (the live editor camera). Optionally pass cameraPosition + lookAt to render the 3D"
      " scene from a viewpoint you choose — useful to frame an object the live view misses — without"
      " moving the user's camera; both are world coordinates like get_scene_info reports. Set"
      " includeOverlay:true to instead grab the whole window as the user sees it — the composited frame"
      " including the 2D ImGui layer (game HUD / 2D objects and editor panels) — which is the way to see"
      " the game's 2D layer. A pink crosshair marker in an overlay capture shows where send_input last"
      " clicked/dragged, in window pixels. The returned image is downscaled (cap 2048); its pixels are not"
      " window pixels — scale via get_status windowWidth/windowHeight before sending input at a spot."
      " After apply_edits the game reloads asynchronously — wait until get_status reports 'playing' (or"
      " 'stopped' in edit mode) before capturing.",
      json::parse(R"zrv({
        "width": {
          "type": "integer",
          "description": "max width in pixels (default 1280, cap 2048); the window aspect ratio is preserved"
        },
        "height": {
          "type": "integer",
          "description": "max height in pixels (default 800, cap 2048)"
        },
        "includeOverlay": {
          "type": "boolean",
          "description": "capture the whole window (3D + the 2D ImGui overlay) as the user sees it, instead of only the 3D scene (default false). Cannot be combined with cameraPosition/lookAt."
        },
        "cameraPosition": {
          "type": "object",
          "properties": {
            "x": {
              "type": "number"
            },
            "y": {
              "type": "number"
            },
            "z": {
              "type": "number"
            }
          },
          "description": "optional eye position in world coordinates {x,y,z}; requires lookAt. Omit both to use the live editor camera."
        },
        "lookAt": {
          "type": "object",
          "properties": {
            "x": {
              "type": "number"
            },
            "y": {
              "type": "number"
            },
            "z": {
              "type": "number"
            }
          },
          "description": "optional point the camera looks at, world coordinates {x,y,z}; requires cameraPosition."
        }
      })zrv"),
      json::array({}));
  // Takes the viewpoint arguments of get_screenshot but offers no includeOverlay, and has smaller
  // default sizes since the images come back in one reply. The limits bound how long the caller is
  // blocked: the default 8 frames have 7 pauses of 0.15 seconds, about 1.05 seconds plus capture
  // time, while 24 frames at 2 seconds have 23 pauses, or 46 seconds.
  add("get_screenshot_burst",
      "Capture a rapid sequence of screenshots across real game frames and return them all — like a short"
      " video, for catching brief animations/effects a single screenshot misses. Accepts the same"
      " width/height/cameraPosition/lookAt as get_screenshot, plus frames and intervalSeconds. The call"
      " blocks until the last frame, so keep frames small and prefer a modest size (e.g. 480x300) to keep"
      " the reply light.",
      json::parse(R"zrv({
        "frames": {
          "type": "integer",
          "description": "number of screenshots to take (2-24, default 8)"
        },
        "intervalSeconds": {
          "type": "number",
          "description": "pause between captures in seconds (0-2, default 0.15); actual spacing also includes the capture time itself"
        },
        "width": {
          "type": "integer",
          "description": "max width per frame in pixels (default 480)"
        },
        "height": {
          "type": "integer",
          "description": "max height per frame in pixels (default 300)"
        },
        "cameraPosition": {
          "type": "object",
          "properties": {
            "x": {
              "type": "number"
            },
            "y": {
              "type": "number"
            },
            "z": {
              "type": "number"
            }
          },
          "description": "optional eye position in world coordinates {x,y,z}; requires lookAt. Omit both to use the live editor camera."
        },
        "lookAt": {
          "type": "object",
          "properties": {
            "x": {
              "type": "number"
            },
            "y": {
              "type": "number"
            },
            "z": {
              "type": "number"
            }
          },
          "description": "optional point the camera looks at, world coordinates {x,y,z}; requires cameraPosition."
        }
      })zrv"),
      json::array({}));
  // The text spends most of its length on reads that mislead. A misspelt name in main.globalVars
  // gives a placeholder table, so comparing it with nil is false and a typo looks like a live
  // object; rawget skips the placeholder. Note the two levels of escaping: in the description C++
  // consumes the backslash before a quote, while in the raw literal it stays and is consumed by
  // the JSON parser.
  add("eval_lua",
      "Evaluate Lua code inside the running game's script state and return the result(s) — the"
      " live-debugging complement to get_scene_info. Read or tweak any live object property:"
      " main.globalVars holds the game's named things under their name attribute (scene and 2D objects,"
      " arrays) and the Function lists under 'functions' (e.g. return main.globalVars[\"coin\"].visible);"
      " objects[<id>] holds each object under its id attribute from get_game_xml. A name main.globalVars"
      " does not hold (a typo, a variable) reads as a shared placeholder table, never nil — test a name"
      " with rawget(main.globalVars, name), which is nil for it. A game variable is no entry there: one"
      " that a Set gives a value without a Var is a Lua global of that name (return lives); one declared"
      " with Var is a local of its block, which no chunk can read — Set its value into a global or show"
      " it on a Label to watch it. Prefix an expression with 'return' to get its value; multiple return"
      " values are all reported. Runs on the main thread between frames, so it is safe while the game"
      " plays. Requires the 'Allow running games' permission.",
      json::parse(R"zrv({
        "code": {
          "type": "string",
          "description": "Lua chunk to execute, e.g. \"return main.globalVars['player'].y\""
        }
      })zrv"),
      json::array({"code"}));
  // One flat schema serves five kinds of action, and type alone is required; which other arguments
  // belong to a kind is said in their descriptions. keys uses keys and holdSeconds, click uses x
  // and y or target, drag uses the from and to pairs, scroll uses x, y and amount, and sequence
  // uses steps. For the pixel mapping, take a 1920 wide window and a 1280 wide shot: shot_x 640
  // becomes 640 * 1920 / 1280 = 960. The palette drag example plays for at least 0.6 + 1.0 = 1.6
  // seconds, so inputActive has to be polled before the next action.
  add("send_input",
      "Drive keyboard/mouse to test a running game (like a player would) or to operate the editor itself"
      " (click panels/dialogs, drag a block from the palette into the scene). Requires the 'Allow"
      " controlling game input' permission; works in both play and edit mode. Asynchronous: the action"
      " plays out over real frames and this returns immediately — poll get_status for inputActive:false"
      " before the next action or a screenshot. type 'keys' holds every listed key together for"
      " holdSeconds then releases (one key = a tap, several = a combo, e.g. [\"Ctrl\",\"C\"]); coordinates are"
      " window pixels from the top-left. IMPORTANT: window pixels are get_status windowWidth/windowHeight,"
      " NOT screenshot pixels — a screenshot is downscaled, so map each shot pixel to window space first"
      " (window_x = shot_x * windowWidth / shotWidth, same for y). Clicks and drags drive the game AND the"
      " editor/HUD UI (buttons, dialogs, touch), so they work even while the game holds the mouse locked."
      " To press a game 2D UI element (Button etc.), type 'click' with target:'<name>' clicks its center"
      " for you — the reliable way, because game 2D coordinates live in a fixed 1280x720 virtual space"
      " (see get_ui_info), NOT window pixels. A persistent pink marker is drawn at the last click/drag"
      " spot: take an includeOverlay screenshot afterwards to confirm it landed where you intended. type"
      " 'sequence' plays an ordered 'steps' list in one request while KEEPING a pressed mouse button or"
      " key held across the following steps until released — this is how you press-and-hold while moving"
      " (drag) or hold a key while moving. A palette-block drag is: [{op:move,x,y}, {op:down},"
      " {op:wait,seconds:0.6}, {op:move,x,y,seconds:1.0}, {op:up}] (grab the block, hold in place past the"
      " long-press, glide into the scene, drop). Use get_documentation('schema') key names.",
      json::parse(R"zrv({
        "type": {
          "type": "string",
          "enum": [
            "keys",
            "click",
            "drag",
            "scroll",
            "sequence"
          ]
        },
        "steps": {
          "type": "array",
          "items": {
            "type": "object",
            "properties": {
              "op": {
                "type": "string",
                "enum": [
                  "move",
                  "down",
                  "up",
                  "keyDown",
                  "keyUp",
                  "scroll",
                  "wait"
                ]
              },
              "x": {
                "type": "integer"
              },
              "y": {
                "type": "integer"
              },
              "seconds": {
                "type": "number"
              },
              "amount": {
                "type": "number"
              },
              "button": {
                "type": "string",
                "enum": [
                  "left",
                  "right",
                  "middle"
                ]
              },
              "key": {
                "type": "string"
              }
            }
          },
          "description": "type 'sequence': ordered steps, each an object with 'op' one of move | down | up | keyDown | keyUp | scroll | wait. move:{x,y,seconds?} glides the cursor (button/key state held from earlier steps persists); down/up:{button?} press/release a mouse button at the current cursor; keyDown/keyUp:{key} press/release a key (held across moves); scroll:{x,y,amount} rolls the wheel over (x,y) by amount ticks (+ up / - down); wait:{seconds} holds the current state. Coordinates are window pixels."
        },
        "keys": {
          "type": "array",
          "items": {
            "type": "string"
          },
          "description": "type 'keys': key names to hold together, e.g. [\"W\"] or [\"Ctrl\",\"C\"]"
        },
        "holdSeconds": {
          "type": "number",
          "description": "type 'keys'/'click': seconds to hold before releasing (default 0.1, max 10)"
        },
        "x": {
          "type": "integer",
          "description": "type 'click': window x pixel (from the left)"
        },
        "y": {
          "type": "integer",
          "description": "type 'click': window y pixel (from the top)"
        },
        "target": {
          "type": "string",
          "description": "type 'click': name of a live 2D UI element (from get_ui_info) to click at its center — alternative to x/y"
        },
        "button": {
          "type": "string",
          "enum": [
            "left",
            "right",
            "middle"
          ],
          "description": "type 'click'/'drag': mouse button (default left)"
        },
        "fromX": {
          "type": "integer",
          "description": "type 'drag': start x pixel"
        },
        "fromY": {
          "type": "integer",
          "description": "type 'drag': start y pixel"
        },
        "toX": {
          "type": "integer",
          "description": "type 'drag': end x pixel"
        },
        "toY": {
          "type": "integer",
          "description": "type 'drag': end y pixel"
        },
        "durationSeconds": {
          "type": "number",
          "description": "type 'drag': seconds the drag takes, e.g. to sweep the camera (default 0.5, max 10)"
        },
        "amount": {
          "type": "number",
          "description": "type 'scroll': wheel ticks over (x,y), positive scrolls up / negative down (max 100). Use to scroll a list/panel with a scrollbar, e.g. the blocks palette or attributes editor."
        }
      })zrv"),
      json::array({"type"}));
  // The reply carries the reference to put in the XML, so the agent need not build it. With
  // sourcePath ending in tree.png and no name, the asset is called tree.png and is used as
  // local:tree.png. Importing the same name again is an error unless overwrite is true, which
  // keeps a repeated call from silently replacing a file that the game already uses. assetType is
  // required and is not inferred from the extension.
  add("import_asset",
      "Copy a file from this machine into the local-assets sandbox so the game XML can reference it."
      " Returns the exact reference value (local:<name>) to use in the XML attribute. Download assets with"
      " your own tools first, then import the downloaded file. Projects using local assets play/export on"
      " this machine only (no cloud share).",
      json::parse(R"zrv({
        "sourcePath": {
          "type": "string",
          "description": "absolute path of the file to import"
        },
        "assetType": {
          "type": "string",
          "enum": [
            "models",
            "textures",
            "sounds"
          ]
        },
        "name": {
          "type": "string",
          "description": "target file name including extension (default: the source file's name)"
        },
        "thumbnailPath": {
          "type": "string",
          "description": "optional image file shown as this asset's thumbnail in the editor (useful for models)"
        },
        "overwrite": {
          "type": "boolean",
          "description": "replace an existing asset with the same name (default false — an existing name is an error)"
        }
      })zrv"),
      json::array({"sourcePath", "assetType"}));
  // The three enum words are those of import_asset, and leaving assetType out asks for all of them
  // at once. The names listed here need the local: prefix before they can stand in an XML
  // attribute.
  add("list_local_assets",
      "List the files in the local-assets sandbox (importable via reference local:<name>).",
      json::parse(R"zrv({
        "assetType": {
          "type": "string",
          "enum": [
            "models",
            "textures",
            "sounds"
          ],
          "description": "one type only (default: all three)"
        }
      })zrv"),
      json::array({}));
  // Its output feeds other tools: names and ids go into get_render_state, and positions are in the
  // same world coordinates as cameraPosition and lookAt of get_screenshot. For an object that
  // physics has moved, this is the place to read where it is now, since the XML keeps the starting
  // value.
  add("get_scene_info",
      "Live scene objects with their actual world positions (name, id, position) — cheap textual"
      " complement to get_screenshot. Positions reflect physics/animation, unlike the static XML.",
      json::object(), json::array());
  // Needs a name or an id, but a plain required list cannot say "one of these two", so it is empty
  // and the rule stands in the description of name. The id is the better choice when names repeat,
  // because a shared name brings back a dump for each object that has it.
  add("get_render_state",
      "Low-level render-state dump for one live 3D object, addressed by name or id (as get_scene_info"
      " reports them): entity visibility/attachment, render queue, per-pass material details (lighting,"
      " blend factors src/dst, depth write, diffuse alpha, texture unit count 'tus' + first texture),"
      " clone/pending material bookkeeping, alpha/visible flags and scene-node linkage. The tool for"
      " diagnosing an object that renders wrong or not at all — e.g. tus=0 on a cloned material means it"
      " has no texture. When several live objects share the name, all of them are reported.",
      json::parse(R"zrv({
        "name": {
          "type": "string",
          "description": "object name from get_scene_info — provide either this or 'id'"
        },
        "id": {
          "type": "string",
          "description": "object id from get_scene_info — alternative to 'name'"
        }
      })zrv"),
      json::array({}));
  // Reports two coordinate spaces side by side because mixing them up sends a click to the wrong
  // spot. The middle of screenBounds is what send_input wants: left 100, right 300, top 40 and
  // bottom 80 give x 200 and y 60. An agent must expect null there for an element that was not
  // drawn, and has no point to aim at in that case.
  add("get_ui_info",
      "Live 2D UI elements (Button, Label, Image, ...) in BOTH coordinate spaces: 'position' is the game's"
      " fixed 1280x720 virtual UI space — the values game XML/script use (mobile portrait games use"
      " 720x1280) — and 'screenBounds' {left,top,right,bottom} is real window pixels, the space send_input"
      " uses. To press an element, prefer send_input type 'click' with target:'<name>' (clicks its center"
      " for you); otherwise aim at the middle of screenBounds. An element not drawn last frame (hidden,"
      " inactive level) reports screenBounds null.",
      json::object(), json::array());
  // The arguments cut a large tree down: name or id picks the root, depth limits the levels below
  // it, and the two flags choose which panels and widgets count. With depth 1 on a panel its
  // direct children are listed, but not what lies inside them. The 0x ids are a separate set from
  // the node ids of get_game_xml, so neither can be used in place of the other.
  add("get_editor_ui",
      "The editor's OWN UI as a component tree — panels, scroll regions and every interactive widget"
      " (button, input, checkbox, ...) — as opposed to get_ui_info, which lists the running game's 2D"
      " elements. Each node reports name (the visible label), id (0x...), screenBounds"
      " {left,top,right,bottom} in window pixels, whether it is 'visible' or scrolled off-screen"
      " ('onScreen'), its 'type', and 'scroll' {x,y,maxX,maxY} for scrollable regions. Find a control"
      " here, then click_element / type_text to operate it. Edit-mode only: while a game runs the editor"
      " UI is not tracked (query the game with get_ui_info instead).",
      json::parse(R"zrv({
        "name": {
          "type": "string",
          "description": "root the tree at the component with this display name (a panel title or widget label); omit for all top-level panels"
        },
        "id": {
          "type": "string",
          "description": "root at the component with this id (0x... from a previous get_editor_ui) — alternative to name"
        },
        "depth": {
          "type": "integer",
          "description": "levels of descendants to include: 0 = the component(s) only, 1 = direct children, 2 = grandchildren, -1 = all (default -1)"
        },
        "includeHidden": {
          "type": "boolean",
          "description": "also include panels not drawn last frame (default false)"
        },
        "interactiveOnly": {
          "type": "boolean",
          "description": "keep only panels that contain interactive widgets, plus those widgets (default false)"
        }
      })zrv"),
      json::array({}));
  // Serves both kinds of UI, so kind settles what happens when they share a label. With auto, a
  // Start button in the editor wins over a Start button in the game; passing game picks the other
  // one. As with get_render_state, the need for a name or an id is not in the schema.
  add("click_element",
      "Click an editor UI component or a game 2D element by name or id, as if the user clicked its centre"
      " with the mouse. Editor widgets: use a name/id from get_editor_ui. Game elements: use a name/id"
      " from get_ui_info. Requires the input permission. A target that is scrolled out of view can't be"
      " clicked — scroll its panel (send_input scroll) and retry. Editor targets are edit-mode only; game"
      " targets work while a game runs.",
      json::parse(R"zrv({
        "name": {
          "type": "string",
          "description": "display name / label of the editor component (get_editor_ui) or game element (get_ui_info)"
        },
        "id": {
          "type": "string",
          "description": "editor component id (0x... from get_editor_ui) or game element id — alternative to name"
        },
        "kind": {
          "type": "string",
          "enum": [
            "editor",
            "game",
            "auto"
          ],
          "description": "where to look: 'editor' widgets, 'game' 2D elements, or 'auto' — editor first, then game (default auto)"
        },
        "button": {
          "type": "string",
          "enum": [
            "left",
            "right",
            "middle"
          ],
          "description": "mouse button (default left)"
        }
      })zrv"),
      json::array({}));
  // Replacing is the default, so the call can be repeated with the same result: a field holding 12
  // that is sent 5 ends as 5 each time. With append and the cursor at the end it becomes 125, and
  // a second call adds another 5. text is the sole required argument, though a field still has to
  // be addressed by name or id.
  add("type_text",
      "Type text into an editor text input addressed by name or id (an 'input' component from"
      " get_editor_ui). Focuses the field with a click, then by default selects all and types, so the"
      " field is SET to 'text' (replacing its current value) — pass append:true to insert at the cursor"
      " instead. Requires the input permission. Edit-mode only.",
      json::parse(R"zrv({
        "text": {
          "type": "string",
          "description": "the text to set the input to"
        },
        "name": {
          "type": "string",
          "description": "display name / label of the input component (get_editor_ui)"
        },
        "id": {
          "type": "string",
          "description": "input component id (0x...) — alternative to name"
        },
        "append": {
          "type": "boolean",
          "description": "insert at the cursor instead of replacing the field's current value (default false)"
        }
      })zrv"),
      json::array({"text"}));
  // The id is declared as a string although it looks like a number, which lets both 42 and n42
  // through. It comes from the last read of the game XML, and because ids are reassigned after an
  // apply, an older one may point at a different object by then.
  add("select_object",
      "Select and highlight an object in the editor so the user can see which object you are referring to.",
      json::parse(R"zrv({
        "id": {
          "type": "string",
          "description": "node id from get_game_xml: the element's id attribute, e.g. 42 (n42 is read the same)"
        }
      })zrv"),
      json::array({"id"}));
  // Takes no arguments because the target is the one the project already has. Local and cloud
  // saves differ in when they are finished, so a reply to a cloud save is not yet proof that it
  // went through; the outcome is read from get_operation_status.
  add("save_project",
      "Save the open project to its existing target (local and/or cloud). Requires the 'Allow saving /"
      " loading projects' permission. Cloud saves are asynchronous — poll get_operation_status. A project"
      " that was never saved needs save_project_as.",
      json::object(), json::array());
  // Both arguments are required, so there is no default location and the agent has to choose
  // between this machine and the cloud. Neither has a description of its own; the tool text
  // carries what there is to know about them.
  add("save_project_as",
      "Save the open project under a new name, locally or to the cloud (cloud needs the user to be logged"
      " in). Cloud saves are asynchronous — poll get_operation_status.",
      json::parse(R"zrv({
        "name": {
          "type": "string"
        },
        "location": {
          "type": "string",
          "enum": [
            "local",
            "cloud"
          ]
        }
      })zrv"),
      json::array({"name", "location"}));
  // How nameOrId is read depends on location: a project name for local, a resource id for cloud.
  // That is why location is required and not guessed from the value. force defaults to false, so
  // losing unsaved edits takes a deliberate second call.
  add("open_project",
      "Open a project: local by name, cloud by resource id (asynchronous — poll get_operation_status)."
      " Fails when the current project has unsaved changes unless force:true (then the changes are"
      " discarded).",
      json::parse(R"zrv({
        "nameOrId": {
          "type": "string"
        },
        "location": {
          "type": "string",
          "enum": [
            "local",
            "cloud"
          ]
        },
        "force": {
          "type": "boolean",
          "description": "discard unsaved changes (default false)"
        }
      })zrv"),
      json::array({"nameOrId", "location"}));
  // Uses the same force rule as open_project, and the two texts should stay alike. Here force is
  // the single argument and is optional, so an empty call is valid. json::array({}) gives an empty
  // array, just like json::array() does for the tools without arguments.
  add("new_project",
      "Start a fresh empty project. Fails when the current project has unsaved changes unless force:true.",
      json::parse(R"zrv({
        "force": {
          "type": "boolean",
          "description": "discard unsaved changes (default false)"
        }
      })zrv"),
      json::array({}));
  // One call, two answers at different times: the local list is in the reply, and the cloud list
  // arrives later through get_operation_status. An agent that stops at the first reply has seen
  // just the local half, and a user who is not logged in has no second half to wait for.
  add("list_projects",
      "The user's projects: local ones are returned immediately; the cloud list is fetched asynchronously"
      " when logged in — poll get_operation_status for it.",
      json::object(), json::array());
  // assetType is required here, whereas list_local_assets treats it as an optional filter, so
  // covering all three types takes three calls. As get_operation_status reports the last
  // operation, each result should be read before the next type is asked for.
  add("list_user_assets",
      "The user's uploaded cloud assets of one type (asynchronous — poll get_operation_status). Local"
      " assets are listed by list_local_assets instead.",
      json::parse(R"zrv({
        "assetType": {
          "type": "string",
          "enum": [
            "models",
            "textures",
            "sounds"
          ]
        }
      })zrv"),
      json::array({"assetType"}));
  // The three lists correspond to the three source words of load_shader: public, local and cloud.
  // The target given for a preset decides what follows after loading, since a Material shader has
  // to be attached to a Material while a Screen shader works on the whole frame.
  add("list_shaders",
      "Shader library listing: 'publicShaders' are the built-in preset commands (use the command name,"
      " e.g. FireShader, with load_shader source public; each entry reports its target — attach a Material"
      " shader to a Material via its shaderPicker attribute and set the object's texture to that Material,"
      " Screen shaders affect the whole frame), 'localShaders' are the user's local shaders/*.xml files,"
      " and 'cloudShaders' are the user's private cloud shader resources (fetched asynchronously when"
      " logged in — poll get_operation_status).",
      json::object(), json::array());
  // name finds the block inside the open project and saveAs sets the name it is stored under, so a
  // block called fire can be kept as torch without touching the game. The location enum has no
  // public entry, because the presets are built in and can be loaded but not written to. A cloud
  // save under a name already in use updates that resource.
  add("save_shader",
      "Save one <Shader> block of the open project as a reusable shader, addressed by its name attribute."
      " location local writes shaders/<name>.xml; location cloud creates or updates the user's private"
      " shader resource of that name (asynchronous — poll get_operation_status; needs the user logged in)."
      " saveAs stores it under a different name.",
      json::parse(R"zrv({
        "name": {
          "type": "string",
          "description": "name attribute of the Shader block to save"
        },
        "location": {
          "type": "string",
          "enum": [
            "local",
            "cloud"
          ]
        },
        "saveAs": {
          "type": "string",
          "description": "optional stored name (default: name)"
        }
      })zrv"),
      json::array({"name", "location"}));
  // The name asked for and the name in the document can differ. If the project already has a
  // shader called fire, loading another fire adds it as fire2, and a Material that should use the
  // new one must say fire2. That is why the text sends the agent to the reported name instead of
  // the one it passed.
  add("load_shader",
      "Insert a saved shader into the open project as a live <Shader> block: source public takes a preset"
      " command name (FireShader, BloomShader, ... — see list_shaders), local a shaders/*.xml file name,"
      " cloud the user's shader resource name (asynchronous — poll get_operation_status). Keeps the stored"
      " shader name when free, otherwise numbers it (fire -> fire2); the result reports the final name —"
      " to apply a Material-target shader, add its name to a Material's shaderPicker and set the object's"
      " texture to that Material.",
      json::parse(R"zrv({
        "name": {
          "type": "string"
        },
        "source": {
          "type": "string",
          "enum": [
            "public",
            "local",
            "cloud"
          ]
        }
      })zrv"),
      json::array({"name", "source"}));
  // platform and appName are required; everything else is optional and tied to one platform or
  // format by its description. These conditions build on each other: windowsSigning applies to the
  // installer, but windowsFormat defaults to zip, so a signed build has to name both. Where the
  // build runs follows from the choice as well, with mac and the aab format going to the cloud and
  // the rest built locally, which rules out the first two for projects with local assets. The
  // nested signing objects list no required members of their own.
  add("export_game",
      "Export the current game as a distributable app. Requires the 'Allow exporting games' permission."
      " platform windows (zip or NSIS installer, optional Authenticode signing), android format apk"
      " (signed APK) and web (zip to serve over HTTP) build locally into Documents/Zorvane3D/Exports;"
      " platform mac and android format aab are built by the Zorvane3D cloud (needs the user logged in;"
      " projects with local: assets can't use the cloud). Asynchronous — poll get_operation_status for"
      " progress and the deliverable's absolute path (or download URL for cloud builds). Missing build"
      " tools are downloaded automatically on first use (Android ~250 MB one-time).",
      json::parse(R"zrv({
        "platform": {
          "type": "string",
          "enum": [
            "windows",
            "android",
            "web",
            "mac"
          ]
        },
        "appName": {
          "type": "string",
          "description": "app/game display name; also names the deliverable file (sanitized)"
        },
        "fullScreen": {
          "type": "boolean",
          "description": "launch fullscreen (windows/mac only; android is always fullscreen, web ignores it). Default false"
        },
        "versionCode": {
          "type": "integer",
          "description": "android integer version, 1..2100000000 (default 1)"
        },
        "versionName": {
          "type": "string",
          "description": "display version for android and the windows installer (default 1.0)"
        },
        "windowsFormat": {
          "type": "string",
          "enum": [
            "zip",
            "installer"
          ],
          "description": "zip = plain folder zip (default); installer = NSIS Setup.exe with shortcuts + uninstaller"
        },
        "windowsDesktopShortcut": {
          "type": "boolean",
          "description": "installer only: create a desktop shortcut (default true)"
        },
        "windowsSigning": {
          "type": "object",
          "properties": {
            "pfxPath": {
              "type": "string",
              "description": "absolute path to the user's .pfx certificate"
            },
            "password": {
              "type": "string",
              "description": "may be empty for a passwordless .pfx"
            },
            "timestampUrl": {
              "type": "string",
              "description": "RFC3161 timestamp server (default DigiCert)"
            }
          },
          "description": "optional Authenticode signing, windowsFormat installer only. The password is used in-memory only — never persisted or logged."
        },
        "androidFormat": {
          "type": "string",
          "enum": [
            "apk",
            "aab"
          ],
          "description": "apk builds locally (default); aab (Play Store) is built by the cloud"
        },
        "androidSigning": {
          "type": "object",
          "properties": {
            "mode": {
              "type": "string",
              "enum": [
                "generate",
                "byok"
              ]
            },
            "keystorePath": {
              "type": "string",
              "description": "byok: absolute path to the .jks/.p12"
            },
            "keyAlias": {
              "type": "string"
            },
            "storePassword": {
              "type": "string"
            },
            "keyPassword": {
              "type": "string",
              "description": "empty = same as storePassword"
            },
            "publisherName": {
              "type": "string",
              "description": "generate: certificate owner name"
            }
          },
          "description": "android apk only — an APK must be signed. mode generate (default) creates a keystore saved next to the APK (.p12, keep it to publish updates); if that keystore already exists it is reused (same storePassword required), never regenerated. mode byok uses keystorePath. Passwords are used in-memory only."
        }
      })zrv"),
      json::array({"platform", "appName"}));
  // One shared place for the outcome of saves, opens, listings, shader transfers and exports. It
  // describes the last operation, so an agent that starts a second one before reading the first
  // loses sight of the first result. Reloads after edits are not tracked here; they show in
  // loadInFlight of get_status.
  add("get_operation_status",
      "State of the last asynchronous project/cloud operation: running (with progress for exports), done"
      " (with its result), or failed (with the error).",
      json::object(), json::array());
  // The section words are the keys an agent must use, while name has a meaning for examples alone.
  // Reading an example takes two calls: the first with section examples and no name returns the
  // titles, and the second repeats the call with one of those titles, spelled exactly, to get its
  // XML. section is required, so there is no default page.
  add("get_documentation",
      "Zorvane3D documentation: 'rules' = the game-building rules (READ FIRST), 'schema' = the full"
      " command/attribute reference (ground truth — never invent commands), 'assets' = usable"
      " texture/model/sound names, 'protocol' = the edit-ops contract, 'examples' = complete example"
      " games, 'mcp' = this server's workflow orientation. For 'examples', calling with no 'name' returns"
      " just an INDEX (titles + one-liners); pass 'name' with a title from that index to fetch that one"
      " example's full XML (keeps token use low).",
      json::parse(R"zrv({
        "section": {
          "type": "string",
          "enum": [
            "rules",
            "schema",
            "assets",
            "protocol",
            "examples",
            "mcp"
          ]
        },
        "name": {
          "type": "string",
          "description": "Only for section \"examples\": the exact example title to fetch in full. Omit to get the index of available example titles first."
        }
      })zrv"),
      json::array({"section"}));
  // Returned by value, so the caller owns the list and may change it without affecting a later
  // call. The vector is moved or built in place, not copied, and the helpers that refer to it by
  // reference end with this scope.
  return tools;
}

}  // namespace Zorvane3D
