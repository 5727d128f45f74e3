#include "platform/files/SafeCopy.h"

#include "platform/files/FilesInternal.h"
#include "platform/files/Seams.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Wait.h"
#include "platform/runtime/Yield.h"

#include <QCoreApplication>
#include <QThread>

#include <unicode/ucasemap.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kChunkBytes = 1048576;

int64_t wholeSeconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec); }

// Looks at `done` for up to about 200 microseconds; true as soon as it holds. A small file is
// copied in less than that, so its caller need not sleep and be woken.
template<typename Done>
bool spinUntil(Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    do {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    } while (std::chrono::steady_clock::now() < until);
    return done();
}

// --- The worker --------------------------------------------------------------------------------

// One OS thread that does the blocking file work, one job at a time, for every caller. It lives
// as long as the process (it is never joined, so nothing it uses is ever destroyed under it).
class Worker {
public:
    static Worker& instance()
    {
        static Worker* worker = new Worker;
        return *worker;
    }
    // A second one that only starts the write-out of finished copies to the disk, so that the
    // copy worker never waits for the disk.
    static Worker& writeback()
    {
        static Worker* worker = new Worker;
        return *worker;
    }
    // A third for the look-ups of a cooperative thread (a source's open, a folder's items): they
    // run beside the copies, so that planning the next song goes on while the last is copied.
    static Worker& lookups()
    {
        static Worker* worker = new Worker;
        return *worker;
    }
    // Whether the calling OS thread is one of the workers.
    static bool onWorker() { return s_onWorker; }

    void post(std::function<void()> job)
    {
        bool sleeping = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
            m_jobCount.fetch_add(1, std::memory_order_release);
            sleeping = m_sleeping;
        }
        if (sleeping)
            m_ready.notify_one();
    }

private:
    Worker()
    {
        std::thread([this] { loop(); }).detach();
    }

    void loop()
    {
        s_onWorker = true;
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_jobs.empty()) {
                    // A copy loop posts its next file within microseconds of the last one's end;
                    // looking again for a moment spares both threads a sleep and a wake per file.
                    lock.unlock();
                    spinUntil([this] { return m_jobCount.load(std::memory_order_acquire) > 0; });
                    lock.lock();
                }
                m_sleeping = true;
                m_ready.wait(lock, [this] { return !m_jobs.empty(); });
                m_sleeping = false;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_jobCount.fetch_sub(1, std::memory_order_relaxed);
            }
            job();
        }
    }

    static thread_local bool s_onWorker;

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    std::atomic<int> m_jobCount{0};
    bool m_sleeping = false;
};

thread_local bool Worker::s_onWorker = false;

} // namespace

// What a waiting caller and the worker share for one job.
struct CopyJob::State {
    std::atomic<bool> finished{false};
    std::atomic<bool> cancel{false};
    std::atomic<int64_t> copied{0};
    // Someone waits with a progress callback: each chunk wakes them.
    std::atomic<bool> wantsProgress{false};
    // Someone sleeps in the event loop until the job ends; only then is the end worth a wake-up
    // (a job that ends while its caller does other work costs the event loop nothing).
    std::atomic<bool> sleeper{false};
    CopyResult result; // written by the worker before `finished`

    // Where the copy goes, for a discard after it has taken its name.
    OpenFolderRef folder;
    std::string name;
    // Taking the name and discarding exclude each other: a discarded copy either never takes its
    // name or is removed from under it, whichever comes first.
    std::mutex placing;
    bool discarded = false;
    // The placed file, held open so that its inode cannot go to another file while a discard
    // may still compare the name's inode with it.
    int placedFd = -1;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        if (placedFd >= 0)
            close(placedFd);
    }
};

namespace {

using JobState = CopyJob::State;

void post(const std::shared_ptr<JobState>& state, std::function<void(JobState&)> work)
{
    Worker::instance().post([state, work = std::move(work)] {
        work(*state);
        state->finished.store(true, std::memory_order_seq_cst);
        if (state->sleeper.load(std::memory_order_seq_cst))
            wakeWaitersFromAnyThread();
    });
}

// Waits for a posted job, calling `onProgress` whenever the wait wakes.
void waitForJob(const std::shared_ptr<JobState>& state, const std::function<bool(int64_t)>& onProgress)
{
    // However the wait ends (the job done, the application quitting, the waiting thread being
    // killed and unwound), a job nobody waits for any more stops at its next chunk.
    struct CancelUnlessFinished {
        JobState& state;
        ~CancelUnlessFinished()
        {
            if (!state.finished.load(std::memory_order_acquire))
                state.cancel.store(true);
        }
    } guard{*state};
    if (onProgress)
        state->wantsProgress.store(true);
    if (spinUntil([&] { return state->finished.load(std::memory_order_acquire); }))
        return;
    // The caller hears of every chunk, and at least every few milliseconds even while a slow
    // chunk is read, so that a Cancel reaches the copy before its next chunk.
    constexpr double kProgressEveryUs = 20000;
    int64_t reported = -1;
    double calledAt = Microseconds();
    // Set before the job's end is looked at again, so that an end after this look wakes us.
    state->sleeper.store(true, std::memory_order_seq_cst);
    while (!state->finished.load(std::memory_order_seq_cst)) {
        const bool cancelled = state->cancel.load();
        // The worker wakes us at its end and after each chunk; the time limit brings the
        // progress call while a slow chunk is read.
        const double leftMs = std::max(0.0, (kProgressEveryUs - (Microseconds() - calledAt)) / 1000.0);
        waitUntil(
            [&] {
                return state->finished.load(std::memory_order_acquire) ||
                    (!cancelled && onProgress &&
                     (state->copied.load(std::memory_order_relaxed) != reported ||
                      Microseconds() - calledAt >= kProgressEveryUs));
            },
            cancelled || !onProgress ? -1.0 : leftMs);
        if (state->finished.load(std::memory_order_acquire))
            break;
        const int64_t copied = state->copied.load(std::memory_order_relaxed);
        // Woken with nothing new: the application is quitting.
        if (cancelled || !onProgress || (copied == reported && Microseconds() - calledAt < kProgressEveryUs))
            break;
        reported = copied;
        calledAt = Microseconds();
        if (!onProgress(reported))
            state->cancel.store(true);
    }
}

// Runs the file-system call `work` on the look-up worker while a cooperative thread waits for it
// yielding, and gives its result (`ifStopped` when the wait ends first: the application quits).
// A call on a slow device waits there behind the copy worker's reads, and the event loop's
// thread must not wait with it. Elsewhere (the main thread outside any thread, a worker) the
// call is made where it stands.
template<typename Result, typename Work>
Result offTheEventLoop(Work work, Result ifStopped)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (Worker::onWorker() || !application || QThread::currentThread() != application->thread() || !isInsideThread())
        return work();
    auto state = std::make_shared<JobState>();
    auto result = std::make_shared<Result>();
    // The work owns what it uses: a waiter killed meanwhile leaves it nothing to point into.
    Worker::lookups().post([state, result, work = std::move(work)] {
        *result = work();
        state->finished.store(true, std::memory_order_seq_cst);
        if (state->sleeper.load(std::memory_order_seq_cst))
            wakeWaitersFromAnyThread();
    });
    waitForJob(state, {});
    if (!state->finished.load(std::memory_order_acquire))
        return ifStopped;
    return *result;
}

void noteLookup()
{
    if (const auto& hook = seams::copySeam().beforeLookup)
        hook();
}

// --- The copy on the worker --------------------------------------------------------------------

// A fresh hidden file in `folder`; -1 with errno set when none can be made.
int createPartial(int folderFd, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".melodrift-partial-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Reads up to `size` bytes at `offset`, as the source seam allows.
ssize_t readChunk(int fd, char* buffer, size_t size, int64_t offset)
{
    const seams::CopySeam& seam = seams::copySeam();
    if (seam.failReadAfter >= 0 && offset >= seam.failReadAfter) {
        errno = EIO;
        return -1;
    }
    const ssize_t got = pread(fd, buffer, size, offset);
    if (got > 0 && seam.sourceMsPerMiB > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(seam.sourceMsPerMiB) * 1000 * got /
                                                              static_cast<int64_t>(kChunkBytes)));
    if (got >= 0 && seam.afterRead)
        seam.afterRead(offset + got);
    return got;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t put = write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Moves `from` to `to` in `folderFd` without replacing anything; 0 or the errno.
int moveWithoutReplacing(int folderFd, const std::string& from, const std::string& to)
{
    if (renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without that rename: a hard link cannot replace anything either.
    if (linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) == 0) {
        unlinkat(folderFd, from.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // Nor links (FAT): the narrowest check that there is.
    struct stat st;
    if (fstatat(folderFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0 ? 0 : errno;
}

// Whether a file without a name can be given one through /proc (linkat of /proc/self/fd/N).
bool procFdLinks()
{
    static const bool available = access("/proc/self/fd", X_OK) == 0;
    return available;
}

// A file without a name in the folder, which vanishes by itself unless it is linked in; -1
// where the file system cannot make one.
int createAnonymous(int folderFd)
{
    if (!procFdLinks())
        return -1;
    return openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
}

// Gives the anonymous file `fd` the name; never replaces anything. 0 or the errno.
int linkAnonymous(int fd, int folderFd, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// The file a copy writes into until it takes its name.
struct PartialFile {
    int folderFd = -1;
    int fd = -1;
    // A file without a name, where the file system has them; else a hidden file named `name`.
    bool anonymous = false;
    std::string name;

    // Deletes a hidden partial file; an anonymous one goes by itself once it is closed.
    void drop() const
    {
        if (!anonymous)
            unlinkat(folderFd, name.c_str(), 0);
    }
};

// A copy that must not replace anything is written into a file without a name where the file
// system has them: nothing half-written is ever seen in the folder, not even after a crash, and
// taking the name is one link that fails when the name is taken. False, errno set, when no file
// can be made.
bool createOutput(const CopyRequest& request, PartialFile& out)
{
    out.folderFd = request.folder->fd();
    out.fd = request.rule == MoveRule::KeepExisting ? createAnonymous(out.folderFd) : -1;
    out.anonymous = out.fd >= 0;
    if (!out.anonymous)
        out.fd = createPartial(out.folderFd, out.name);
    return out.fd >= 0;
}

// Moves the source's bytes into `out` a chunk at a time, counting them in `copied` (and in the
// job's count for its waiter). Nothing when the source was read to its end; else the result of
// a copy that stopped: cancelled, or a read or a write that failed.
std::optional<CopyResult> copyBytes(const CopyRequest& request, JobState& state, int out, int64_t& copied)
{
    const bool seamActive =
        seams::copySeam().sourceMsPerMiB > 0 || seams::copySeam().afterRead || seams::copySeam().failReadAfter >= 0;
    std::vector<char> buffer;
    bool useCopyRange = !seamActive;
    for (;;) {
        if (state.cancel.load())
            return CopyResult{CopyStatus::Cancelled, 0, copied};
        ssize_t moved = -1;
        if (useCopyRange) {
            // In the kernel, as cp does it: no trip of the bytes through this process.
            loff_t inOffset = copied;
            moved = copy_file_range(request.source->fd(), &inOffset, out, nullptr, kChunkBytes, 0);
            if (moved < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) {
                useCopyRange = false;
                continue;
            }
            if (moved < 0 && errno != EINTR) {
                // Which side failed: a read of the source tells.
                const int error = errno;
                char probe;
                const bool readable = pread(request.source->fd(), &probe, 1, copied) >= 0;
                return CopyResult{readable ? CopyStatus::WriteFailed : CopyStatus::ReadFailed, error, copied};
            }
        } else {
            if (buffer.empty())
                buffer.resize(kChunkBytes);
            moved = readChunk(request.source->fd(), buffer.data(), buffer.size(), copied);
            if (moved < 0 && errno != EINTR)
                return CopyResult{CopyStatus::ReadFailed, errno, copied};
            if (moved > 0 && !writeAll(out, buffer.data(), static_cast<size_t>(moved)))
                return CopyResult{CopyStatus::WriteFailed, errno, copied};
        }
        if (moved == 0)
            return std::nullopt;
        if (moved > 0) {
            copied += moved;
            state.copied.store(copied, std::memory_order_relaxed);
            // The end of the copy wakes the waiter anyway.
            if (copied < request.source->length() && state.wantsProgress.load(std::memory_order_relaxed))
                wakeWaitersFromAnyThread();
        }
    }
}

// Gives the written file the request's name, never replacing anything when the rule keeps what
// is there; 0 or the errno.
int takeName(const CopyRequest& request, const PartialFile& out)
{
    if (out.anonymous) {
        int error = linkAnonymous(out.fd, out.folderFd, request.name);
        if (close(out.fd) != 0 && error == 0) {
            // The bytes may not all have arrived: the name goes again.
            error = errno;
            unlinkat(out.folderFd, request.name.c_str(), 0);
        }
        return error;
    }
    if (request.rule == MoveRule::KeepExisting)
        return moveWithoutReplacing(out.folderFd, out.name, request.name);
    if (renameat(out.folderFd, out.name.c_str(), out.folderFd, request.name.c_str()) != 0)
        return errno;
    return 0;
}

// Only begins the write-out of the placed file; what fails is reported by the flush that makes
// sure.
void startWriteback(int placedFd)
{
    const int forWriteback = dup(placedFd);
    if (forWriteback >= 0)
        Worker::writeback().post([forWriteback] {
            sync_file_range(forWriteback, 0, 0, SYNC_FILE_RANGE_WRITE);
            close(forWriteback);
        });
}

// The written copy, whole, takes its name, unless a cancel or a discard came first; the file is
// deleted when it does not.
CopyResult placeCopy(const CopyRequest& request, JobState& state, const PartialFile& out, int64_t copied)
{
    // Kept open past the close below for a discard after the copy has taken its name.
    const int kept = dup(out.fd);
    // An anonymous file is linked while it is open; it closes after.
    if (!out.anonymous && close(out.fd) != 0) {
        const int error = errno;
        if (kept >= 0)
            close(kept);
        out.drop();
        return {CopyStatus::WriteFailed, error, copied};
    }
    std::unique_lock<std::mutex> placing(state.placing);
    if (state.cancel.load() || state.discarded) {
        if (out.anonymous)
            close(out.fd);
        if (kept >= 0)
            close(kept);
        out.drop();
        return {CopyStatus::Cancelled, 0, copied};
    }

    const int error = takeName(request, out);
    if (error == 0 && kept >= 0)
        state.placedFd = kept;
    else if (kept >= 0)
        close(kept);
    placing.unlock();
    if (error == 0 && request.startWriteback && state.placedFd >= 0)
        startWriteback(state.placedFd);
    if (error != 0) {
        out.drop();
        if (error == EEXIST && request.rule == MoveRule::KeepExisting)
            return {CopyStatus::TargetTaken, error, copied};
        if (error == ENAMETOOLONG || error == EINVAL || error == EILSEQ)
            return {CopyStatus::NameRefused, error, copied};
        return {CopyStatus::WriteFailed, error, copied};
    }
    return {CopyStatus::Copied, 0, copied};
}

void copyOnWorker(const CopyRequest& request, JobState& state)
{
    CopyResult& result = state.result;
    PartialFile out;
    if (!createOutput(request, out)) {
        result = {CopyStatus::WriteFailed, errno, 0};
        return;
    }
    int64_t copied = 0;
    if (const std::optional<CopyResult> stopped = copyBytes(request, state, out.fd, copied)) {
        close(out.fd);
        out.drop();
        result = *stopped;
        return;
    }
    // The length measured when the source was opened is what a whole copy has.
    if (copied != request.source->length()) {
        close(out.fd);
        out.drop();
        result = {CopyStatus::SourceShort, 0, copied};
        return;
    }
    if (request.flushBeforeMove && fsync(out.fd) != 0) {
        const int error = errno;
        close(out.fd);
        out.drop();
        result = {CopyStatus::WriteFailed, error, copied};
        return;
    }
    result = placeCopy(request, state, out, copied);
}

FolderResult folderFromFd(int fd, std::string path)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return {nullptr, FolderOutcome::Failed, error};
    }
    return {std::make_shared<OpenFolder>(fd, std::move(path), static_cast<uint64_t>(st.st_dev),
                                         static_cast<uint64_t>(st.st_ino)),
            FolderOutcome::Opened, 0};
}

SourceResult sourceFromFd(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return {nullptr, SourceOutcome::Unreadable, error};
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return {nullptr, SourceOutcome::NotAFile, 0};
    }
    // Opened without blocking so that a FIFO could not hold us; reads of a file block as usual.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return {std::make_shared<SourceFile>(fd, static_cast<int64_t>(st.st_size), wholeSeconds(st.st_mtim)),
            SourceOutcome::Opened, 0};
}

SourceResult sourceOpenFailed(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return {nullptr, SourceOutcome::Missing, error};
    case EXDEV:
    case ELOOP: return {nullptr, SourceOutcome::Outside, error};
    case ENXIO:
    case ENODEV:
    case EISDIR: return {nullptr, SourceOutcome::NotAFile, error};
    default: return {nullptr, SourceOutcome::Unreadable, error};
    }
}

constexpr int kSourceFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The same as openat2 with RESOLVE_BENEATH for kernels without it: no link is followed at all.
int openBeneathWithoutLinks(int rootFd, const std::string& relativePath)
{
    int folder = dup(rootFd);
    size_t from = 0;
    for (;;) {
        const size_t slash = relativePath.find('/', from);
        const std::string part =
            relativePath.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part.empty() || part == "." || part == "..") {
            close(folder);
            errno = EXDEV;
            return -1;
        }
        const bool last = slash == std::string::npos;
        const int next = openat(folder, part.c_str(),
                                last ? kSourceFlags | O_NOFOLLOW : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        close(folder);
        if (next < 0) {
            errno = error == ENOTDIR && !last ? ELOOP : error;
            return -1;
        }
        if (last)
            return next;
        folder = next;
        from = slash + 1;
    }
}

std::string utf8FromUtf16(const std::u16string& text)
{
    std::string out(text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, reinterpret_cast<const UChar*>(text.data()),
                static_cast<int32_t>(text.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

std::u16string utf16FromUtf8(const std::string& text)
{
    std::u16string out(text.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

} // namespace

OpenFolder::OpenFolder(int fd, std::string path, uint64_t device, uint64_t inode)
    : m_fd(fd), m_path(std::move(path)), m_device(device), m_inode(inode)
{
}

OpenFolder::~OpenFolder() { close(m_fd); }

SourceFile::SourceFile(int fd, int64_t length, int64_t modificationSeconds)
    : m_fd(fd), m_length(length), m_modificationSeconds(modificationSeconds)
{
    struct stat st;
    if (fstat(fd, &st) == 0) {
        m_device = static_cast<uint64_t>(st.st_dev);
        m_inode = static_cast<uint64_t>(st.st_ino);
    }
}

SourceFile::~SourceFile()
{
    // Closing a file on some devices waits for the device (a FUSE file system is asked to flush
    // it), behind the copy's reads on one that serves a request at a time: not on the window's
    // thread.
    QCoreApplication* application = QCoreApplication::instance();
    if (!Worker::onWorker() && application && QThread::currentThread() == application->thread()) {
        const int fd = m_fd;
        Worker::lookups().post([fd, hook = seams::copySeam().beforeLookup] {
            if (hook)
                hook();
            close(fd);
        });
        return;
    }
    noteLookup();
    close(m_fd);
}

static FolderResult openFolderHere(const std::string& absolutePath)
{
    noteLookup();
    const int fd = open(absolutePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {nullptr, errno == ENOTDIR ? FolderOutcome::NotAFolder : FolderOutcome::Failed, errno};
    return folderFromFd(fd, absolutePath);
}

static FolderResult openSubfolderHere(const OpenFolderRef& parent, const std::string& name, bool create)
{
    noteLookup();
    if (!parent || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return {nullptr, FolderOutcome::Failed, EINVAL};
    const std::string path = parent->path() == "/" ? "/" + name : parent->path() + "/" + name;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = openat(parent->fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            return folderFromFd(fd, path);
        if (errno == ENOTDIR || errno == ELOOP)
            return {nullptr, FolderOutcome::NotAFolder, errno};
        if (errno != ENOENT || !create || attempt > 0)
            return {nullptr, FolderOutcome::Failed, errno};
        // A folder someone else made in the meantime is as good as ours.
        if (mkdirat(parent->fd(), name.c_str(), 0777) != 0 && errno != EEXIST)
            return {nullptr, FolderOutcome::Failed, errno};
    }
    return {nullptr, FolderOutcome::Failed, ENOENT};
}

static ItemStatus itemStatusHere(const OpenFolderRef& folder, const std::string& name)
{
    noteLookup();
    ItemStatus status;
    struct stat st;
    if (!folder || fstatat(folder->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        status.error = folder && errno != ENOENT ? errno : 0;
        return status;
    }
    status.modificationSeconds = wholeSeconds(st.st_mtim);
    if (S_ISREG(st.st_mode))
        status.kind = ItemKind::File;
    else if (S_ISDIR(st.st_mode))
        status.kind = ItemKind::Folder;
    else if (S_ISLNK(st.st_mode))
        status.kind = ItemKind::Link;
    else
        status.kind = ItemKind::Other;
    return status;
}

static std::vector<std::string> folderEntriesHere(const OpenFolderRef& folder)
{
    noteLookup();
    std::vector<std::string> names;
    if (!folder)
        return names;
    const int fd = openat(folder->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return names;
    }
    return files::readAndCloseEntries(dir);
}

static NameComparison probeNameComparisonHere(const OpenFolderRef& folder)
{
    noteLookup();
    NameComparison how;
    if (!folder)
        return how;
    // The drives formatted for other systems say so in their type, and compare names without
    // letter case (and, to be safe, without the normal form) whether or not a probe could be made.
    struct statfs fileSystem;
    if (fstatfs(folder->fd(), &fileSystem) == 0) {
        switch (static_cast<unsigned long>(fileSystem.f_type)) {
        case 0x4d44:     // FAT
        case 0x2011BAB0: // exFAT
        case 0x5346544e: // NTFS
        case 0x7366746e: // NTFS (ntfs3)
        case 0x482b:     // HFS+
            return {true, true};
        default: break;
        }
    }
    // Upper-case letters and a composed "é" (U+00E9); looked up in lower case, and decomposed.
    const std::string probe = ".Melodrift-Probe-\xC3\xA9-" + std::to_string(getpid());
    const std::string lower = ".melodrift-probe-\xC3\xA9-" + std::to_string(getpid());
    const std::string decomposed = ".Melodrift-Probe-e\xCC\x81-" + std::to_string(getpid());
    const int fd = openat(folder->fd(), probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return how;
    close(fd);
    struct stat st;
    how.ignoresCase = fstatat(folder->fd(), lower.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    how.normalises = fstatat(folder->fd(), decomposed.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    unlinkat(folder->fd(), probe.c_str(), 0);
    return how;
}

std::string nameKey(const std::string& name, NameComparison how)
{
    if (!how.ignoresCase && !how.normalises)
        return name;
    std::u16string text = utf16FromUtf8(name);
    UErrorCode status = U_ZERO_ERROR;
    if (how.normalises) {
        const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
        std::u16string composed(text.size() * 3 + 1, u'\0');
        const int32_t length =
            unorm2_normalize(nfc, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                             reinterpret_cast<UChar*>(composed.data()), static_cast<int32_t>(composed.size()), &status);
        if (U_SUCCESS(status)) {
            composed.resize(static_cast<size_t>(length));
            text = composed;
        }
    }
    if (how.ignoresCase) {
        status = U_ZERO_ERROR;
        std::u16string folded(text.size() * 3 + 1, u'\0');
        const int32_t length =
            u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                          reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                          U_FOLD_CASE_DEFAULT, &status);
        if (U_SUCCESS(status)) {
            folded.resize(static_cast<size_t>(length));
            text = folded;
        }
    }
    return utf8FromUtf16(text);
}

static SourceResult openSourceBeneathHere(const OpenFolderRef& root, const std::string& relativePath);

static SourceResult openSourceBeneathHere(const std::string& rootPath, const std::string& relativePath)
{
    const int root = open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return sourceOpenFailed(errno == ENOTDIR ? ENOENT : errno);
    const OpenFolderRef folder = std::make_shared<OpenFolder>(root, rootPath, 0, 0);
    return openSourceBeneathHere(folder, relativePath);
}

static SourceResult openSourceBeneathHere(const OpenFolderRef& root, const std::string& relativePath)
{
    noteLookup();
    if (!root)
        return sourceOpenFailed(ENOENT);
    open_how how{};
    how.flags = kSourceFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = syscall(SYS_openat2, root->fd(), relativePath.c_str(), &how, sizeof how);
    if (fd < 0 && errno == ENOSYS)
        fd = openBeneathWithoutLinks(root->fd(), relativePath);
    if (fd < 0)
        return sourceOpenFailed(errno);
    return sourceFromFd(static_cast<int>(fd));
}

static SourceResult openSourceHere(const std::string& absolutePath)
{
    noteLookup();
    const int fd = open(absolutePath.c_str(), kSourceFlags);
    if (fd < 0)
        return sourceOpenFailed(errno);
    return sourceFromFd(fd);
}

FolderResult openFolder(const std::string& absolutePath)
{
    return offTheEventLoop([absolutePath] { return openFolderHere(absolutePath); },
                           FolderResult{nullptr, FolderOutcome::Failed, ECANCELED});
}

FolderResult openSubfolder(const OpenFolderRef& parent, const std::string& name, bool create)
{
    return offTheEventLoop([parent, name, create] { return openSubfolderHere(parent, name, create); },
                           FolderResult{nullptr, FolderOutcome::Failed, ECANCELED});
}

ItemStatus itemStatus(const OpenFolderRef& folder, const std::string& name)
{
    ItemStatus stopped;
    stopped.error = ECANCELED;
    return offTheEventLoop([folder, name] { return itemStatusHere(folder, name); }, stopped);
}

std::vector<std::string> folderEntries(const OpenFolderRef& folder)
{
    return offTheEventLoop([folder] { return folderEntriesHere(folder); }, std::vector<std::string>());
}

NameComparison probeNameComparison(const OpenFolderRef& folder)
{
    return offTheEventLoop([folder] { return probeNameComparisonHere(folder); }, NameComparison());
}

SourceResult openSourceBeneath(const std::string& rootPath, const std::string& relativePath)
{
    return offTheEventLoop([rootPath, relativePath] { return openSourceBeneathHere(rootPath, relativePath); },
                           SourceResult{nullptr, SourceOutcome::Unreadable, ECANCELED});
}

SourceResult openSourceBeneath(const OpenFolderRef& root, const std::string& relativePath)
{
    return offTheEventLoop([root, relativePath] { return openSourceBeneathHere(root, relativePath); },
                           SourceResult{nullptr, SourceOutcome::Unreadable, ECANCELED});
}

SourceResult openSource(const std::string& absolutePath)
{
    return offTheEventLoop([absolutePath] { return openSourceHere(absolutePath); },
                           SourceResult{nullptr, SourceOutcome::Unreadable, ECANCELED});
}

CopyJob::CopyJob() : m_state(std::make_shared<State>()) {}

CopyJobRef CopyJob::start(const CopyRequest& request)
{
    auto job = std::shared_ptr<CopyJob>(new CopyJob);
    if (!request.source || !request.folder || request.name.empty()) {
        job->m_state->result = {CopyStatus::WriteFailed, EINVAL, 0};
        job->m_state->finished.store(true);
        return job;
    }
    job->m_state->folder = request.folder;
    job->m_state->name = request.name;
    post(job->m_state, [request](JobState& state) { copyOnWorker(request, state); });
    return job;
}

bool CopyJob::finished() const { return m_state->finished.load(std::memory_order_acquire); }

void CopyJob::cancel() { m_state->cancel.store(true); }

void CopyJob::discard()
{
    State& state = *m_state;
    state.cancel.store(true);
    std::lock_guard<std::mutex> placing(state.placing);
    state.discarded = true;
    if (state.placedFd < 0)
        return;
    // Only the file this copy wrote goes, never one that took the name since.
    struct stat named;
    struct stat written;
    if (fstatat(state.folder->fd(), state.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        fstat(state.placedFd, &written) == 0 && named.st_dev == written.st_dev && named.st_ino == written.st_ino)
        unlinkat(state.folder->fd(), state.name.c_str(), 0);
    close(state.placedFd);
    state.placedFd = -1;
}

CopyResult CopyJob::wait(const std::function<bool(int64_t copied)>& onProgress)
{
    waitForJob(m_state, onProgress);
    if (!finished())
        return {CopyStatus::Cancelled, 0, m_state->copied.load()};
    {
        std::lock_guard<std::mutex> placing(m_state->placing);
        if (m_state->discarded)
            return {CopyStatus::Cancelled, 0, m_state->result.bytesCopied};
    }
    return m_state->result;
}

CopyResult copyFile(const CopyRequest& request, const std::function<bool(int64_t copied)>& onProgress)
{
    return CopyJob::start(request)->wait(onProgress);
}

int flushFileSystem(const OpenFolderRef& folder)
{
    if (!folder)
        return EINVAL;
    if (const int fault = seams::flushFaultSeam(); fault != 0)
        return fault;
    auto state = std::make_shared<JobState>();
    post(state, [folder](JobState& job) { job.result.error = syncfs(folder->fd()) == 0 ? 0 : errno; });
    waitForJob(state, {});
    return state->finished.load(std::memory_order_acquire) ? state->result.error : 0;
}

} // namespace platform
