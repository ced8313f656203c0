#pragma once

#include "AclsNotAppliedFolder.h"
#include "SharedFolderUsers.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Shapes of a shared folder and of a file in it that several users write (the import's
// two logs, or 0747REP's Trace.txt), each made from a seed: the same seed gives the same
// shape on every machine. What a run over a shape may do is worked out from the shape
// alone (the oracle below), by the rules every user of the folder relies on, never by
// asking the code under test.

struct Shape {
    enum class Link {
        None,
        Backup,                 // a backup's hard link to every file (cp -al)
        BackupOfPlain,          // the backup names the plain log only
        BackupOfErrors,         // the backup names the error log only
        ErrorsIsPlain,          // the error log is another name of the plain log (a person's ln)
        ErrorsIsPlainAndBackup, // that, and a backup of it
    };

    std::uint32_t seed = 0;
    bool logs = true; // the import's logs, else the trace
    // The folder: owner, group, bits (setgid, sticky, group and world write) and default ACL.
    uid_t folderOwner = 0;
    gid_t folderGroup = 0;
    mode_t folderMode = 0;
    std::vector<AclEntry> folderDefaultAcl; // none when empty
    // The file (both logs alike): owner, group, bits and access ACL.
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::vector<AclEntry> acl; // none when empty
    Link link = Link::None;
    const FolderUser* runner = nullptr;
    int protectedRegular = 0; // fs.protected_regular for the run
    bool aclsLeftOut = false; // on a file system that keeps none, or whose ACLs the test cannot use
};

Shape shapeOf(std::uint32_t seed, bool logs);
// The shapes a test goes over, in blocks of kShapesPerBlock seeds from 1 (each block a
// test of its own, so that the blocks are shared out between CTest's tests): those of
// `block` run under fs.protected_regular 0, or with `protectedRegular` under 1 or 2; only
// the one ZEL_SHAPE_SEED names where it is set. Where the file system keeps no ACLs
// (`aclsKept` false), each shape's ACLs are left out.
inline constexpr std::uint32_t kShapes = 240;
inline constexpr std::uint32_t kShapesPerBlock = 8;
std::vector<Shape> shapesOfBlock(std::uint32_t block, bool logs, bool protectedRegular, bool aclsKept);
// One line: the seed and the whole shape.
std::string describe(const Shape& shape);

// The shape's folder made at `folder`, `subfolders` in it open to all (before its default
// ACL, which they do not take).
void makeFolder(
    const Shape& shape, const std::filesystem::path& folder, const std::vector<std::string>& subfolders = {});
// The shape's owner, group, bits and ACL given to `file` (none where it has none).
void giveShape(const Shape& shape, const std::filesystem::path& file);
// Hard links to `files` made in `backup` (made when missing), as cp -al makes them.
void backUp(const std::vector<std::filesystem::path>& files, const std::filesystem::path& backup);

// What keeps a way of writing a file from keeping every user's access, as a message that
// names it words it (any of its words).
enum class Bar {
    MayNotWrite, // the runner may not write the file
    MayNotRead,  // the runner may write it but not read it (with the same open)
    OtherName,   // it has another name, which writing into it would change
    Folder,      // the folder takes no new file from the runner
    Sticky,      // a sticky folder neither the runner's nor the file the runner's
    Group,       // a new file of the runner's could not take the file's group
    Owner,       // another user's file, which a new file of the runner's would not keep
    AclsNotKept, // the former owner's access would need an ACL the file system does not keep
    OneFile,     // the two logs are one file
};
const std::vector<std::string>& wordsFor(Bar bar);
std::string nameOf(Bar bar);

// The folder a file stands in, as the rules read it.
struct FolderFacts {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};
FolderFacts folderFactsOf(const std::filesystem::path& folder);

// What a run may do with one file, and, where it may not, the bars of each way.
struct Verdict {
    bool possible = false;
    std::vector<Bar> inPlace;        // what keeps it from being written at its name
    std::vector<Bar> renamed;        // what keeps a new file, renamed over it, from keeping every user's access
    std::vector<std::string> advice; // words a refusal must say besides (what to do)
    std::string why;                 // the way it takes, or why none
};

// An import log as `runner` finds it: written in place (a file with one name, which the
// runner may read and write: it is read back to be mended after a kill), or replaced by a
// new file renamed over it (the runner may write it; the folder lets the runner rename
// over it; the new file can take its group; where the owner changes, only a file with
// another name, which the runner may read and write, and every user's access kept: the
// former owner's through an ACL entry where the file system keeps ACLs).
Verdict logVerdict(const FileState& log, const FolderFacts& folder, const FolderUser& runner, bool aclsKept);
// Trace.txt as `runner` finds it: appended to where it has one name and the runner may
// write it; with another name, given a file of its own (its bytes copied: the runner may
// read and write it), on the same terms as a log renamed.
Verdict traceVerdict(const FileState& trace, const FolderFacts& folder, const FolderUser& runner, bool aclsKept);

// Whether `message` names the bars of `verdict` (a word of at least one bar of each way
// that has any) and its advice; "" when it does, else what it lacks.
std::string lacksCause(const std::string& message, const Verdict& verdict);

// A file as a check compares it: what it gives every user, and its bytes; and each user's
// access to it as the file system grants it (opened by each, see openedByEach()).
struct Kept {
    FileState state;
    std::string bytes;
    std::vector<Access> opened;
};
Kept keptOf(const std::filesystem::path& file);
// What a backup's name kept of its file (`before`): "" when its bytes and what it gives
// each user are the same (its count of names goes down where the live name is given a
// new file), else what changed.
std::string backupChanges(const Kept& before, const std::filesystem::path& file);
// The files a run left in `folder` besides `expected`: any with bytes, any temporary (the
// writers' empty lock files stay on purpose).
std::vector<std::string> leftovers(
    const std::filesystem::path& folder, const std::vector<std::filesystem::path>& expected);

// The problems a run over a shape shows, each with words that sort it, told as one failure
// that names the shape, what was due and each problem; with ZEL_SHAPE_DETAIL set, every
// shape tried is printed with what came of it.
class ShapeReport {
public:
    ShapeReport(std::string label, const Shape& shape, std::string expected);
    void add(const std::string& kind, const std::string& what);
    // Each of `backups` (a backup's name and what it kept) keeps it.
    void backupsKept(const std::vector<std::pair<std::filesystem::path, Kept>>& backups);
    // Nothing left in `folder` but `expected` (see leftovers()).
    void nothingLeft(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& expected);
    // `got`: what the run did, in a few words.
    void tell(const std::string& got) const;

private:
    std::string label_;
    std::string shape_;
    std::string expected_;
    std::vector<std::string> problems_;
};

// Every user's access to `before` and `after` (the former owner's included) compared:
// "" when each keeps the access they had, else who lost or gained what.
std::string accessChanges(const FileState& before, const FileState& after);

// Each folder user's access to `file`, as each opens it (openedBy): one line per user.
std::string accessOfEveryUser(const std::filesystem::path& file);
// The same, each user's access as opened by them.
std::string openedChanges(const Kept& before, const Kept& after);
// The file as the kernel checks an open of it: where its file system does not apply ACLs
// (`aclsApplied` false), by its permission bits alone.
FileState enforced(const FileState& state, bool aclsApplied);
// Where each user's access as opened differs from what the rules give them for `enforced`:
// "" where none does (the file system grants as the oracle assumes).
std::string grantedOtherwise(const Kept& kept, const FileState& enforced);

// A fixture of shapes (with its `kind` of folder) run on a folder that stores ACLs without
// applying them: a bindfs mount, or a folder the seam shows as a FUSE mount.
template <class Shapes, AclsNotAppliedFolder::Kind K>
class OnAclsNotApplied : public Shapes {
protected:
    void SetUp() override
    {
        this->kind = K;
        Shapes::SetUp();
    }
};
