#pragma once

// The program's one routine for copying a song file off a mounted device volume.

#include "platform/files/FolderItemRef.h"
#include "platform/files/SafeCopy.h"

#include <cstdint>
#include <string>

namespace cvFileModule {

using FolderItemRef = platform::FolderItemRef;

// Copies `source` to `destination` (the file to create, or a folder to copy into under the
// source's name). The bytes move on a worker thread while the calling thread waits and yields,
// so the window stays responsive on a slow device. Files above `wholeFileLimitMiB` MiB drive
// the progress window's per-file bar with `showProgress` (which a smaller file hides again) and
// are stopped by a cancel set before they start; any copy is stopped by a cancel pressed while
// it runs, within one MiB.
//
// The copy is written beside the destination and moved over the destination's name only once it
// is complete and as long as its source's length says: a failed or cancelled copy leaves no partial file behind and an existing
// destination file exactly as it was. A folder is never written into or replaced.
//
// Returns true when the destination now holds a complete copy, and also when a copy was stopped through Module1::CancelList (the flag is left set for the caller to see). Returns
// false for a nil, missing or folder source, a nil destination or one that is a folder, a source
// that cannot be opened or is no regular file (a FIFO is refused, never waited on), a copy that
// cannot be created, any read or write failure (a device that goes away, a full disk), and a
// source that gives fewer bytes than its length.
bool CopyFile(const FolderItemRef& source, FolderItemRef destination, bool showProgress, int32_t wholeFileLimitMiB);

enum class CopyOutcome { Copied, Cancelled, Failed };

// Writes what is still in the page cache for the drive holding `folder` to the disk, for a run
// that copied files into it, waiting as a copy does. 0, or the errno.
int flushDrive(const FolderItemRef& folder);

// The same copy, telling a completed copy from one stopped by a cancel.
CopyOutcome copyFileChecked(const FolderItemRef& source, FolderItemRef destination, bool showProgress,
                            int32_t wholeFileLimitMiB);

// The copy itself, for a caller that has opened the source and the folder to write into and
// chosen the name and the rule for what already stands under it. With `showProgress` a source
// above the limit drives the per-file bar and a smaller one hides it. Module1::CancelList stops
// the copy within one chunk; a flag already set on entry stops only a copy above the limit.
platform::CopyResult copyOpenedFile(const platform::SourceFileRef& source, const platform::OpenFolderRef& folder,
                                    const std::string& name, platform::MoveRule rule, bool flushBeforeMove,
                                    bool showProgress, int32_t wholeFileLimitMiB);

// The same copy for a source up to the limit, started without waiting for it (it hides the
// per-file bar, as such a copy does). Module1::CancelList is the caller's to watch.
platform::CopyJobRef startWholeFileCopy(const platform::SourceFileRef& source, const platform::OpenFolderRef& folder,
                                        const std::string& name, platform::MoveRule rule, bool flushBeforeMove,
                                        bool showProgress, bool startWriteback = false);

} // namespace cvFileModule
