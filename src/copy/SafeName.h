#pragma once

// The one rule by which every folder and file name that the copy engine makes from tags or
// device names becomes a single, harmless path component. (That no link on the way leads a copy
// elsewhere is the copy's own business: it opens every folder through its parent's handle.)
//
// Tags come from a device the user may never be able to read again, and they can hold anything:
// a slash would open a sub-folder, ".." would climb out of the destination, an empty name would
// name the folder itself (so that "replace the old file" would meet a folder), and a 400-byte
// title would make the file system refuse the name.

#include <string>
#include <string_view>

namespace copy {

// The longest name, in bytes, that the file systems we write to accept for one component.
constexpr size_t kMaxComponentBytes = 255;

// Returns `name` as one path component:
// - every "/" and every NUL byte becomes "_";
// - a name that is then empty becomes "_", "." becomes "_" and ".." becomes "__";
// - a name longer than `maxBytes` is cut to at most `maxBytes` bytes, never inside a UTF-8
//   character; when it ends in an extension (a "." followed by three or four more characters,
//   as the file naming finds it) the extension is kept and the part before it is cut.
// Names that need none of this come back unchanged.
std::string safeComponent(std::string_view name, size_t maxBytes = kMaxComponentBytes);

// The index at which a cut of `text` to at most `maxBytes` bytes must stop so that no UTF-8
// character is split.
size_t utf8CutPoint(std::string_view text, size_t maxBytes);

} // namespace copy
