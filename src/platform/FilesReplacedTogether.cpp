#include "FilesReplacedTogether.h"

#include "FileLock.h"
#include "OpenExistingOrNew.h"
#include "OutputFile.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// What a failure says after "cannot write <file>: ".
std::string reasonOf(const OutputFile::Error& e)
{
    const std::string said = e.what();
    const std::string prefix = "cannot write " + e.file().string() + ": ";
    return said.starts_with(prefix) ? said.substr(prefix.size()) : said;
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The access ACL of the open file as its file system keeps it; nullopt when it has none
// (or its file system keeps none).
std::optional<std::string> aclOf(int fd, const fs::path& file)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, kAccessAcl, nullptr, 0);
        if (size < 0 && (errno == ENODATA || errno == ENOTSUP)) return std::nullopt;
        if (size < 0) failErrno(file);
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t n = ::fgetxattr(fd, kAccessAcl, value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return value;
        }
        if (errno != ERANGE) failErrno(file);
    }
}

std::string userName(uid_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    const std::string number = "uid " + std::to_string(uid);
    return ::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found
        ? std::string(found->pw_name) + " (" + number + ")"
        : number;
}

std::string groupName(gid_t gid)
{
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    const std::string number = "gid " + std::to_string(gid);
    return ::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found
        ? std::string(found->gr_name) + " (" + number + ")"
        : number;
}

// Whether this user may give a file of its own the group `gid`.
bool inGroup(gid_t gid)
{
    if (::getegid() == gid) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int n = ::getgroups(count, groups.data());
    return n > 0 && std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why a new file renamed over the one `st` describes at `name` (nullptr: none stands there)
// could not keep all it gave; "" when it could. The super-user may give it everything.
std::string noRename(const fs::path& name, const struct stat* st)
{
    const fs::path folder = folderOf(name);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        const int code = errno;
        return "the folder " + folder.string() + " takes no new file from this user (" + std::strerror(code) + ")";
    }
    const uid_t me = ::geteuid();
    if (!st || me == 0) return {};
    if (st->st_uid != me) {
        std::string said = "it belongs to " + userName(st->st_uid) + ", and a new file would be this user's";
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && dir.st_uid != me)
            said += " (nor may this user rename over it in the sticky folder " + folder.string() + ")";
        return said;
    }
    if (!inGroup(st->st_gid))
        return "its group " + groupName(st->st_gid) + " is none of this user's, so a new file could not take it";
    return {};
}

// Why this user may not read and write the file `st` describes at `name` (EACCES), in the
// terms that decide it.
std::string noAccess(const fs::path& name, const struct stat& st)
{
    const bool acl = ::lgetxattr(name.c_str(), kAccessAcl, nullptr, 0) > 0;
    return "this user may not read and write it (owner " + userName(st.st_uid) + ", group " + groupName(st.st_gid)
        + ", mode " + octal(st.st_mode) + (acl ? ", and its access ACL" : "") + ")";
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

// Copies the new bytes over the start of the file and cuts it to their size.
void complete(int fd, const fs::path& file, const Record& r)
{
    constexpr std::size_t kBlock = 1 << 20;
    std::vector<char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, std::max<std::uint64_t>(r.size, 1))));
    for (std::uint64_t done = 0; done < r.size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), r.size - done));
        const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(r.at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failErrno(file);
        if (n == 0) fail(file, EIO, "its copy aside was cut short");
        writeAt(fd, file, std::string_view(buffer.data(), static_cast<std::size_t>(n)), done);
        done += static_cast<std::uint64_t>(n);
    }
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

// Whether the new file open as `fd` can be given what the file at its name gave: its group,
// permission bits and whole access ACL (its owner too, for the super-user). Given them;
// false when it cannot keep them all (what it was given then does not matter: it is not
// put in place).
bool keepsAll(int fd, const Standing& old, const fs::path& file)
{
    if (old.fd.get() < 0) return true;
    const uid_t owner = ::geteuid() == 0 ? old.st.st_uid : static_cast<uid_t>(-1);
    if (::fchown(fd, owner, old.st.st_gid) != 0) return false;
    const auto acl = aclOf(old.fd.get(), file);
    // The ACL byte for byte, its mask included; none where there was none (a folder's
    // default ACL gives a new file one).
    if (acl ? ::fsetxattr(fd, kAccessAcl, acl->data(), acl->size(), 0) != 0
            : ::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    // The permission bits after the owner (a change of owner clears the set-id bits); with
    // an ACL, the group's are its mask, as they were.
    if (::fchmod(fd, old.st.st_mode & 07777) != 0) return false;
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st.st_uid && now.st_gid == old.st.st_gid
        && (now.st_mode & 07777) == (old.st.st_mode & 07777) && aclOf(fd, file) == acl;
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
            if (const std::string why = noRename(name, nullptr); !why.empty())
                fail(name, EACCES, why + ", so it cannot be made");
            return Way::Rename;
        }
        const std::string whyNot = noRename(name, &s.st);
        try {
            s.fd = Descriptor(OutputFile::openToReplace(name, s.st));
        } catch (const OutputFile::Error& e) {
            if (whyNot.empty()) throw;
            fail(name, e.code(),
                std::string(std::strerror(e.code())) + ": it can neither be replaced by a new file (" + whyNot
                    + ") nor written in place (" + (e.code() == EACCES ? noAccess(name, s.st) : reasonOf(e)) + ")");
        }
        if (s.fd.get() < 0) return decide(name, s); // gone meanwhile
        if (whyNot.empty()) return Way::Rename;
        std::string noInPlace;
        if (s.st.st_nlink > 1)
            noInPlace = "it has another name (a hard link), which writing into it would change too";
        else if ((::fcntl(s.fd.get(), F_GETFL) & O_ACCMODE) != O_RDWR)
            noInPlace = "this user may write it but not read it, and a file written in place is read back to be mended "
                        "after a kill";
        if (!noInPlace.empty())
            fail(name, EACCES,
                std::string(std::strerror(EACCES)) + ": it can neither be replaced by a new file (" + whyNot
                    + ") nor written in place (" + noInPlace + ")");
        return Way::InPlace;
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
            bool again = false;
            for (std::size_t i = 0; i < names_.size() && !again; ++i) {
                const fs::path& name = names_[i];
                Standing s;
                const Way way = decide(name, s);
                if (s.fd.get() >= 0) {
                    s.record = recordOf(s.fd.get());
                    const bool exclusive = way == Way::InPlace || s.record || !byLock_;
                    s.exclusive = FileLock::tryHold(s.fd.get(), FileLock::Kind::Exclusive, name);
                    if (!s.exclusive && (exclusive || !heldByReaders(s.fd.get()))) {
                        files_.clear();
                        if (!wait_->hold(s.fd.get(), name, notEmptied(name)))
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
                        fail(name, EACCES,
                            "a writer killed while it wrote it in place left it to be completed, which "
                            "this user, who may not read it, cannot do; "
                                + notEmptied(name)());
                }
                files_.push_back(std::move(s));
                ways_.push_back(way);
            }
            if (!again) return;
        }
    }

    // Completes or undoes, before anything else, what a killed writer left written aside in
    // the files (see the header): every file of its step completed once the step had begun
    // putting its files in place (the file marked so last), or cut back to what it held.
    void mend()
    {
        std::vector<bool> done(files_.size(), false);
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (done[i] || !files_[i].record) continue;
            const std::uint64_t step = files_[i].record->step;
            std::vector<std::size_t> members;
            bool committed = false;
            std::optional<std::size_t> marked;
            for (std::size_t j = i; j < files_.size(); ++j) {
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
            if (marked)
                std::rotate(std::find(members.begin(), members.end(), *marked),
                    std::find(members.begin(), members.end(), *marked) + 1, members.end());
            for (const std::size_t j : members) {
                Standing& s = files_[j];
                try {
                    if (committed)
                        complete(s.fd.get(), names_[j], *s.record);
                    else
                        undo(s.fd.get(), names_[j], *s.record);
                } catch (const OutputFile::Error& e) {
                    fail(names_[j], e.code(),
                        reasonOf(e) + " while " + (committed ? "completing" : "undoing")
                            + " what a killed writer left written in place; " + notEmptied(names_[j])());
                }
                s.record.reset();
                if (::fstat(s.fd.get(), &s.st) != 0) failErrno(names_[j]);
            }
        }
    }

    std::span<const fs::path> names_;
    std::optional<OutputFile::TogetherWait> wait_;
    Descriptor lock_;
    bool lockOpened_ = false;
    bool byLock_ = false;
    std::vector<Standing> files_;
    std::vector<Way> ways_;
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
    } catch (const OutputFile::Error& e) {
        // Nothing was changed: a failure that does not say so yet is told so.
        const std::string said = reasonOf(e);
        if (said.find("not emptied") != std::string::npos) throw;
        throw OutputFile::Error(e.file(), e.code(), said + "; " + step.notEmptied(e.file())());
    }
    return step.ways_;
}

void FilesReplacedTogether::replace(std::span<const File> files)
{
    std::vector<fs::path> names;
    for (const File& f : files) names.push_back(f.name);
    std::vector<std::optional<OutputFile>> aside(files.size());
    std::vector<std::optional<Record>> written(files.size()); // the copies aside written in place
    std::vector<std::size_t> placed; // the files put in place, in order
    bool begun = false; // the first rename made, or the mark: no longer undone
    Step step(names);
    // What became of the files when `failing` failed: none changed, or those put in place.
    const auto undone = [&](const fs::path& failing) -> std::string {
        if (placed.empty()) return step.notEmptied(failing)();
        std::string said;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (std::find(placed.begin(), placed.end(), i) == placed.end())
                said += (said.empty() ? "" : ", ") + names[i].string();
        std::string put;
        for (const std::size_t i : placed) put += (put.empty() ? " " : ", ") + names[i].string();
        return "put in place, though:" + put + "; not put in place: " + said
            + (said.find(", ") == std::string::npos ? ", which keeps what it held" : ", which keep what they held");
    };
    // The bytes of file `i`: from its copy written aside where there is one.
    const auto bytesOf = [&](std::size_t i) -> Bytes {
        if (!aside[i]) return files[i].bytes;
        const int fd = aside[i]->openForReading();
        return [fd, &files, i](const std::function<void(std::string_view)>& put) {
            const Descriptor reader(fd);
            std::vector<char> buffer(1 << 20);
            for (off_t at = 0;;) {
                const ssize_t n = ::pread(reader.get(), buffer.data(), buffer.size(), at);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) failErrno(files[i].name);
                if (n == 0) return;
                put(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
                at += n;
            }
        };
    };
    const auto writeAsideFor = [&](std::size_t i) {
        aside[i].emplace(OutputFile::aside(names[i]));
        files[i].bytes([&](std::string_view chunk) { aside[i]->write(chunk); });
        // Whole on the disk before its name shows it.
        if (::fsync(aside[i]->fd_) != 0) failErrno(names[i]);
    };
    try {
        step.openLockFile();
        // The files to be renamed written aside first, before the hold, where no writer waits
        // on it (the way of each decided again under the hold).
        for (std::size_t i = 0; i < files.size(); ++i) {
            Standing s;
            if (Step::decide(names[i], s) == Way::Rename) writeAsideFor(i);
        }
        step.holdLock();
        for (;;) {
            step.holdFiles();
            step.mend();
            std::vector<Way>& ways = step.ways_;
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (ways[i] != Way::Rename) continue;
                if (!aside[i]) writeAsideFor(i);
                if (keepsAll(aside[i]->fd_, step.files_[i], names[i])) continue;
                // A new file that cannot keep all the old one gave: written in place where it may be.
                if (!step.files_[i].exclusive || step.files_[i].st.st_nlink > 1
                    || (::fcntl(step.files_[i].fd.get(), F_GETFL) & O_ACCMODE) != O_RDWR)
                    fail(names[i], EPERM, "a new file could not be given all the file at its name gives");
                ways[i] = Way::InPlace;
            }
            // The new files held too: a writer that opens one at its name waits for the last
            // to be in place.
            for (std::size_t i = 0; i < files.size(); ++i)
                if (ways[i] == Way::Rename && !FileLock::tryHold(aside[i]->fd_, FileLock::Kind::Exclusive, names[i]))
                    fail(aside[i]->temporary_, EAGAIN,
                        "another program holds a lock on the file written aside for " + names[i].string());
            // The copies aside of the files written in place, each marked with the step and
            // the file renamed first, if any, whose new file at its name says the step began.
            Record base;
            base.step = newStep();
            for (std::size_t i = 0; i < files.size(); ++i)
                if (ways[i] == Way::Rename) {
                    struct stat st {};
                    if (::fstat(aside[i]->fd_, &st) != 0) failErrno(names[i]);
                    base.witness = static_cast<std::uint8_t>(i);
                    base.renamed = static_cast<std::uint64_t>(st.st_ino);
                    break;
                }
            for (std::size_t i = 0; i < files.size(); ++i)
                if (ways[i] == Way::InPlace)
                    written[i] = writeAside(step.files_[i].fd.get(), names[i], files[i].size, bytesOf(i), base);
            // The step begins: the first rename, or the mark in the first file written in place.
            bool again = false;
            for (std::size_t i = 0; i < files.size() && !again; ++i) {
                if (ways[i] != Way::Rename) continue;
                OutputFile& f = *aside[i];
                int rc = step.files_[i].fd.get() >= 0
                    ? ::rename(f.temporary_.c_str(), names[i].c_str())
                    : ::renameat2(AT_FDCWD, f.temporary_.c_str(), AT_FDCWD, names[i].c_str(), RENAME_NOREPLACE);
                if (rc != 0 && step.files_[i].fd.get() < 0 && (errno == EINVAL || errno == ENOSYS)) {
                    // A file system without that rename: a hard link never replaces either.
                    rc = ::link(f.temporary_.c_str(), names[i].c_str());
                    if (rc == 0) ::unlink(f.temporary_.c_str());
                }
                if (rc != 0) {
                    const int code = errno;
                    if (code == EEXIST && placed.empty()) {
                        // A file given the name meanwhile, by no writer of ours: looked at again,
                        // the copies aside written in place undone.
                        for (std::size_t j = 0; j < files.size(); ++j)
                            if (written[j])
                                undo(step.files_[j].fd.get(), names[j], *std::exchange(written[j], std::nullopt));
                        for (std::size_t j = 0; j < files.size(); ++j)
                            if (aside[j]) FileLock::release(aside[j]->fd_);
                        step.wait_->moved();
                        step.wait_->check(-1, names[i], step.notEmptied(names[i]));
                        again = true;
                        break;
                    }
                    throw OutputFile::failureToPlace(f.temporary_, names[i], code);
                }
                f.temporary_.clear();
                placed.push_back(i);
                begun = true;
            }
            if (again) continue;
            std::optional<std::size_t> marked;
            if (placed.empty())
                for (std::size_t i = 0; i < files.size() && !marked; ++i)
                    if (written[i]) {
                        markCommitted(step.files_[i].fd.get(), names[i], *written[i]);
                        marked = i;
                        begun = true;
                    }
            // Each copy aside copied over its file's start, the one that bears the mark last.
            for (std::size_t k = 0; k < files.size(); ++k) {
                const std::size_t i = marked ? (*marked + 1 + k) % files.size() : k;
                if (!written[i]) continue;
                try {
                    complete(step.files_[i].fd.get(), names[i], *written[i]);
                } catch (const OutputFile::Error& e) {
                    std::string left;
                    for (std::size_t j = 0; j < files.size(); ++j)
                        if (written[j]) left += (left.empty() ? "" : ", ") + names[j].string();
                    std::string put;
                    for (const std::size_t j : placed)
                        put += (put.empty() ? "; put in place whole: " : ", ") + names[j].string();
                    throw OutputFile::Error(e.file(), e.code(),
                        reasonOf(e) + "; put in place, though, only in part: " + left
                            + ", which the next run of any user completes" + put);
                }
                written[i].reset();
                placed.push_back(i);
            }
            break;
        }
    } catch (const OutputFile::Error& e) {
        // Before the step began, the copies aside written in place are undone: each file
        // keeps what it held.
        if (!begun)
            for (std::size_t i = 0; i < files.size(); ++i)
                if (written[i]) try {
                        undo(step.files_[i].fd.get(), names[i], *written[i]);
                    } catch (const OutputFile::Error&) {
                        // Left with its record: the next run undoes it.
                    }
        const std::string said = reasonOf(e);
        const fs::path failing = e.file();
        for (auto& f : aside)
            if (f) f->discard();
        if (said.find("put in place, though") != std::string::npos || said.find("not emptied") != std::string::npos)
            throw;
        throw OutputFile::Error(failing, e.code(), said + "; " + undone(failing));
    }
}
