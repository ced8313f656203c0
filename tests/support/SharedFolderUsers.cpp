/*
 * Models and probes which of a fixed list of folder users can open a file. fileStateOf captures
 * owner, mode, link count and the raw POSIX access ACL. accessOf predicts read, write and
 * read-write access from that state, while openedBy tries the opens for real in a forked child
 * running as the user. encodeAcl and decodeAcl convert entries to and from the attribute's
 * little-endian layout.
 */
#include "SharedFolderUsers.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

void put(std::string& bytes, std::uint32_t value, int size)
{
    // Least significant byte first: value 0x0102 with size 2 appends 0x02, then 0x01.
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::uint32_t get(std::string_view bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    // Reads from the last byte down, so the first byte ends up lowest, the inverse of put.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string permText(unsigned perm)
{
    return std::string(perm & 4 ? "r" : "-") + (perm & 2 ? "w" : "-") + (perm & 1 ? "x" : "-");
}

bool inGroups(const FolderUser& user, gid_t gid)
{
    return std::find(user.groups.begin(), user.groups.end(), gid) != user.groups.end();
}

// Whether `user` may open the file with `want` (4, 2 or 6), by `entries`.
bool grants(const std::vector<AclEntry>& entries, uid_t owner, gid_t group, const FolderUser& user, unsigned want)
{
    unsigned mask = 7;
    for (const AclEntry& e : entries)
        if (e.tag == AclEntry::Mask) mask = e.perm;
    const auto has = [want](unsigned perm) { return (perm & want) == want; };
    // The classes are checked in turn: owner, named user (masked), groups, then other; the first
    // class that matches decides.
    for (const AclEntry& e : entries)
        if (e.tag == AclEntry::Owner && user.uid == owner) return has(e.perm);
    for (const AclEntry& e : entries)
        if (e.tag == AclEntry::User && e.id == user.uid) return has(e.perm & mask);
    bool inAGroup = false;
    for (const AclEntry& e : entries) {
        const bool matches = (e.tag == AclEntry::OwningGroup && inGroups(user, group))
            || (e.tag == AclEntry::Group && inGroups(user, static_cast<gid_t>(e.id)));
        if (!matches) continue;
        inAGroup = true;
        // A matching group entry that grants `want` still needs the mask. With want 6, a group
        // entry of 6 and a mask of 4, the result is denied. Groups that match but grant nothing
        // deny rather than fall through to Other.
        if (has(e.perm)) return has(mask);
    }
    if (inAGroup) return false;
    for (const AclEntry& e : entries)
        if (e.tag == AclEntry::Other) return has(e.perm);
    return false;
}

} // namespace

const std::vector<const FolderUser*>& everyFolderUser()
{
    static const std::vector<const FolderUser*> users{&kUserA, &kUserB, &kUserC, &kUserD, &kGoneUser};
    return users;
}

bool becomeUser(const FolderUser& user, mode_t umask)
{
    // setgroups and setgid come before setuid, because a process that has dropped to an ordinary
    // uid can no longer change them. groups must not be empty: its first entry becomes the primary
    // group.
    if (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setgid(user.groups.front()) != 0
        || ::setuid(user.uid) != 0)
        return false;
    ::umask(umask);
    return true;
}

std::string usersUnavailable()
{
    const pid_t child = ::fork();
    if (child < 0) return "fork refused";
    // Only a child switches, so the test process keeps its own identity. It exits 0 when getuid
    // confirms the switch.
    if (child == 0) ::_exit(becomeUser(kUserB) && ::getuid() == kUserB.uid ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0
        ? std::string()
        : "the machine refuses to run a process as user 64002 of group 64000 (setgroups, setgid, setuid)";
}

std::string encodeAcl(std::vector<AclEntry> entries)
{
    // Entries are encoded by tag, then id, whatever order the caller gave.
    std::sort(entries.begin(), entries.end(),
        [](const AclEntry& a, const AclEntry& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    std::string bytes;
    put(bytes, 2, 4); // the format's version
    for (const AclEntry& e : entries) {
        put(bytes, e.tag, 2);
        put(bytes, e.perm, 2);
        // Only named users and groups carry an id; the other entries get all ones.
        put(bytes, e.tag == AclEntry::User || e.tag == AclEntry::Group ? e.id : 0xFFFFFFFF, 4);
    }
    return bytes;
}

std::vector<AclEntry> decodeAcl(std::string_view bytes)
{
    std::vector<AclEntry> entries;
    // Skips the 4-byte version header and drops any trailing partial entry.
    for (std::size_t at = 4; at + 8 <= bytes.size(); at += 8)
        entries.push_back({static_cast<std::uint16_t>(get(bytes, at, 2)),
            static_cast<std::uint16_t>(get(bytes, at + 2, 2)), get(bytes, at + 4, 4)});
    return entries;
}

std::string aclText(const std::vector<AclEntry>& entries)
{
    std::string text;
    for (const AclEntry& e : entries) {
        const bool named = e.tag == AclEntry::User || e.tag == AclEntry::Group;
        const char* kind = e.tag == AclEntry::Owner || e.tag == AclEntry::User ? "user:"
            : e.tag == AclEntry::OwningGroup || e.tag == AclEntry::Group       ? "group:"
            : e.tag == AclEntry::Mask                                          ? "mask:"
                                                                               : "other:";
        // For example, Owner 6 followed by User 1000 with 6 gives "user::rw-,user:1000:rw-".
        text += std::string(text.empty() ? "" : ",") + kind + (named ? std::to_string(e.id) : "") + ":"
            + permText(e.perm);
    }
    return text;
}

FileState fileStateOf(const fs::path& file)
{
    FileState s;
    struct stat st { };
    // lstat describes a symbolic link itself; a missing name leaves exists false and the other
    // fields at their defaults.
    if (::lstat(file.c_str(), &st) != 0) return s;
    s.exists = true;
    s.uid = st.st_uid;
    s.gid = st.st_gid;
    s.mode = st.st_mode & 07777;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.links = st.st_nlink;
    char bytes[4096];
    // The ACL is kept only when present and within 4096 bytes; otherwise acl stays empty.
    if (const ssize_t n = ::lgetxattr(file.c_str(), kAccessAcl, bytes, sizeof bytes); n > 0)
        s.acl.assign(bytes, static_cast<std::size_t>(n));
    return s;
}

std::string describe(const FileState& s)
{
    if (!s.exists) return "missing";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(s.mode));
    std::string owner = std::to_string(s.uid);
    for (const FolderUser* u : everyFolderUser())
        if (u->uid == s.uid) owner = std::string(u->name).substr(0, 1);
    return owner + ":" + std::to_string(s.gid) + " " + mode
        + (s.acl.empty() ? "" : " acl[" + aclText(decodeAcl(s.acl)) + "]") + " (" + std::to_string(s.links)
        + (s.links == 1 ? " name)" : " names)");
}

std::string describe(const Access& a)
{
    // "r,w apart": read-only and write-only opens succeed but a read-write open does not.
    if (a.read && a.write && !a.readWrite) return "r,w apart";
    return std::string(a.read ? "r" : "-") + (a.write ? "w" : "-");
}

Access accessOf(const FileState& s, const FolderUser& user)
{
    if (!s.exists) return {};
    // An ACL whose mask (the group bits) lets nothing through is not looked at: the
    // permission bits decide, a user it names getting what the others get.
    std::vector<AclEntry> entries = (s.mode & S_IRWXG) != 0 ? decodeAcl(s.acl) : std::vector<AclEntry>{};
    // Without a usable ACL the mode bits supply the three base entries; mode 0640 gives owner 6,
    // owning group 4, other 0.
    if (entries.empty())
        entries = {{AclEntry::Owner, static_cast<std::uint16_t>(s.mode >> 6 & 7)},
            {AclEntry::OwningGroup, static_cast<std::uint16_t>(s.mode >> 3 & 7)},
            {AclEntry::Other, static_cast<std::uint16_t>(s.mode & 7)}};
    return {grants(entries, s.uid, s.gid, user, 4), grants(entries, s.uid, s.gid, user, 2),
        grants(entries, s.uid, s.gid, user, 6)};
}

bool aclsKept(const fs::path& folder)
{
    const fs::path probe = folder / ".acl-probe";
    std::ofstream(probe) << "x";
    const std::string acl = encodeAcl({{AclEntry::Owner, 6}, {AclEntry::User, 6, kUserB.uid},
        {AclEntry::OwningGroup, 4}, {AclEntry::Mask, 6}, {AclEntry::Other, 4}});
    // Success shows that the folder's file system stores an ACL with a named user; the probe is
    // removed either way.
    const bool kept = ::lsetxattr(probe.c_str(), kAccessAcl, acl.data(), acl.size(), 0) == 0;
    fs::remove(probe);
    return kept;
}

Access openedBy(const fs::path& file, const FolderUser& user)
{
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork refused");
    if (child == 0) {
        // granted is at most 7, so exit code 64, and any status of 8 or above, marks a failed
        // switch to the parent.
        if (!becomeUser(user)) ::_exit(64);
        int granted = 0;
        const int flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
        for (int i = 0; i < 3; ++i) {
            // O_NOFOLLOW fails on a symbolic link, and O_NONBLOCK keeps a FIFO from blocking the
            // child.
            const int fd = ::open(file.c_str(), flags[i] | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0) {
                granted |= 1 << i;
                ::close(fd);
            }
        }
        ::_exit(granted);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid");
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 8)
        throw std::runtime_error("a process of user " + std::to_string(user.uid) + " could not open " + file.string());
    const int granted = WEXITSTATUS(status);
    return {(granted & 1) != 0, (granted & 2) != 0, (granted & 4) != 0};
}

std::vector<Access> openedByEach(const fs::path& file)
{
    std::vector<Access> each;
    // Results follow everyFolderUser's order.
    for (const FolderUser* u : everyFolderUser()) each.push_back(openedBy(file, *u));
    return each;
}
