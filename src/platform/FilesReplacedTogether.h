#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

// Files that go together (a run's two logs, "RPT<RUC>.Log" and "RPT<RUC>.Err"), each
// replaced by new bytes as one step for the programs' writers, in a folder other users
// write too. Each file is replaced one of two ways:
//   - by rename: its new bytes written aside (a hidden temporary beside it, see
//     OutputFile::aside), saved to the disk, and renamed over it. Only where the new file
//     keeps everything the old one gave every user: this user owns the file at the name
//     (or none stands there), the folder lets this user rename over it (it takes new
//     files, and a sticky folder is this user's or the file is), and the new file takes
//     the old one's group (one of this user's, or the folder's in a setgid folder),
//     permission bits, whole access ACL, byte for byte, mask included (none where there
//     was none), and `user.*` attributes (see FileOfItsOwn). A file with other names (a
//     hard-link backup) loses only this name and keeps what it held; a reader keeps the
//     file it opened.
//     Also, its owner aside, where the file has another name and so cannot be written in
//     place (the other name would change too): another user's file that this user may
//     read and write is given a new file of this user's wherever the folder lets this user
//     rename over it and the new file can keep every user's access exactly, the former
//     owner's by an entry of the ACL (see FileOfItsOwn). The other name keeps the old
//     file, and the name now gives a file of this user's. Where no new file can keep every
//     user's access, the files are refused (by ready(), before anything else), saying
//     whose access it is.
//     Two names that give one file (a person's `ln` of one over the other) are held once,
//     never waited for, and each given a file of its own where both are renamed; where not,
//     they are refused, saying that they are one file.
//   - in place, elsewhere: written into the file at its name, so that its owner, group,
//     mode, ACL and names stay as they are. Only into a regular file with that one name
//     (another name may be a backup's), which this user may read and write, not
//     append-only, and held exclusively (a reader's lock on it holds the write up, within
//     its bound: in place, the reader would see the file change).
// All are replaced under one hold: the writers' lock on a hidden file beside the first,
// ".<name>.lock" (see lockName()), taken exclusively, with the files at the names held
// too, from before the first is changed until the last is; a writer that must wait does
// so within one bound for all (see OutputFile::kOwnFileWait). A writer that cannot open
// that file for writing (made by a user whose files this one may not write) holds the
// files at the names exclusively instead.
//
// A file written in place is still whole after a kill, or mended by the next writer of
// any user: its new bytes are first written past its end, with a short record after them
// that says where they are and what the file held ("the copy aside"), and saved to the
// disk; once every file of the step is so ready (or, where one is renamed, once it is),
// the copy aside is copied over the file's start and the file cut to its new size. A
// writer that finds such a record at a file's end, under the hold (so that no writer of
// it runs), before anything else, completes the copy when the step it belongs to had
// begun putting files in place, or cuts the file back to what it held otherwise: the
// files end one step's. A file so left that has another name by then (a backup taken
// meanwhile) is not mended in place: the completed (or restored) bytes are written into
// a new file, given what the old one gives as above, and renamed over it, so
// that the other name keeps exactly what it held; where the folder does not allow that,
// the file is left as it is and the step refused, saying so (LeftHalfWritten). The copy
// aside lives in the file itself, not beside it: in a sticky folder no other user could
// remove or rename a killed writer's temporary (so the mend could never be marked done),
// a folder that takes no new file from this user has no room for one, and a temporary's
// permissions are its writer's; the file itself is the one every user who may write it
// may mend. Until that next writer, a reader of such a file may see the old bytes followed
// by zero bytes (where the new bytes are more than the old, as many as the difference),
// the new ones and the record; or the new bytes at its start followed by the rest of the
// old (or zero bytes), the new bytes again and the record. Another name given the file
// while it is written in place (a backup taken then) names the same file: it ends with
// what the file ends with.
//
// Every failure throws OutputFile::Error naming the file: a failure before any file is
// changed says each keeps what it held ("not emptied, nor ..."); one after a file was put
// in place names it ("put in place, though: ...") and the one that was not.
class FilesReplacedTogether {
public:
    enum class Way { Rename, InPlace };
    // A file a killed writer left written in place, which this user can neither mend in
    // place nor give a file of its own (its other name, the folder, its owner, group or
    // ACL): left as it is, and the step refused, saying that a killed run left it half
    // written, what keeps this user from mending it, and whose run mends it. A caller
    // that would otherwise pass such a file over (it has nothing to write) is refused too.
    class LeftHalfWritten : public OutputFile::Error {
    public:
        using OutputFile::Error::Error;
    };
    // Hands a file's new bytes to `put`, in order, all of them.
    using Bytes = std::function<void(const std::function<void(std::string_view)>& put)>;
    struct File {
        std::filesystem::path name;
        std::uintmax_t size = 0; // of the new bytes
        Bytes bytes;
    };

    // May the files at `names` be replaced, now, and which way? Whatever stands at each
    // name is a regular file that one of the ways can replace (a missing one needs a folder
    // that takes new files), and the hold over them is had within one wait, then let go.
    // An interrupted step found under the hold is completed or undone first. Throws naming
    // what keeps a file from either way (the folder, the file's owner, its group, its ACL,
    // another program's lock) and the others as not emptied (each keeps what it held). A
    // caller that must not wait later (while it holds a database transaction) learns here,
    // where it may wait, whether the files can be replaced. A file left half written that
    // this user cannot mend throws LeftHalfWritten.
    static std::vector<Way> ready(std::span<const std::filesystem::path> names);
    // Replaces the files, all or none (see above). The way of each is decided again under
    // the hold, by the same rule, on the files then at the names.
    static void replace(std::span<const File> files);
    // The hidden file beside the first of files replaced together whose lock the writers
    // take: ".<name>.lock". Made the first time and kept (removing it could let two writers
    // each lock a file of that name), with write permission only (a user who may only read
    // the files cannot open it, so no reader's lock on it holds a writer up): those of the
    // files, or those a new file gets when there is none. Its owner widens them to the
    // files' write permissions as they are, so that every user who may write the files
    // takes turns under it.
    static std::filesystem::path lockName(const std::filesystem::path& first);

private:
    // One ready() or replace(): the hold, the files at the names and the way of each.
    class Step;
    // One replace(): its step, the new files written aside and the copies aside written
    // in place, and the files put in place so far.
    class Replacing;
};
