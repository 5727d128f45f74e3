#pragma once

#include "platform/core/Date.h"
#include "platform/core/Property.h"
#include "platform/core/Ref.h"
#include "platform/files/FolderItemRef.h"

#include <cstdint>
#include <string>

namespace platform {

class BinaryStream;
class Movie;
class TextInputStream;
class TextOutputStream;

// Error codes that FolderItem::LastErrorCode() and the streams report. 0 is success; the others
// say what stopped the last operation so that a caller can show the number.
enum FileError : int {
    NoError = 0,
    DestDoesNotExistError = 101, // the destination folder of a copy or move is not there
    FileNotFound = 102,
    AccessDenied = 103,          // no permission, or a read-only file system
    NotEnoughMemory = 104,
    FileInUse = 105,             // busy, or a name that is already taken
    InvalidName = 106,
    FolderNotEmpty = 107,        // Delete() of a folder that still holds items
    DiskFull = 108,
    IOError = 109,               // the device reported an input/output failure
};

// A reference to a file or folder by its absolute path. The item need not exist; Exists() says
// whether it does. Paths and names are the file system's bytes (UTF-8 on Linux), never
// re-encoded. Always held as FolderItemRef (nil: could not be formed).
//
// Failure handling: operations that change the disk (Delete, CreateAsFolder, CopyFileTo,
// MoveFileTo, setting Name) never throw; they set LastErrorCode() (0 on success). A nil item
// passed as a destination raises NilObjectException, as any use of a nil reference does.
// Queries on an item that does not exist answer false, 0 or nil.
class FolderItem {
public:
    // The item for an absolute path, lexically normalised ("." and empty parts dropped, ".."
    // taken back one level). Nil for an empty or relative path or one holding a NUL byte.
    static FolderItemRef fromPath(const std::string& absolutePath);

    // Use fromPath(); public only so that makeRef can build one. `normalisedPath` must already be
    // absolute and normalised.
    explicit FolderItem(std::string normalisedPath);
    FolderItem(const FolderItem&) = delete;
    FolderItem& operator=(const FolderItem&) = delete;
    ~FolderItem();

    bool Exists() const;
    // True for a folder (a symbolic link to a folder counts as a folder).
    bool Directory() const;
    // True when the item itself is a symbolic link (to anything, or to nothing).
    bool isSymbolicLink() const;

    // The item's name, the last part of its path. For the root folder it is the root volume's
    // name. Assigning renames the item in place, keeping its folder; a name that is taken, holds
    // "/" or NUL, or is "." or "..", is refused (LastErrorCode() says why) and the item is
    // unchanged. After a successful rename this object refers to the renamed item.
    Property<std::string> Name;

    // The folder holding the item; nil for the root folder.
    FolderItemRef Parent() const;
    // The item called `name` inside this folder. Nil when `name` is empty, "." or "..", or holds
    // "/" or NUL, so a child name can never lead outside the folder. The child need not exist.
    FolderItemRef Child(const std::string& name) const;
    // Number of items in the folder (every entry but "." and "..", hidden ones included); 0 for
    // a file or a missing folder.
    int Count() const;
    // Item `index` of the folder, counted from 1, in byte order of the names, so the numbering is
    // stable while the folder is unchanged and follows every change. Nil outside 1 ... Count().
    FolderItemRef Item(int index) const;

    // Size in bytes of a file; 0 for a folder or a missing item.
    int64_t Length() const;
    // Seconds since 1904-01-01 (local time), as the framework's dates; nil when the item does
    // not exist. The file system keeps no creation date, so CreationDate is the earliest of
    // the birth time (where the file system records one) and the modification time.
    Ref<Date> ModificationDate() const;
    Ref<Date> CreationDate() const;

    bool IsReadable() const;
    bool IsWriteable() const;
    // False for names beginning with ".", which file managers hide.
    bool Visible() const;

    // Deletes a file, or a folder only when it is empty (never recursively). A symbolic link is
    // removed itself, not what it points to.
    void Delete();
    // Creates the folder (its parent must exist). An existing folder of that name is no error.
    void CreateAsFolder();
    // Copies this file to `destination`: into it, under this item's name, when it is an
    // existing folder, else to that path. An existing destination file is replaced. The copy
    // is written beside the destination and renamed over it when complete, so a failed copy
    // leaves no partial file. A folder is not copied: that sets AccessDenied.
    void CopyFileTo(const FolderItemRef& destination);
    // Moves this item to `destination` (into it when it is an existing folder), never over an
    // existing item (FileInUse). Across file systems a file is copied and the original deleted.
    // On success this object refers to the new place.
    void MoveFileTo(const FolderItemRef& destination);
    // Writes `bytes` as the file's whole content: to a new file beside it, which is then renamed
    // over the item, so the item holds either its old content or all of the new one, never a
    // part. An existing file keeps its permission bits. Sets LastErrorCode() (0 on success);
    // on failure the item is unchanged and nothing is left beside it.
    void replaceContents(const std::string& bytes);
    int LastErrorCode() const { return m_lastError; }

    // The POSIX path, "/" for the root and never a trailing "/" otherwise. AbsolutePath is the
    // platform's absolute form, which on this platform is the same text; GetFolderItem takes it
    // back.
    std::string POSIXPath() const { return m_path; }
    std::string AbsolutePath() const { return m_path; }
    std::string NativePath() const { return m_path; }

    // Streams. Each returns nil when the file cannot be opened or created; LastErrorCode() then
    // says why. OpenAsBinaryFile(false) opens for reading only; with true for reading and
    // writing, creating nothing and refusing a link at the name (AccessDenied). Neither waits:
    // for reading only a regular file is opened, and a folder or a FIFO is refused either way
    // (AccessDenied).
    // CreateBinaryFile and CreateTextFile create the file anew (the file-type name has no
    // meaning on this platform). They never write through a link and never truncate what is at
    // the name: a free name is taken by a new file at once; when the name is taken by a file or
    // a link, the new bytes go to a new hidden file beside it, which is flushed and renamed over
    // the name when the stream closes (the link itself is replaced; a replaced file's permission
    // bits are kept), so until then the name holds what it held, and after a write failure it
    // still does. A folder at the name is refused (AccessDenied).
    // AppendToTextFile adds to the regular file at the name, or makes one; a link there is
    // refused (AccessDenied).
    Ref<BinaryStream> OpenAsBinaryFile(bool write = false);
    Ref<BinaryStream> CreateBinaryFile(const std::string& fileType = "");
    Ref<TextOutputStream> CreateTextFile();
    Ref<TextOutputStream> AppendToTextFile();
    Ref<TextInputStream> OpenAsTextFile();

    // The classic four-character type and creator codes. This platform has no such codes, so
    // they are kept in the extended attributes user.mac.type and user.mac.creator where the file
    // system allows, else only in this object.
    Property<std::string> MacType;
    Property<std::string> MacCreator;

    // The volume reference number of the mounted volume holding the item (negative, as the
    // classic file system numbers them), stable for as long as the process runs. 0 when no
    // volume holds it.
    int MacVRefNum() const;

    // --- Plug-in calls on file items. Each is defined beside its plug-in in platform/plugins/
    // (or, for the movie, with the movie player in platform/ui/). ---

    // The POSIX path of the item (PosixPath.cpp).
    std::string UnixpathMBS() const;
    // Free bytes available to this user on the volume holding the item (FreeSpace.cpp). A
    // missing item is measured at its nearest existing folder; NaN when nothing can be measured.
    double VolumeFreeSizeMBS() const;
    // Opens this file in the application `app`, bringing it to the front when asked; true when
    // it was handed over (defined by the open-with plug-in).
    bool OpenWithAppMBS(const FolderItemRef& app, bool inFront);
    // The file opened as a movie for the movie player; nil when it cannot be (defined by the
    // movie player).
    Ref<Movie> OpenAsMovie() const;

private:
    std::string nameValue() const;
    void rename(const std::string& newName);
    void setLastError(int code) const { m_lastError = code; }
    std::string macCode(const char* attribute, const std::string& kept) const;
    void setMacCode(const char* attribute, const std::string& value);

    std::string m_path;
    mutable int m_lastError = NoError;
};

// The item of a path or name: an absolute path gives that item; an empty text the folder that
// holds the application; a bare name (no "/") that name in the folder that holds the
// application. Nil for anything else (a relative path with folders in it, "." or "..", NUL).
FolderItemRef GetFolderItem(const std::string& pathOrName);

} // namespace platform

#include "platform/files/SpecialFolder.h"
#include "platform/files/Volumes.h"
