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
// Each shape comes from its seed: ZEL_SHAPE_SEED=<n> runs that one alone.

#include "FileText.h"
#include "ImportAsUser.h"
#include "ImportFixture.h"
#include "ProtectedRegular.h"
#include "SharedFileShapes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Fin = ResultadoImportacion::Fin;
using Link = Shape::Link;

constexpr std::uint32_t kShapes = 240;
constexpr std::uint32_t kPerBlock = 8;

bool sameFileName(const Shape& s) { return s.link == Link::ErrorsIsPlain || s.link == Link::ErrorsIsPlainAndBackup; }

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
        acls = aclsKept(root.path());
    }

    // The shapes of this block whose run is under fs.protected_regular 0 (or, with
    // `protectedRegular`, 1 or 2), or only the one ZEL_SHAPE_SEED names.
    void runBlock(bool protectedRegular)
    {
        const std::optional<std::uint32_t> asked = shapeSeedAsked();
        for (std::uint32_t seed = 1 + GetParam() * kPerBlock; seed <= (GetParam() + 1) * kPerBlock; ++seed) {
            if (asked && *asked != seed) continue;
            const Shape shape = shapeOf(seed, true);
            if ((shape.protectedRegular != 0) == protectedRegular) run(shape);
        }
    }

    void run(const Shape& shape);

    TempDir root;
    SampleDatabase sample{root / "db"};
    bool acls = false;
};

void ImportLogShapes::run(const Shape& shape)
{
    const std::string seed = std::to_string(shape.seed);
    const fs::path folder = root / ("shape-" + seed);
    makeFolder(shape, folder);
    const fs::path plain = folder / ("RPT" + std::string(kRucDeclarante) + ".Log");
    const fs::path errors = folder / ("RPT" + std::string(kRucDeclarante) + ".Err");
    const std::vector<fs::path> logs{plain, errors};

    // An earlier run's pair, in the shape.
    const Annex earlier = annexOf(root.path(), "e" + seed, 0, 2);
    std::ofstream(plain, std::ios::binary) << earlier.plain;
    giveShape(shape, plain);
    if (sameFileName(shape)) {
        fs::create_hard_link(plain, errors);
    } else {
        std::ofstream(errors, std::ios::binary) << earlier.errors;
        giveShape(shape, errors);
    }
    std::vector<fs::path> backedUp;
    if (shape.link == Link::Backup || shape.link == Link::ErrorsIsPlainAndBackup) backedUp = logs;
    if (shape.link == Link::BackupOfPlain) backedUp = {plain};
    if (shape.link == Link::BackupOfErrors) backedUp = {errors};
    const fs::path backup = root / ("backup-" + seed);
    if (!backedUp.empty()) backUp(backedUp, backup);

    const Kept before[] = {keptOf(plain), keptOf(errors)};
    std::vector<std::pair<fs::path, Kept>> backups;
    for (const fs::path& f : backedUp) backups.emplace_back(backup / f.filename(), keptOf(backup / f.filename()));
    const FolderFacts facts = folderFactsOf(folder);
    const Verdict verdicts[] = {logVerdict(before[0].state, facts, *shape.runner, acls),
                                logVerdict(before[1].state, facts, *shape.runner, acls)};
    const bool possible = verdicts[0].possible && verdicts[1].possible;
    const std::string expected
        = possible ? (sameFileName(shape) ? "completes, each log given a file of its own, or is refused saying the two "
                                            "logs are one file"
                                          : "completes: the plain log " + verdicts[0].why + ", the error log "
                                                + verdicts[1].why)
                   : "is refused before any change: the plain log " + verdicts[0].why + "; the error log "
                         + verdicts[1].why;

    const Annex mine = annexOf(root.path(), "r" + seed, 2, 2);
    ImportRun r;
    {
        std::optional<ProtectedRegular> setting;
        if (shape.protectedRegular != 0) setting.emplace(shape.protectedRegular);
        r = importAs(*shape.runner, sample, folder, mine);
        if (setting) setting->restore();
    }

    // Each problem found, with a word that sorts it.
    std::vector<std::string> problems;
    const auto problem = [&](const std::string& kind, const std::string& what) { problems.push_back(kind + ": " + what); };
    const bool completed = r.failure.empty() && r.fin == Fin::Completa;
    if (!r.failure.empty()) {
        problem("no end", r.failure);
    } else if (completed) {
        if (!possible) problem("completed where no way keeps every user's access", "");
        if (const std::string said = notComplete(r, mine); !said.empty()) problem("not as alone", said);
        if (fileText(plain) != mine.plain || fileText(errors) != mine.errors)
            problem("not one run's pair", "the logs hold " + std::to_string(fileText(plain).size()) + " and "
                                              + std::to_string(fileText(errors).size()) + " bytes, the run's pair "
                                              + std::to_string(mine.plain.size()) + " and "
                                              + std::to_string(mine.errors.size()));
        for (std::size_t i = 0; i < logs.size(); ++i)
            if (const std::string lost = accessChanges(before[i].state, fileStateOf(logs[i])); !lost.empty())
                problem("access changed", logs[i].filename().string() + " (" + describe(before[i].state) + ", now "
                                              + describe(fileStateOf(logs[i])) + "): " + lost);
    } else {
        const std::string message = r.mensajes.empty() ? std::string() : r.mensajes.front();
        if (possible && !sameFileName(shape)) problem("refused where a way keeps every user's access", message);
        if (r.fin != Fin::Detenida || r.transferidos != 1 || r.filas != std::vector<std::string>{mine.documents.front()}
            || r.mensajes.size() != 1)
            problem("not stopped at its first refused line",
                    "end " + std::to_string(static_cast<int>(r.fin)) + ", " + std::to_string(r.transferidos)
                        + " rows saved, " + std::to_string(r.mensajes.size()) + " messages");
        // The message names a log kept out and what keeps it out (the two logs being one
        // file, where they are), and blames no other program: none holds them.
        std::string lacks = "it names neither log";
        for (std::size_t i = 0; i < logs.size() && !lacks.empty(); ++i)
            if (!verdicts[i].possible && message.find(logs[i].string()) != std::string::npos)
                lacks = lacksCause(message, verdicts[i]);
        if (sameFileName(shape) && lacksCause(message, {false, {Bar::OneFile}, {}, {}, {}}).empty()) lacks.clear();
        if ((!possible || sameFileName(shape)) && !lacks.empty()) problem("message lacks the cause", lacks + ": " + message);
        if (message.find("Cierre el Archivo") != std::string::npos || message.find("another program") != std::string::npos)
            problem("blames another program", message);
        for (std::size_t i = 0; i < logs.size(); ++i) {
            const Kept now = keptOf(logs[i]);
            if (now.bytes != before[i].bytes || now.state != before[i].state)
                problem("changed though refused", logs[i].filename().string() + " is " + describe(now.state) + " with "
                                                      + std::to_string(now.bytes.size()) + " bytes, was "
                                                      + describe(before[i].state) + " with "
                                                      + std::to_string(before[i].bytes.size()));
        }
    }
    for (const auto& [file, kept] : backups)
        if (const std::string changed = backupChanges(kept, file); !changed.empty()) problem("backup changed", changed);
    if (const auto left = leftovers(folder, logs); !left.empty()) {
        std::string names;
        for (const std::string& n : left) names += " " + n;
        problem("left files behind", names);
    }
    if (std::getenv("ZEL_SHAPE_DETAIL"))
        std::printf("[import log shape %s] %s\n  expected: the run %s\n  got: %s\n", seed.c_str(), describe(shape).c_str(),
                    expected.c_str(),
                    (!r.failure.empty() ? r.failure
                     : completed        ? std::string("complete")
                                        : "refused: " + (r.mensajes.empty() ? std::string() : r.mensajes.front()))
                        .c_str());
    if (!problems.empty()) {
        std::string all;
        for (const std::string& p : problems) all += "\n  " + p;
        ADD_FAILURE() << "[import log shape " << seed << "] " << describe(shape) << "\n  expected: the run " << expected
                      << all;
    }
}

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

INSTANTIATE_TEST_SUITE_P(Seeds, ImportLogShapes, ::testing::Range(0u, kShapes / kPerBlock));
INSTANTIATE_TEST_SUITE_P(Seeds, ImportLogShapesProtectedRegular, ::testing::Range(0u, kShapes / kPerBlock));

} // namespace
