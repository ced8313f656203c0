#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The logins of a folder that several accountants share, as the shared-file tests run
// them: A, B and C of one group, D outside it, and the number that a login which no
// longer exists left on its files. A child process of the test (which runs as the
// super-user) becomes one of them with becomeUser(). What a file gives each of them is
// worked out by accessOf() from the file's owner, group, permission bits and access ACL,
// as the kernel checks an open, never by asking the code under test.
struct FolderUser {
    const char* name;
    uid_t uid;
    std::vector<gid_t> groups; // its own first
};

inline constexpr gid_t kAccountants = 64000; // the group of A, B and C
inline constexpr gid_t kGroupOfD = 64004;    // D's own group
inline constexpr gid_t kGroupOfNone = 64011; // a group none of them is in

inline const FolderUser kUserA{"A", 64001, {kAccountants}};
inline const FolderUser kUserB{"B", 64002, {kAccountants}};
inline const FolderUser kUserC{"C", 64003, {kAccountants}};
inline const FolderUser kUserD{"D", 64004, {kGroupOfD}};
inline const FolderUser kGoneUser{"X (a login that no longer exists)", 64009, {64009}};

// The four who work in the folder, then the gone login: every user whose access counts.
const std::vector<const FolderUser*>& everyFolderUser();

// This process becomes `user` (its groups, group and user ids; the umask given): false
// when the machine refuses. For a child process: system calls only.
bool becomeUser(const FolderUser& user, mode_t umask = 022);
// Why a child cannot become one of these users here; "" when it can.
std::string usersUnavailable();

// One entry of a POSIX ACL as the file system keeps it (system.posix_acl_access and
// system.posix_acl_default): its tag, permission bits (4 read, 2 write, 1 search) and,
// for a named user or group, its id.
struct AclEntry {
    enum Tag : std::uint16_t { Owner = 0x01, User = 0x02, OwningGroup = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id = 0xFFFFFFFF;
    bool operator==(const AclEntry&) const = default;
};

// The bytes the file system keeps for `entries`, put in the order it requires.
std::string encodeAcl(std::vector<AclEntry> entries);
std::vector<AclEntry> decodeAcl(std::string_view bytes);
// As getfacl names them, on one line: "user::rw-,user:64002:rw-,group::r--,mask::rw-,other::r--".
std::string aclText(const std::vector<AclEntry>& entries);

// What stands at a name, as every user's access to it depends on it: owner, group,
// permission bits, access ACL (its bytes; "" for none), and which file it is.
struct FileState {
    bool exists = false;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0; // permission bits and set-id and sticky bits
    std::string acl;
    dev_t device = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    bool operator==(const FileState&) const = default;
};
FileState fileStateOf(const std::filesystem::path& file);
// "A:64000 0664 acl[...] (2 names)"; "missing".
std::string describe(const FileState& state);

// What a user may do with a file: open it to read, to write, and to read and write at
// once (a single check of both, which an ACL may refuse where it grants each alone).
struct Access {
    bool read = false;
    bool write = false;
    bool readWrite = false;
    bool operator==(const Access&) const = default;
};
// "rw", "r-", "-w", "--", and "r,w apart" where both are granted alone but not at once.
std::string describe(const Access& access);
// The access `user` has to the file `state` describes, as the kernel decides an open: the
// owner's bits for the owner; a named user's entry, within the mask; else the owning group
// and named groups of the user's groups (any that grants all asked, within the mask, and
// none of them means refused); else the others' bits. An ACL whose mask is empty (group
// bits 0) the kernel does not look at: the permission bits alone decide.
Access accessOf(const FileState& state, const FolderUser& user);

// Whether the file system of `folder` keeps access ACLs (tried on a file of its own there).
bool aclsKept(const std::filesystem::path& folder);

// The access `user` has to `file` as the file system grants it: the file opened to read, to
// write and to read and write in a process of that user (none of the opens changes it).
Access openedBy(const std::filesystem::path& file, const FolderUser& user);
// That of every folder user, in the order of everyFolderUser().
std::vector<Access> openedByEach(const std::filesystem::path& file);
