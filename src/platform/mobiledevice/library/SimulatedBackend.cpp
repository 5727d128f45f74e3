// Simulated phones for tests: a folder stands for the phone's file system, and the seam functions
// at the end (exported as MDSim*) plug and unplug phones, make a step answer an error code, and
// make a file's open, read or write fail. Everything runs on the caller's thread: a plug-in
// notification reaches the subscribers before MDSimPlugIn returns.

#include "platform/mobiledevice/library/Library.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// C linkage keeps the plain names, and default visibility keeps the symbols exported even in a
// build that hides symbols, so a test can look them up by name.
#define MD_EXPORT extern "C" __attribute__((visibility("default")))

namespace platform::mobiledevice {

namespace {

// Faults planned for one device path. They are independent and can be combined. A code of 0 or a
// byte threshold of -1 means that fault is off, and using a fault does not clear it.
struct FileFault {
    int32_t openCode = 0;
    // Compared with the bytes already delivered before a read starts, so a read may run past it.
    // With 100 and reads of 64 bytes, the reads starting at 0 and 64 succeed and the one starting
    // at 128 fails. With 0 the first read fails.
    int64_t readFailsAfter = -1; // bytes delivered before reads start failing
    int32_t readCode = kMDErrorIO;
    int64_t unplugAfter = -1; // bytes delivered before the phone is pulled out
    int32_t writeCode = 0;
};

// A planned failure while the pairs of a dictionary are being read. Position -1 means none.
struct DictionaryFault {
    int at = -1;
    int32_t code = 0;
};

class SimDevice;

// One open file service on a simulated phone. It keeps a plain pointer to the phone and changes
// its counters, also in the destructor, so the phone must outlive it. Callers see file references
// that are this connection's own numbers, not the local descriptors.
class SimConnection : public Connection {
public:
    explicit SimConnection(SimDevice* device) : m_device(device) {}
    ~SimConnection() override;
    int32_t deviceInfo(Pairs& pairs) override;
    int32_t fileInfo(const std::string& path, Pairs& pairs) override;
    int32_t open(const std::string& path, uint64_t mode, uint64_t& fileRef) override;
    int32_t read(uint64_t fileRef, char* buffer, uint32_t& length) override;
    int32_t write(uint64_t fileRef, const char* data, uint32_t length) override;
    int32_t close(uint64_t fileRef) override;
    int32_t remove(const std::string& path) override;
    int32_t rename(const std::string& from, const std::string& to) override;
    int keyValueFailureAt(int32_t& code) override;

private:
    struct OpenFile {
        int fd = -1;
        std::string path;
        int64_t done = 0;
    };
    int32_t usable() const;
    SimDevice* m_device;
    std::map<uint64_t, OpenFile> m_files;
    // Counts up from 1 and is not wound back when a file closes, so 0 is not handed out and an old
    // reference does not come to mean another file.
    uint64_t m_nextRef = 1;
    mutable int m_lastDictionary = 0; // 0 device information, 1 file information
};

// The state of one phone and the faults planned for it. The steps build on each other: connect()
// needs the phone plugged in, startSession() needs a connection, and the file service needs a
// session. Losing a lower step clears the ones above it.
class SimDevice : public Device {
public:
    std::string name;
    std::string root;
    bool plugged = false;
    bool connected = false;
    bool session = false;
    // Set by MDSimReset. The object remains because its handle stays known, but findSim passes
    // over it, so plugging in the same name again creates a new phone.
    bool retired = false;
    std::map<std::string, int32_t> results;
    Pairs info;
    // Tells a list that was deliberately emptied from one that was never set. Only in the second
    // case does deviceInfo() make up its own values.
    bool infoSet = false;
    DictionaryFault deviceInfoFault;
    DictionaryFault fileInfoFault;
    std::map<std::string, FileFault> fileFaults;
    // Raised by openFileService() and lowered by the connection's destructor, so a value left
    // above 0 shows a connection that was not released.
    int openConnections = 0;
    int openFiles = 0;

    // Gives the answer planned for a step, or the normal one. A planned 0 counts as an answer: for
    // AMDeviceIsPaired, whose normal answer is 1, it means unpaired.
    int32_t forced(const char* step, int32_t otherwise) const
    {
        auto it = results.find(step);
        return it == results.end() ? otherwise : it->second;
    }
    int32_t connect() override
    {
        if (retired || !plugged)
            return kMDErrorNoDevice;
        const int32_t result = forced("AMDeviceConnect", 0);
        // A forced error also clears the flag, so a failed second connect leaves the phone
        // unconnected.
        connected = result == 0;
        return result;
    }
    int32_t isPaired() override { return connected ? forced("AMDeviceIsPaired", 1) : 0; }
    int32_t validatePairing() override
    {
        return connected ? forced("AMDeviceValidatePairing", 0) : kMDErrorNotConnected;
    }
    int32_t startSession() override
    {
        if (!connected)
            return kMDErrorNotConnected;
        const int32_t result = forced("AMDeviceStartSession", 0);
        session = result == 0;
        return result;
    }
    int32_t stopSession() override
    {
        // The result is taken before the flag is cleared, so a second stop answers "not
        // connected". The connection itself stays up.
        const int32_t result = session ? 0 : kMDErrorNotConnected;
        session = false;
        return result;
    }
    int32_t disconnect() override
    {
        const int32_t result = connected ? 0 : kMDErrorNotConnected;
        connected = false;
        // A session cannot outlast its connection. File services still open then answer "not
        // connected" through usable().
        session = false;
        return result;
    }
    int32_t startService(const std::string& service, std::shared_ptr<void>& value) override
    {
        if (!plugged || !session)
            return kMDErrorNotConnected;
        if (service != "com.apple.afc")
            return kMDErrorNotFound;
        const int32_t result = forced("AMDeviceStartService", 0);
        // The value is only a token that is not null, and openFileService() does not look at it.
        // On an error the caller's pointer is left as it was.
        if (result == 0)
            value = std::make_shared<int>(0);
        return result;
    }
    int32_t openFileService(const std::shared_ptr<void>&, std::unique_ptr<Connection>& connection) override
    {
        if (!plugged || !session)
            return kMDErrorNotConnected;
        const int32_t result = forced("AFCConnectionOpen", 0);
        if (result == 0) {
            // The connection gets this phone as a plain pointer. It is counted only once it
            // exists, which matches the single decrement in its destructor.
            connection = std::make_unique<SimConnection>(this);
            ++openConnections;
        }
        return result;
    }

    // The local path of a device path; empty when the path leads off the device (a link on the
    // way is not followed).
    std::string localPath(const std::string& path) const
    {
        // The check comes first because the walk below takes for granted that the path begins with
        // a slash.
        if (!isSafeDevicePath(path))
            return {};
        std::string local = root;
        // Starts after the leading slash. With root /r and path /a/b, the loop tests /r/a, then
        // tests /r/a/b and returns it.
        size_t from = 1;
        while (true) {
            const size_t slash = path.find('/', from);
            local += "/" + path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            struct stat st;
            // lstat looks at the link itself, where stat would follow it. A part that does not
            // exist is no error here, so a file about to be created still gets a path and the
            // caller finds out about missing ones.
            if (lstat(local.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                return {};
            if (slash == std::string::npos)
                return local;
            from = slash + 1;
        }
    }
};

// Closes the files the caller left open. Files closed through close() have already left the map
// and the phone's count, so the map's size is just what remains to be subtracted.
SimConnection::~SimConnection()
{
    for (auto& [ref, file] : m_files)
        ::close(file.fd);
    m_device->openFiles -= static_cast<int>(m_files.size());
    --m_device->openConnections;
}

// The gate the operations pass before touching the phone; 0 means go on. The plug is tested before
// the session because unplugging clears both, and a phone that was pulled out has to answer "no
// device" rather than "not connected".
int32_t SimConnection::usable() const
{
    if (m_device->retired || !m_device->plugged)
        return kMDErrorNoDevice;
    return m_device->session ? 0 : kMDErrorNotConnected;
}

int32_t SimConnection::deviceInfo(Pairs& pairs)
{
    if (int32_t state = usable())
        return state;
    // Noted so that keyValueFailureAt() picks the fault meant for this kind of dictionary.
    m_lastDictionary = 0;
    if (int32_t forced = m_device->forced("AFCDeviceInfoOpen", 0))
        return forced;
    if (m_device->infoSet) {
        pairs = m_device->info;
        return 0;
    }
    struct statvfs fs {};
    statvfs(m_device->root.c_str(), &fs);
    // The file system counts blocks in units of f_frsize, so 1000 blocks of 4096 bytes give
    // 4096000. The cast to 64 bits comes before the multiplication so that large disks do not
    // overflow.
    pairs = {{"Model", "iPhone1,1"},
             {"FSTotalBytes", std::to_string(static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize)},
             {"FSFreeBytes", std::to_string(static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize)},
             {"FSBlockSize", std::to_string(fs.f_bsize)}};
    return 0;
}

int32_t SimConnection::fileInfo(const std::string& path, Pairs& pairs)
{
    if (int32_t state = usable())
        return state;
    m_lastDictionary = 1;
    if (int32_t forced = m_device->forced("AFCFileInfoOpen", 0))
        return forced;
    const std::string local = m_device->localPath(path);
    struct stat st;
    // Two different refusals: an empty local path means the path led off the device, while a
    // failed lstat means nothing is there.
    if (local.empty() || lstat(local.c_str(), &st) != 0)
        return local.empty() ? kMDErrorRefusedPath : kMDErrorNotFound;
    // Sizes and counts are passed as decimal text. Anything that is neither a directory nor a
    // regular file is reported as S_IFIFO.
    pairs = {{"st_size", std::to_string(st.st_size)},
             {"st_blocks", std::to_string(st.st_blocks)},
             {"st_nlink", std::to_string(st.st_nlink)},
             {"st_ifmt",
              S_ISDIR(st.st_mode)       ? "S_IFDIR"
                  : S_ISREG(st.st_mode) ? "S_IFREG"
                                        : "S_IFIFO"}};
    return 0;
}

// Tells the reader of the latest dictionary at which read to fail and with what code. The fault is
// not used up, so later dictionaries of the same kind fail at the same place until it is changed.
int SimConnection::keyValueFailureAt(int32_t& code)
{
    const DictionaryFault& fault = m_lastDictionary == 0 ? m_device->deviceInfoFault : m_device->fileInfoFault;
    code = fault.code;
    return fault.at;
}

int32_t SimConnection::open(const std::string& path, uint64_t mode, uint64_t& fileRef)
{
    if (int32_t state = usable())
        return state;
    // Looked up by the device path exactly as given and before the local file is touched, so an
    // open can be made to fail for a file that does not exist.
    auto fault = m_device->fileFaults.find(path);
    if (fault != m_device->fileFaults.end() && fault->second.openCode != 0)
        return fault->second.openCode;
    const std::string local = m_device->localPath(path);
    if (local.empty())
        return kMDErrorRefusedPath;
    // Every mode other than reading means writing from scratch: the file is created if missing and
    // emptied if present.
    const int flags = mode == kAFCModeRead ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
    // O_NOFOLLOW refuses a link put in the last place after localPath() looked. That failure is
    // reported as an I/O error.
    const int fd = ::open(local.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno == ENOENT ? kMDErrorNotFound : kMDErrorIO;
    struct stat st;
    // A directory can be opened for reading, so the type is checked on the descriptor itself. The
    // descriptor is closed here because it is not in the map yet and the destructor would not find
    // it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kMDErrorBadArgument;
    }
    fileRef = m_nextRef++;
    m_files[fileRef] = OpenFile{fd, path, 0};
    ++m_device->openFiles;
    return 0;
}

// On entry the length is the room in the buffer, on success the bytes delivered. The end of the
// file is a success with length 0.
int32_t SimConnection::read(uint64_t fileRef, char* buffer, uint32_t& length)
{
    // A failing read leaves the length as it was: callers must go by the result.
    if (int32_t state = usable())
        return state;
    auto it = m_files.find(fileRef);
    if (it == m_files.end())
        return kMDErrorUnknownHandle;
    OpenFile& file = it->second;
    auto fault = m_device->fileFaults.find(file.path);
    if (fault != m_device->fileFaults.end()) {
        // Tested before the unplug fault, so when both thresholds have been reached the read error
        // wins and the phone stays plugged in.
        if (fault->second.readFailsAfter >= 0 && file.done >= fault->second.readFailsAfter)
            return fault->second.readCode;
        if (fault->second.unplugAfter >= 0 && file.done >= fault->second.unplugAfter) {
            // The flags are cleared before the message goes out, so a subscriber that asks already
            // finds the phone gone. Subscribers run inside deliver(), so the file and fault found
            // above should not be used after it.
            m_device->plugged = false;
            m_device->session = false;
            m_device->connected = false;
            Registry::get().deliver(m_device, kMDMessageDisconnected);
            return kMDErrorNoDevice;
        }
    }
    const ssize_t got = ::read(file.fd, buffer, length);
    if (got < 0)
        return kMDErrorIO;
    length = static_cast<uint32_t>(got);
    file.done += got;
    return 0;
}

int32_t SimConnection::write(uint64_t fileRef, const char* data, uint32_t length)
{
    if (int32_t state = usable())
        return state;
    auto it = m_files.find(fileRef);
    if (it == m_files.end())
        return kMDErrorUnknownHandle;
    auto fault = m_device->fileFaults.find(it->second.path);
    // With a planned fault and 9 bytes to write, 4 reach the file and then the fault's code is
    // returned. Without one, all 9 are written.
    uint32_t toWrite = length;
    int32_t result = 0;
    if (fault != m_device->fileFaults.end() && fault->second.writeCode != 0) {
        // A failing write gets half of its bytes onto the device, as a dropped link would.
        toWrite = length / 2;
        result = fault->second.writeCode;
    }
    uint32_t written = 0;
    // A single write may take fewer bytes than offered, so the rest is offered again. On a real
    // error the bytes already written stay in the file.
    while (written < toWrite) {
        const ssize_t n = ::write(it->second.fd, data + written, toWrite - written);
        if (n <= 0)
            return kMDErrorIO;
        written += static_cast<uint32_t>(n);
    }
    return result;
}

// Does not ask usable(), so files can still be released after the phone was pulled out or the
// session ended. The reference is gone even when an error is returned, so closing again answers
// "unknown handle".
int32_t SimConnection::close(uint64_t fileRef)
{
    auto it = m_files.find(fileRef);
    if (it == m_files.end())
        return kMDErrorUnknownHandle;
    const int failed = ::close(it->second.fd);
    m_files.erase(it);
    --m_device->openFiles;
    return failed ? kMDErrorIO : 0;
}

int32_t SimConnection::remove(const std::string& path)
{
    if (int32_t state = usable())
        return state;
    const std::string local = m_device->localPath(path);
    if (local.empty())
        return kMDErrorRefusedPath;
    return ::unlink(local.c_str()) == 0 ? 0 : kMDErrorNotFound;
}

int32_t SimConnection::rename(const std::string& from, const std::string& to)
{
    if (int32_t state = usable())
        return state;
    if (int32_t forced = m_device->forced("AFCRenamePath", 0))
        return forced;
    const std::string a = m_device->localPath(from);
    const std::string b = m_device->localPath(to);
    // Both ends are checked before anything moves. The rename itself replaces an existing target
    // file.
    if (a.empty() || b.empty())
        return kMDErrorRefusedPath;
    return ::rename(a.c_str(), b.c_str()) == 0 ? 0 : kMDErrorIO;
}

// Has nothing to start or stop, because phones enter the registry through MDSimPlugIn.
class SimulatedBackend : public Backend {
public:
    int32_t start() override { return 0; }
    void stop() override {}
};

// Finds a phone by its exact name, or null for a null or unknown name. The caller must hold the
// registry's mutex. The cast passes over devices that are not simulated.
SimDevice* findSim(const char* name)
{
    Registry& registry = Registry::get();
    for (auto& [handle, device] : registry.devices) {
        auto* sim = dynamic_cast<SimDevice*>(device.get());
        if (sim && !sim->retired && name && sim->name == name)
            return sim;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<Backend> makeSimulatedBackend() { return std::make_unique<SimulatedBackend>(); }

} // namespace platform::mobiledevice

using namespace platform::mobiledevice;

MD_EXPORT int32_t MDSimUseBackend(const char* name)
{
    Registry::get().useBackend(name ? name : "simulated");
    // Success is judged by reading the name back, so a name the registry did not take up answers
    // "not found". A null name stands for "simulated".
    return Registry::get().backendName == (name ? name : "simulated") ? 0 : kMDErrorNotFound;
}

MD_EXPORT const char* MDSimBackendName()
{
    std::lock_guard<std::recursive_mutex> lock(Registry::get().mutex);
    Registry::get().ensureBackend();
    // The text belongs to the registry, so the pointer holds only until the backend's name
    // changes. Copy it to keep it longer.
    return Registry::get().backendName.c_str();
}

// Forgets every simulated phone (their handles stay known, answering "no device") and every
// count; the subscriptions stay.
MD_EXPORT void MDSimReset()
{
    Registry& registry = Registry::get();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    for (auto& [handle, device] : registry.devices) {
        if (auto* sim = dynamic_cast<SimDevice*>(device.get())) {
            // The devices are not erased from the registry. Connections may still point to them
            // and must be able to ask usable(), which answers "no device" once the phone is
            // retired.
            registry.dropHandlesOf(sim);
            sim->retired = true;
            sim->plugged = false;
        }
    }
    registry.calls.clear();
}

// Plugging in a known name reuses its phone with the faults and results already planned. Only the
// root folder is renewed. Returns the handle, or null when the name or root is missing.
MD_EXPORT void* MDSimPlugIn(const char* name, const char* root)
{
    Registry& registry = Registry::get();
    SimDevice* sim = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(registry.mutex);
        if (!name || !root)
            return nullptr;
        sim = findSim(name);
        if (!sim) {
            auto created = std::make_unique<SimDevice>();
            created->name = name;
            sim = static_cast<SimDevice*>(registry.adopt(std::move(created)));
        }
        char resolved[PATH_MAX];
        // Links in the root's own path are resolved here, since localPath() examines only the
        // parts below the root. If that fails, the text is kept as given.
        sim->root = realpath(root, resolved) ? resolved : root;
        sim->plugged = true;
    }
    // Sent after the lock's scope has ended and with the phone already marked as plugged, so a
    // subscriber can connect from inside its callback.
    registry.deliver(sim, kMDMessageConnected);
    return sim;
}

// Passes on any message number, but only the disconnect message changes the phone's state. Sending
// the connect message does not plug it in; MDSimPlugIn does that.
MD_EXPORT int32_t MDSimSendMessage(const char* name, uint32_t message)
{
    Registry& registry = Registry::get();
    SimDevice* sim = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(registry.mutex);
        sim = findSim(name);
        if (!sim)
            return kMDErrorNoDevice;
        if (message == kMDMessageDisconnected) {
            sim->plugged = false;
            sim->connected = false;
            sim->session = false;
        }
    }
    registry.deliver(sim, message);
    return 0;
}

// The phone stays known with its planned faults, so plugging it in again by name brings the same
// one back.
MD_EXPORT int32_t MDSimUnplug(const char* name) { return MDSimSendMessage(name, kMDMessageDisconnected); }

// Makes `function` answer `code` for the phone (for AMDeviceIsPaired, 0 means unpaired).
MD_EXPORT int32_t MDSimSetResult(const char* name, const char* function, int32_t code)
{
    std::lock_guard<std::recursive_mutex> lock(Registry::get().mutex);
    SimDevice* sim = findSim(name);
    if (!sim || !function)
        return kMDErrorNoDevice;
    // Stays in force until it is overwritten or the phone is retired. A name that no step looks up
    // is stored without effect.
    sim->results[function] = code;
    return 0;
}

// Replaces the phone's device information by the pairs given one call at a time; a null key
// empties it.
MD_EXPORT int32_t MDSimAddDeviceInfo(const char* name, const char* key, const char* value)
{
    std::lock_guard<std::recursive_mutex> lock(Registry::get().mutex);
    SimDevice* sim = findSim(name);
    if (!sim)
        return kMDErrorNoDevice;
    // The first call drops whatever was there and later calls append. After a null key the list is
    // empty but counts as set, so deviceInfo() answers with no pairs at all.
    if (!sim->infoSet || !key)
        sim->info.clear();
    sim->infoSet = true;
    if (key)
        sim->info.emplace_back(key, value ? value : "");
    return 0;
}

// The `at`-th read (from 0) of the phone's next dictionaries fails with `code`; `which` is
// "device" or "file".
MD_EXPORT int32_t MDSimFailKeyValueRead(const char* name, const char* which, int at, int32_t code)
{
    std::lock_guard<std::recursive_mutex> lock(Registry::get().mutex);
    SimDevice* sim = findSim(name);
    if (!sim || !which)
        return kMDErrorNoDevice;
    // Any word other than "file" selects the device information. Setting the position back to -1
    // turns the fault off.
    DictionaryFault& fault = std::strcmp(which, "file") == 0 ? sim->fileInfoFault : sim->deviceInfoFault;
    fault.at = at;
    fault.code = code;
    return 0;
}

// A fault of one device file: "open" fails its open with `code`; "read" makes reads fail with
// `code` once `afterBytes` have been delivered; "unplug" pulls the phone out at that point;
// "write" makes each write fail with `code` after half its bytes.
MD_EXPORT int32_t MDSimFailFile(const char* name, const char* path, const char* what, int64_t afterBytes, int32_t code)
{
    std::lock_guard<std::recursive_mutex> lock(Registry::get().mutex);
    SimDevice* sim = findSim(name);
    if (!sim || !path || !what)
        return kMDErrorNoDevice;
    // Creates the entry with every fault off, or finds the existing one, so calls for the same
    // path add up. The path must be spelled as the client will open it.
    FileFault& fault = sim->fileFaults[path];
    if (std::strcmp(what, "open") == 0) {
        fault.openCode = code;
    } else if (std::strcmp(what, "read") == 0) {
        fault.readFailsAfter = afterBytes;
        fault.readCode = code;
    } else if (std::strcmp(what, "unplug") == 0) {
        fault.unplugAfter = afterBytes;
    } else if (std::strcmp(what, "write") == 0) {
        fault.writeCode = code;
    } else {
        return kMDErrorBadArgument;
    }
    return 0;
}

MD_EXPORT int MDSimCallCount(const char* function)
{
    std::lock_guard<std::recursive_mutex> lock(Registry::get().mutex);
    // Uses find so that asking about a function that was not called gives 0 without adding an
    // entry to the counts.
    auto it = Registry::get().calls.find(function ? function : "");
    return it == Registry::get().calls.end() ? 0 : it->second;
}

MD_EXPORT int MDSimTotalCalls()
{
    std::lock_guard<std::recursive_mutex> lock(Registry::get().mutex);
    int total = 0;
    for (const auto& [name, count] : Registry::get().calls)
        total += count;
    return total;
}

MD_EXPORT int MDSimSubscriptionCount()
{
    std::lock_guard<std::recursive_mutex> lock(Registry::get().mutex);
    return static_cast<int>(Registry::get().subscriptions.size());
}

// One fact about the phone: "session" or "connected" (1 or 0), or how many "connections" or
// "files" it has open; -1 for an unknown phone or question.
MD_EXPORT int MDSimState(const char* name, const char* what)
{
    std::lock_guard<std::recursive_mutex> lock(Registry::get().mutex);
    SimDevice* sim = findSim(name);
    // A phone retired by MDSimReset counts as unknown here, even while connections to it are still
    // open.
    if (!sim || !what)
        return -1;
    if (std::strcmp(what, "session") == 0)
        return sim->session ? 1 : 0;
    if (std::strcmp(what, "connected") == 0)
        return sim->connected ? 1 : 0;
    if (std::strcmp(what, "connections") == 0)
        return sim->openConnections;
    if (std::strcmp(what, "files") == 0)
        return sim->openFiles;
    return -1;
}
