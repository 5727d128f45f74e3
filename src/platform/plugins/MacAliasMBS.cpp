#include "platform/plugins/MacAliasMBS.h"

#include "platform/files/FolderItem.h"

#include <optional>
#include <sys/stat.h>

namespace platform {

namespace {

// Record layout (integers big-endian):
//   "MDAL"  magic, so that no record is ever "nil" and foreign bytes are recognised
//   u8      version, 1
//   u64     device of the item when the record was made
//   u64     inode of the item
//   u32 N   then N bytes: the item's absolute path
//   u32 M   then M bytes: the path from the relative folder, or nothing
constexpr char kMagic[] = "MDAL";
constexpr uint8_t kVersion = 1;
constexpr size_t kMaxPathBytes = 64 * 1024;

struct Contents {
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string absolutePath;
    std::string relativePath;
};

void putUnsigned(std::string& out, uint64_t value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads fields off the front of a record; every read checks what is left first.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    bool take(size_t count, std::string& out)
    {
        if (count > m_bytes.size() - m_at)
            return false;
        out = m_bytes.substr(m_at, count);
        m_at += count;
        return true;
    }
    bool takeUnsigned(int size, uint64_t& value)
    {
        std::string bytes;
        if (!take(static_cast<size_t>(size), bytes))
            return false;
        value = 0;
        for (unsigned char c : bytes)
            value = (value << 8) | c;
        return true;
    }
    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
};

std::optional<Contents> parse(const std::string& record)
{
    Reader reader(record);
    std::string magic;
    uint64_t version = 0, absoluteLength = 0, relativeLength = 0;
    Contents contents;
    if (!reader.take(4, magic) || magic != kMagic || !reader.takeUnsigned(1, version) || version != kVersion)
        return std::nullopt;
    if (!reader.takeUnsigned(8, contents.device) || !reader.takeUnsigned(8, contents.inode))
        return std::nullopt;
    if (!reader.takeUnsigned(4, absoluteLength) || absoluteLength > kMaxPathBytes ||
        !reader.take(absoluteLength, contents.absolutePath))
        return std::nullopt;
    if (!reader.takeUnsigned(4, relativeLength) || relativeLength > kMaxPathBytes ||
        !reader.take(relativeLength, contents.relativePath) || !reader.atEnd())
        return std::nullopt;
    return contents;
}

bool identity(const std::string& path, uint64_t& device, uint64_t& inode)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    device = static_cast<uint64_t>(st.st_dev);
    inode = static_cast<uint64_t>(st.st_ino);
    return true;
}

} // namespace

int MacAliasMBS::Create(const FolderItemRef& relativeFolder, const FolderItemRef& target)
{
    m_record.clear();
    m_needsUpdate = false;
    uint64_t device = 0, inode = 0;
    if (!target || !target->Exists() || !identity(target->POSIXPath(), device, inode)) {
        m_lastError = kParamError;
        return m_lastError;
    }
    const std::string path = target->POSIXPath();
    std::string relative;
    if (relativeFolder) {
        const std::string folder = relativeFolder->POSIXPath();
        const std::string prefix = folder == "/" ? folder : folder + "/";
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
            relative = path.substr(prefix.size());
    }
    std::string record = kMagic;
    putUnsigned(record, kVersion, 1);
    putUnsigned(record, device, 8);
    putUnsigned(record, inode, 8);
    putUnsigned(record, path.size(), 4);
    record += path;
    putUnsigned(record, relative.size(), 4);
    record += relative;
    m_record = std::move(record);
    m_lastError = kNoError;
    return m_lastError;
}

void MacAliasMBS::SetRecord(const std::string& record)
{
    m_record = record;
    m_needsUpdate = false;
}

FolderItemRef MacAliasMBS::Resolve(const FolderItemRef& relativeFolder, int /*mode*/)
{
    m_needsUpdate = false;
    const std::optional<Contents> contents = parse(m_record);
    if (!contents) {
        m_lastError = kFileNotFound;
        return nullptr;
    }
    FolderItemRef item;
    // Beside the relative folder first, so a folder moved together with its item still leads
    // to it; then where the item was.
    if (relativeFolder && !contents->relativePath.empty()) {
        FolderItemRef candidate = FolderItem::fromPath(relativeFolder->POSIXPath() + "/" + contents->relativePath);
        if (candidate && candidate->Exists())
            item = candidate;
    }
    if (!item) {
        FolderItemRef candidate = FolderItem::fromPath(contents->absolutePath);
        if (candidate && candidate->Exists())
            item = candidate;
    }
    if (!item) {
        m_lastError = kFileNotFound;
        return nullptr;
    }
    uint64_t device = 0, inode = 0;
    if (!identity(item->POSIXPath(), device, inode) || device != contents->device || inode != contents->inode ||
        item->POSIXPath() != contents->absolutePath)
        m_needsUpdate = true;
    m_lastError = kNoError;
    return item;
}

int MacAliasMBS::Update(const FolderItemRef& relativeFolder, const FolderItemRef& target)
{
    return Create(relativeFolder, target);
}

} // namespace platform
