#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A frame above what the browser takes from a host leaves as several messages, each a part
// {"quorvelPart": {"id", "index", "count", "data"}} that the extension joins back into the frame's
// text. Plain C++ with no Qt, as the rest of the relay.
namespace Quorvel::FrameParts {

// The largest part's JSON, escapes included: below the browser's limit with room to spare.
inline constexpr std::size_t partLimit = 1'000'000;

// Appends to `out` the frames (header and JSON each) of the parts carrying payload under id, in
// order. The payload is cut only between UTF-8 characters, so each part's data is text of its
// own; id is written as it is and must need no escape.
void appendParts(std::string_view payload, std::string_view id, std::string &out);

} // namespace Quorvel::FrameParts
