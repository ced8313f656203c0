#include "FilesReplacedTogether.h"

#include "FileLock.h"
#include "FileOfItsOwn.h"
#include "OpenExistingOrNew.h"
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Way = FilesReplacedTogether::Way;
using NotDone = std::function<std::string()>;

namespace {

[[noreturn]] void fail(const fs::path& file, int code, const std::string& reason)
{
    throw OutputFile::Error(file, code, reason);
}

[[noreturn]] void failErrno(const fs::path& file)
{
    const int code = errno;
    fail(file, code, std::strerror(code));
}

// An open descriptor, closed as it goes (which lets go of its locks); -1 for none.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    Descriptor(Descriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool standsAt(const fs::path& file, const struct stat& st)
{
    struct stat now {};
    return ::lstat(file.c_str(), &now) == 0 && sameFile(now, st);
}

// The write permissions of the regular files at `names`; nullopt when none stands there.
std::optional<mode_t> writeBitsOf(std::span<const fs::path> names)
{
    std::optional<mode_t> bits;
    for (const fs::path& name : names) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) bits = bits.value_or(0) | (st.st_mode & 0222);
    }
    return bits;
}

// The lock file of files replaced together, opened for writing (see lockName()): made when
// missing with the files' write permissions (those a new file gets where none stands
// there: 0222 under the umask), widened to them by its owner. -1 when it cannot be opened
// so (made by a user whose files this one may not write, or anything but a regular file
// at its name): the writers then hold the files themselves.
int openLock(std::span<const fs::path> names)
{
    const fs::path lock = FilesReplacedTogether::lockName(names.front());
    constexpr int common = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    bool made = false;
    const int fd = openExistingOrNew(lock, common | O_CREAT, 0222, &made);
    if (fd >= 0 && made) {
        if (const auto bits = writeBitsOf(names)) ::fchmod(fd, *bits);
        return fd;
    }
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    // Only ever widened: a user who may no longer write the files cannot change them anyway.
    if (fd >= 0 && st.st_uid == ::geteuid())
        if (const auto bits = writeBitsOf(names); bits && (st.st_mode & *bits) != *bits)
            ::fchmod(fd, (st.st_mode & 07777) | *bits);
    return fd;
}

// Whether what keeps the writers' exclusive lock on `fd` from being taken is only shared
// locks: a reader's (the writers hold files replaced together exclusively).
bool heldByReaders(int fd)
{
    const auto holder = FileLock::heldAgainst(fd, FileLock::Kind::Exclusive);
    return holder && holder->kind == FileLock::Kind::Shared;
}

std::uintmax_t largestAt(std::span<const fs::path> names)
{
    std::uintmax_t size = 0;
    for (const fs::path& name : names) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            size = std::max(size, static_cast<std::uintmax_t>(st.st_size));
    }
    return size;
}

void writeAt(int fd, const fs::path& file, std::string_view bytes, std::uint64_t at)
{
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failErrno(file);
        // A write that takes nothing is a full disk that did not say so.
        if (n == 0) fail(file, ENOSPC, std::strerror(ENOSPC));
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += static_cast<std::uint64_t>(n);
    }
}

void save(int fd, const fs::path& file)
{
    if (::fsync(fd) != 0) failErrno(file);
}

// ---- The copy aside of a file written in place, and its record ----

// The record after a file's copy aside (see the header), the file's last kRecordSize
// bytes, little-endian: what the file held, where its new bytes are, the step they belong
// to, and whether that step has begun putting its files in place: 'C' (committed: the
// copy is to be completed), else 'P' (ready: undone after a kill). Where the step also
// renames a file, that it has begun is told by the file at that file's name: the one it
// renamed (`renamed`, its inode number).
constexpr std::size_t kRecordSize = 64;
// The record ends with its mark, whose last byte ends no line: a file of lines ended by
// CR LF (a log) never ends with a record, whatever lines were written into it.
constexpr std::array<unsigned char, 8> kMagic = { 0, 'z', 'e', 'l', 'p', 'a', 'i', 'r' };
constexpr std::size_t kMagicAt = kRecordSize - kMagic.size();
constexpr std::uint8_t kNoWitness = 0xff;

struct Record {
    unsigned char state = 'P';
    std::uint8_t witness = kNoWitness; // the index of the file the step renames first
    std::uint64_t held = 0; // the file's size before the step
    std::uint64_t at = 0; // where its new bytes begin
    std::uint64_t size = 0; // how many they are
    std::uint64_t step = 0; // the step's number, drawn at random
    std::uint64_t renamed = 0; // the inode of the file renamed to the witness's name
};

std::uint64_t checksum(const unsigned char* bytes, std::size_t size)
{
    std::uint64_t sum = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) sum = (sum ^ bytes[i]) * 1099511628211ull;
    return sum;
}

void put64(unsigned char* at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t get64(const unsigned char* at)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

std::array<unsigned char, kRecordSize> encode(const Record& r)
{
    std::array<unsigned char, kRecordSize> bytes{};
    bytes[8] = r.state;
    bytes[9] = r.witness;
    put64(&bytes[16], r.held);
    put64(&bytes[24], r.at);
    put64(&bytes[32], r.size);
    put64(&bytes[40], r.step);
    put64(&bytes[48], r.renamed);
    std::copy(kMagic.begin(), kMagic.end(), bytes.begin() + kMagicAt);
    put64(&bytes[0], checksum(bytes.data() + 8, kRecordSize - 8));
    return bytes;
}

std::string_view view(const std::array<unsigned char, kRecordSize>& bytes)
{
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

// The record at the end of the file open as `fd`, when it ends with one.
std::optional<Record> recordOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kRecordSize)) return std::nullopt;
    std::array<unsigned char, kRecordSize> bytes{};
    if (::pread(fd, bytes.data(), bytes.size(), st.st_size - static_cast<off_t>(kRecordSize))
        != static_cast<ssize_t>(kRecordSize))
        return std::nullopt;
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin() + kMagicAt)
        || get64(&bytes[0]) != checksum(bytes.data() + 8, kRecordSize - 8))
        return std::nullopt;
    Record r;
    r.state = bytes[8];
    r.witness = bytes[9];
    r.held = get64(&bytes[16]);
    r.at = get64(&bytes[24]);
    r.size = get64(&bytes[32]);
    r.step = get64(&bytes[40]);
    r.renamed = get64(&bytes[48]);
    const auto end = static_cast<std::uint64_t>(st.st_size);
    if ((r.state != 'P' && r.state != 'C') || r.at < std::max(r.held, r.size) || r.at + r.size + kRecordSize != end)
        return std::nullopt;
    return r;
}

// Writes the `size` new bytes of the file open as `fd` past its end, after its record,
// with the room their copy over the file's start takes, saved to the disk: a full disk is
// met here, where the file can still be cut back to what it held. `r` says the step.
Record writeAside(int fd, const fs::path& file, std::uint64_t size, const FilesReplacedTogether::Bytes& bytes, Record r)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) failErrno(file);
    r.state = 'P';
    r.held = static_cast<std::uint64_t>(st.st_size);
    r.at = std::max(r.held, size);
    r.size = size;
    try {
        // The record first: a kill while the new bytes are written leaves it to say what the
        // file held.
        writeAt(fd, file, view(encode(r)), r.at + r.size);
        if (r.at > r.held)
            if (const int code = ::posix_fallocate(fd, static_cast<off_t>(r.held), static_cast<off_t>(r.at - r.held));
                code != 0)
                fail(file, code, std::strerror(code));
        std::uint64_t written = 0;
        bytes([&](std::string_view chunk) {
            if (written + chunk.size() > size) fail(file, EIO, "its new bytes were more than said");
            writeAt(fd, file, chunk, r.at + written);
            written += chunk.size();
        });
        if (written != size) fail(file, EIO, "its new bytes were fewer than said");
        save(fd, file);
    } catch (const OutputFile::Error&) {
        // Cut back to what it held (else the next run does it).
        if (::ftruncate(fd, static_cast<off_t>(r.held)) == 0) ::fsync(fd);
        throw;
    }
    return r;
}

// The step's mark in the record of the file open as `fd`: its copy aside is to be completed.
void markCommitted(int fd, const fs::path& file, Record& r)
{
    r.state = 'C';
    writeAt(fd, file, view(encode(r)), r.at + r.size);
    save(fd, file);
}

// Copies `size` bytes of the file open as `from`, from `at`, into the file open as `to`
// (both `file`'s), from `toAt`.
void copyBytes(int from, std::uint64_t at, std::uint64_t size, int to, std::uint64_t toAt, const fs::path& file)
{
    constexpr std::size_t kBlock = 1 << 20;
    std::vector<char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, std::max<std::uint64_t>(size, 1))));
    for (std::uint64_t done = 0; done < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
        const ssize_t n = ::pread(from, buffer.data(), want, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failErrno(file);
        if (n == 0) fail(file, EIO, "its copy aside was cut short");
        writeAt(to, file, std::string_view(buffer.data(), static_cast<std::size_t>(n)), toAt + done);
        done += static_cast<std::uint64_t>(n);
    }
}

// Copies the new bytes over the start of the file and cuts it to their size.
void complete(int fd, const fs::path& file, const Record& r)
{
    copyBytes(fd, r.at, r.size, fd, 0, file);
    save(fd, file);
    if (::ftruncate(fd, static_cast<off_t>(r.size)) != 0) failErrno(file);
    save(fd, file);
}

// Cuts the file back to what it held before the step.
void undo(int fd, const fs::path& file, const Record& r)
{
    if (::ftruncate(fd, static_cast<off_t>(r.held)) != 0) failErrno(file);
    save(fd, file);
}

std::uint64_t newStep()
{
    std::uint64_t step = 0;
    if (::getrandom(&step, sizeof step, 0) != static_cast<ssize_t>(sizeof step))
        step = static_cast<std::uint64_t>(::getpid()) ^ static_cast<std::uint64_t>(::time(nullptr)) << 20;
    return step;
}

// The file at a name, as the step holds it.
struct Standing {
    Descriptor fd; // -1 when none stands there
    struct stat st {};
    bool exclusive = false; // its writers' lock held exclusively
    std::optional<Record> record; // a copy aside a killed writer left in it
};

// Gives the new file open as `fd` what the file at its name gives (see FileOfItsOwn): ""
// when it was given all of it, else why not (the new file is then not put in place).
std::string givenAll(int fd, const Standing& old, const fs::path& file)
{
    if (old.fd.get() < 0) return {};
    try {
        FileOfItsOwn::give(fd, old.fd.get(), old.st, file);
    } catch (const OutputFile::Error& e) {
        return e.reason();
    }
    return {};
}

} // namespace

class FilesReplacedTogether::Step {
public:
    explicit Step(std::span<const fs::path> names)
        : names_(names)
    {
    }

    // "not emptied, nor <the others>: each keeps what it held".
    NotDone notEmptied(const fs::path& failing) const
    {
        return [this, failing] {
            std::string said = "not emptied";
            for (const fs::path& name : names_)
                if (name != failing) said += ", nor " + name.string();
            return names_.size() > 1 ? said + ": each keeps what it held" : said;
        };
    }

    // The way of the file at `name`, which it opens into `s` (-1 when none stands there).
    // Throws when neither way can replace it.
    static Way decide(const fs::path& name, Standing& s)
    {
        OutputFile::requireRegularFileOrNothing(name);
        if (::lstat(name.c_str(), &s.st) != 0) {
            if (errno != ENOENT) failErrno(name);
            if (const FileOfItsOwn::Bar bar = FileOfItsOwn::bar(name, nullptr, -1); !bar.none())
                fail(name, EACCES, bar.said() + ", so it cannot be made");
            return Way::Rename;
        }
        try {
            s.fd = Descriptor(OutputFile::openToReplace(name, s.st));
        } catch (const OutputFile::Error& e) {
            const FileOfItsOwn::Bar bar = FileOfItsOwn::bar(name, &s.st, -1);
            if (bar.none()) throw;
            refuse(name, -1, s.st, e.code(), bar,
                e.code() == EACCES ? FileOfItsOwn::noReadWrite(name, s.st) : e.reason());
        }
        if (s.fd.get() < 0) return decide(name, s); // gone meanwhile
        const FileOfItsOwn::Bar bar = FileOfItsOwn::bar(name, &s.st, s.fd.get());
        if (bar.none()) return Way::Rename;
        const bool readable = (::fcntl(s.fd.get(), F_GETFL) & O_ACCMODE) == O_RDWR;
        if (s.st.st_nlink > 1) {
            // Kept only from being written in place by its other name: given a new file of
            // this user's, which keeps all else (every user's access too), where the folder
            // allows.
            if (readable && bar.allButOwner()) return Way::Rename;
            refuse(name, s.fd.get(), s.st, EACCES, bar,
                "it has another name (a hard link), which writing into it would change too");
        }
        if (!readable)
            refuse(name, s.fd.get(), s.st, EACCES, bar,
                "this user may write it but not read it, and a file written in place is read back to be mended "
                "after a kill");
        return Way::InPlace;
    }

    // Neither way: what keeps a new file from keeping all (`bar`) and what keeps the file
    // (`st`, open as `fd` or -1) from being written in place; where a killed writer left it
    // half written, said so (it is then mended by neither way either).
    [[noreturn]] static void refuse(const fs::path& name, int fd, const struct stat& st, int code,
        const FileOfItsOwn::Bar& bar, const std::string& noInPlace)
    {
        const std::string neither
            = "it can neither be replaced by a new file (" + bar.said() + ") nor written in place (" + noInPlace + ")";
        if (leftByAKilledWriter(name, fd, st)) leftHalfWritten(name, code, st, neither);
        fail(name, code, std::string(std::strerror(code)) + ": " + neither);
    }

    // Whether the file `st` at `name` (open as `fd`, or -1) ends with the record of a copy
    // aside that no writer of ours is making now: a killed writer left it so. Told only
    // where this user may read it.
    static bool leftByAKilledWriter(const fs::path& name, int fd, const struct stat& st)
    {
        Descriptor reading;
        if (fd < 0 || (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) {
            reading = Descriptor(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
            struct stat now {};
            if (reading.get() < 0 || ::fstat(reading.get(), &now) != 0 || !sameFile(now, st)) return false;
            fd = reading.get();
        }
        if (!recordOf(fd)) return false;
        // A writer that holds it is still at work on it.
        const auto holder = FileLock::heldAgainst(fd, FileLock::Kind::Exclusive);
        return !(holder && holder->writers && holder->kind == FileLock::Kind::Exclusive);
    }

    // Refuses the file `st` at `name`, which a killed writer left half written and this
    // user cannot mend (`why`): it is left as it is until a run that can mends it.
    [[noreturn]] static void leftHalfWritten(const fs::path& name, int code, const struct stat& st, const std::string& why)
    {
        throw FilesReplacedTogether::LeftHalfWritten(name, code,
            std::string(std::strerror(code))
                + ": a killed run left it half written (its new lines written in place, neither completed nor "
                  "undone), and this user cannot mend it: "
                + why + "; it is left as it is until a run of its owner, " + FileOfItsOwn::userName(st.st_uid)
                + ", mends it, as does a run of any user who may read and write it"
                + (st.st_nlink > 1 ? " once its other name is removed" : ""));
    }

    // Renames the file written aside as `f` over the file at `name` (open as `over`) or,
    // where none stands there (-1), only while none does: false, nothing renamed, where a
    // file was given the name meanwhile.
    static bool putInPlace(OutputFile& f, const fs::path& name, int over)
    {
        if (over < 0) {
            if (OutputFile::placeNew(f.temporary_, name, false) == OutputFile::Placed::Not) return false;
        } else if (::rename(f.temporary_.c_str(), name.c_str()) != 0) {
            throw OutputFile::failureToPlace(f.temporary_, name, errno);
        }
        f.temporary_.clear();
        return true;
    }

    // The writers' lock over the files, within the step's one wait.
    void openLockFile()
    {
        if (!lockOpened_) lock_ = Descriptor(names_.size() > 1 ? openLock(names_) : -1);
        lockOpened_ = true;
    }

    // The hold begins: the step's one wait with it, bound by the largest file at the names.
    void holdLock()
    {
        openLockFile();
        wait_.emplace(largestAt(names_));
        // Given up there, none of the files is named as the one that failed: each is told.
        byLock_ = lock_.get() >= 0
            && wait_->hold(lock_.get(), FilesReplacedTogether::lockName(names_.front()), notEmptied(fs::path()));
    }

    // Each file at its name decided and held: exclusively where it is written in place or
    // mended, or where there is no lock file; otherwise a reader's lock keeps nothing from a
    // rename (the reader keeps its file). A file whose name was given another file meanwhile
    // is looked at again; no lock is held while waiting for one.
    void holdFiles()
    {
        for (;;) {
            files_.clear();
            ways_.clear();
            const std::vector<std::optional<std::size_t>> twins = twinsAtTheNames();
            bool again = false;
            for (std::size_t i = 0; i < names_.size() && !again; ++i) {
                const fs::path& name = names_[i];
                Standing s;
                Way way = Way::Rename;
                try {
                    way = decide(name, s);
                } catch (const OutputFile::Error& e) {
                    if (twins[i]) oneFile(i, *twins[i], e.reason());
                    throw;
                }
                if (s.fd.get() >= 0) {
                    s.record = recordOf(s.fd.get());
                    if (lockIs(s.st))
                        fail(name, EINVAL,
                            "it is the writers' lock file " + FilesReplacedTogether::lockName(names_.front()).string()
                                + " under another name (a hard link); " + notEmptied(name)());
                    // The file an earlier name gives too (a person's `ln`): held through that
                    // name, never waited for; each name is given a file of its own.
                    if (const auto j = heldAs(s.st)) {
                        if (way != Way::Rename || ways_[*j] != Way::Rename || s.record || files_[*j].record)
                            oneFile(i, *j, "a killed writer left it written in place");
                        s.exclusive = files_[*j].exclusive;
                        files_.push_back(std::move(s));
                        ways_.push_back(way);
                        continue;
                    }
                    const bool exclusive = way == Way::InPlace || s.record || !byLock_;
                    s.exclusive = FileLock::tryHold(s.fd.get(), FileLock::Kind::Exclusive, name);
                    if (!s.exclusive && (exclusive || !heldByReaders(s.fd.get()))) {
                        files_.clear();
                        wait_->hold(s.fd.get(), name, notEmptied(name));
                        // Looked at again within the one bound, however often.
                        wait_->check(s.fd.get(), name, notEmptied(name));
                        again = true;
                        continue;
                    }
                    if (!standsAt(name, s.st)) {
                        wait_->moved();
                        wait_->check(s.fd.get(), name, notEmptied(name));
                        again = true;
                        continue;
                    }
                    if (s.record && (::fcntl(s.fd.get(), F_GETFL) & O_ACCMODE) != O_RDWR)
                        leftHalfWritten(name, EACCES, s.st, "this user may not read it, which mending it takes");
                }
                files_.push_back(std::move(s));
                ways_.push_back(way);
            }
            if (!again) return;
        }
    }

    // For each name, another name that gives the same file (the two files one, a person's
    // `ln`), as the names stand now.
    std::vector<std::optional<std::size_t>> twinsAtTheNames() const
    {
        std::vector<struct stat> at(names_.size());
        std::vector<bool> there(names_.size());
        for (std::size_t i = 0; i < names_.size(); ++i) there[i] = ::lstat(names_[i].c_str(), &at[i]) == 0;
        std::vector<std::optional<std::size_t>> twins(names_.size());
        for (std::size_t i = 0; i < names_.size(); ++i)
            for (std::size_t j = 0; j < names_.size() && !twins[i]; ++j)
                if (j != i && there[i] && there[j] && sameFile(at[i], at[j])) twins[i] = j;
        return twins;
    }

    // The earlier file held that `st` is, if any.
    std::optional<std::size_t> heldAs(const struct stat& st) const
    {
        for (std::size_t j = 0; j < files_.size(); ++j)
            if (files_[j].fd.get() >= 0 && sameFile(files_[j].st, st)) return j;
        return std::nullopt;
    }

    bool lockIs(const struct stat& st) const
    {
        struct stat lock {};
        return lock_.get() >= 0 && ::fstat(lock_.get(), &lock) == 0 && sameFile(lock, st);
    }

    // Refuses the files at names `i` and `j`, one file under both (a hard link), which
    // cannot be given a file of its own at each name: `why`.
    [[noreturn]] void oneFile(std::size_t i, std::size_t j, const std::string& why) const
    {
        fail(names_[i], EINVAL,
            "it and " + names_[j].string()
                + " are one file under two names (a hard link), and each name cannot be given a file of its own: "
                + why + "; " + notEmptied(names_[i])());
    }

    // Completes or undoes, before anything else, what a killed writer left written aside in
    // the files (see the header): every file of its step completed once the step had begun
    // putting its files in place (the file marked so last), or cut back to what it held.
    void mend()
    {
        std::vector<bool> done(files_.size(), false);
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (done[i] || !files_[i].record) continue;
            bool committed = false;
            for (const std::size_t j : membersOf(files_[i].record->step, i, done, committed)) mendFile(j, committed);
        }
    }

    // The files from `first` on whose copies aside belong to `step`, each marked `done`, the
    // one that bears the step's mark last; `committed` when the step had begun putting its
    // files in place (its mark, or the file it renamed first at that file's name).
    std::vector<std::size_t> membersOf(
        std::uint64_t step, std::size_t first, std::vector<bool>& done, bool& committed) const
    {
        std::vector<std::size_t> members;
        std::optional<std::size_t> marked;
        for (std::size_t j = first; j < files_.size(); ++j) {
            const auto& r = files_[j].record;
            if (!r || r->step != step) continue;
            members.push_back(j);
            done[j] = true;
            if (r->state == 'C') {
                committed = true;
                marked = j;
            }
            struct stat witness {};
            if (r->witness < names_.size() && ::lstat(names_[r->witness].c_str(), &witness) == 0
                && static_cast<std::uint64_t>(witness.st_ino) == r->renamed)
                committed = true;
        }
        if (marked) {
            const auto at = std::find(members.begin(), members.end(), *marked);
            std::rotate(at, at + 1, members.end());
        }
        return members;
    }

    // Mends file `j`: completed or undone in place where it has this one name, else into a
    // file of its own (see mendIntoOwnFile()).
    void mendFile(std::size_t j, bool committed)
    {
        Standing& s = files_[j];
        const fs::path& name = names_[j];
        if (::fstat(s.fd.get(), &s.st) != 0) failErrno(name);
        const FileOfItsOwn::Bar bar = FileOfItsOwn::bar(name, &s.st, s.fd.get());
        if (s.st.st_nlink > 1 && !bar.allButOwner())
            leftHalfWritten(name, EACCES, s.st,
                std::string("it is to be ") + (committed ? "completed" : "undone")
                    + ", and it has another name (a hard link), which mending it in place would change too, nor can "
                      "a new file given its name keep what it gives ("
                    + bar.said() + ")");
        try {
            if (s.st.st_nlink > 1)
                mendIntoOwnFile(j, committed);
            else if (committed)
                complete(s.fd.get(), name, *s.record);
            else
                undo(s.fd.get(), name, *s.record);
        } catch (const OutputFile::Error& e) {
            fail(name, e.code(),
                e.reason() + " while " + (committed ? "completing" : "undoing")
                    + " what a killed writer left written in place; " + notEmptied(name)());
        }
        s.record.reset();
        if (::fstat(s.fd.get(), &s.st) != 0) failErrno(name);
    }

    // Mends file `j`, which has another name (a backup taken since the killed writer began),
    // without writing into it: its bytes completed (or as they were) written into a new file
    // that keeps all else it gave (see FileOfItsOwn), renamed over it, so that the other name
    // keeps exactly what it held.
    void mendIntoOwnFile(std::size_t j, bool committed)
    {
        Standing& s = files_[j];
        const fs::path& name = names_[j];
        OutputFile own = OutputFile::aside(name);
        const Record& r = *s.record;
        copyBytes(s.fd.get(), committed ? r.at : 0, committed ? r.size : r.held, own.fd_, 0, name);
        save(own.fd_, name);
        FileOfItsOwn::give(own.fd_, s.fd.get(), s.st, name);
        // Held as the file at the name is, before it takes the name.
        if (!FileLock::tryHold(own.fd_, FileLock::Kind::Exclusive, name))
            fail(own.temporary_, EAGAIN, "another program holds a lock on the file written aside for " + name.string());
        putInPlace(own, name, s.fd.get());
        s.fd = Descriptor(std::exchange(own.fd_, -1));
        if (::fstat(s.fd.get(), &s.st) != 0) failErrno(name);
        ways_[j] = FileOfItsOwn::bar(name, &s.st, s.fd.get()).none() ? Way::Rename : Way::InPlace;
    }

    std::span<const fs::path> names_;
    std::optional<OutputFile::TogetherWait> wait_;
    Descriptor lock_;
    bool lockOpened_ = false;
    bool byLock_ = false;
    std::vector<Standing> files_;
    std::vector<Way> ways_;
};

class FilesReplacedTogether::Replacing {
public:
    explicit Replacing(std::span<const File> files)
        : files_(files)
        , names_(namesOf(files))
        , step_(names_)
        , aside_(files.size())
        , written_(files.size())
    {
    }

    // The whole step (see replace()).
    void run()
    {
        try {
            step_.openLockFile();
            writeAsideBeforeTheHold();
            step_.holdLock();
            do {
                step_.holdFiles();
                step_.mend();
                settleWays();
                holdNewFiles();
                writeCopiesInPlace();
            } while (!renameIntoPlace());
            markBegun();
            completeCopies();
        } catch (const OutputFile::Error& e) {
            giveUp(e);
        }
    }

private:
    static std::vector<fs::path> namesOf(std::span<const File> files)
    {
        std::vector<fs::path> names;
        for (const File& f : files) names.push_back(f.name);
        return names;
    }

    // The files to be renamed written aside first, before the hold, where no writer waits
    // on it (the way of each decided again under the hold).
    void writeAsideBeforeTheHold()
    {
        for (std::size_t i = 0; i < files_.size(); ++i) {
            Standing s;
            if (Step::decide(names_[i], s) == Way::Rename) writeAsideFor(i);
        }
    }

    void writeAsideFor(std::size_t i)
    {
        aside_[i].emplace(OutputFile::aside(names_[i]));
        files_[i].bytes([&](std::string_view chunk) { aside_[i]->write(chunk); });
        // Whole on the disk before its name shows it.
        if (::fsync(aside_[i]->fd_) != 0) failErrno(names_[i]);
    }

    // Under the hold, each file to be renamed written aside (where it was not yet) and given
    // all the file at its name gives; one that cannot be is written in place where it may.
    void settleWays()
    {
        std::vector<Way>& ways = step_.ways_;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (ways[i] != Way::Rename) continue;
            if (!aside_[i]) writeAsideFor(i);
            const Standing& s = step_.files_[i];
            const std::string why = givenAll(aside_[i]->fd_, s, names_[i]);
            if (why.empty()) continue;
            if (!s.exclusive || s.st.st_nlink > 1 || (::fcntl(s.fd.get(), F_GETFL) & O_ACCMODE) != O_RDWR)
                fail(names_[i], EPERM, why);
            ways[i] = Way::InPlace;
        }
    }

    // The new files held too: a writer that opens one at its name waits for the last to be
    // in place.
    void holdNewFiles()
    {
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (step_.ways_[i] == Way::Rename
                && !FileLock::tryHold(aside_[i]->fd_, FileLock::Kind::Exclusive, names_[i]))
                fail(aside_[i]->temporary_, EAGAIN,
                    "another program holds a lock on the file written aside for " + names_[i].string());
    }

    // The copies aside of the files written in place, each marked with the step and the
    // file renamed first, if any, whose new file at its name says the step began.
    void writeCopiesInPlace()
    {
        Record base;
        base.step = newStep();
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (step_.ways_[i] == Way::Rename) {
                struct stat st {};
                if (::fstat(aside_[i]->fd_, &st) != 0) failErrno(names_[i]);
                base.witness = static_cast<std::uint8_t>(i);
                base.renamed = static_cast<std::uint64_t>(st.st_ino);
                break;
            }
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (step_.ways_[i] == Way::InPlace)
                written_[i] = writeAside(step_.files_[i].fd.get(), names_[i], files_[i].size, bytesOf(i), base);
    }

    // The bytes of file `i`: from its copy written aside where there is one.
    Bytes bytesOf(std::size_t i) const
    {
        if (!aside_[i]) return files_[i].bytes;
        const int fd = aside_[i]->openForReading();
        return [fd, file = names_[i]](const std::function<void(std::string_view)>& put) {
            const Descriptor reader(fd);
            std::vector<char> buffer(1 << 20);
            for (off_t at = 0;;) {
                const ssize_t n = ::pread(reader.get(), buffer.data(), buffer.size(), at);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) failErrno(file);
                if (n == 0) return;
                put(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
                at += n;
            }
        };
    }

    // The step begins with the first rename: each new file renamed over its name. False
    // where, before any was, a file was given a name meanwhile by no writer of ours: the
    // copies aside written in place undone, the new files let go, to be looked at again.
    bool renameIntoPlace()
    {
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (step_.ways_[i] != Way::Rename) continue;
            if (Step::putInPlace(*aside_[i], names_[i], step_.files_[i].fd.get())) {
                placed_.push_back(i);
                begun_ = true;
                continue;
            }
            if (!placed_.empty()) throw OutputFile::failureToPlace(aside_[i]->temporary_, names_[i], EEXIST);
            for (std::size_t j = 0; j < files_.size(); ++j)
                if (written_[j]) undo(step_.files_[j].fd.get(), names_[j], *std::exchange(written_[j], std::nullopt));
            for (std::size_t j = 0; j < files_.size(); ++j)
                if (aside_[j]) FileLock::release(aside_[j]->fd_);
            step_.wait_->moved();
            step_.wait_->check(-1, names_[i], step_.notEmptied(names_[i]));
            return false;
        }
        return true;
    }

    // Where no file was renamed, the step begins with the mark in the first file written
    // in place.
    void markBegun()
    {
        if (!placed_.empty()) return;
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (written_[i]) {
                markCommitted(step_.files_[i].fd.get(), names_[i], *written_[i]);
                marked_ = i;
                begun_ = true;
                return;
            }
    }

    // Each copy aside copied over its file's start, the one that bears the mark last. A
    // failure leaves them to the next run, which completes them.
    void completeCopies()
    {
        for (std::size_t k = 0; k < files_.size(); ++k) {
            const std::size_t i = marked_ ? (*marked_ + 1 + k) % files_.size() : k;
            if (!written_[i]) continue;
            try {
                complete(step_.files_[i].fd.get(), names_[i], *written_[i]);
            } catch (const OutputFile::Error& e) {
                std::string left;
                for (std::size_t j = 0; j < files_.size(); ++j)
                    if (written_[j]) left += (left.empty() ? "" : ", ") + names_[j].string();
                std::string put;
                for (const std::size_t j : placed_)
                    put += (put.empty() ? "; put in place whole: " : ", ") + names_[j].string();
                throw OutputFile::Error(e.file(), e.code(),
                    e.reason() + "; put in place, though, only in part: " + left
                        + ", which the next run of any user completes" + put);
            }
            written_[i].reset();
            placed_.push_back(i);
        }
    }

    // What became of the files when `failing` failed: none changed, or those put in place.
    std::string whatBecame(const fs::path& failing) const
    {
        if (placed_.empty()) return step_.notEmptied(failing)();
        std::string said;
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (std::find(placed_.begin(), placed_.end(), i) == placed_.end())
                said += (said.empty() ? "" : ", ") + names_[i].string();
        std::string put;
        for (const std::size_t i : placed_) put += (put.empty() ? " " : ", ") + names_[i].string();
        return "put in place, though:" + put + "; not put in place: " + said
            + (said.find(", ") == std::string::npos ? ", which keeps what it held" : ", which keep what they held");
    }

    // Gives the step up: before it began, the copies aside written in place are undone
    // (each file keeps what it held); the new files written aside go. Throws `e`, told what
    // became of the files where it does not say so yet.
    [[noreturn]] void giveUp(const OutputFile::Error& e)
    {
        if (!begun_)
            for (std::size_t i = 0; i < files_.size(); ++i)
                if (written_[i]) try {
                        undo(step_.files_[i].fd.get(), names_[i], *written_[i]);
                    } catch (const OutputFile::Error&) {
                        // Left with its record: the next run undoes it.
                    }
        const std::string said = e.reason();
        for (auto& f : aside_)
            if (f) f->discard();
        if (said.find("put in place, though") != std::string::npos || said.find("not emptied") != std::string::npos)
            throw e;
        throw OutputFile::Error(e.file(), e.code(), said + "; " + whatBecame(e.file()));
    }

    std::span<const File> files_;
    std::vector<fs::path> names_;
    Step step_;
    std::vector<std::optional<OutputFile>> aside_;
    std::vector<std::optional<Record>> written_; // the copies aside written in place
    std::vector<std::size_t> placed_; // the files put in place, in order
    std::optional<std::size_t> marked_; // the file written in place that bears the step's mark
    bool begun_ = false; // the first rename made, or the mark: no longer undone
};

fs::path FilesReplacedTogether::lockName(const fs::path& first)
{
    return first.parent_path() / ("." + first.filename().string() + ".lock");
}

std::vector<Way> FilesReplacedTogether::ready(std::span<const fs::path> names)
{
    Step step(names);
    try {
        step.holdLock();
        step.holdFiles();
        step.mend();
    } catch (const LeftHalfWritten& e) {
        throw LeftHalfWritten(e.file(), e.code(), e.reason() + "; " + step.notEmptied(e.file())());
    } catch (const OutputFile::Error& e) {
        // Nothing was changed: a failure that does not say so yet is told so.
        const std::string said = e.reason();
        if (said.find("not emptied") != std::string::npos) throw;
        throw OutputFile::Error(e.file(), e.code(), said + "; " + step.notEmptied(e.file())());
    }
    return step.ways_;
}

void FilesReplacedTogether::replace(std::span<const File> files) { Replacing(files).run(); }
