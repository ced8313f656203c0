/*
 * Draws random shapes of a shared folder and one file in it (owners, groups, modes, ACLs, other
 * names, the runner and fs.protected_regular) from a seed, lays them out on disk, and predicts
 * whether a run may update the file and which bars stop it. shapeOf draws one Shape, and
 * shapesOfBlock picks a block of seeds, filtered by protected_regular and by whether ACLs are
 * kept. makeFolder, giveShape and backUp build a Shape on disk. logVerdict and traceVerdict list
 * bars for writing in place and for replacing with a new file, and lacksCause checks a refusal's
 * message against them. keptOf snapshots a file before a run, the *Changes helpers compare it with
 * the file after the run, and ShapeReport gathers the problems into one failure per shape.
 */
#include "SharedFileShapes.h"

#include "FileText.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Draws from a seed: std::mt19937_64's sequence is fixed by the standard, and every draw
// below is made from its numbers alone, so that a seed gives one shape everywhere.
class Dice {
public:
    // The shape depends on the order of draws; adding or moving any draw in shapeOf changes every
    // later field, so a seed printed earlier would then name another shape.
    explicit Dice(std::uint64_t seed)
        : engine_(seed)
    {
    }
    // One of the indices of `weights`, each as likely as its weight.
    std::size_t pick(std::initializer_list<unsigned> weights)
    {
        // Rolls below the sum of the weights and walks them, subtracting each weight: with {5, 3,
        // 2} a roll of 6 passes index 0 (6 ≥ 5), leaves 1, and lands on index 1. The weights must
        // not sum to zero.
        unsigned total = 0;
        for (const unsigned w : weights) total += w;
        auto roll = static_cast<unsigned>(engine_() % total);
        std::size_t i = 0;
        for (const unsigned w : weights) {
            if (roll < w) return i;
            roll -= w;
            ++i;
        }
        // The roll is always below the total, so the loop returns first whenever the total is
        // non-zero.
        return i - 1;
    }
    // True for the remainders below `chance`: percent(60) holds for remainders 0 to 59 of 100.
    bool percent(unsigned chance) { return engine_() % 100 < chance; }
    // `n` must not be zero.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }

private:
    std::mt19937_64 engine_;
};

// Read and write, read, write, nothing.
constexpr std::uint16_t kPerms[] = {6, 4, 2, 0};

// The runners drawn by shapeOf, by index 0 to 3; kGoneUser is never one, though it may own a file.
const FolderUser* const kWorkers[] = {&kUserA, &kUserB, &kUserC, &kUserD};
// Indexed by pick with three weights and by below(3), so these three stay in this order.
constexpr gid_t kGroups[] = {kAccountants, kGroupOfD, kGroupOfNone};

// Four octal digits: 02775 gives "2775" and 0644 gives "0644".
std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// Root, a folder user by name, kGoneUser marked as gone, else the bare number.
std::string userName(uid_t uid)
{
    if (uid == 0) return "root";
    for (const FolderUser* u : everyFolderUser())
        if (u->uid == uid) return u == &kGoneUser ? "X(gone)" : u->name;
    return std::to_string(uid);
}

[[noreturn]] void failed(const std::string& what, const fs::path& file)
{
    // Reads errno, so it is called right after the call that failed.
    throw std::runtime_error(what + " " + file.string() + ": " + std::strerror(errno));
}

bool inGroups(const FolderUser& user, gid_t gid)
{
    return std::find(user.groups.begin(), user.groups.end(), gid) != user.groups.end();
}

bool takesNewFiles(const FolderFacts& f, const FolderUser& u)
{
    // Takes the owner's, the owning group's or the others' bits, first match wins, and needs write
    // and search (the low two bits, 3). A group member of a 0775 folder gets 077, and 7 & 3 = 3,
    // so yes; another user gets 5 & 3 = 1, so no. Only the mode is read, not any folder ACL.
    const unsigned bits = u.uid == f.owner ? f.mode >> 6 : inGroups(u, f.group) ? f.mode >> 3 : f.mode;
    return (bits & 3) == 3;
}

bool stickyLets(const FolderFacts& f, const FileState& file, const FolderUser& u)
{
    // With the sticky bit set, only the file's owner or the folder's owner may replace the name.
    return (f.mode & S_ISVTX) == 0 || file.uid == u.uid || f.owner == u.uid;
}

bool canGiveGroup(const FolderFacts& f, const FileState& file, const FolderUser& u)
{
    // A new file gets the file's group if the runner is in it, or if the folder is setgid with
    // that group, since the new file inherits it.
    return inGroups(u, file.gid) || ((f.mode & S_ISGID) != 0 && f.group == file.gid);
}

// Whether a new file of `runner`'s, with the owner's bits, group, mode and ACL of `file`
// and nothing more, would give every user what `file` gives; the former owner what the
// owner's bits gave them whatever groups they are in (no program can know another user's
// groups, nor that they stay: the owning group's and the others' bits give it alike).
bool keepsAllWithoutAnAcl(const FileState& file, const FolderUser& runner)
{
    // Only the owner changes, and every folder user's access must come out the same. The owner's
    // bits must also equal the group and other bits, so the former owner keeps them in any group:
    // 0666 passes, 0664 does not.
    FileState renamed = file;
    renamed.uid = runner.uid;
    const unsigned owner = file.mode >> 6 & 7;
    const bool formerOwnerKept = (file.mode >> 3 & 7) == owner && (file.mode & 7) == owner;
    return formerOwnerKept && accessChanges(file, renamed).empty();
}

// The bars of a file with another name given a new file of the runner's (or of a new file
// the runner renames over its own).
void barsOfANewFile(Verdict& v, const FileState& file, const FolderFacts& folder, const FolderUser& runner, bool acls)
{
    // Every bar here goes to the renamed list; writing in place is judged by the callers.
    if (!takesNewFiles(folder, runner)) v.renamed.push_back(Bar::Folder);
    if (!stickyLets(folder, file, runner)) v.renamed.push_back(Bar::Sticky);
    if (!canGiveGroup(folder, file, runner)) v.renamed.push_back(Bar::Group);
    // A named entry keeps the former owner's access only where the kernel looks at the ACL
    // (not where its mask, the group bits, lets nothing through).
    const bool entriesApplied = acls && (file.acl.empty() || (file.mode & S_IRWXG) != 0);
    // A runner's own file changes no owner, so no one loses access through ACL entries.
    if (file.uid != runner.uid && !entriesApplied && !keepsAllWithoutAnAcl(file, runner))
        v.renamed.push_back(Bar::AclsNotKept);
}

std::string names(const std::vector<Bar>& bars)
{
    std::string text;
    // Bar names joined with ", ", in the order the bars were found.
    for (const Bar b : bars) text += (text.empty() ? "" : ", ") + nameOf(b);
    return text;
}

std::string lower(std::string text)
{
    // Through unsigned char, since tolower is undefined for negative char values other than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The seed that ZEL_SHAPE_SEED names, when set: a run of that one shape.
std::optional<std::uint32_t> shapeSeedAsked()
{
    if (const char* one = std::getenv("ZEL_SHAPE_SEED"); one && *one)
        return static_cast<std::uint32_t>(std::strtoul(one, nullptr, 10));
    return std::nullopt;
}

} // namespace

Shape shapeOf(std::uint32_t seed, bool logs)
{
    // Widened to 64 bits before doubling, so seeds never overflow, and the logs and Trace.txt
    // shapes of one seed draw different sequences.
    Dice dice(std::uint64_t{seed} * 2 + (logs ? 0 : 1));
    Shape s;
    s.seed = seed;
    s.logs = logs;
    // Root's folder 60% of the time, else one of the four runners'.
    s.folderOwner = dice.percent(60) ? 0 : kWorkers[dice.below(4)]->uid;
    s.folderGroup = dice.percent(90) ? kAccountants : kGroupOfD;
    // Built on 0755: group write 75%, other write 35%, setgid 50%, sticky 35%. All of them
    // together give 03777.
    s.folderMode = 0755 | (dice.percent(75) ? 020 : 0) | (dice.percent(35) ? 02 : 0) | (dice.percent(50) ? S_ISGID : 0)
        | (dice.percent(35) ? S_ISVTX : 0);
    // A quarter of folders get a default ACL: owner rwx, owning group rwx or r-x, mask rwx, others
    // r-x, rwx or nothing (weights 5, 3, 2), and 70% of these a named entry for any folder user,
    // the gone one included.
    if (dice.percent(25)) {
        constexpr std::uint16_t others[] = {5, 7, 0};
        s.folderDefaultAcl
            = {{AclEntry::Owner, 7}, {AclEntry::OwningGroup, static_cast<std::uint16_t>(dice.percent(50) ? 7 : 5)},
                {AclEntry::Mask, 7}, {AclEntry::Other, others[dice.pick({5, 3, 2})]}};
        if (dice.percent(70))
            s.folderDefaultAcl.push_back({AclEntry::User, static_cast<std::uint16_t>(dice.percent(50) ? 7 : 5),
                everyFolderUser()[dice.below(everyFolderUser().size())]->uid});
    }
    // Five weights, so the owner is one of the first five folder users.
    s.owner = everyFolderUser()[dice.pick({25, 20, 20, 20, 15})]->uid;
    s.group = kGroups[dice.pick({80, 10, 10})];
    // Indexes into kPerms: owner read-write 75%, read only 12%, write only 5%, nothing 8%.
    const std::uint16_t ownerBits = kPerms[dice.pick({75, 12, 5, 8})];
    const std::uint16_t groupBits = kPerms[dice.pick({75, 12, 6, 7})];
    const std::uint16_t otherBits = kPerms[dice.pick({35, 40, 10, 15})];
    s.mode = static_cast<mode_t>(ownerBits << 6 | groupBits << 3 | otherBits);
    if (dice.percent(45)) {
        std::vector<AclEntry> named;
        std::vector<const FolderUser*> users = everyFolderUser();
        // Zero to two named users, all different, since each one drawn is erased from `users`.
        const std::size_t count = dice.pick({20, 50, 30});
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = dice.below(users.size());
            named.push_back({AclEntry::User, kPerms[dice.pick({55, 25, 8, 12})], users[at]->uid});
            users.erase(users.begin() + static_cast<std::ptrdiff_t>(at));
        }
        if (dice.percent(30))
            named.push_back({AclEntry::Group, kPerms[dice.pick({55, 25, 8, 12})], kGroups[dice.below(3)]});
        // The mask first lets through the group bits and every named entry, as a computed mask
        // does; a quarter of the time it is redrawn, and weight 0 means write only is never drawn.
        std::uint16_t mask = groupBits;
        for (const AclEntry& e : named) mask |= e.perm;
        if (dice.percent(25)) mask = kPerms[dice.pick({50, 30, 0, 20})];
        // An ACL is kept only where it adds something to the plain mode. The mode's group bits
        // then show the mask: group bits 4 with a named user at 6 give mask 6, so the group bits
        // shown are 6.
        if (!named.empty() || mask != groupBits) {
            s.acl = {{AclEntry::Owner, ownerBits}, {AclEntry::OwningGroup, groupBits}, {AclEntry::Mask, mask},
                {AclEntry::Other, otherBits}};
            s.acl.insert(s.acl.end(), named.begin(), named.end());
            s.mode = static_cast<mode_t>(ownerBits << 6 | mask << 3 | otherBits);
        }
    }
    // Logs draw one of six links (weights 40, 36, 10, 10, 2, 2, in enumerator order); Trace.txt
    // has only a backup or none.
    s.link = logs          ? static_cast<Shape::Link>(dice.pick({40, 36, 10, 10, 2, 2}))
        : dice.percent(55) ? Shape::Link::Backup
                           : Shape::Link::None;
    s.runner = kWorkers[dice.pick({29, 28, 28, 15})];
    // fs.protected_regular 0, 1 or 2, equally likely.
    s.protectedRegular = static_cast<int>(dice.below(3));
    return s;
}

std::vector<Shape> shapesOfBlock(std::uint32_t block, bool logs, bool protectedRegular, bool aclsKept)
{
    const std::optional<std::uint32_t> asked = shapeSeedAsked();
    std::vector<Shape> shapes;
    // Block b holds seeds 1 + b·kShapesPerBlock to (b + 1)·kShapesPerBlock; a ZEL_SHAPE_SEED
    // outside it leaves the block empty.
    for (std::uint32_t seed = 1 + block * kShapesPerBlock; seed <= (block + 1) * kShapesPerBlock; ++seed) {
        if (asked && *asked != seed) continue;
        Shape s = shapeOf(seed, logs);
        if ((s.protectedRegular != 0) != protectedRegular) continue;
        // Where the file system keeps no ACLs, the shape still runs without them and says so in
        // its description.
        if (!aclsKept && (!s.acl.empty() || !s.folderDefaultAcl.empty())) {
            s.acl.clear();
            s.folderDefaultAcl.clear();
            s.aclsLeftOut = true;
        }
        shapes.push_back(s);
    }
    return shapes;
}

std::string describe(const Shape& s)
{
    // Indexed by Shape::Link, so these stay in the enumerator's order.
    static const char* const links[]
        = {"no other name", "a backup's hard link to every file", "a backup's hard link to the plain log only",
            "a backup's hard link to the error log only", "the error log another name of the plain log",
            "the error log another name of the plain log, and a backup of both"};
    std::string text = "seed " + std::to_string(s.seed) + " (ZEL_SHAPE_SEED=" + std::to_string(s.seed) + "): folder "
        + userName(s.folderOwner) + ":" + std::to_string(s.folderGroup) + " " + octal(s.folderMode);
    if (!s.folderDefaultAcl.empty()) text += " default acl[" + aclText(s.folderDefaultAcl) + "]";
    text += std::string("; ") + (s.logs ? "logs " : "Trace.txt ") + userName(s.owner) + ":" + std::to_string(s.group)
        + " " + octal(s.mode);
    // The ACL is shown after an encode and decode round trip.
    if (!s.acl.empty()) text += " acl[" + aclText(decodeAcl(encodeAcl(s.acl))) + "]";
    return text + ", " + links[static_cast<int>(s.link)] + "; run by " + s.runner->name + " at fs.protected_regular "
        + std::to_string(s.protectedRegular)
        + (s.aclsLeftOut ? " (its ACLs left out)" : "");
}

void makeFolder(const Shape& s, const fs::path& folder, const std::vector<std::string>& subfolders)
{
    fs::create_directories(folder);
    // Subfolders are opened to everyone before the folder gets its mode and default ACL, so they
    // inherit no default entries.
    for (const std::string& name : subfolders) {
        fs::create_directories(folder / name);
        if (::chmod((folder / name).c_str(), 0777) != 0) failed("chmod", folder / name);
    }
    if (::chown(folder.c_str(), s.folderOwner, s.folderGroup) != 0) failed("chown", folder);
    if (::chmod(folder.c_str(), s.folderMode) != 0) failed("chmod", folder);
    if (!s.folderDefaultAcl.empty()) {
        const std::string acl = encodeAcl(s.folderDefaultAcl);
        if (::lsetxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
            failed("setting the default ACL of", folder);
    }
}

void giveShape(const Shape& s, const fs::path& file)
{
    // lchown acts on the name itself, not a symbolic link's target.
    if (::lchown(file.c_str(), s.owner, s.group) != 0) failed("chown", file);
    if (s.acl.empty()) {
        // None, not even one the folder's default ACL gave it.
        if (::lremovexattr(file.c_str(), "system.posix_acl_access") != 0 && errno != ENODATA)
            failed("removing the ACL of", file);
        if (::chmod(file.c_str(), s.mode) != 0) failed("chmod", file);
        return;
    }
    const std::string acl = encodeAcl(s.acl);
    // Setting the access ACL also sets the mode's owner, group (mask) and other bits, which s.mode
    // already matches.
    if (::lsetxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        failed("setting the ACL of", file);
}

void backUp(const std::vector<fs::path>& files, const fs::path& backup)
{
    fs::create_directories(backup);
    // Each backup name is a hard link, raising the file's link count; create_hard_link throws
    // where the name exists.
    for (const fs::path& f : files) fs::create_hard_link(f, backup / f.filename());
}

const std::vector<std::string>& wordsFor(Bar bar)
{
    // Lowercase words looked for in a lowered message, indexed by Bar in the same order as
    // nameOf's names.
    static const std::vector<std::string> words[] = {
        {"may not", "permission denied"},
        {"read"},
        {"another name", "other name", "hard link"},
        {"folder"},
        {"sticky"},
        {"group"},
        {"belongs to", "owner", "owned by"},
        {"acl"},
        {"one file", "same file"},
    };
    return words[static_cast<int>(bar)];
}

std::string nameOf(Bar bar)
{
    static const char* const names[] = {"the runner may not write it", "the runner may not read it", "its other name",
        "the folder takes no new file from the runner", "the sticky folder",
        "its group, which a new file of the runner's could not take", "its owner",
        "an ACL the file system does not keep", "the two logs are one file"};
    return names[static_cast<int>(bar)];
}

FolderFacts folderFactsOf(const fs::path& folder)
{
    struct stat st { };
    if (::stat(folder.c_str(), &st) != 0) failed("stat", folder);
    // Keeps setuid, setgid, sticky and the permission bits; 07777 drops the file type.
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

Verdict logVerdict(const FileState& log, const FolderFacts& folder, const FolderUser& runner, bool acls)
{
    // Two ways a log may change: written in place (bars in inPlace) or replaced by a new file at
    // its name (bars in renamed). Either list empty makes it possible.
    Verdict v;
    const Access a = accessOf(log, runner);
    const bool own = log.uid == runner.uid;
    const bool linked = log.links > 1;
    // Another name rules out replacing in place's alternative only for that name, so it bars
    // writing in place.
    if (linked) v.inPlace.push_back(Bar::OtherName);
    if (!a.write)
        v.inPlace.push_back(Bar::MayNotWrite);
    else if (!a.readWrite)
        v.inPlace.push_back(Bar::MayNotRead);
    if (!a.write) v.renamed.push_back(Bar::MayNotWrite);
    // A single-named log of another user's that may be written in place must be, since a new file
    // would take its owner away.
    if (!own && !linked) {
        // Another user's log that can be written in place stays theirs.
        v.renamed.push_back(Bar::Owner);
    } else if (!own && a.write && !a.readWrite) {
        // Nor is one that the runner may not read: its link is not all that keeps it from
        // being written in place.
        v.renamed.push_back(Bar::MayNotRead);
        v.renamed.push_back(Bar::Owner);
    }
    barsOfANewFile(v, log, folder, runner, acls);
    v.possible = v.inPlace.empty() || v.renamed.empty();
    // Replacing the runner's own log is a rename over it; another user's log keeps its owner's
    // access.
    v.why = v.inPlace.empty() ? "written in place"
        : v.renamed.empty()
        ? (own ? "renamed over by a new file" : "given a new file of the runner's, its owner's access kept")
        : "neither way: " + names(v.inPlace) + "; " + names(v.renamed);
    return v;
}

Verdict traceVerdict(const FileState& trace, const FolderFacts& folder, const FolderUser& runner, bool acls)
{
    Verdict v;
    const Access a = accessOf(trace, runner);
    // Trace.txt is only appended to, so a runner who may not write it gets no further bars.
    if (!a.write) {
        v.inPlace.push_back(Bar::MayNotWrite);
        v.why = "the runner may not write it";
        return v;
    }
    if (trace.links == 1) {
        v.possible = true;
        v.why = "appended to at its name";
        return v;
    }
    // With another name, the trace is given a file of its own, and only renamed bars can stop
    // that.
    v.inPlace.push_back(Bar::OtherName);
    if (!a.readWrite) v.renamed.push_back(Bar::MayNotRead);
    barsOfANewFile(v, trace, folder, runner, acls);
    // Where a sticky folder keeps out a runner it takes new files from, the trace's owner's
    // run writes it.
    const auto bars = [&v](Bar b) { return std::find(v.renamed.begin(), v.renamed.end(), b) != v.renamed.end(); };
    if (bars(Bar::Sticky) && !bars(Bar::Folder)) v.advice.push_back("owner");
    v.possible = v.renamed.empty();
    v.why = v.possible ? "given a file of its own" : "not given a file of its own: " + names(v.renamed);
    return v;
}

std::string lacksCause(const std::string& message, const Verdict& v)
{
    // A list is named when any word of any of its bars appears in the message, and an empty list
    // counts as named. For "Trace.txt has another name", inPlace {OtherName} is named through
    // "another name". Each advice word must also appear; "" means the message lacks nothing.
    const std::string text = lower(message);
    const auto named = [&](const std::vector<Bar>& bars) {
        for (const Bar b : bars)
            for (const std::string& w : wordsFor(b))
                if (text.find(w) != std::string::npos) return true;
        return bars.empty();
    };
    std::string lacks;
    for (const auto* bars : {&v.inPlace, &v.renamed})
        if (!named(*bars)) lacks += (lacks.empty() ? "names none of: " : "; nor of: ") + names(*bars);
    for (const std::string& w : v.advice)
        if (text.find(lower(w)) == std::string::npos)
            lacks += (lacks.empty() ? "" : "; ") + std::string("says no \"") + w + "\"";
    return lacks;
}

std::string accessChanges(const FileState& before, const FileState& after)
{
    std::string changes;
    // One entry per folder user whose access by the rules differs.
    for (const FolderUser* u : everyFolderUser()) {
        const Access was = accessOf(before, *u);
        const Access is = accessOf(after, *u);
        if (was != is)
            changes += (changes.empty() ? "" : ", ") + std::string(u == &kGoneUser ? "X(gone)" : u->name) + " "
                + describe(was) + " before, " + describe(is) + " after";
    }
    return changes;
}

Kept keptOf(const fs::path& file)
{
    const bool exists = fs::exists(file);
    // A missing file gives empty bytes and a default Access for every user, so a later comparison
    // still lines up by index.
    return {fileStateOf(file), exists ? fileText(file) : std::string(),
        exists ? openedByEach(file) : std::vector<Access>(everyFolderUser().size())};
}

std::string openedChanges(const Kept& before, const Kept& after)
{
    std::string changes;
    // Both snapshots need one opened entry per folder user; at() throws otherwise.
    for (std::size_t i = 0; i < everyFolderUser().size(); ++i) {
        const FolderUser* u = everyFolderUser()[i];
        if (before.opened.at(i) != after.opened.at(i))
            changes += (changes.empty() ? "" : ", ") + std::string(u == &kGoneUser ? "X(gone)" : u->name) + " "
                + describe(before.opened[i]) + " before, " + describe(after.opened[i]) + " after (opened by them)";
    }
    return changes;
}

FileState enforced(const FileState& state, bool aclsApplied)
{
    FileState s = state;
    // Where the kernel does not apply ACLs, a file's access is judged by its mode alone.
    if (!aclsApplied) s.acl.clear();
    return s;
}

std::string grantedOtherwise(const Kept& kept, const FileState& enforced)
{
    std::string said;
    for (std::size_t i = 0; i < everyFolderUser().size(); ++i) {
        const FolderUser* u = everyFolderUser()[i];
        const Access due = accessOf(enforced, *u);
        // Lists users whose access, found by opening the file, differs from what the rules give.
        if (kept.opened.at(i) != due)
            said += (said.empty() ? "" : ", ") + std::string(u->name) + " opened it " + describe(kept.opened[i])
                + " where the rules give " + describe(due);
    }
    return said;
}

std::string backupChanges(const Kept& before, const fs::path& file)
{
    const Kept now = keptOf(file);
    std::string said;
    if (now.bytes != before.bytes)
        said = file.filename().string() + " holds " + std::to_string(now.bytes.size()) + " bytes, not the "
            + std::to_string(before.bytes.size()) + " it held";
    FileState was = before.state;
    FileState is = now.state;
    // Link counts are left out, since a run may add or drop a name of the file; bytes, owner,
    // mode, ACL and each user's opened access must stay.
    was.links = is.links = 0;
    if (was != is || before.opened != now.opened)
        said += (said.empty() ? "" : "; ") + file.filename().string() + " is " + describe(now.state) + ", was "
            + describe(before.state);
    return said;
}

std::vector<std::string> leftovers(const fs::path& folder, const std::vector<fs::path>& expected)
{
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const fs::path p = e.path();
        if (std::find(expected.begin(), expected.end(), p) != expected.end()) continue;
        const std::string name = p.filename().string();
        // .lock files are tolerated and .tmp files never are; any other unexpected name counts
        // unless it is an empty regular file, so an empty "x.txt" passes and an empty "x.tmp" does
        // not.
        if (name.ends_with(".tmp") || (!name.ends_with(".lock") && (!e.is_regular_file() || e.file_size() > 0)))
            found.push_back(name);
    }
    return found;
}

ShapeReport::ShapeReport(std::string label, const Shape& shape, std::string expected)
    : label_("[" + std::move(label) + " " + std::to_string(shape.seed) + "] ")
    , shape_(describe(shape))
    , expected_(std::move(expected))
{
}

void ShapeReport::add(const std::string& kind, const std::string& what) { problems_.push_back(kind + ": " + what); }

void ShapeReport::backupsKept(const std::vector<std::pair<fs::path, Kept>>& backups)
{
    for (const auto& [file, kept] : backups)
        if (const std::string changed = backupChanges(kept, file); !changed.empty()) add("backup changed", changed);
}

void ShapeReport::nothingLeft(const fs::path& folder, const std::vector<fs::path>& expected)
{
    std::string names;
    for (const std::string& n : leftovers(folder, expected)) names += " " + n;
    if (!names.empty()) add("left files behind", names);
}

void ShapeReport::tell(const std::string& got) const
{
    // ZEL_SHAPE_DETAIL prints every shape, even one with no problem; a shape with problems gives a
    // single failure listing all of them.
    if (std::getenv("ZEL_SHAPE_DETAIL"))
        std::printf(
            "%s%s\n  expected: %s\n  got: %s\n", label_.c_str(), shape_.c_str(), expected_.c_str(), got.c_str());
    if (problems_.empty()) return;
    std::string all;
    for (const std::string& p : problems_) all += "\n  " + p;
    ADD_FAILURE() << label_ << shape_ << "\n  expected: " << expected_ << all;
}

// Each folder user's access to `file`, as opened by each, one line per user.
std::string accessOfEveryUser(const fs::path& file)
{
    std::string said;
    // One line per folder user, from opening the file as that user.
    for (const FolderUser* u : everyFolderUser()) said += std::string(u->name) + ": " + describe(openedBy(file, *u)) + "\n";
    return said;
}
