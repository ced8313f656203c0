#include "FileOfItsOwn.h"

#include "OutputFile.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const fs::path& file, int code, const std::string& reason)
{
    throw OutputFile::Error(file, code, reason);
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// A file system that keeps no attribute of that kind.
bool unsupported(int code) { return code == ENOTSUP || code == EOPNOTSUPP; }

// The extended attribute `attr` of the file open as `fd` (or, for -1, standing at `file`):
// nullopt, with `code` set (ENODATA: it has none), where it cannot be had.
std::optional<std::string> attribute(int fd, const fs::path& file, const char* attr, int& code)
{
    const auto get = [&](void* value, std::size_t size) {
        return fd >= 0 ? ::fgetxattr(fd, attr, value, size) : ::lgetxattr(file.c_str(), attr, value, size);
    };
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) {
            code = errno;
            return std::nullopt;
        }
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t n = get(value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            code = 0;
            return value;
        }
        if (errno != ERANGE) {
            code = errno;
            return std::nullopt;
        }
    }
}

// The names of the `user.*` extended attributes of the file open as `fd` (or at `file`).
std::vector<std::string> userAttributes(int fd, const fs::path& file, int& code)
{
    code = 0;
    const auto list = [&](char* names, std::size_t size) {
        return fd >= 0 ? ::flistxattr(fd, names, size) : ::llistxattr(file.c_str(), names, size);
    };
    std::string names;
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) {
            code = unsupported(errno) ? 0 : errno;
            return {};
        }
        names.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t n = list(names.data(), names.size());
        if (n >= 0) {
            names.resize(static_cast<std::size_t>(n));
            break;
        }
        if (errno != ERANGE) {
            code = errno;
            return {};
        }
    }
    std::vector<std::string> found;
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = names.find('\0', at);
        std::string name = names.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (name.starts_with("user.")) found.push_back(std::move(name));
        at = end == std::string::npos ? names.size() : end + 1;
    }
    return found;
}

// ---- What a file gives its users ----

// The tags of an access ACL's entries (as its file systems keep them), in their order.
enum Tag : std::uint16_t { kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20 };
constexpr std::uint32_t kNoId = 0xFFFFFFFF;
constexpr std::uint32_t kAclVersion = 2;

struct Entry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id;
    bool operator<(const Entry& other) const { return tag != other.tag ? tag < other.tag : id < other.id; }
};

// What a file gives its users: its owner and group, and its access ACL's entries in order
// (where it has none, the three its permission bits make).
struct Shape {
    uid_t owner = 0;
    gid_t group = 0;
    std::vector<Entry> entries;

    const Entry* find(std::uint16_t tag, std::uint32_t id = kNoId) const
    {
        const auto at = std::find_if(entries.begin(), entries.end(),
                                     [&](const Entry& e) { return e.tag == tag && (id == kNoId || e.id == id); });
        return at == entries.end() ? nullptr : &*at;
    }
    unsigned perm(std::uint16_t tag) const
    {
        const Entry* e = find(tag);
        return e ? e->perm : 0;
    }
    // Sets the entry, added where there is none.
    void set(std::uint16_t tag, std::uint32_t id, unsigned perm)
    {
        const auto at = std::find_if(entries.begin(), entries.end(),
                                     [&](const Entry& e) { return e.tag == tag && e.id == id; });
        if (at != entries.end()) {
            at->perm = static_cast<std::uint16_t>(perm);
            return;
        }
        entries.push_back({tag, static_cast<std::uint16_t>(perm), id});
        std::sort(entries.begin(), entries.end());
    }
    // What an entry of the group class (a named user, a group) gives: its permissions
    // under the mask, where there is one.
    unsigned effective(const Entry& e) const
    {
        const Entry* mask = find(kMask);
        return mask && e.tag != kOwner && e.tag != kOther ? e.perm & mask->perm : e.perm;
    }
    // The permission bits that go with it: the owner's, the mask (or the group's), the others'.
    mode_t bits() const
    {
        const unsigned group = find(kMask) ? perm(kMask) : perm(kOwningGroup);
        return static_cast<mode_t>(perm(kOwner) << 6 | group << 3 | perm(kOther));
    }
};

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A file's shape from its state and access ACL (nullopt: it has none); nullopt where the ACL
// is in a form this program does not read.
std::optional<Shape> shapeOf(const struct stat& st, const std::optional<std::string>& acl)
{
    Shape s{st.st_uid, st.st_gid, {}};
    const auto bits = [&](int shift) { return static_cast<std::uint16_t>(st.st_mode >> shift & 7); };
    if (!acl) {
        s.entries = {{kOwner, bits(6), kNoId}, {kOwningGroup, bits(3), kNoId}, {kOther, bits(0), kNoId}};
        return s;
    }
    const std::string& b = *acl;
    if (b.size() < 4 || (b.size() - 4) % 8 != 0 || littleEndian(b, 0, 4) != kAclVersion) return std::nullopt;
    for (std::size_t at = 4; at < b.size(); at += 8) {
        const Entry e{static_cast<std::uint16_t>(littleEndian(b, at, 2)), static_cast<std::uint16_t>(littleEndian(b, at + 2, 2)),
                      littleEndian(b, at + 4, 4)};
        const bool named = e.tag == kUser || e.tag == kGroup;
        if ((e.tag & (kOwner | kUser | kOwningGroup | kGroup | kMask | kOther)) == 0 || (e.tag & (e.tag - 1)) != 0
            || e.perm > 7)
            return std::nullopt;
        s.entries.push_back({e.tag, e.perm, named ? e.id : kNoId});
    }
    std::sort(s.entries.begin(), s.entries.end());
    if (!s.find(kOwner) || !s.find(kOwningGroup) || !s.find(kOther)) return std::nullopt;
    return s;
}

std::string encode(const Shape& s)
{
    std::string bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    put(kAclVersion, 4);
    for (const Entry& e : s.entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
}

// The requests (each a set of read, write and execute) a user's access grants, one bit for
// each: the kernel grants a request when one entry that applies holds all of it.
using Requests = std::uint8_t;
Requests within(unsigned perm)
{
    Requests r = 0;
    for (unsigned want = 0; want < 8; ++want)
        if ((want & ~perm) == 0) r = static_cast<Requests>(r | 1u << want);
    return r;
}

std::string permText(unsigned perm)
{
    return std::string(perm & 4 ? "r" : "-") + (perm & 2 ? "w" : "-") + (perm & 1 ? "x" : "-");
}

// The requests as a message names them: the largest ones granted ("rw-", "r-- or -w-").
std::string requestsText(Requests r)
{
    std::string said;
    for (int want = 7; want >= 0; --want) {
        if ((r & 1u << want) == 0) continue;
        bool larger = false;
        for (int other = 0; other < 8; ++other)
            if (other != want && (other & want) == want && (r & 1u << other) != 0) larger = true;
        if (!larger) said += (said.empty() ? "" : " or ") + permText(static_cast<unsigned>(want));
    }
    return said.empty() ? "---" : said;
}

// A user's access to a file: what it grants, or that it hangs on the user's groups, which
// are not known here.
struct Access {
    bool byGroups = false;
    Requests requests = 0;
};

bool contains(const std::vector<gid_t>& groups, gid_t gid)
{
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// What `s` gives `uid` (in `groups`, where known), as the kernel decides it: the owner's
// entry; else the user's own entry under the mask; else each group entry of the user's
// groups under the mask; else the others' entry.
Access accessOf(const Shape& s, uid_t uid, const std::vector<gid_t>* groups)
{
    if (uid == s.owner) return {false, within(s.perm(kOwner))};
    if (const Entry* e = s.find(kUser, uid)) return {false, within(s.effective(*e))};
    if (!groups) return {true, 0};
    bool matched = false;
    Requests r = 0;
    for (const Entry& e : s.entries)
        if ((e.tag == kOwningGroup && contains(*groups, s.group)) || (e.tag == kGroup && contains(*groups, e.id))) {
            matched = true;
            r = static_cast<Requests>(r | within(s.effective(e)));
        }
    return {false, matched ? r : within(s.perm(kOther))};
}

// What a user the ACL does not name gets by their groups: each group entry under the mask
// (the owning group's first), and the others' entry. Two files alike in it give every such
// user the same, whatever their groups.
struct GroupClass {
    std::vector<std::pair<gid_t, unsigned>> groups;
    unsigned other = 0;
    bool operator==(const GroupClass&) const = default;
};

GroupClass groupClassOf(const Shape& s)
{
    GroupClass g;
    for (const Entry& e : s.entries)
        if (e.tag == kOwningGroup || e.tag == kGroup)
            g.groups.emplace_back(e.tag == kOwningGroup ? s.group : e.id, s.effective(e));
    g.other = s.perm(kOther);
    return g;
}

// Whether every user whose access hangs on their groups in `g` is given exactly `r`,
// whatever their groups: each group entry and the others' give it.
bool givesAll(const GroupClass& g, Requests r)
{
    return within(g.other) == r
           && std::all_of(g.groups.begin(), g.groups.end(), [r](const auto& e) { return within(e.second) == r; });
}

std::string accessText(const Access& a) { return a.byGroups ? "what their groups give" : requestsText(a.requests); }

// Whose access `after` does not give as `before` did, for `me` (in `myGroups`) and every
// other user whatever their groups: "" when none.
std::string lostAccess(const Shape& before, const Shape& after, uid_t me, const std::vector<gid_t>& myGroups)
{
    std::vector<uid_t> users{before.owner, after.owner, me};
    for (const Shape* s : {&before, &after})
        for (const Entry& e : s->entries)
            if (e.tag == kUser) users.push_back(e.id);
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    const GroupClass was = groupClassOf(before);
    const GroupClass is = groupClassOf(after);
    std::string said;
    const auto lose = [&](const std::string& who, const std::string& would, const std::string& had) {
        said += (said.empty() ? "" : "; ") + who + " would have " + would + " where they had " + had;
    };
    for (const uid_t uid : users) {
        const std::vector<gid_t>* groups = uid == me ? &myGroups : nullptr;
        const Access a = accessOf(before, uid, groups);
        const Access b = accessOf(after, uid, groups);
        const bool kept = a.byGroups   ? (b.byGroups || givesAll(was, b.requests))
                          : b.byGroups ? givesAll(is, a.requests)
                                       : a.requests == b.requests;
        if (kept) continue;
        std::string who = FileOfItsOwn::userName(uid);
        if (uid == before.owner) who += " (its owner)";
        if (uid == me && uid != before.owner) who += " (this user)";
        lose(who, accessText(b), accessText(a));
    }
    if (is != was) {
        // Each group and the others, as users of no entry of their own meet them.
        for (const auto& [gid, perm] : was.groups) {
            const auto now = std::find_if(is.groups.begin(), is.groups.end(), [g = gid](const auto& e) { return e.first == g; });
            if (now == is.groups.end() || now->second != perm)
                lose("members of group " + FileOfItsOwn::groupName(gid),
                     now == is.groups.end() ? "what the others have" : permText(now->second), permText(perm));
        }
        for (const auto& [gid, perm] : is.groups)
            if (std::none_of(was.groups.begin(), was.groups.end(), [g = gid](const auto& e) { return e.first == g; }))
                lose("members of group " + FileOfItsOwn::groupName(gid), permText(perm), "what the others had");
        if (is.other != was.other) lose("other users", permText(is.other), permText(was.other));
        if (said.empty()) said = "users of some groups would not have what they had";
    }
    return said;
}

// This user's groups: the effective one and the others.
std::vector<gid_t> myGroups()
{
    std::vector<gid_t> groups{::getegid()};
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> more(static_cast<std::size_t>(count));
        const int n = ::getgroups(count, more.data());
        if (n > 0) groups.insert(groups.end(), more.begin(), more.begin() + n);
    }
    return groups;
}

// What a file system does with an access ACL: keeps none; stores it without applying its
// named entries and mask (a FUSE mount whose server did not declare POSIX ACL support when
// mounted: the kernel then checks an open by the permission bits alone, and no mount option
// shows the declaration); stores and applies ACLs, but not this file's, whose mask (its group
// bits) lets nothing through: the kernel then checks an open by the permission bits alone,
// so that a named user gets what the others get; or stores and applies it.
enum class Acls { None, Stored, MaskedOut, Applied };

constexpr long kFuseSuperMagic = 0x65735546;

// What the file system of the file open as `fd` (or at `file`) does with ACLs, `kept`
// saying whether it keeps them at all. A FUSE mount is taken not to apply them: a named
// entry there is relied on by no one, and a file whose owner would change is treated as
// on a file system without ACLs.
Acls aclsOf(int fd, const fs::path& file, bool kept)
{
    if (!kept) return Acls::None;
    struct statfs fsInfo {};
    const int rc = fd >= 0 ? ::fstatfs(fd, &fsInfo) : ::statfs(file.c_str(), &fsInfo);
    return rc == 0 && fsInfo.f_type != kFuseSuperMagic ? Acls::Applied : Acls::Stored;
}

// What the kernel does with the access ACL (`hasAcl`) of the file `st` describes, on a file
// system that does `fsAcls` with ACLs.
Acls applying(Acls fsAcls, const struct stat& st, bool hasAcl)
{
    return fsAcls == Acls::Applied && hasAcl && (st.st_mode & S_IRWXG) == 0 ? Acls::MaskedOut : fsAcls;
}

// What a new file of `me`'s is given in place of a file of shape `old` (what the kernel
// applies of it: where `acls` says its ACL is not applied, its permission bits alone; its
// access ACL present or not, `mode` its mode): `old` as it is where the owner stays, else as
// the class comment of FileOfItsOwn says; `lost` says whose access no such file keeps (""
// when none).
struct Plan {
    Shape shape;
    bool acl = false; // given as an access ACL (else only as permission bits)
    mode_t mode = 0;
    std::string lost;
};

Plan planFor(const Shape& old, bool hasAcl, Acls acls, mode_t mode, uid_t me, const std::vector<gid_t>& groups)
{
    Plan p{old, hasAcl, static_cast<mode_t>(mode & 07777), {}};
    if (me == 0 || me == old.owner) return p;
    p.shape.owner = me;
    // The owner bits go to this user with the access this user had.
    const Access mine = accessOf(old, me, &groups);
    unsigned perm = 0;
    for (unsigned want = 0; want < 8; ++want)
        if ((mine.requests & 1u << want) != 0) perm |= want;
    if (within(perm) != mine.requests) {
        p.lost = FileOfItsOwn::userName(me) + " (this user) has " + requestsText(mine.requests)
                 + " by two of their groups, which no owner's entry gives";
        return p;
    }
    p.shape.set(kOwner, kNoId, perm);
    // The former owner keeps theirs by an entry of their own, where the new file would
    // not give it to them whatever their groups.
    const unsigned former = old.perm(kOwner);
    const Access kept = accessOf(p.shape, old.owner, nullptr);
    if (kept.byGroups ? !givesAll(groupClassOf(p.shape), within(former)) : kept.requests != within(former)) {
        if (acls != Acls::Applied) {
            p.lost = FileOfItsOwn::userName(old.owner) + " (its owner) would have "
                     + accessText(kept.byGroups ? Access{true, 0} : kept) + " where they had " + permText(former)
                     + (acls == Acls::None ? ", and the file system keeps no ACL to give it to them by name"
                        : acls == Acls::Stored
                            ? ", and the file system (a FUSE mount) stores ACLs without applying them, so no ACL "
                              "entry would give it to them by name"
                            : ", and its ACL's mask lets nothing through, so the kernel checks it by its permission "
                              "bits alone and no ACL entry would give it to them by name");
            return p;
        }
        const unsigned oldMask = old.find(kMask) ? old.perm(kMask) : old.perm(kOwningGroup);
        // Every entry under the mask cut to what the old mask let through, so that the
        // wider mask gives none of them more.
        for (Entry& e : p.shape.entries)
            if (e.tag == kUser || e.tag == kOwningGroup || e.tag == kGroup) e.perm = static_cast<std::uint16_t>(e.perm & oldMask);
        p.shape.set(kUser, old.owner, former);
        p.shape.set(kMask, kNoId, oldMask | former);
        p.acl = true;
    }
    p.mode = static_cast<mode_t>((mode & 07000) | p.shape.bits());
    p.lost = lostAccess(old, p.shape, me, groups);
    return p;
}

// Whether a new file of this user's in `folder` can be given the group `gid`: one of this
// user's groups, or the folder's, which a setgid folder gives every new file.
bool canGiveGroup(gid_t gid, const fs::path& folder)
{
    if (contains(myGroups(), gid)) return true;
    struct stat dir {};
    return ::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISGID) != 0 && dir.st_gid == gid;
}

std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The access ACL of the file open as `fd` (or at `file`): nullopt for none; `acls` says
// what its file system does with ACLs. Throws naming `file` where it cannot be read.
std::optional<std::string> aclOf(int fd, const fs::path& file, Acls* acls = nullptr)
{
    int code = 0;
    auto acl = attribute(fd, file, kAccessAcl, code);
    if (acls) *acls = aclsOf(fd, file, !unsupported(code));
    if (!acl && code != ENODATA && !unsupported(code)) fail(file, code, std::strerror(code));
    return acl;
}

// The file `st` describes with access ACL `acl` as its file system keeps it (`stored`) and
// as the kernel applies it (`enforced`: its permission bits alone where the ACL is not
// applied); nullopt where the ACL is in a form this program does not read.
struct Shapes {
    Shape stored;
    Shape enforced;
};
std::optional<Shapes> shapesOf(const struct stat& st, const std::optional<std::string>& acl, Acls acls)
{
    const auto stored = shapeOf(st, acl);
    if (!stored) return std::nullopt;
    return Shapes{*stored, acls == Acls::Applied ? *stored : *shapeOf(st, std::nullopt)};
}

// What the file at `name` (`st`, open as `fd` or -1) gives that no new file of this user's
// would keep: "" where a new file keeps everything.
std::string unkept(const fs::path& name, const struct stat& st, int fd)
{
    Acls acls = Acls::Applied;
    std::optional<std::string> acl;
    try {
        acl = aclOf(fd, name, &acls);
    } catch (const OutputFile::Error& e) {
        return std::string("its access ACL cannot be read (") + std::strerror(e.code()) + ")";
    }
    acls = applying(acls, st, acl.has_value());
    const auto shapes = shapesOf(st, acl, acls);
    if (!shapes) return "its access ACL is in a form this program does not read";
    const Plan plan = planFor(shapes->enforced, acl.has_value(), acls, st.st_mode, ::geteuid(), myGroups());
    if (!plan.lost.empty()) return "a new file of this user's could not keep every user's access: " + plan.lost;
    int code = 0;
    for (const std::string& attr : userAttributes(fd, name, code)) {
        int readCode = 0;
        if (!attribute(fd, name, attr.c_str(), readCode) && readCode != ENODATA)
            return "its extended attribute " + attr + " cannot be read by this user (" + std::strerror(readCode)
                   + "), so a new file could not keep it";
    }
    if (code != 0) return std::string("its extended attributes cannot be listed (") + std::strerror(code) + ")";
    return {};
}

// Copies the `user.*` extended attributes of the file open as `from` to the new file open
// as `to`, each checked there.
void copyUserAttributes(int from, int to, const fs::path& name)
{
    int code = 0;
    const std::vector<std::string> attrs = userAttributes(from, name, code);
    if (code != 0) fail(name, code, std::string("its extended attributes cannot be listed: ") + std::strerror(code));
    for (const std::string& attr : attrs) {
        const auto value = attribute(from, name, attr.c_str(), code);
        if (!value && code == ENODATA) continue; // removed meanwhile
        if (!value || ::fsetxattr(to, attr.c_str(), value->data(), value->size(), 0) != 0) {
            const int failed = value ? errno : code;
            fail(name, failed, "its extended attribute " + attr + " could not be kept: " + std::strerror(failed));
        }
        if (attribute(to, name, attr.c_str(), code) != value)
            fail(name, EIO, "its extended attribute " + attr + " was not kept as it was");
    }
}

} // namespace

std::string FileOfItsOwn::userName(uid_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    const std::string number = "uid " + std::to_string(uid);
    return ::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found
               ? std::string(found->pw_name) + " (" + number + ")"
               : number;
}

std::string FileOfItsOwn::groupName(gid_t gid)
{
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    const std::string number = "gid " + std::to_string(gid);
    return ::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found
               ? std::string(found->gr_name) + " (" + number + ")"
               : number;
}

std::string FileOfItsOwn::Bar::said() const
{
    if (!folder.empty()) return folder;
    std::string text = owner;
    if (!sticky.empty()) text += " (" + sticky + ")";
    for (const std::string* part : {&group, &access})
        if (!part->empty()) text += (text.empty() ? "" : "; ") + *part;
    return text;
}

FileOfItsOwn::Bar FileOfItsOwn::bar(const fs::path& name, const struct stat* st, int fd)
{
    Bar bar;
    const fs::path folder = name.has_parent_path() ? name.parent_path() : fs::path(".");
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        const int code = errno;
        bar.folder = "the folder " + folder.string() + " takes no new file from this user (" + std::strerror(code) + ")";
        return bar;
    }
    const uid_t me = ::geteuid();
    if (!st || me == 0) return bar;
    if (st->st_uid != me) {
        bar.owner = "it belongs to " + userName(st->st_uid) + ", and a new file would be this user's";
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && dir.st_uid != me)
            bar.sticky = "nor may this user rename over it in the sticky folder " + folder.string();
    }
    if (!canGiveGroup(st->st_gid, folder))
        bar.group = "its group " + groupName(st->st_gid) + " is none of this user's, so a new file could not take it";
    bar.access = unkept(name, *st, fd);
    return bar;
}

void FileOfItsOwn::give(int fresh, int old, const struct stat& st, const fs::path& name)
{
    const uid_t me = ::geteuid();
    const std::vector<gid_t> groups = myGroups();
    Acls fsAcls = Acls::Applied;
    const std::optional<std::string> acl = aclOf(old, name, &fsAcls);
    const Acls acls = applying(fsAcls, st, acl.has_value());
    const std::optional<Shapes> shapes = shapesOf(st, acl, acls);
    if (!shapes) fail(name, EINVAL, "its access ACL is in a form this program does not read");
    const Shape& before = shapes->enforced;
    const Plan plan = planFor(before, acl.has_value(), acls, st.st_mode, me, groups);
    if (!plan.lost.empty()) fail(name, EACCES, "a new file of this user's could not keep every user's access: " + plan.lost);

    // The group first (for the super-user, the owner too); then, while the new file is
    // still this user's to write, its attributes; then its permissions (the permission
    // bits after the ACL: a change of owner or group clears the set-id bits).
    const uid_t owner = me == 0 ? st.st_uid : static_cast<uid_t>(-1);
    const uid_t due = me == 0 ? st.st_uid : me;
    // A mount that maps its files' owners (bindfs --force-user or --map) shows a new file of
    // this user's as another user's (which then keeps this user from giving it its group):
    // no group or mode of it would tell what each user may do.
    const auto shownAsAnother = [&](const struct stat& now) {
        if (now.st_uid == due) return;
        fail(name, EPERM,
             "the file system shows a new file of " + userName(due) + " as " + userName(now.st_uid)
                 + "'s (a mount that maps its files' owners), so a new file could not keep every user's access");
    };
    if (::fchown(fresh, owner, st.st_gid) != 0) {
        const int code = errno;
        if (struct stat now {}; me != 0 && ::fstat(fresh, &now) == 0) shownAsAnother(now);
        fail(name, code, "a new file could not be given its group " + groupName(st.st_gid) + ": " + std::strerror(code));
    }
    if (::fchmod(fresh, 0600) != 0) {
        const int code = errno;
        fail(name, code, std::strerror(code));
    }
    copyUserAttributes(old, fresh, name);
    // Where the owner stays, the ACL byte for byte; none where there was none (a folder's
    // default ACL gives a new file one). Where the kernel does not apply it, as stored, but
    // for the owner's entry, which the permission bits are.
    Shape stored = shapes->stored;
    stored.set(kOwner, kNoId, plan.shape.perm(kOwner));
    const std::string bytes = acl && plan.shape.owner == st.st_uid ? *acl
                              : acl && acls != Acls::Applied        ? encode(stored)
                                                                    : encode(plan.shape);
    const bool set = plan.acl ? ::fsetxattr(fresh, kAccessAcl, bytes.data(), bytes.size(), 0) == 0
                              : ::fremovexattr(fresh, kAccessAcl) == 0 || errno == ENODATA || unsupported(errno);
    if (!set || ::fchmod(fresh, plan.mode) != 0) {
        const int code = errno;
        fail(name, code, "a new file could not be given its permissions: " + std::string(std::strerror(code)));
    }

    // Checked on the new file as its file system keeps it.
    struct stat now {};
    if (::fstat(fresh, &now) != 0) {
        const int code = errno;
        fail(name, code, std::strerror(code));
    }
    const std::optional<std::string> nowAcl = aclOf(fresh, name);
    shownAsAnother(now);
    if (now.st_gid != st.st_gid)
        fail(name, EPERM,
             "a new file could not be given its group " + groupName(st.st_gid) + ": the file system shows it in "
                 + groupName(now.st_gid));
    if ((now.st_mode & 07000) != (st.st_mode & 07000))
        fail(name, EPERM, "a new file could not keep its mode " + octal(st.st_mode));
    if (due == st.st_uid && ((now.st_mode & 07777) != (st.st_mode & 07777) || nowAcl != acl))
        fail(name, EPERM, "a new file could not keep its mode " + octal(st.st_mode) + " and access ACL as they are");
    const std::optional<Shapes> after = shapesOf(now, nowAcl, applying(fsAcls, now, nowAcl.has_value()));
    const std::string lost = after ? lostAccess(before, after->enforced, me, groups) : "its access ACL was not kept";
    if (!lost.empty()) fail(name, EPERM, "a new file of this user's did not keep every user's access: " + lost);
}

std::string FileOfItsOwn::noReadWrite(const fs::path& name, const struct stat& st)
{
    const bool acl = ::lgetxattr(name.c_str(), kAccessAcl, nullptr, 0) > 0;
    const bool applied = aclsOf(-1, name, true) == Acls::Applied;
    return "this user may not read and write it (owner " + userName(st.st_uid) + ", group " + groupName(st.st_gid)
           + ", mode " + octal(st.st_mode)
           + (!acl       ? ""
              : applied ? ", and its access ACL"
                        : "; its access ACL is stored but not applied: the file system (a FUSE mount) checks the "
                          "permission bits alone")
           + ")";
}
