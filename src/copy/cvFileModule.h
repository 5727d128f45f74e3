#pragma once

// The program's one routine for copying a song file off a mounted device volume.

#include "platform/files/FolderItemRef.h"

#include <cstdint>

namespace cvFileModule {

using FolderItemRef = platform::FolderItemRef;

// Copies `source` to `destination` (the file to create, or a folder to copy into under the
// source's name). Files up to `wholeFileLimitMiB` MiB are copied in one platform call; larger
// ones are streamed 1 MiB at a time, yielding to the event loop after each write, and with
// `showProgress` they drive the progress window's per-file bar (which a whole-file copy with
// progress hides again).
//
// Both ways write the copy beside the destination and move it over the destination's name only
// once it is complete: a failed or cancelled copy leaves no partial file behind and an existing
// destination file exactly as it was. A folder is never written into or replaced.
//
// Returns true when the destination now holds a complete copy, and also when a streamed copy
// was stopped through Module1::CancelList (the flag is left set for the caller to see). Returns
// false for a nil, missing or folder source, a nil destination or one that is a folder, a source
// that cannot be opened, a copy that cannot be created, and any read or write failure (a device
// that goes away, a full disk).
bool CopyFile(const FolderItemRef& source, FolderItemRef destination, bool showProgress, int32_t wholeFileLimitMiB);

enum class CopyOutcome { Copied, Cancelled, Failed };

// The same copy, telling a completed copy from one stopped by a cancel.
CopyOutcome copyFileChecked(const FolderItemRef& source, FolderItemRef destination, bool showProgress,
                            int32_t wholeFileLimitMiB);

// The same copy for a caller that has itself found `source` to exist, measured it
// (`sourceLength`, its Length()) and formed `destination` as the file to write, not a folder.
// It makes none of the look-ups above again: on thousands of small songs they cost more than
// the copies. A source that turns out to be a folder fails the copy.
CopyOutcome copyCheckedFile(const FolderItemRef& source, int64_t sourceLength, const FolderItemRef& destination,
                            bool showProgress, int32_t wholeFileLimitMiB);

} // namespace cvFileModule
