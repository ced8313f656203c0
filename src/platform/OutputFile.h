#pragma once

#include <chrono>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

struct stat;

// The one way the module opens a file it writes. The integrator's folders are shared
// with other programs and users, so whatever stands at a name is checked first:
//   - a symbolic link at the name is never followed (the file it points to is left
//     untouched);
//   - only a regular file is written, or a new one created; a directory, a named pipe or
//     a device at the name is refused, and opening never waits on a pipe or a device;
//   - a file at the name is opened as it is, and only a missing one created, as new (see
//     openExistingOrNew): a host with fs.protected_regular set refuses nothing the file's
//     owner, group, mode and ACL allow;
//   - a regular file with more than one name (a hard link) is never written into: the
//     other name may be any file of the user's, or a hard-link backup's copy. A file
//     appended to (or emptied) that has other names is given a file of its own first:
//     its bytes are copied aside (none when it is emptied), the copy given what the file
//     gives every user (see FileOfItsOwn) and put in place under the name by a rename,
//     so that the other names keep the file as it was; where the folder or the file's
//     access allows no such copy (another user's file in a sticky folder), the write is
//     refused saying so and whose run writes it again. A file kept open and written through a
//     long run (a log) is looked at before each write, and given a file of its own the
//     same way as soon as it has another name, or written at its name again once
//     another writer has given the name a file of its own. A file written in place is
//     always written at its end (other writers write into it too). The look and the
//     write are one step: made under the writers' shared lock on the file (see
//     FileLock::tryHold: a lock that other tools' flock() never meets and that a user
//     who may only read the file cannot take exclusively), which the writer giving the
//     name a file of its own takes exclusively from before its copy until the copy has
//     the name. A write waits kOwnFileWait for the lock, and longer only while a copy
//     of the file made aside grows as a copy does (see longestWait()), one bound for all
//     it waits for however often the name is given another file; it then gives its step
//     up with a message that says what it saw last (the lock, the file's other names if
//     it has any, how often its name was given another file, the whole wait, a temporary
//     that grew and was no copy, what was not written), so that no writer's line goes to
//     a file that no longer has the name;
//   - every failure throws OutputFile::Error naming the file.
// Every write and the close are checked: a short write, a full disk or a file grown past
// its size limit throws as well, never passes in silence.
//
//   OutputFile log(rpt / "RPT20501234011.Log", OutputFile::Mode::Append);
//   log.write(bytes);
//   log.close();
//
// A file another program reads is written aside: under a temporary name in the same
// folder, put in place by commit() once it is whole. A file written aside that is not
// committed is removed when the object goes, so a run that fails leaves no part of it.
// A run that is killed cannot remove it: the temporary's name carries its writer (where
// it runs: the machine's boot id and its PID namespace; then its process id and start
// time, which tells a reused id apart), and the next file written aside for the same name
// removes the temporaries whose writer is known to have ended: of this boot and
// namespace, with no process of that id (or one started at another time). The folder may
// be shared by other machines, containers and users whose processes cannot be seen from
// here: their temporaries, like any other file, are never touched.
// What was written aside is read back through the open file (written()), never by its
// name: in a shared folder the name may stand for another file by then.
//
//   OutputFile txt = OutputFile::aside(tmp / "0747201100112345678.TXT");
//   txt.write(bytes);
//   txt.commit();                     // renamed over the old file, if any
class OutputFile {
public:
    enum class Mode {
        Replace,   // created, or emptied when a regular file is there
        Append,    // created, or written after what a regular file holds
        CreateNew, // created; refused (EEXIST) when anything stands at the name
    };

    class Error : public std::runtime_error {
    public:
        // `code` is the system's error number (errno) of the failure.
        Error(const std::filesystem::path& file, int code, const std::string& reason);
        const std::filesystem::path& file() const { return file_; }
        int code() const { return code_; }
        // What it says after "cannot write <file>: ".
        const std::string& reason() const { return reason_; }
        // The legacy platform's number for it: 76 "Path not found" (missing folder), 61
        // "Disk full" (no room, or the size limit), 75 "Path/File access error" otherwise.
        long legacyNumber() const;

    private:
        std::filesystem::path file_;
        int code_;
        std::string reason_;
    };

    OutputFile() = default;
    OutputFile(const std::filesystem::path& file, Mode mode);
    // The same, opened to write `toWrite`: a failure to open it names what was not written
    // (its first line, how many more, its size), as a failed write() does.
    OutputFile(const std::filesystem::path& file, Mode mode, std::string_view toWrite);

    // How long a write waits for the writers' lock while no copy of the file made aside
    // grows (see above); past it, the step fails (the holder may be stopped or hung while
    // it holds the file, or be no writer of ours). The bound is the write's, set as it
    // begins from the file it began on (a larger file given the name meanwhile never
    // lengthens it): it holds for all it waits for (the lock on each file given the name
    // meanwhile, a copy aside, the exclusive lock after a shared one), and the message
    // gives the whole time waited.
    static constexpr std::chrono::seconds kOwnFileWait{5};
    // A copy made aside is waited for past kOwnFileWait only while it can be one: a
    // hidden temporary of the file (".<name>.*.tmp") named as the writers name theirs,
    // by a writer not known to have ended, while the lock is held exclusively by a writer
    // of the programs' kind; no larger than the file, grown since the last look (each
    // kOwnFileWait), and grown since the wait first saw it at kCopyPace (a slow disk's or
    // network share's pace) at least, unless it has reached the file's size (a whole copy
    // not yet put in place). However anything grows, the whole wait lasts at most
    // longestWait().
    static constexpr std::uintmax_t kCopyPace = std::uintmax_t{4} << 20; // bytes a second
    static constexpr std::chrono::seconds kLongestWait{120};
    // kOwnFileWait and what copying `size` bytes at kCopyPace takes, at most kLongestWait.
    static std::chrono::milliseconds longestWait(std::uintmax_t size);
    // A file to be written aside for `file` (see above): the temporary is created now.
    static OutputFile aside(const std::filesystem::path& file);
    // Writes `bytes` aside and puts them in place as `file`, whole or not at all.
    static void writeWhole(const std::filesystem::path& file, std::string_view bytes);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Closes the file without a check (call close() or commit() to learn the outcome);
    // removes the temporary of a file written aside and not committed.
    ~OutputFile();

    bool isOpen() const { return fd_ >= 0; }
    // The name the file is written for (for a file written aside, the name it takes).
    const std::filesystem::path& file() const { return file_; }

    // A file written in place that has been given other names since it was opened is
    // first given a file of its own under its name (see above), which `bytes` and the
    // writes after them go into; one taken from its name by another writer meanwhile
    // is left for the file at the name. Fails when the writers' lock cannot be had (see
    // above).
    void write(std::string_view bytes);
    // Empties a file written in place (as Mode::Replace does as it opens it), under the
    // same look at its names as write().
    void empty();
    // Empties files written in place that go together (a run's two logs): all of them or
    // none. Each is made ready first: the one file at its name with that one name (given
    // a file of its own, with what it holds, when it has others), under the writers' lock,
    // and all those locks held at once; then none may be kept from being emptied (a file
    // that may only be appended to); only then are they emptied. When one cannot be made
    // ready or emptied, none is: each keeps what it held, and the failure names that file,
    // the others, and `notWritten` (what the caller was to write next) as not written.
    static void emptyTogether(std::span<OutputFile* const> files, std::string_view notWritten);
    // The same up to the emptying, which is left for later: each made ready (given a file
    // of its own when it has other names, with what it holds), then checked as one that
    // may be emptied; the locks are let go. Throws as emptyTogether() would, nothing
    // emptied. A caller that must not wait later (while it holds a database transaction)
    // learns here, where it may wait, whether the files can be emptied.
    static void readyTogether(std::span<OutputFile* const> files);
    // Sets the permission bits of the file (a file written aside takes those of the file
    // it replaces this way).
    void setMode(unsigned mode);
    // Closes the file, checked. A file written aside is also saved to the disk and stays
    // under its temporary name until commit() or commitNew().
    void close();
    // A file written aside: closes it and renames it over file(). Refused when what stands
    // at file() is not a regular file (a link, a pipe, a directory). A regular file there
    // with other names (hard links) loses only this name: the file behind the others is
    // not changed.
    void commit();
    // A file written aside: closes it and puts it in place under `name` (in the same
    // folder) only when nothing stands there; false, the temporary kept, when something
    // does. The temporary stays a second name of the file until settle(). On a file
    // system without hard links (a FUSE mount: exFAT, FAT, a desktop's mount of a Windows
    // share) the file is renamed to `name` and has that one name at once: no mark is
    // left, and a writer killed before settle() leaves the file at `name` for good (see
    // placeNew()); settle() and settleAbandoned() then have nothing to take away.
    bool commitNew(const std::filesystem::path& name);
    // Closes the file without a check; a temporary is removed.
    void discard() noexcept;

    // A file written aside, before close(): the bytes it holds, read through the open
    // file.
    std::string written() const;
    // A new read-only descriptor of the open file (the same file, whatever its name stands
    // for by then), for reading what is written into it; the caller closes it.
    int openForReading() const;

    // commitNew() keeps the temporary as a second name of the file put in place until
    // settle() (or the object's end): a writer killed before it leaves that mark, which
    // settleAbandoned() finds. Call it once what goes with the file (its record) is
    // stored.
    void settle() noexcept;
    // For the files written aside for `file` and put in place by commitNew() whose writer
    // is known to have ended (see above) before settle(): each other name of the file in
    // its folder is removed only when `remove` answers true for it (a name the caller
    // puts such files in place under, whose record is missing); any other name (one a
    // person gave the file) stays, with the file. The temporary is removed.
    static void settleAbandoned(const std::filesystem::path& file,
                                const std::function<bool(const std::filesystem::path&)>& remove);
    // Removes the temporaries of `file` whose writer is known to have ended (see above;
    // aside() does it first), whatever names other folders give them; one that also names
    // a file put in place in its folder (commitNew) is left to settleAbandoned().
    static void removeAbandoned(const std::filesystem::path& file);

private:
    OutputFile(std::filesystem::path file, int fd, std::filesystem::path temporary);
    // What a step leaves undone, told only when it is given up: a write's bytes are
    // described then, never before each write.
    using NotDone = std::function<std::string()>;
    // The wait of one write for the writers' lock, its bound set as the write begins.
    struct Wait;
    // Opens `file` (Replace or Append, `flags`) as a file with that one name, giving it a
    // file of its own when it has others (its bytes copied when `keepBytes`); `notDone`
    // says what is given up when the writers' lock cannot be had within `wait`.
    static int openOwn(const std::filesystem::path& file, int flags, bool keepBytes, const NotDone& notDone,
                       Wait& wait);
    static void emptyTogether(std::span<OutputFile* const> files, std::string_view notWritten, Wait& wait);
    // Copies the bytes of the file open as `from` (at `file`) into `to`.
    static void copyTo(int from, const std::filesystem::path& file, int to);
    // Makes `step` on the file written in place while it is the file at its name with
    // that one name, under the writers' shared lock on it, which the writer giving the
    // name a file of its own (openOwn) needs exclusively: the look and the step are one. A
    // file with other names, or no longer at its name, is first replaced by the file of
    // its own at the name, written at its end from then on.
    void inPlace(const std::function<void()>& step, const NotDone& notDone);
    // Takes the shared lock on the file written in place and keeps it when the file is the
    // one at its name with that one name; false, released (or never taken), when not.
    bool holdsItsName(Wait& wait, const NotDone& notDone);
    // The size of the largest of `files`, which bounds their one wait.
    static std::uintmax_t largestOf(std::span<OutputFile* const> files);
    // emptyTogether(), or readyTogether() when not `empty`.
    static void makeReady(std::span<OutputFile* const> files, std::string_view notWritten, Wait& wait, bool empty);
    void closeChecked();

    // What FilesReplacedTogether, which puts files written aside in place together, shares
    // with this opener: the opening of a file to be replaced, the refusals, and one write's
    // wait for the writers' exclusive lock (see Wait).
    friend class FilesReplacedTogether;
    static int openToReplace(const std::filesystem::path& file, struct stat& st);
    // How a file written aside reached a name at which nothing stood.
    enum class Placed {
        Not,     // something stands at the name: nothing done, the temporary kept
        Linked,  // the temporary is a second name of the file at the name
        Renamed, // the file has the name, the temporary's name is gone
    };
    // The one way every new file is put in place where nothing stands at its name, never
    // replacing a file another writer gave the name meanwhile: a rename that does not
    // replace, else a hard link (the temporary's name then removed), else, on a file
    // system with neither, the name first taken by an empty file of this writer's own
    // (O_EXCL) and the file renamed over that one. With `keepTemporary` the hard link is
    // tried first and the temporary kept as the file's second name (commitNew()).
    static Placed placeNew(const std::filesystem::path& temporary, const std::filesystem::path& name,
                           bool keepTemporary);
    static void requireRegularFileOrNothing(const std::filesystem::path& file);
    static Error failureToPlace(const std::filesystem::path& temporary, const std::filesystem::path& name, int code);
    class TogetherWait {
    public:
        explicit TogetherWait(std::uintmax_t size);
        ~TogetherWait();
        TogetherWait(const TogetherWait&) = delete;
        TogetherWait& operator=(const TogetherWait&) = delete;
        bool hold(int fd, const std::filesystem::path& file, const NotDone& notDone);
        void check(int fd, const std::filesystem::path& file, const NotDone& notDone) const;
        void moved();

    private:
        std::unique_ptr<Wait> wait_;
    };

    std::filesystem::path file_;
    std::filesystem::path temporary_; // a file written aside: its temporary name
    int fd_ = -1;
};
