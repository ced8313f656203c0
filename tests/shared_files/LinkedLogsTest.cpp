// The import's two logs where a backup (cp -al) gives them another name: after a run
// killed while it wrote another user's logs in place, in the folders a group of
// accountants shares; a run stopped when its logs were put in place only in part; the
// owner of a sticky folder over another user's logs. Each run is a process of its own
// user; what is checked is what the logs and the backup hold and what the run said.

#include "FileText.h"
#include "ImportAsUser.h"
#include "ImportFixture.h"
#include "LlamadasVigiladas.h"
#include "SharedFileShapes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Fin = ResultadoImportacion::Fin;
using Step = std::function<bool(const LlamadasVigiladas::Llamada&)>;
// A backup's names of the logs, and what each held when it was taken.
using Backup = std::vector<std::pair<fs::path, std::string>>;

// Two texts equal byte for byte; where not, their sizes and the first difference (NUL
// bytes shown as "\0").
::testing::AssertionResult sameBytes(const std::string& is, const std::string& due)
{
    if (is == due) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < is.size() && i < due.size() && is[i] == due[i]) ++i;
    const auto part = [i](const std::string& t) {
        std::string shown;
        for (const char c : t.substr(i, 40)) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        return "\"" + shown + "\"";
    };
    return ::testing::AssertionFailure() << is.size() << " bytes where " << due.size() << " were due; from byte " << i
                                         << ": " << part(is) << " where " << part(due) << " was due";
}

// A file system that keeps no ACLs (ramfs) mounted at a folder while this lives; refused()
// says why not where the machine refuses the mount or the file system keeps ACLs there.
class MountWithoutAcls {
public:
    explicit MountWithoutAcls(fs::path at) : at_(std::move(at))
    {
        fs::create_directories(at_);
        if (::mount("ramfs", at_.c_str(), "ramfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) {
            refused_ = std::string("mounting ramfs was refused: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        if (aclsKept(at_)) refused_ = "ramfs keeps ACLs here";
    }
    MountWithoutAcls(const MountWithoutAcls&) = delete;
    MountWithoutAcls& operator=(const MountWithoutAcls&) = delete;
    ~MountWithoutAcls()
    {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    const std::string& refused() const { return refused_; }

private:
    fs::path at_;
    bool mounted_ = false;
    std::string refused_;
};

class LinkedLogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = usersUnavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
        shareDatabase(sample);
    }

    fs::path plain() const { return folder / ("RPT" + std::string(kRucDeclarante) + ".Log"); }
    fs::path errors() const { return folder / ("RPT" + std::string(kRucDeclarante) + ".Err"); }

    // The logs' folder, emptied, given `mode` and `owner` (of the accountants' group).
    void folderWith(mode_t mode, uid_t owner = 0) const
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_EQ(::chown(folder.c_str(), owner, kAccountants), 0);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    }

    // Both logs hold `earlier`'s pair, `owner`'s, of the accountants' group, given `mode`.
    void logsOf(const Annex& earlier, uid_t owner, mode_t mode) const
    {
        for (const auto& [log, text] : {std::pair{plain(), earlier.plain}, std::pair{errors(), earlier.errors}}) {
            std::ofstream(log, std::ios::binary) << text;
            ASSERT_EQ(::chown(log.c_str(), owner, kAccountants), 0);
            ASSERT_EQ(::chmod(log.c_str(), mode), 0);
        }
    }

    // A backup of the logs as cp -al takes it, in `name`: what each of its names holds.
    Backup backUpLogs(const std::string& name) const
    {
        // Beside the logs' folder, on its file system (a hard link stays on one).
        const fs::path backup = folder.parent_path() / name;
        fs::remove_all(backup);
        backUp({plain(), errors()}, backup);
        return {{backup / plain().filename(), fileText(plain())}, {backup / errors().filename(), fileText(errors())}};
    }

    // Both logs hold `plainText` and `errorsText`, byte for byte.
    void logsHold(const std::string& plainText, const std::string& errorsText) const
    {
        EXPECT_TRUE(sameBytes(fileText(plain()), plainText)) << "in " << plain();
        EXPECT_TRUE(sameBytes(fileText(errors()), errorsText)) << "in " << errors();
    }
    // Each name of `backup` holds what it held.
    static void backupKept(const Backup& backup)
    {
        for (const auto& [name, held] : backup) EXPECT_TRUE(sameBytes(fileText(name), held)) << "in " << name;
    }
    // `user`'s run of lines of its own ends as alone, and the logs are its pair.
    void runEndsWithItsOwnPair(const FolderUser& user) const
    {
        SCOPED_TRACE(std::string("run of ") + user.name);
        const Annex own = annexOf(root.path(), "own" + std::to_string(++runs_), 2, 2);
        EXPECT_EQ(notComplete(importAs(user, sample, folder, own), own), "");
        logsHold(own.plain, own.errors);
    }

    // `user`'s run of `annex`, in a process of its own, killed at the first call that
    // changes a file for which `stop` answers true.
    void killedAt(const FolderUser& user, const Annex& annex, const Step& stop) const
    {
        LlamadasVigiladas run([&] { return importHere(user, sample, folder, annex, ::open("/dev/null", O_WRONLY)); });
        ASSERT_EQ(run.error(), "");
        ASSERT_TRUE(run.hasta(stop)) << user.name << "'s run ended before the kill: " << run.estado();
        run.mata();
    }

    // Stops where a run writing the logs in place has saved the plain log's copy aside and
    // begins the error log's: undone by the next run.
    Step beforeTheMark() const
    {
        return [this](const LlamadasVigiladas::Llamada& l) { return l.archivo == errors(); };
    }
    // Stops where the run has saved both copies aside and marked the plain log, and begins
    // copying the error log over its start: completed by the next run.
    Step afterTheMark() const
    {
        return [this, errorSaved = false, marked = false](const LlamadasVigiladas::Llamada& l) mutable {
            const bool save = l.numero == SYS_fsync || l.numero == SYS_fdatasync;
            if (l.archivo == errors() && !errorSaved) {
                errorSaved = save;
                return false;
            }
            if (l.archivo == plain() && errorSaved) marked = true;
            return l.archivo == errors() && marked;
        };
    }

    // B's run writing A's logs (0664) in place in the folder is killed, before or after its
    // mark (`marked`), and a backup then names the logs, which C can neither write in place
    // (their other name) nor give files of C's own (the folder or the file system keeps it):
    // C's run that refuses nothing and C's run that refuses lines are each refused before
    // any row is saved, saying that a killed run left the log half written, that it has
    // another name and whose run mends it; the logs keep the bytes the kill left them. A's
    // run then mends them into files of A's own and ends with its pair; the backup keeps
    // its bytes all along.
    void halfWrittenLogsWaitForTheirOwner(const std::string& tag, bool marked) const
    {
        const Annex earlier = annexOf(root.path(), tag + "e", 0, 2);
        logsOf(earlier, kUserA.uid, 0664);
        killedAt(kUserB, annexOf(root.path(), tag + "b", 1, 3, 40), marked ? afterTheMark() : beforeTheMark());
        const auto backup = backUpLogs("backup-" + tag);
        const std::string plainLeft = fileText(plain());
        const std::string errorsLeft = fileText(errors());
        ASSERT_GT(plainLeft.size(), earlier.plain.size()) << "B's run was killed before it wrote the plain log";

        for (const Annex& ofC : {annexOf(root.path(), tag + "n", 2, 0), annexOf(root.path(), tag + "r", 2, 2)}) {
            SCOPED_TRACE(ofC.refused == 0 ? "C's run that refuses nothing" : "C's run that refuses lines");
            const ImportRun r = importAs(kUserC, sample, folder, ofC);
            ASSERT_EQ(r.failure, "");
            EXPECT_EQ(r.fin, Fin::Detenida);
            EXPECT_EQ(r.transferidos, 0);
            EXPECT_TRUE(r.filas.empty()) << r.filas.size() << " rows saved";
            EXPECT_EQ(r.mensajes.size(), 1u);
            const std::string said = r.mensajes.empty() ? std::string() : r.mensajes.front();
            for (const std::string& part : {plain().string(), std::string("a killed run left it half written"),
                     std::string("it has another name"), std::string("a run of its owner"),
                     std::to_string(kUserA.uid), std::string("nothing was imported")})
                EXPECT_NE(said.find(part), std::string::npos) << part << "\nin: " << said;
            logsHold(plainLeft, errorsLeft);
            backupKept(backup);
        }
        runEndsWithItsOwnPair(kUserA);
        backupKept(backup);
    }

    TempDir root;
    SampleDatabase sample{root / "db"};
    fs::path folder = root / "zel";
    mutable int runs_ = 0;
};

// In a group folder (2775), B's run writing A's logs in place (0664) is killed before its
// mark, its new lines past the old ones; a backup then names the logs. The next run, the
// owner A's or another member C's, which refuses nothing, undoes B's write into new files
// (the backup's names must keep what they hold): each log holds exactly what it held
// before B's run, whether B's lines were longer than the old ones (a copy of the record's
// size would end in NUL bytes) or shorter (it would cut the old lines), and the backup
// keeps its bytes.
TEST_F(LinkedLogs, UndoingAKilledWriteWhereABackupNamesTheLogsKeepsWhatTheyHeld)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* what;
        std::size_t earlierPadding;
        std::size_t newPadding;
    };
    const Case cases[] = {{"B's lines longer than the old", 0, 80}, {"B's lines shorter than the old", 120, 0}};
    int n = 0;
    for (const Case& c : cases) {
        for (const FolderUser* mender : {&kUserA, &kUserC}) {
            ++n;
            SCOPED_TRACE(std::string(c.what) + ", mended by " + mender->name);
            folderWith(02775);
            const Annex earlier = annexOf(root.path(), "e" + std::to_string(n), 0, 2, c.earlierPadding);
            const Annex ofB = annexOf(root.path(), "b" + std::to_string(n), 1, 3, c.newPadding);
            const Annex none = annexOf(root.path(), "n" + std::to_string(n), 2, 0);
            logsOf(earlier, kUserA.uid, 0664);
            killedAt(kUserB, ofB, beforeTheMark());
            const auto backup = backUpLogs("backup-" + std::to_string(n));

            EXPECT_EQ(notComplete(importAs(*mender, sample, folder, none), none), "");
            logsHold(earlier.plain, earlier.errors);
            backupKept(backup);
        }
    }
}

// In a group folder (2775), B's run writing A's logs in place (0664) is killed after its
// mark; a backup then names the logs. Every member of the group may go on before A runs:
// C's run completes B's write into new files and ends with its own pair, B's run then
// with its own, and the owner A's after them; the backup keeps its bytes all along.
TEST_F(LinkedLogs, AfterAKillAndABackupEveryMemberOfAGroupFolderWritesTheLogsBeforeTheOwnerRuns)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    folderWith(02775);
    const Annex earlier = annexOf(root.path(), "e", 0, 2);
    logsOf(earlier, kUserA.uid, 0664);
    killedAt(kUserB, annexOf(root.path(), "k", 1, 3, 40), afterTheMark());
    const auto backup = backUpLogs("backup");

    for (const FolderUser* u : {&kUserC, &kUserB, &kUserA}) {
        runEndsWithItsOwnPair(*u);
        backupKept(backup);
    }
}

// A sticky folder of the group's (3777) on a file system that keeps ACLs: C may not rename
// over A's logs there (see halfWrittenLogsWaitForTheirOwner()).
TEST_F(LinkedLogs, ALogLeftHalfWrittenInAStickyFolderRefusesEveryRunThatCannotMendIt)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "killed after its mark" : "killed before its mark");
        folderWith(03777);
        halfWrittenLogsWaitForTheirOwner(marked ? "sm" : "sp", marked);
    }
}

// A group folder (2775) on a file system that keeps no ACLs (ramfs): a new file of C's
// could not keep A's access to A's logs (see halfWrittenLogsWaitForTheirOwner()).
TEST_F(LinkedLogs, ALogLeftHalfWrittenWhereNoAclKeepsItsOwnersAccessRefusesEveryRunThatCannotMendIt)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    int n = 0;
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "killed after its mark" : "killed before its mark");
        const fs::path at = root / ("without-acls-" + std::to_string(++n));
        const MountWithoutAcls mount(at);
        if (!mount.refused().empty()) GTEST_SKIP() << "no file system without ACLs: " << mount.refused();
        folder = at / "zel";
        folderWith(02775);
        halfWrittenLogsWaitForTheirOwner(marked ? "nm" : "np", marked);
    }
}

// In a group folder (2775) on a file system that keeps ACLs, C's run gives A's logs (0664),
// which a backup names too, files of C's own, renamed over them: where it writes its pair,
// and first where it mends logs a killed run of B's left half written. Stopped as each
// rename returns, before the run does anything else, every user (A, B, C, D outside the
// group, a gone login) already opens the log as they could before: the new file had its
// group, mode and ACL before it took the name. The run then ends with C's pair.
TEST_F(LinkedLogs, AFileOfItsOwnGivesEveryUserTheirAccessFromTheMomentItTakesTheName)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    if (!aclsKept(root.path())) GTEST_SKIP() << "the file system of " << root.path() << " keeps no ACLs";
    int n = 0;
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "logs a killed run of B's left half written" : "logs as a run left them");
        const std::string tag = std::to_string(++n);
        folderWith(02775);
        logsOf(annexOf(root.path(), "e" + tag, 0, 2), kUserA.uid, 0664);
        if (killed) killedAt(kUserB, annexOf(root.path(), "k" + tag, 1, 3, 40), beforeTheMark());
        const auto backup = backUpLogs("backup-" + tag);
        const std::string before = accessOfEveryUser(plain());
        ASSERT_EQ(before, accessOfEveryUser(errors()));

        const Annex ofC = annexOf(root.path(), "c" + tag, 2, 2);
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        LlamadasVigiladas run([&] {
            ::close(pipe[0]);
            return importHere(kUserC, sample, folder, ofC, pipe[1]);
        });
        ::close(pipe[1]);
        ASSERT_EQ(run.error(), "");
        fs::path log;
        const auto renamesALog = [&](const LlamadasVigiladas::Llamada& l) {
            const bool rename = l.numero == SYS_rename || l.numero == SYS_renameat || l.numero == SYS_renameat2;
            log = l.archivo;
            return rename && (l.archivo == plain() || l.archivo == errors());
        };
        std::vector<fs::path> renamed;
        while (run.hasta(renamesALog)) {
            ASSERT_TRUE(run.pasa()) << "the rename over " << log << " did not return";
            renamed.push_back(log);
            ASSERT_EQ(fileStateOf(log).uid, kUserC.uid) << log << " is not yet C's file";
            EXPECT_EQ(accessOfEveryUser(log), before) << "as rename " << renamed.size() << ", over " << log << ", returned";
        }
        // Each log renamed for the pair, and a log mended before that.
        EXPECT_EQ(std::ranges::count(renamed, plain()) + std::ranges::count(renamed, errors()), renamed.size());
        EXPECT_GE(std::ranges::count(renamed, plain()), 1);
        EXPECT_GE(std::ranges::count(renamed, errors()), 1);
        EXPECT_GE(renamed.size(), killed ? 3u : 2u);
        const int status = run.estado();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ImportRun told;
        static_cast<Corrida&>(told) = leeCorrida(leeHastaElFin(pipe[0]));
        EXPECT_EQ(notComplete(told, ofC), "");
        logsHold(ofC.plain, ofC.errors);
        backupKept(backup);
    }
}

// B's run over A's logs in a sticky folder (1777, written in place) stops at its third
// refused line, which its private file cannot take (a file size limit stands for a full
// disk), and the copy over the error log's start then fails (EIO on its cut): the logs
// are put in place only in part. The message of its stop says the two refused lines before
// the one it stopped at are the logs' once the next run of any user has completed them; C's
// next run, which refuses nothing, completes them: B's two lines in both logs.
TEST_F(LinkedLogs, ARunStoppedWithItsLogsPutInPlaceInPartSaysHowManyLinesTheyHold)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    folderWith(01777);
    logsOf(annexOf(root.path(), "e", 0, 2), kUserA.uid, 0666);
    // The limit lets the private file take two lines of a fifth of it, not a third of
    // seven tenths, and lets the logs take the two lines written past their old ones.
    const std::uintmax_t limit = std::max<std::uintmax_t>(fs::file_size(sample.path()), 1 << 20) + (1 << 20);
    const Annex ofB = annexOf(root.path(), "b", 3, {limit / 5, limit / 5, limit * 7 / 10});
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    LlamadasVigiladas run([&] {
        ::close(pipe[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) return 4;
        return importHere(kUserB, sample, folder, ofB, pipe[1]);
    });
    ::close(pipe[1]);
    ASSERT_EQ(run.error(), "");
    ASSERT_TRUE(run.hasta([&](const LlamadasVigiladas::Llamada& l) {
        return l.numero == SYS_ftruncate && (l.archivo == plain() || l.archivo == errors());
    })) << "B's run cut neither log: "
        << run.estado();
    ASSERT_TRUE(run.fallaCon(EIO));
    const int status = run.sigue();
    const Corrida r = leeCorrida(leeHastaElFin(pipe[0]));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(r.fin, Fin::Detenida);
    EXPECT_EQ(r.transferidos, 3);
    // The stop's message, then the logs' own.
    ASSERT_EQ(r.mensajes.size(), 2u);
    for (const std::string& part :
        {std::string("not written: refused line 6"), std::string("the 3 rows saved before it are kept"),
            std::string("the logs hold this run's 2 refused lines before it once the next run of "
                        "any user has completed them")})
        EXPECT_NE(r.mensajes[0].find(part), std::string::npos) << part << "\nin: " << r.mensajes[0];

    const Annex none = annexOf(root.path(), "n", 2, 0);
    EXPECT_EQ(notComplete(importAs(kUserC, sample, folder, none), none), "");
    logsHold(ofB.plainLines[0] + ofB.plainLines[1], ofB.errorLines[0] + ofB.errorLines[1]);
}

// A sticky folder of B's own (1777, B its owner) holds A's logs (0666), which a backup
// names too: B may rename over any file there, so B's run gives the logs new files of B's
// and ends with its own pair and no message; A's run after it ends with A's; every user
// keeps the access they had, and the backup keeps its bytes.
TEST_F(LinkedLogs, TheOwnerOfAStickyFolderGivesAnotherUsersLinkedLogsFilesOfTheirOwn)
{
    folderWith(01777, kUserB.uid);
    logsOf(annexOf(root.path(), "e", 0, 2), kUserA.uid, 0666);
    const Kept before = keptOf(plain());
    const auto backup = backUpLogs("backup");
    for (const FolderUser* u : {&kUserB, &kUserA}) {
        runEndsWithItsOwnPair(*u);
        for (const fs::path& log : {plain(), errors()}) EXPECT_EQ(openedChanges(before, keptOf(log)), "") << log;
        backupKept(backup);
    }
}

} // namespace
