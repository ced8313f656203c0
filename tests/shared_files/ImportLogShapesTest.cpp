// The import's two logs over generated shapes of a shared folder: the folder's bits
// (sticky, setgid, group and world write), owner and default ACL; the logs' owner (one of
// four users, three of one group and one outside it, or a login that no longer exists),
// group, bits, named ACL entries and mask; a backup's hard link to either log, or the
// error log another name of the plain log; the user who runs the import; and
// fs.protected_regular. Each run is a process of its own user. It either completes with
// every row and one run's pair of logs, or is refused before any change with a message
// that names what truly keeps it out; either way every user keeps the access they had to
// each log (the former owner's included), and every backup keeps its bytes. What the run
// may do is worked out from the shape (SharedFileShapes), not by the code under test.
// Each shape comes from its seed: ZEL_SHAPE_SEED=<n> runs that one alone. The shapes run
// on the test's own file system, and on one that stores ACLs without applying them (a bindfs
// mount, and a folder the seam shows as a FUSE mount, where the shapes have no ACLs), each
// user's access checked by opening the logs as that user.

#include "AclsNotAppliedFolder.h"
#include "FileText.h"
#include "ImportAsUser.h"
#include "ImportFixture.h"
#include "ProtectedRegular.h"
#include "SharedFileShapes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Fin = ResultadoImportacion::Fin;
using Link = Shape::Link;

bool sameFileName(const Shape& s) { return s.link == Link::ErrorsIsPlain || s.link == Link::ErrorsIsPlainAndBackup; }

// The logs of a shape as a run finds them: where they are, what each gave every user, the
// backup's names of them, and what the run may do with each.
struct ShapedLogs {
    std::vector<fs::path> logs; // the plain log, then the error log
    std::vector<Kept> before;
    std::vector<std::pair<fs::path, Kept>> backups;
    std::vector<Verdict> verdicts;

    bool possible() const { return verdicts[0].possible && verdicts[1].possible; }
};

// In `folder`, made in the shape, an earlier run's pair of logs in the shape, and the
// backup's names of them in `backup`.
// `acls`: the file system keeps ACLs; `applied`: and applies them.
ShapedLogs placeLogs(const Shape& shape, const fs::path& folder, const fs::path& backup, const Annex& earlier,
    bool acls, bool applied)
{
    makeFolder(shape, folder);
    ShapedLogs s;
    const fs::path plain = folder / ("RPT" + std::string(kRucDeclarante) + ".Log");
    const fs::path errors = folder / ("RPT" + std::string(kRucDeclarante) + ".Err");
    s.logs = {plain, errors};
    std::ofstream(plain, std::ios::binary) << earlier.plain;
    giveShape(shape, plain);
    if (sameFileName(shape)) {
        fs::create_hard_link(plain, errors);
    } else {
        std::ofstream(errors, std::ios::binary) << earlier.errors;
        giveShape(shape, errors);
    }
    std::vector<fs::path> backedUp;
    if (shape.link == Link::Backup || shape.link == Link::ErrorsIsPlainAndBackup) backedUp = s.logs;
    if (shape.link == Link::BackupOfPlain) backedUp = {plain};
    if (shape.link == Link::BackupOfErrors) backedUp = {errors};
    if (!backedUp.empty()) backUp(backedUp, backup);
    for (const fs::path& f : backedUp) s.backups.emplace_back(backup / f.filename(), keptOf(backup / f.filename()));
    const FolderFacts facts = folderFactsOf(folder);
    for (const fs::path& log : s.logs) {
        s.before.push_back(keptOf(log));
        s.verdicts.push_back(logVerdict(enforced(s.before.back().state, applied), facts, *shape.runner, acls && applied));
    }
    return s;
}

std::string expectedOf(const Shape& shape, const ShapedLogs& s)
{
    if (s.possible() && sameFileName(shape))
        return "the run completes, each log given a file of its own, or is refused saying the two logs are one file";
    return (s.possible() ? "the run completes: the plain log " : "the run is refused before any change: the plain log ")
        + s.verdicts[0].why + "; the error log " + s.verdicts[1].why;
}

// A run that ended complete: as if alone, with its own pair, every user's access kept.
void checkComplete(ShapeReport& report, const ImportRun& r, const Annex& mine, const ShapedLogs& s)
{
    if (!s.possible()) report.add("completed where no way keeps every user's access", "");
    if (const std::string said = notComplete(r, mine); !said.empty()) report.add("not as alone", said);
    const std::string plain = fileText(s.logs[0]);
    const std::string errors = fileText(s.logs[1]);
    if (plain != mine.plain || errors != mine.errors)
        report.add("not one run's pair",
            "the logs hold " + std::to_string(plain.size()) + " and " + std::to_string(errors.size())
                + " bytes, the run's pair " + std::to_string(mine.plain.size()) + " and "
                + std::to_string(mine.errors.size()));
    for (std::size_t i = 0; i < s.logs.size(); ++i) {
        const Kept now = keptOf(s.logs[i]);
        if (const std::string lost = openedChanges(s.before[i], now); !lost.empty())
            report.add("access changed",
                s.logs[i].filename().string() + " (" + describe(s.before[i].state) + ", now " + describe(now.state)
                    + "): " + lost);
    }
}

// A run that was refused: at its first refused line, before any change, its one message
// naming a log kept out and what keeps it out (the two logs being one file, where they
// are), blaming no other program (none holds the logs).
void checkRefused(ShapeReport& report, const Shape& shape, const ImportRun& r, const Annex& mine, const ShapedLogs& s)
{
    const std::string message = r.mensajes.empty() ? std::string() : r.mensajes.front();
    if (s.possible() && !sameFileName(shape)) report.add("refused where a way keeps every user's access", message);
    if (r.fin != Fin::Detenida || r.transferidos != 1 || r.filas != std::vector<std::string>{mine.documents.front()}
        || r.mensajes.size() != 1)
        report.add("not stopped at its first refused line",
            "end " + std::to_string(static_cast<int>(r.fin)) + ", " + std::to_string(r.transferidos) + " rows saved, "
                + std::to_string(r.mensajes.size()) + " messages");
    std::string lacks = "it names neither log";
    for (std::size_t i = 0; i < s.logs.size() && !lacks.empty(); ++i)
        if (!s.verdicts[i].possible && message.find(s.logs[i].string()) != std::string::npos)
            lacks = lacksCause(message, s.verdicts[i]);
    if (sameFileName(shape) && lacksCause(message, {false, {Bar::OneFile}, {}, {}, {}}).empty()) lacks.clear();
    if ((!s.possible() || sameFileName(shape)) && !lacks.empty())
        report.add("message lacks the cause", lacks + ": " + message);
    if (message.find("Cierre el Archivo") != std::string::npos || message.find("another program") != std::string::npos)
        report.add("blames another program", message);
    for (std::size_t i = 0; i < s.logs.size(); ++i) {
        const Kept now = keptOf(s.logs[i]);
        if (now.bytes != s.before[i].bytes || now.state != s.before[i].state)
            report.add("changed though refused",
                s.logs[i].filename().string() + " is " + describe(now.state) + " with "
                    + std::to_string(now.bytes.size()) + " bytes, was " + describe(s.before[i].state) + " with "
                    + std::to_string(s.before[i].bytes.size()));
    }
}

class ImportLogShapes : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override
    {
        if (const std::string why = usersUnavailable(); !why.empty()) {
            if (ProtectedRegular::required()) FAIL() << why;
            GTEST_SKIP() << why;
        }
        ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
        shareDatabase(sample);
        base = root.path();
        if (kind) {
            mount.emplace(*kind);
            if (!mount->unavailable().empty()) GTEST_SKIP() << "no FUSE mount to try: " << mount->unavailable();
            base = mount->path();
            applied = false;
        }
        // The seam's folder applies the ACLs it stores: its shapes have none.
        acls = kind != AclsNotAppliedFolder::Kind::Seam && aclsKept(base);
    }

    void runBlock(bool protectedRegular)
    {
        for (const Shape& shape : shapesOfBlock(GetParam(), true, protectedRegular, acls)) run(shape);
    }

    // Every shape of the block, each run at the machine's fs.protected_regular.
    void runWholeBlock()
    {
        for (const bool protectedRegular : {false, true})
            for (Shape shape : shapesOfBlock(GetParam(), true, protectedRegular, acls)) {
                shape.protectedRegular = 0;
                run(shape);
            }
    }

    void run(const Shape& shape)
    {
        const std::string seed = std::to_string(shape.seed);
        const fs::path folder = base / ("shape-" + seed);
        const ShapedLogs logs = placeLogs(
            shape, folder, base / ("backup-" + seed), annexOf(root.path(), "e" + seed, 0, 2), acls, applied);
        const Annex mine = annexOf(root.path(), "r" + seed, 2, 2);
        ImportRun r;
        {
            std::optional<ProtectedRegular> setting;
            if (shape.protectedRegular != 0) setting.emplace(shape.protectedRegular);
            r = importAs(*shape.runner, sample, folder, mine);
            if (setting) setting->restore();
        }
        ShapeReport report(mount ? "import log shape on " + mount->describe() + "," : "import log shape", shape,
            expectedOf(shape, logs));
        for (std::size_t i = 0; i < logs.logs.size(); ++i)
            if (const std::string other = grantedOtherwise(logs.before[i], enforced(logs.before[i].state, applied));
                !other.empty())
                report.add("the file system grants otherwise than the oracle assumes",
                    logs.logs[i].filename().string() + " (" + describe(logs.before[i].state) + "): " + other);
        const bool completed = r.failure.empty() && r.fin == Fin::Completa;
        if (!r.failure.empty())
            report.add("no end", r.failure);
        else if (completed)
            checkComplete(report, r, mine, logs);
        else
            checkRefused(report, shape, r, mine, logs);
        report.backupsKept(logs.backups);
        report.nothingLeft(folder, logs.logs);
        report.tell(!r.failure.empty() ? r.failure
                : completed            ? std::string("complete")
                                       : "refused: " + (r.mensajes.empty() ? std::string() : r.mensajes.front()));
    }

    std::optional<AclsNotAppliedFolder::Kind> kind; // on the test's own file system where none
    TempDir root;
    SampleDatabase sample{root / "db"};
    std::optional<AclsNotAppliedFolder> mount;
    fs::path base; // where the shapes' folders are made
    bool acls = false;
    bool applied = true;
};

TEST_P(ImportLogShapes, EachRunCompletesOrIsRefusedAndEveryUserKeepsTheirAccess) { runBlock(false); }

// The shapes whose run is under fs.protected_regular 1 or 2, which the machine holds for
// them alone (see zel_serial_tests).
class ImportLogShapesProtectedRegular : public ImportLogShapes {
protected:
    void SetUp() override
    {
        if (const std::string why = ProtectedRegular::unavailable(); !why.empty()) {
            if (ProtectedRegular::required()) FAIL() << why;
            GTEST_SKIP() << why;
        }
        ImportLogShapes::SetUp();
    }
};

TEST_P(ImportLogShapesProtectedRegular, EachRunCompletesOrIsRefusedAndEveryUserKeepsTheirAccess) { runBlock(true); }

// On a bindfs mount, which stores ACLs without applying them: every shape, its ACLs kept.
using ImportLogShapesOnBindfs = OnAclsNotApplied<ImportLogShapes, AclsNotAppliedFolder::Kind::Bindfs>;

TEST_P(ImportLogShapesOnBindfs, EachRunCompletesOrIsRefusedAndEveryUserKeepsTheirAccess) { runWholeBlock(); }

// On a folder the seam shows as a FUSE mount, on every machine: every shape, its ACLs left out.
using ImportLogShapesOnSeamFuse = OnAclsNotApplied<ImportLogShapes, AclsNotAppliedFolder::Kind::Seam>;

TEST_P(ImportLogShapesOnSeamFuse, EachRunCompletesOrIsRefusedAndEveryUserKeepsTheirAccess) { runWholeBlock(); }

INSTANTIATE_TEST_SUITE_P(Seeds, ImportLogShapes, ::testing::Range(0u, kShapes / kShapesPerBlock));
INSTANTIATE_TEST_SUITE_P(Seeds, ImportLogShapesOnBindfs, ::testing::Range(0u, kShapes / kShapesPerBlock));
INSTANTIATE_TEST_SUITE_P(Seeds, ImportLogShapesOnSeamFuse, ::testing::Range(0u, kShapes / kShapesPerBlock));
INSTANTIATE_TEST_SUITE_P(Seeds, ImportLogShapesProtectedRegular, ::testing::Range(0u, kShapes / kShapesPerBlock));

} // namespace
