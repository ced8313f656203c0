#include "OutputFile.h"

#include "FileLock.h"
#include "FileOfItsOwn.h"
#include "LegacyText.h"
#include "OpenExistingOrNew.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string describe(mode_t mode)
{
    if (S_ISLNK(mode)) return "is a symbolic link, not a regular file";
    if (S_ISDIR(mode)) return "is a directory, not a regular file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

// The flags (chattr) of the file at `file` that keep it from being changed (+i) or emptied
// (+a); 0 where it has none, or they cannot be read.
int flagsOf(const fs::path& file)
{
    int flags = 0;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const bool known = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
    return known ? flags & (FS_IMMUTABLE_FL | FS_APPEND_FL) : 0;
}

// The reason an open failed, told from what stands at the name where that says more
// than the error number (O_NOFOLLOW reports a link as ELOOP, a pipe without reader as
// ENXIO, the file's flags as EPERM).
std::string openFailure(const fs::path& file, int code)
{
    struct stat st {};
    if (code != ENOENT && ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return describe(st.st_mode);
    if (code == EPERM && (flagsOf(file) & FS_IMMUTABLE_FL) != 0)
        return "it is immutable (chattr +i), so it cannot be changed";
    return std::strerror(code);
}

[[noreturn]] void fail(const fs::path& file, int code, const std::string& reason)
{
    throw OutputFile::Error(file, code, reason);
}

// Opens `file` for writing with `flags` added: never through a link, never waiting on a
// pipe or a device, only a regular file kept open; `st` takes its state.
int openRegular(const fs::path& file, int flags, struct stat& st)
{
    // Opened for reading too where the user may read the file: the writers' shared lock on
    // it needs that (see FileLock::tryHold), and the copy of a file given a file of its own
    // is read through it.
    // A file that stands there is opened as it is, never with O_CREAT (see
    // openExistingOrNew): a host with fs.protected_regular set refuses nothing its mode allows.
    constexpr int common = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = openExistingOrNew(file, O_RDWR | common | flags, 0666);
    if (fd < 0 && errno == EACCES) fd = openExistingOrNew(file, O_WRONLY | common | flags, 0666);
    if (fd < 0) {
        const int code = errno;
        fail(file, code, openFailure(file, code));
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = errno;
        ::close(fd);
        fail(file, S_ISREG(st.st_mode) ? code : EINVAL, S_ISREG(st.st_mode) ? std::strerror(code) : describe(st.st_mode));
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int code = errno;
        ::close(fd);
        fail(file, code, std::strerror(code));
    }
    return fd;
}

// The same for a file with this one name: another name of the file may be anywhere the
// user can write, and writing here would change that file too.
int openRegular(const fs::path& file, int flags)
{
    struct stat st {};
    const int fd = openRegular(file, flags, st);
    if (st.st_nlink > 1) {
        ::close(fd);
        fail(file, EMLINK, "has more than one name (a hard link): not written into");
    }
    return fd;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the file `st` describes is the one that stands at `file`.
bool standsAt(const fs::path& file, const struct stat& st)
{
    struct stat now {};
    return ::lstat(file.c_str(), &now) == 0 && sameFile(now, st);
}

// Whether /proc shows this process's PID namespace (a /proc of another namespace would
// answer for other processes under the same ids).
bool procIsOurs()
{
    char self[32] = {};
    const ssize_t n = ::readlink("/proc/self", self, sizeof self - 1);
    return n > 0 && std::string_view(self, static_cast<std::size_t>(n)) == std::to_string(::getpid());
}

// The start time of the process `pid` (in clock ticks after boot), which tells it apart
// from a later process given the same id; nullopt when it cannot be read (no such
// process, one this user may not see, a /proc of another namespace).
std::optional<unsigned long long> processStart(long pid)
{
    if (!procIsOurs()) return std::nullopt;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    const std::string_view stat(buffer, static_cast<std::size_t>(n));
    // The name in parentheses may hold blanks and parentheses: the fields follow the last
    // ")", the state first (field 3), the start time twentieth (field 22).
    std::size_t at = stat.rfind(')');
    if (at == std::string_view::npos) return std::nullopt;
    for (int field = 2; field < 22 && at != std::string_view::npos; ++field) at = stat.find(' ', at + 1);
    if (at == std::string_view::npos) return std::nullopt;
    unsigned long long start = 0;
    const auto [end, error] = std::from_chars(stat.data() + at + 1, stat.data() + stat.size(), start);
    if (error != std::errc() || (end != stat.data() + stat.size() && *end != ' ')) return std::nullopt;
    return start;
}

// Where a writer runs: the boot of its machine (the kernel's boot id, 32 hex digits: it
// differs between machines sharing a folder and between two boots of one machine) and
// its PID namespace (the inode of /proc/self/ns/pid). Process ids and start times mean
// something only within the same boot and namespace. Empty or 0 when they cannot be
// read.
struct Place {
    std::string boot;
    unsigned long long pidNamespace = 0;
    bool known() const { return boot.size() == 32 && pidNamespace != 0; }
};

Place here()
{
    Place place;
    if (const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC); fd >= 0) {
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        for (ssize_t i = 0; i < n; ++i)
            if (std::isxdigit(static_cast<unsigned char>(buffer[i])))
                place.boot += static_cast<char>(std::tolower(static_cast<unsigned char>(buffer[i])));
        if (place.boot.size() != 32) place.boot.clear();
    }
    struct stat ns {};
    if (::stat("/proc/self/ns/pid", &ns) == 0) place.pidNamespace = static_cast<unsigned long long>(ns.st_ino);
    return place;
}

// A name no other writer uses, beside `file` and hidden, that names its writer:
// ".<name>.<boot>-<pid namespace>-<pid>-<start>-<n>.tmp" (0 for what cannot be read).
fs::path temporaryName(const fs::path& file, unsigned attempt)
{
    static std::atomic<unsigned long> counter{0};
    const auto ticks = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const Place place = here();
    const long pid = static_cast<long>(::getpid());
    char suffix[160];
    std::snprintf(suffix, sizeof suffix, ".%s-%llu-%ld-%llu-%lx%lx%x.tmp",
                  place.boot.empty() ? "0" : place.boot.c_str(), place.pidNamespace, pid,
                  processStart(pid).value_or(0), counter++, ticks & 0xffffff, attempt);
    return file.parent_path() / ("." + file.filename().string() + suffix);
}

// The writer a temporary's name gives: ".<name>.<boot>-<pid namespace>-<pid>-<start>-<n>.tmp"
// (see temporaryName()); nullopt for any other name, such as the earlier
// ".<name>.<pid>-<start>-<n>.tmp", which does not say where its writer ran.
struct TemporaryWriter {
    std::string_view boot;
    unsigned long long pidNamespace = 0;
    long pid = 0;
    unsigned long long start = 0;
};

std::optional<TemporaryWriter> writerOf(std::string_view name, const fs::path& file)
{
    const std::string prefix = "." + file.filename().string() + ".";
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix
        || name.substr(name.size() - suffix.size()) != suffix)
        return std::nullopt;
    std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t bootEnd = rest.find('-');
    if (bootEnd == std::string_view::npos) return std::nullopt;
    TemporaryWriter writer;
    writer.boot = rest.substr(0, bootEnd);
    rest.remove_prefix(bootEnd + 1);
    auto number = [&rest](auto& value) {
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (error != std::errc() || end == rest.data() + rest.size() || *end != '-') return false;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
        return true;
    };
    // An id beyond pid_t would wrap to another (-1 names every process).
    if (!number(writer.pidNamespace) || !number(writer.pid) || !number(writer.start) || writer.pid <= 0
        || writer.pid > std::numeric_limits<pid_t>::max() || rest.empty()
        || rest.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return std::nullopt;
    return writer;
}

// Whether `writer` is known to have ended: of this boot and PID namespace, and its process
// is gone (kill() answers ESRCH; EPERM is a process of another user, running), or its id
// has been taken since by a process started at another time. Another machine's, another
// boot's or another namespace's writer is never known to have ended: it cannot be seen
// from here.
bool ended(const TemporaryWriter& writer, const Place& place)
{
    if (!place.known() || writer.boot != place.boot || writer.pidNamespace != place.pidNamespace) return false;
    if (::kill(static_cast<pid_t>(writer.pid), 0) != 0) return errno == ESRCH;
    // A process has the id: the writer, unless its start time says it is a later one.
    const auto running = processStart(writer.pid);
    return writer.start != 0 && running && *running != writer.start;
}

// Whether `name` is a temporary written aside for `file` by a writer known to have ended.
bool abandoned(std::string_view name, const fs::path& file, const Place& place)
{
    const auto writer = writerOf(name, file);
    return writer && ended(*writer, place);
}

using Entries = std::vector<std::pair<std::string, ino_t>>;
using Temporaries = std::vector<std::pair<fs::path, struct stat>>;

// The entries of the folder of `file` (its name and inode number), read once.
Entries entries(const fs::path& file)
{
    Entries found;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    while (const dirent* e = ::readdir(dir)) found.emplace_back(e->d_name, e->d_ino);
    ::closedir(dir);
    return found;
}

// The temporaries written aside for `file` whose writer no longer runs, with their
// state, among the entries of its folder.
Temporaries abandonedTemporaries(const fs::path& file, const Entries& names)
{
    Temporaries found;
    const Place place = here();
    for (const auto& [name, inode] : names) {
        if (!abandoned(name, file, place)) continue;
        const fs::path path = file.parent_path() / name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.emplace_back(path, st);
    }
    return found;
}

// The other names in the folder of `file` of the abandoned temporary `st` (at `temporary`),
// besides the abandoned temporaries themselves: the files put in place through it
// (commitNew). Its names in other folders (a hard-link backup's) are not among them. The
// folder's entries carry their inode numbers: only those that match are looked at.
std::vector<fs::path> namesInFolder(const fs::path& file, const fs::path& temporary, const struct stat& st,
                                    const Entries& names, const Temporaries& temporaries)
{
    std::vector<fs::path> found;
    if (st.st_nlink <= 1) return found;
    for (const auto& [name, inode] : names) {
        if (inode != st.st_ino) continue;
        const fs::path path = file.parent_path() / name;
        if (path == temporary
            || std::any_of(temporaries.begin(), temporaries.end(), [&path](const auto& t) { return t.first == path; }))
            continue;
        struct stat other {};
        if (::lstat(path.c_str(), &other) == 0 && sameFile(other, st)) found.push_back(path);
    }
    return found;
}

// The failure to put the temporary in place as `name` (a rename or a link that answered
// `code`): when it is the temporary that is gone (another program removed it), that is
// said of the temporary, never of the name it was to take.
OutputFile::Error placingFailure(const fs::path& temporary, const fs::path& name, int code)
{
    struct stat st {};
    if (code == ENOENT && ::lstat(temporary.c_str(), &st) != 0 && errno == ENOENT)
        return OutputFile::Error(temporary, ENOENT,
                                 "the file written aside for " + name.string()
                                     + " was removed by another program before it was put in place");
    return OutputFile::Error(name, code, std::strerror(code));
}

// Closes a descriptor as it goes (when not -1).
struct Closer {
    explicit Closer(int descriptor) : fd(descriptor) {}
    int fd;
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;
    ~Closer()
    {
        if (fd >= 0) ::close(fd);
    }
};

// Releases the writers' lock taken on `fd` (when not -1) as it goes.
struct Unlock {
    explicit Unlock(int descriptor) : fd(descriptor) {}
    int fd;
    Unlock(const Unlock&) = delete;
    Unlock& operator=(const Unlock&) = delete;
    ~Unlock()
    {
        if (fd >= 0) FileLock::release(fd);
    }
};

// What a step that was given up would have written: its first line (the files written in
// place are Windows-1252 text), how many more lines, and its size.
std::string bytesNotWritten(std::string_view bytes)
{
    constexpr std::size_t shown = 60;
    std::string_view whole = bytes;
    while (!whole.empty() && (whole.back() == '\r' || whole.back() == '\n')) whole.remove_suffix(1);
    const std::string_view line = whole.substr(0, whole.find_first_of("\r\n"));
    std::string text = LegacyText::decodeWindows1252(line.substr(0, shown));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    const auto more = static_cast<std::size_t>(std::count(whole.begin(), whole.end(), '\n'));
    std::string said = "not written: \"" + text + (line.size() > shown ? "...\"" : "\"");
    if (more > 0) said += " and " + std::to_string(more) + (more == 1 ? " more line" : " more lines");
    return said + " (" + std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte)" : " bytes)");
}

// A hidden temporary of a file, as a waiting writer sees it in the file's folder: its size
// now, and its size when the wait first saw it (0 for one that appeared after a look, at
// that look), and when.
struct Temporary {
    ino_t inode;
    off_t size;
    std::string name;
    off_t firstSize = 0;
    std::chrono::steady_clock::time_point firstSeen{};
    bool operator<(const Temporary& other) const { return inode < other.inode; }
};

// The temporaries of `file` in its folder (by inode number): a file being given a file of
// its own is copied into one of them (see openOwn).
std::vector<Temporary> copiesAside(const fs::path& file)
{
    std::vector<Temporary> found;
    const std::string prefix = "." + file.filename().string() + ".";
    for (const auto& [name, inode] : entries(file)) {
        if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
        struct stat st {};
        if (::lstat((file.parent_path() / name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            found.push_back({st.st_ino, st.st_size, name});
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Why the temporary `t` of `file`, grown since the last look, cannot be a copy of the file
// made aside by one of the programs' writers, which `holder` holds. A copy is no larger
// than the file, and grows at OutputFile::kCopyPace at least: by `grown` bytes over `over`
// since the wait first saw it, unless it has reached the file's size (a whole copy, not
// yet put in place). "" when it can be one.
std::string noCopy(const Temporary& t, const fs::path& file, off_t fileSize, off_t grown,
                   std::chrono::steady_clock::duration over, const std::optional<FileLock::Holder>& holder)
{
    if (!holder || holder->kind != FileLock::Kind::Exclusive || !holder->writers)
        return "no writer of the programs holds the file's lock to copy it";
    const auto writer = writerOf(t.name, file);
    if (!writer) return "its name is none a writer of the programs gives";
    if (ended(*writer, here())) return "its writer has ended";
    if (t.size > fileSize) return "it is larger than the file";
    const double copied = std::chrono::duration<double>(over).count() * static_cast<double>(OutputFile::kCopyPace);
    if (t.size < fileSize && static_cast<double>(grown) < copied)
        return "it grows slower than a copy (" + std::to_string(OutputFile::kCopyPace >> 20) + " MiB a second)";
    return {};
}

std::string secondsText(std::chrono::steady_clock::duration d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::chrono::duration<double>(d).count());
    return text;
}

// The size of the file open as `fd`, or of the regular file at `file`: what a write begins
// on (0 when there is none).
std::uintmax_t sizeOf(int fd)
{
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

std::uintmax_t sizeAt(const fs::path& file)
{
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

// Refuses a name where something other than a regular file stands.
void requireRegularOrNothing(const fs::path& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) fail(file, EINVAL, describe(st.st_mode));
        return;
    }
    const int code = errno;
    if (code != ENOENT) fail(file, code, std::strerror(code));
}

// Why the file at `file` (`st`), which has other names, is not given a file of its own by
// this user (`bar`), and whose run writes it again.
std::string noFileOfItsOwn(const fs::path& file, const struct stat& st, const FileOfItsOwn::Bar& bar)
{
    const std::string said = "it has another name (a hard link, such as a backup's copy of it), which writing into it "
                             "would change too, and ";
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    struct stat dir {};
    if (!bar.sticky.empty() && ::stat(folder.c_str(), &dir) == 0)
        return said + "this user may not give its name a file of its own in the sticky folder " + folder.string()
               + ", where only the file's owner or the folder's may rename over it: a run of its owner, "
               + FileOfItsOwn::userName(st.st_uid)
               + (dir.st_uid != st.st_uid ? ", or of the folder's, " + FileOfItsOwn::userName(dir.st_uid) + "," : "")
               + " writes it again, as does any run once the other name is removed";
    return said + "a new file of this user's at its name could not keep all it gives (" + bar.said()
           + "): it is written again once the other name is removed";
}

} // namespace

// The wait of one write (a line, an emptying, a run's two logs made ready together): its
// bound is set when the write begins, from the file it began on (the largest of files
// written together), and holds for everything the write waits for, the lock on whatever
// file stands at the name meanwhile, another writer's copy aside, the exclusive lock after
// a shared one. Past kOwnFileWait after the write began, it waits on only while a copy of
// the file made aside visibly goes on (see OutputFile::kCopyPace), and never past
// longestWait() of the file it began on: a larger file given the name meanwhile never
// lengthens it. Then the write is given up with a message that says what was seen last.
struct OutputFile::Wait {
    using Clock = std::chrono::steady_clock;

    // `size`: the size of the file the write begins on.
    explicit Wait(std::uintmax_t size) : longest(begin + longestWait(size)) {}

    Clock::time_point begin = Clock::now();
    // The longest wait, and the time of the next look at the copies aside (the end of the
    // wait unless a copy grows by then).
    Clock::time_point longest;
    Clock::time_point stall = begin + kOwnFileWait;
    // The temporaries of the file last waited for, as the last look saw them, and when.
    fs::path watched;
    std::vector<Temporary> copies;
    Clock::time_point lastLook{};
    bool copyGrew = false; // a copy grew at some look
    bool grewLast = false; // at the last look
    std::string notACopy;  // the last temporary that grew and was no copy, and why
    unsigned long moves = 0; // times the name was found given another file

    // The name was found given another file: the write looks at it again, within the bound.
    void moved() { ++moves; }
    // Gives the write up once its bound has passed (what `fd`, when not -1, shows of the
    // lock `kind` on `file` is told).
    void check(int fd, FileLock::Kind kind, const fs::path& file, const NotDone& notDone) const
    {
        if (Clock::now() >= stall) giveUp(fd, kind, file, false, notDone);
    }
    bool hold(int fd, FileLock::Kind kind, const fs::path& file, const NotDone& notDone);
    // The temporaries of `file` looked at again, at `now`, while `holder` holds its lock.
    void look(const fs::path& file, off_t size, const std::optional<FileLock::Holder>& holder, Clock::time_point now);
    // `held`: the lock was found held at the end of the wait, by a holder that may have let
    // go of it since.
    [[noreturn]] void giveUp(int fd, FileLock::Kind kind, const fs::path& file, bool held, const NotDone& notDone) const;
};

// Takes the writers' lock `kind` on `fd`, the file written at `file`; false, not taken,
// when the file no longer stands at its name (the caller looks at the name again). One of
// the programs' own writers holds it exclusively only while it copies the file aside,
// giving its name a file of its own.
bool OutputFile::Wait::hold(int fd, FileLock::Kind kind, const fs::path& file, const NotDone& notDone)
{
    using namespace std::chrono_literals;
    const auto take = [&] {
        try {
            return FileLock::tryHold(fd, kind, file);
        } catch (const std::system_error& e) {
            fail(file, e.code().value(), e.what());
        }
    };
    if (take()) return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        fail(file, code, std::strerror(code));
    }
    if (watched != file) {
        watched = file;
        lastLook = Clock::now();
        copies = copiesAside(file);
        for (Temporary& t : copies) {
            t.firstSize = t.size;
            t.firstSeen = lastLook;
        }
    }
    std::chrono::milliseconds pause = 1ms;
    for (;;) {
        // Another file at the name is another lock to take (a copy of another file is
        // nothing to wait for).
        if (!standsAt(file, st)) {
            moved();
            return false;
        }
        const auto now = Clock::now();
        if (now >= stall) {
            const auto holder = FileLock::heldAgainst(fd, kind);
            if (!holder && now < longest) {
                stall = std::min<Clock::time_point>(now + 50ms, longest); // let go meanwhile
                continue;
            }
            struct stat current {};
            look(file, ::fstat(fd, &current) == 0 ? current.st_size : st.st_size, holder, now);
            if (grewLast && now < longest) {
                stall = std::min<Clock::time_point>(now + kOwnFileWait, longest);
                continue;
            }
            giveUp(fd, kind, file, true, notDone);
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, stall - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
        if (take()) return true;
    }
}

void OutputFile::Wait::look(const fs::path& file, off_t size, const std::optional<FileLock::Holder>& holder,
                            Clock::time_point now)
{
    auto seen = copiesAside(file);
    grewLast = false;
    for (Temporary& t : seen) {
        const auto before = std::lower_bound(copies.begin(), copies.end(), t);
        const bool known = before != copies.end() && before->inode == t.inode;
        t.firstSize = known ? before->firstSize : 0;
        t.firstSeen = known ? before->firstSeen : lastLook;
        if (t.size <= (known ? before->size : 0)) continue;
        const std::string why = noCopy(t, file, size, t.size - t.firstSize, now - t.firstSeen, holder);
        if (why.empty())
            grewLast = true;
        else
            notACopy = t.name + " beside it grew, but is no copy of it: " + why;
    }
    copies = std::move(seen);
    lastLook = now;
    copyGrew = copyGrew || grewLast;
}

void OutputFile::Wait::giveUp(int fd, FileLock::Kind kind, const fs::path& file, bool held, const NotDone& notDone) const
{
    const auto now = Clock::now();
    // What holds it, as far as this process can see.
    std::vector<std::string> seen;
    if (fd >= 0) {
        const auto holder = FileLock::heldAgainst(fd, kind);
        if (holder || held)
            seen.push_back(std::string("another program holds ")
                           + (!holder                                   ? "a lock"
                              : holder->kind == FileLock::Kind::Shared ? "a shared lock"
                                                                       : "an exclusive lock")
                           + " on it");
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink > 1) seen.emplace_back("it has another name (a hard link)");
    }
    if (moves == 1) seen.emplace_back("its name was found given another file once meanwhile");
    if (moves > 1) seen.push_back("its name was found given another file " + std::to_string(moves) + " times meanwhile");
    std::string reason;
    for (const std::string& s : seen) reason += (reason.empty() ? "" : ", and ") + s;
    if (reason.empty()) reason = "the writers' lock on it was not had in time";
    reason += ": waited " + secondsText(now - begin) + " s";
    if (copyGrew && grewLast && stall >= longest)
        reason += ", while a copy of it made aside grew, until the longest wait for a file of its size as the write "
                  "began ("
                  + secondsText(longest - begin) + " s)";
    else if (copyGrew && !grewLast)
        reason += ", while a copy of it made aside grew, until it no longer grew as a copy does";
    else if (copyGrew)
        reason += ", while a copy of it made aside grew";
    else if (!notACopy.empty())
        reason += "; " + notACopy;
    fail(file, EAGAIN, reason + "; " + notDone());
}

OutputFile::Error::Error(const fs::path& file, int code, const std::string& reason)
    : std::runtime_error("cannot write " + file.string() + ": " + reason), file_(file), code_(code), reason_(reason)
{
}

long OutputFile::Error::legacyNumber() const
{
    if (code_ == ENOENT || code_ == ENOTDIR) return 76;
    if (code_ == ENOSPC || code_ == EFBIG || code_ == EDQUOT) return 61;
    return 75;
}

OutputFile::OutputFile(fs::path file, int fd, fs::path temporary)
    : file_(std::move(file)), temporary_(std::move(temporary)), fd_(fd)
{
}

std::chrono::milliseconds OutputFile::longestWait(std::uintmax_t size)
{
    const auto copy = std::chrono::milliseconds(std::min<std::uintmax_t>(size, kCopyPace * 3600) / (kCopyPace / 1000));
    return std::min<std::chrono::milliseconds>(kOwnFileWait + copy, kLongestWait);
}

OutputFile::OutputFile(const fs::path& file, Mode mode) : file_(file)
{
    struct stat st {};
    switch (mode) {
    case Mode::Replace: {
        // One wait for the opening and the emptying, bound by the file at the name.
        Wait wait(sizeAt(file));
        fd_ = openOwn(file, O_CREAT | O_APPEND, false, [] { return std::string("not emptied"); }, wait);
        // Emptied only once it is known to be a regular file, and only while it is the
        // file with this one name.
        try {
            OutputFile* const self = this;
            emptyTogether(std::span(&self, 1), {}, wait);
        } catch (const Error&) {
            discard();
            throw;
        }
        break;
    }
    case Mode::Append:
        // Given a file of its own, when it has other names, by the first write (inPlace),
        // whose failure then names what it did not write.
        fd_ = openRegular(file, O_CREAT | O_APPEND, st);
        break;
    case Mode::CreateNew:
        fd_ = openRegular(file, O_CREAT | O_EXCL);
        break;
    }
}

OutputFile::OutputFile(const fs::path& file, Mode mode, std::string_view toWrite)
try : OutputFile(file, mode) {
} catch (const Error& e) {
    throw Error(e.file(), e.code(), e.reason() + "; " + bytesNotWritten(toWrite));
}

void OutputFile::empty()
{
    OutputFile* const self = this;
    emptyTogether(std::span(&self, 1), {});
}

namespace {

// What keeps the file open as `fd` from being emptied: "it may only be appended to (chattr
// +a)", "it is immutable (chattr +i)"; "" where nothing does. A file system without such
// flags has none.
std::string appendOnly(int fd)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return {};
    if ((flags & FS_IMMUTABLE_FL) != 0) return "it is immutable (chattr +i)";
    return (flags & FS_APPEND_FL) != 0 ? "it may only be appended to (chattr +a)" : "";
}

// Releases the writers' locks taken on the descriptors held as it goes.
struct UnlockAll {
    std::vector<int> held;
    UnlockAll() = default;
    UnlockAll(const UnlockAll&) = delete;
    UnlockAll& operator=(const UnlockAll&) = delete;
    ~UnlockAll() { release(); }
    void release()
    {
        for (const int fd : held) FileLock::release(fd);
        held.clear();
    }
};

} // namespace

// The size of the largest of files written together, which their one wait is bound by.
std::uintmax_t OutputFile::largestOf(std::span<OutputFile* const> files)
{
    std::uintmax_t size = 0;
    for (const OutputFile* f : files) size = std::max(size, sizeOf(f->fd_));
    return size;
}

void OutputFile::emptyTogether(std::span<OutputFile* const> files, std::string_view notWritten)
{
    Wait wait(largestOf(files));
    emptyTogether(files, notWritten, wait);
}

void OutputFile::emptyTogether(std::span<OutputFile* const> files, std::string_view notWritten, Wait& wait)
{
    makeReady(files, notWritten, wait, true);
}

void OutputFile::readyTogether(std::span<OutputFile* const> files)
{
    Wait wait(largestOf(files));
    makeReady(files, {}, wait, false);
}

void OutputFile::makeReady(std::span<OutputFile* const> files, std::string_view notWritten, Wait& wait, bool empty)
{
    for (const OutputFile* f : files)
        if (f->fd_ < 0 || !f->temporary_.empty()) fail(f->file_, EBADF, "the file is not open in place");
    // What is given up when `failing` cannot be made ready or emptied: none of them emptied.
    const auto notDone = [files, notWritten](const OutputFile* failing) -> NotDone {
        return [files, notWritten, failing] {
            std::string said = "not emptied";
            for (const OutputFile* f : files)
                if (f != failing) said += ", nor " + f->file_.string();
            if (files.size() > 1) said += ": each keeps what it held";
            return notWritten.empty() ? said : said + "; " + bytesNotWritten(notWritten);
        };
    };
    // Each made the one file at its name with that one name, under its lock, with the
    // locks of those before it held. One that is not is given a file of its own with
    // none of them held (a writer never waits for an exclusive lock while it holds
    // another), and all are looked at again.
    UnlockAll locks;
    for (std::size_t i = 0; i < files.size();) {
        OutputFile& f = *files[i];
        if (f.holdsItsName(wait, notDone(&f))) {
            locks.held.push_back(f.fd_);
            ++i;
            continue;
        }
        locks.release();
        wait.check(f.fd_, FileLock::Kind::Shared, f.file_, notDone(&f));
        ::close(std::exchange(f.fd_, openOwn(f.file_, O_CREAT | O_APPEND, true, notDone(&f), wait)));
        i = 0;
    }
    for (const OutputFile* f : files)
        if (const std::string flag = appendOnly(f->fd_); !flag.empty())
            fail(f->file_, EPERM, flag + ", so it cannot be emptied: " + notDone(f)());
    if (!empty) return;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::ftruncate(files[i]->fd_, 0) == 0) continue;
        const int code = errno;
        std::string said = std::strerror(code);
        if (i == 0) {
            said += "; " + notDone(files[i])();
        } else {
            // Changed after the look (made append-only meanwhile): what was emptied is said.
            said += "; not emptied, though";
            for (std::size_t j = 0; j < i; ++j) said += (j ? ", " : " ") + files[j]->file_.string();
            said += i == 1 ? " was" : " were";
            if (!notWritten.empty()) said += "; " + bytesNotWritten(notWritten);
        }
        fail(files[i]->file_, code, said);
    }
}

int OutputFile::openOwn(const fs::path& file, int flags, bool keepBytes, const NotDone& notDone, Wait& wait)
{
    for (;;) {
        struct stat st {};
        Closer fd(openRegular(file, flags, st));
        // The file must still stand at the name: another writer may have given the name a
        // file of its own since it was opened, leaving this one to the other names.
        if (st.st_nlink == 1 && standsAt(file, st)) return std::exchange(fd.fd, -1);
        if (st.st_nlink == 1) {
            wait.moved();
            wait.check(-1, FileLock::Kind::Exclusive, file, notDone);
            continue;
        }

        // Other names (a hard-link backup, or a link someone made): the writers that would
        // give the name a file of its own take turns under the writers' lock on this file,
        // and only the one holding it exclusively may take the file away from the name.
        if (!wait.hold(fd.fd, FileLock::Kind::Exclusive, file, notDone)) {
            wait.check(fd.fd, FileLock::Kind::Exclusive, file, notDone); // taken from the name meanwhile
            continue;
        }
        const Unlock unlock(fd.fd);
        struct stat locked {};
        if (::fstat(fd.fd, &locked) != 0 || locked.st_nlink == 1 || !standsAt(file, locked)) {
            // Changed meanwhile: opened again.
            if (!standsAt(file, locked)) wait.moved();
            wait.check(-1, FileLock::Kind::Exclusive, file, notDone);
            continue;
        }

        // Given a file of its own only where it keeps all the old one gives every user (see
        // FileOfItsOwn); written nowhere else.
        if (const FileOfItsOwn::Bar bar = FileOfItsOwn::bar(file, &locked, fd.fd); !bar.allButOwner())
            fail(file, EPERM, noFileOfItsOwn(file, locked, bar) + "; " + notDone());
        // What it holds goes into the file of its own: a user who may write it but not read
        // it cannot give it one.
        if (keepBytes && (::fcntl(fd.fd, F_GETFL) & O_ACCMODE) == O_WRONLY)
            fail(file, EACCES,
                 "it has another name (a hard link, such as a backup's copy of it), which writing into it would "
                 "change too, and this user may not read it to copy what it holds into a file of its own: a run of "
                 "a user who may read it writes it again, as does any run once the other name is removed; "
                     + notDone());
        OutputFile own = aside(file);
        if (keepBytes) copyTo(fd.fd, file, own.fd_);
        try {
            FileOfItsOwn::give(own.fd_, fd.fd, locked, file);
        } catch (const Error& e) {
            fail(file, e.code(), e.reason() + "; " + notDone());
        }
        // On the disk before the name shows it, then put in place: the other names keep
        // the file as it was.
        if (::fsync(own.fd_) != 0 || ::rename(own.temporary_.c_str(), file.c_str()) != 0) {
            const int code = errno;
            fail(file, code, std::string(std::strerror(code)) + "; " + notDone());
        }
        own.temporary_.clear();
        Closer ownFd(std::exchange(own.fd_, -1));
        const int status = ::fcntl(ownFd.fd, F_GETFL);
        if (status < 0 || ::fcntl(ownFd.fd, F_SETFL, status | (flags & O_APPEND)) != 0) {
            const int code = errno;
            fail(file, code, std::strerror(code));
        }
        return std::exchange(ownFd.fd, -1);
    }
}

void OutputFile::copyTo(int from, const fs::path& file, int to)
{
    // In large blocks, each handed to the disk as the next is copied, so that the copy
    // grows as fast as it reaches the disk and its last save before the rename is short:
    // the writers waiting for it see it grow all along (see hold()).
    constexpr std::size_t kBlock = 1 << 20;
    constexpr off_t kFlushed = 8 << 20;
    std::vector<char> buffer(kBlock);
    off_t at = 0;
    off_t handed = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            fail(file, code, code == EBADF ? "cannot be read to be copied aside" : std::strerror(code));
        }
        if (n == 0) return;
        for (std::string_view rest(buffer.data(), static_cast<std::size_t>(n)); !rest.empty();) {
            const ssize_t w = ::write(to, rest.data(), rest.size());
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                const int code = w < 0 ? errno : ENOSPC;
                fail(file, code, std::strerror(code));
            }
            rest.remove_prefix(static_cast<std::size_t>(w));
        }
        at += n;
        if (at - handed >= kFlushed) {
            // This block on its way to the disk; the one before it there.
            ::sync_file_range(to, handed, at - handed, SYNC_FILE_RANGE_WRITE);
            if (handed > 0)
                ::sync_file_range(to, 0, handed,
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            handed = at;
        }
    }
}

OutputFile OutputFile::aside(const fs::path& file)
{
    removeAbandoned(file);
    for (unsigned attempt = 0;; ++attempt) {
        const fs::path temporary = temporaryName(file, attempt);
        // O_EXCL: a new file of our own, never one that stands there already. Opened for
        // reading too: what was written is read back through it (written()).
        const int fd = openExistingOrNew(temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return OutputFile(file, fd, temporary);
        const int code = errno;
        if (code != EEXIST || attempt >= 100) fail(file, code, std::strerror(code));
    }
}

void OutputFile::writeWhole(const fs::path& file, std::string_view bytes)
{
    OutputFile out = aside(file);
    out.write(bytes);
    out.commit();
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::move(other.file_)), temporary_(std::move(other.temporary_)), fd_(std::exchange(other.fd_, -1))
{
    other.temporary_.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        discard();
        file_ = std::move(other.file_);
        temporary_ = std::move(other.temporary_);
        other.temporary_.clear();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() noexcept
{
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
}

void OutputFile::inPlace(const std::function<void()>& step, const NotDone& notDone)
{
    Wait wait(sizeOf(fd_));
    for (;;) {
        if (holdsItsName(wait, notDone)) {
            const Unlock unlock(fd_);
            step();
            return;
        }
        // One bound for the whole write, however often the name is given another file.
        wait.check(fd_, FileLock::Kind::Shared, file_, notDone);
        // Given another name since (a hard-link backup taken meanwhile), or taken from the
        // name: the name is given a file of its own with what this one holds (when it still
        // has the name), and the step is made there. Other writers write at its end as well
        // by then: it is written at its end, whatever this one was opened for.
        ::close(std::exchange(fd_, openOwn(file_, O_CREAT | O_APPEND, true, notDone, wait)));
    }
}

bool OutputFile::holdsItsName(Wait& wait, const NotDone& notDone)
{
    // The shared lock keeps a writer giving the name a file of its own (openOwn, which
    // takes it exclusively) from taking this file away between the look and the step.
    if (!wait.hold(fd_, FileLock::Kind::Shared, file_, notDone)) return false;
    Unlock unlock(fd_);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int code = errno;
        fail(file_, code, std::strerror(code));
    }
    // Its one name, and still the file at that name: another writer may have given the
    // name a file of its own since it was opened, leaving this one to a backup's name.
    if (!standsAt(file_, st)) {
        wait.moved();
        return false;
    }
    if (st.st_nlink != 1) return false;
    unlock.fd = -1; // held on for the step
    return true;
}

void OutputFile::write(std::string_view bytes)
{
    if (fd_ < 0) fail(file_, EBADF, "the file is not open");
    // A file written in place keeps what was written before a failure (a full disk): the
    // failure names what was not written, as a step given up does. One written aside is
    // not left at all.
    auto put = [this, bytes, inPlace = temporary_.empty()] {
        const auto failed = [&](int code, std::string_view rest) {
            std::string said = std::strerror(code);
            if (inPlace && rest.size() < bytes.size())
                said += "; written in part (" + std::to_string(bytes.size() - rest.size()) + " of "
                        + std::to_string(bytes.size()) + " bytes), the rest " + bytesNotWritten(rest);
            else if (inPlace)
                said += "; " + bytesNotWritten(bytes);
            fail(file_, code, said);
        };
        for (std::string_view rest = bytes; !rest.empty();) {
            const ssize_t n = ::write(fd_, rest.data(), rest.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                failed(errno, rest);
            }
            // A write that takes nothing is a full disk that did not say so.
            if (n == 0) failed(ENOSPC, rest);
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    };
    if (temporary_.empty())
        inPlace(put, [bytes] { return bytesNotWritten(bytes); });
    else
        put();
}

void OutputFile::setMode(unsigned mode)
{
    if (fd_ < 0) fail(file_, EBADF, "the file is not open");
    if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
        const int code = errno;
        fail(file_, code, std::strerror(code));
    }
}

void OutputFile::closeChecked()
{
    if (fd_ < 0) return;
    // A file others read is on the disk before its name shows.
    const bool saved = temporary_.empty() || ::fsync(fd_) == 0;
    const int syncCode = errno;
    const bool closed = ::close(std::exchange(fd_, -1)) == 0;
    const int code = saved ? errno : syncCode;
    if (!saved || !closed) fail(file_, code, std::strerror(code));
}

void OutputFile::close()
{
    try {
        closeChecked();
    } catch (const Error&) {
        discard();
        throw;
    }
}

void OutputFile::commit()
{
    if (temporary_.empty()) fail(file_, EINVAL, "the file was not written aside");
    close();
    requireRegularOrNothing(file_);
    if (::rename(temporary_.c_str(), file_.c_str()) != 0) {
        const Error failure = placingFailure(temporary_, file_, errno);
        discard();
        throw failure;
    }
    temporary_.clear();
}

bool OutputFile::commitNew(const fs::path& name)
{
    if (temporary_.empty()) fail(name, EINVAL, "the file was not written aside");
    close();
    Placed placed = Placed::Not;
    try {
        placed = placeNew(temporary_, name, true);
    } catch (const Error&) {
        discard();
        throw;
    }
    if (placed == Placed::Not) return false;
    // The file is in place under its name. Linked, the temporary stays a second name of it
    // until settle(), the mark of a writer that may still take it away; renamed, it has
    // that one name (see the header).
    if (placed == Placed::Renamed) temporary_.clear();
    file_ = name;
    return true;
}

namespace {

// Whether a rename that does not replace, or a hard link, was refused as one the file
// system does not have (a FUSE mount answers EINVAL or EPERM), not for the name or the file.
bool renameNotHad(int code) { return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP; }
bool linkNotHad(int code) { return code == EPERM || code == EOPNOTSUPP || code == ENOSYS || code == EXDEV; }

} // namespace

OutputFile::Placed OutputFile::placeNew(const fs::path& temporary, const fs::path& name, bool keepTemporary)
{
    const auto failed = [&](int code) { return placingFailure(temporary, name, code); };
    // A hard link never replaces what stands at its name, nor does a rename told not to.
    if (keepTemporary) {
        if (::link(temporary.c_str(), name.c_str()) == 0) return Placed::Linked;
        if (errno == EEXIST) return Placed::Not;
        if (!linkNotHad(errno)) throw failed(errno);
    }
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return Placed::Renamed;
    if (errno == EEXIST) return Placed::Not;
    if (!renameNotHad(errno)) throw failed(errno);
    if (!keepTemporary) {
        if (::link(temporary.c_str(), name.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return Placed::Renamed;
        }
        if (errno == EEXIST) return Placed::Not;
        if (!linkNotHad(errno)) throw failed(errno);
    }

    // A file system with neither (a FUSE mount: exFAT or FAT, a desktop's mount of a
    // Windows share): the name is taken first by an empty file of this writer's own, made
    // with O_EXCL (a file that stands there, anyone's, is never opened, let alone
    // replaced), and the file written aside is renamed over that one only while the name
    // still gives it. A reader of the name sees that empty file meanwhile; a writer killed
    // between the two steps leaves it, empty, at the name. What this cannot rule out: a
    // program that removes the empty file and gives the name a file of its own between
    // the last look and the rename loses that file to the rename (none of the programs'
    // writers does: each takes a new name only this way, or under the files' lock).
    for (int attempt = 0;; ++attempt) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            if (errno == EEXIST) return Placed::Not;
            throw failed(errno);
        }
        struct stat mine {};
        const bool known = ::fstat(fd, &mine) == 0;
        const int code = errno;
        // Closed before the rename: a FUSE mount keeps a file renamed over while open
        // under a hidden name of its own.
        ::close(fd);
        if (!known) {
            ::unlink(name.c_str());
            throw failed(code);
        }
        struct stat now {};
        if (::lstat(name.c_str(), &now) != 0) {
            // Removed meanwhile by someone else: the name taken again.
            if (errno == ENOENT && attempt < 10) continue;
            throw failed(errno);
        }
        if (!sameFile(now, mine) || now.st_size != 0) return Placed::Not; // another file given the name meanwhile
        if (::rename(temporary.c_str(), name.c_str()) != 0) {
            const Error failure = failed(errno);
            if (standsAt(name, mine)) ::unlink(name.c_str());
            throw failure;
        }
        return Placed::Renamed;
    }
}

std::string OutputFile::written() const
{
    if (fd_ < 0 || temporary_.empty()) fail(file_, EBADF, "the file is not open aside");
    std::string bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            fail(file_, code, std::strerror(code));
        }
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

int OutputFile::openForReading() const
{
    if (fd_ < 0) fail(file_, EBADF, "the file is not open");
    // Opened again through the descriptor, never through the name.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (reader < 0) {
        const int code = errno;
        fail(file_, code, std::strerror(code));
    }
    return reader;
}

void OutputFile::settle() noexcept { discard(); }

void OutputFile::removeAbandoned(const fs::path& file)
{
    // A temporary that is also the name of a file put in place in its folder (commitNew)
    // is left to settleAbandoned(), which knows whether that file stays. Names it has in
    // other folders (a hard-link backup's) keep nothing: they hold the file on their own.
    const Entries names = entries(file);
    const Temporaries temporaries = abandonedTemporaries(file, names);
    for (const auto& [path, st] : temporaries)
        if (namesInFolder(file, path, st, names, temporaries).empty()) ::unlink(path.c_str());
}

void OutputFile::settleAbandoned(const fs::path& file, const std::function<bool(const fs::path&)>& remove)
{
    const Entries names = entries(file);
    const Temporaries temporaries = abandonedTemporaries(file, names);
    for (const auto& [temporary, st] : temporaries) {
        for (const fs::path& name : namesInFolder(file, temporary, st, names, temporaries))
            if (remove(name)) ::unlink(name.c_str());
        ::unlink(temporary.c_str());
    }
}

// The regular file standing at `file`, opened to be replaced (for writing, never to be
// appended to only: a file that may only be appended to, or not changed at all, is
// refused here, as its name could not be given another file); -1 when nothing stands
// there. `st` takes its state.
int OutputFile::openToReplace(const fs::path& file, struct stat& st)
{
    try {
        return openRegular(file, 0, st);
    } catch (const Error& e) {
        if (e.code() == ENOENT && ::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return -1;
        // A file that may only be appended to is said so (an immutable one is, as it opens).
        if (e.code() == EPERM && flagsOf(file) == FS_APPEND_FL)
            fail(file, EPERM, "it may only be appended to (chattr +a), so it cannot be emptied");
        throw;
    }
}

void OutputFile::requireRegularFileOrNothing(const fs::path& file) { requireRegularOrNothing(file); }

OutputFile::Error OutputFile::failureToPlace(const fs::path& temporary, const fs::path& name, int code)
{
    return placingFailure(temporary, name, code);
}

OutputFile::TogetherWait::TogetherWait(std::uintmax_t size) : wait_(std::make_unique<Wait>(size)) {}

OutputFile::TogetherWait::~TogetherWait() = default;

bool OutputFile::TogetherWait::hold(int fd, const fs::path& file, const NotDone& notDone)
{
    return wait_->hold(fd, FileLock::Kind::Exclusive, file, notDone);
}

void OutputFile::TogetherWait::check(int fd, const fs::path& file, const NotDone& notDone) const
{
    wait_->check(fd, FileLock::Kind::Exclusive, file, notDone);
}

void OutputFile::TogetherWait::moved() { wait_->moved(); }
