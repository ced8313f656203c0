#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

struct stat;

// The one way a name in a shared folder is given a new file of this user's in place of the
// file that stands there, for every file the programs replace by a rename: a log replaced
// whole, a file given a file of its own because a backup's hard link names the old one (the
// trace, a log, a log mended after a kill). The new file keeps what the old one gave:
//   - its group (one of this user's, or the folder's in a setgid folder) and its set-id
//     and sticky bits;
//   - its permission bits and whole access ACL, mask included, byte for byte (none where
//     there was none), where its owner stays (this user's file, or the super-user's run,
//     which gives the new file the old one's owner);
//   - its `user.*` extended attributes (where a Windows file server keeps a file's DOS
//     attributes), value for value;
//   - every user's access, exactly. Where the owner changes (another user's file: the
//     new one is this user's), the owner bits go to this user with the access this user
//     had, and the former owner keeps theirs by a named ACL entry (`user:<uid>:rw-`, the
//     mask widened to let it through, every other entry cut to what the old mask let
//     through, so that none gains anything), unless no entry is needed: where whatever
//     groups the former owner has, the new file gives them what they had (a file all may
//     write alike, 0666).
// Access is judged per ACL class, so that it holds whatever groups each user has (the
// programs cannot know other users' groups): the former and the new owner, each user the
// ACL names (their entry under the mask), each group (the owning one and those the ACL
// names, under the mask) and others; a user in none of those keeps their access exactly
// when every group entry and the others' entry give what they gave. This user's own access
// is judged with this user's groups. The whole of it is checked on the new file, as its
// file system keeps it, against the old file, before the new file takes the name.
// Access is what the kernel applies: on a file system that stores ACLs without applying
// them (a FUSE mount: its server's support for them is declared to the kernel alone, so
// none is taken to have it) a file gives what its permission bits give, and no named entry
// keeps the former owner's access; such a file whose owner would change is treated as on a
// file system without ACLs (its stored ACL goes with it, but for the owner's entry). So is
// a file whose ACL's mask (its group bits) lets nothing through, which the kernel checks by
// its permission bits alone: a user it names gets what the others get.
class FileOfItsOwn {
public:
    // What keeps a new file of this user's, renamed over the file `st` describes at `name`
    // (nullptr: none stands there; `fd` open on it, or -1), from keeping all the old one
    // gives: each part "" where nothing does. The super-user may give it everything.
    struct Bar {
        std::string folder; // the folder takes no new file from this user
        std::string owner;  // the file is another user's: a new file would be this user's
        std::string sticky; // a sticky folder, neither the file nor the folder this user's
        std::string group;  // the new file could not take the file's group
        std::string access; // a user's access (or the attributes) no new file of this user's keeps

        bool none() const { return folder.empty() && owner.empty() && sticky.empty() && group.empty() && access.empty(); }
        // A new file can keep all but the owner (this user's).
        bool allButOwner() const { return folder.empty() && sticky.empty() && group.empty() && access.empty(); }
        // Why a new file could not keep all it gave.
        std::string said() const;
    };
    static Bar bar(const std::filesystem::path& name, const struct stat* st, int fd);

    // Gives the new file open as `fresh` (this user's, written aside in the folder of
    // `name`) what the file open as `old` (`st`: its state) gives at `name`, as above, and
    // checks it on the new file. Throws OutputFile::Error naming `name` and what it could
    // not keep (whose access, and what they had and would have); the new file is then not
    // to be put in place.
    static void give(int fresh, int old, const struct stat& st, const std::filesystem::path& name);

    // Why this user may not read and write the file `st` describes at `name`, in the terms
    // that decide it (its owner, group, mode and ACL).
    static std::string noReadWrite(const std::filesystem::path& name, const struct stat& st);
    // A user or group as a message names it: "name (uid N)", or "uid N" where it has no name.
    static std::string userName(uid_t uid);
    static std::string groupName(gid_t gid);
};
