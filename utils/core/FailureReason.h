#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Zorvane3D {

// The words failure sentences give for why a step failed, in
// one form for every step: the system's reason for a file operation, or
// what an outside tool said before it exited non-zero.

// "cannot " + action + " " + path + ": " + the system's text for
// `errorNumber`, e.g. "cannot write /x/Big Two.zip.tmp: Permission denied".
std::string systemReason(std::string_view action, const std::string& path, int errorNumber);

// `text` with every non-empty text of `secrets` replaced by "(hidden)": a
// tool that echoes a password never carries it into a sentence or a log
// line.
std::string withSecretsHidden(std::string text, std::initializer_list<std::string_view> secrets);

// The last few lines a tool wrote that say something (blank lines and Java
// stack frames left out), trimmed, each cut to a readable length, joined
// with "; ", control bytes dropped, `secrets` hidden (withSecretsHidden).
// Empty when the tool said nothing.
std::string toolOutputReason(const std::string& output, std::initializer_list<std::string_view> secrets = {});

// `sentence` with `reason` after a colon, as one sentence ending in one
// full stop: "Failed to create the output zip archive: cannot write ...".
// An empty reason leaves the sentence, its full stop made sure of.
std::string withReason(std::string sentence, std::string reason);

}  // namespace Zorvane3D
