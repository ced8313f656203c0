// 0747REP's Trace.txt over generated shapes of a shared integrator folder: the folder's
// bits (sticky, setgid, group and world write), owner and default ACL; the trace's owner
// (one of four users, three of one group and one outside it, or a login that no longer
// exists), group, bits, named ACL entries and mask; a backup's hard link to it or none; the
// user who runs 0747REP; and fs.protected_regular. Each run is the built program run as
// its user. Its lines either all reach the trace, or none does and its message names what
// truly keeps them out; either way every user keeps the access they had to the trace (the
// former owner's included), the backup keeps its bytes, and the summary is handed over.
// What the run may do is worked out from the shape (SharedFileShapes), not by the code
// under test. Each shape comes from its seed: ZEL_SHAPE_SEED=<n> runs that one alone. The
// shapes run on the test's own file system, and on one that stores ACLs without applying
// them (a bindfs mount, and a folder the seam shows as a FUSE mount, where the shapes have
// no ACLs), each user's access checked by opening the trace as that user.

#include "AclsNotAppliedFolder.h"
#include "FileText.h"
#include "ProtectedRegular.h"
#include "RepAsUser.h"
#include "SharedFileShapes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A run whose lines may all reach the trace: they did, it said nothing, and every user
// keeps the access they had.
void checkWritten(ShapeReport& report, const Kept& before, const Kept& after, bool written, const RepAsUser::Run& r)
{
    if (!written)
        report.add("lines lost", "the trace holds " + std::to_string(after.bytes.size()) + " bytes: " + r.output);
    else if (!r.output.empty())
        report.add("a message though written", r.output);
    if (const std::string lost = openedChanges(before, after); !lost.empty())
        report.add("access changed", describe(before.state) + ", now " + describe(after.state) + ": " + lost);
}

// A run whose lines cannot reach the trace without costing a user their access: none did,
// the trace is as it was, and the message names the trace and what keeps the lines out,
// and blames no other program (none holds the trace).
void checkPassedOver(ShapeReport& report, const Kept& before, const Kept& after, bool written, const RepAsUser::Run& r,
    const Verdict& verdict, const fs::path& trace)
{
    if (written) report.add("written where no way keeps every user's access", "");
    if (after.bytes != before.bytes || after.state != before.state)
        report.add("changed though passed over",
            describe(after.state) + " with " + std::to_string(after.bytes.size()) + " bytes, was "
                + describe(before.state) + " with " + std::to_string(before.bytes.size()));
    if (r.output.find("No se escribi\xC3\xB3 la traza") == std::string::npos
        || r.output.find(trace.string()) == std::string::npos)
        report.add("the trace not named as passed over", r.output);
    else if (const std::string lacks = lacksCause(r.output, verdict); !lacks.empty())
        report.add("message lacks the cause", lacks + ": " + r.output);
    if (r.output.find("Cierre el Archivo") != std::string::npos
        || r.output.find("another program") != std::string::npos)
        report.add("blames another program", r.output);
}

class TraceShapes : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override
    {
        std::string why = usersUnavailable();
        if (why.empty()) why = RepAsUser::unusable();
        if (!why.empty()) {
            if (ProtectedRegular::required()) FAIL() << why;
            GTEST_SKIP() << why;
        }
        programs.emplace();
        base = programs->root();
        if (kind) {
            mount.emplace(*kind);
            if (!mount->unavailable().empty()) GTEST_SKIP() << "no FUSE mount to try: " << mount->unavailable();
            programs->addEnvironment(mount->environment());
            base = mount->path();
            applied = false;
        }
        // The seam's folder applies the ACLs it stores: its shapes have none.
        acls = kind != AclsNotAppliedFolder::Kind::Seam && aclsKept(base);
    }

    void runBlock(bool protectedRegular)
    {
        for (const Shape& shape : shapesOfBlock(GetParam(), false, protectedRegular, acls)) run(shape);
    }

    // Every shape of the block, each run at the machine's fs.protected_regular.
    void runWholeBlock()
    {
        for (const bool protectedRegular : {false, true})
            for (Shape shape : shapesOfBlock(GetParam(), false, protectedRegular, acls)) {
                shape.protectedRegular = 0;
                run(shape);
            }
    }

    void run(const Shape& shape);

    std::optional<AclsNotAppliedFolder::Kind> kind; // on the test's own file system where none
    std::optional<RepAsUser> programs;
    std::optional<AclsNotAppliedFolder> mount;
    fs::path base; // where the shapes' folders are made
    bool acls = false;
    bool applied = true;
};

void TraceShapes::run(const Shape& shape)
{
    const std::string seed = std::to_string(shape.seed);
    const fs::path folder = base / ("shape-" + seed);
    makeFolder(shape, folder, {"RPT", "TMP"});
    const fs::path trace = folder / "Trace.txt";
    std::ofstream(trace, std::ios::binary) << "SELECT 'an earlier run' FROM CAB\r\n";
    giveShape(shape, trace);
    const fs::path backup = base / ("backup-" + seed) / "Trace.txt";
    if (shape.link == Shape::Link::Backup) backUp({trace}, backup.parent_path());

    const Kept before = keptOf(trace);
    const Kept backedUp = keptOf(backup);
    const Verdict verdict
        = traceVerdict(enforced(before.state, applied), folderFactsOf(folder), *shape.runner, acls && applied);
    const std::string lines = programs->linesOfOneRun();

    programs->useSysPath(folder);
    RepAsUser::Run r;
    {
        std::optional<ProtectedRegular> setting;
        if (shape.protectedRegular != 0) setting.emplace(shape.protectedRegular);
        r = programs->run(*shape.runner);
        if (setting) setting->restore();
    }

    const std::string expected = verdict.possible ? "every line reaches the trace, " + verdict.why
                                                  : "no line reaches the trace: " + verdict.why;
    ShapeReport report(mount ? "trace shape on " + mount->describe() + "," : "trace shape", shape, expected);
    if (const std::string other = grantedOtherwise(before, enforced(before.state, applied)); !other.empty())
        report.add("the file system grants otherwise than the oracle assumes", describe(before.state) + ": " + other);
    const Kept after = keptOf(trace);
    const bool written = after.bytes == before.bytes + lines;
    if (!r.status) {
        report.add("no end", "0747REP had not ended after 30 s, and was killed");
    } else {
        if (*r.status != 0) report.add("the run failed", "status " + std::to_string(*r.status) + ": " + r.output);
        if (!fs::exists(RepAsUser::handedOver(folder))) report.add("no summary handed over", r.output);
    }
    if (verdict.possible)
        checkWritten(report, before, after, written, r);
    else
        checkPassedOver(report, before, after, written, r, verdict, trace);
    if (shape.link == Shape::Link::Backup) report.backupsKept({{backup, backedUp}});
    report.nothingLeft(folder, {trace, folder / "RPT", folder / "TMP"});
    report.tell("status " + std::to_string(r.status.value_or(-1)) + ", " + (written ? "written" : "not written") + ", "
        + r.output);
}

TEST_P(TraceShapes, EveryLineReachesTheTraceOrNoneAndEveryUserKeepsTheirAccess) { runBlock(false); }

// The shapes whose run is under fs.protected_regular 1 or 2, which the machine holds for
// them alone (see zel_serial_tests).
class TraceShapesProtectedRegular : public TraceShapes {
protected:
    void SetUp() override
    {
        if (const std::string why = ProtectedRegular::unavailable(); !why.empty()) {
            if (ProtectedRegular::required()) FAIL() << why;
            GTEST_SKIP() << why;
        }
        TraceShapes::SetUp();
    }
};

TEST_P(TraceShapesProtectedRegular, EveryLineReachesTheTraceOrNoneAndEveryUserKeepsTheirAccess) { runBlock(true); }

// On a bindfs mount, which stores ACLs without applying them: every shape, its ACLs kept.
using TraceShapesOnBindfs = OnAclsNotApplied<TraceShapes, AclsNotAppliedFolder::Kind::Bindfs>;

TEST_P(TraceShapesOnBindfs, EveryLineReachesTheTraceOrNoneAndEveryUserKeepsTheirAccess) { runWholeBlock(); }

// On a folder the seam shows as a FUSE mount, on every machine: every shape, its ACLs left out.
using TraceShapesOnSeamFuse = OnAclsNotApplied<TraceShapes, AclsNotAppliedFolder::Kind::Seam>;

TEST_P(TraceShapesOnSeamFuse, EveryLineReachesTheTraceOrNoneAndEveryUserKeepsTheirAccess) { runWholeBlock(); }

INSTANTIATE_TEST_SUITE_P(Seeds, TraceShapes, ::testing::Range(0u, kShapes / kShapesPerBlock));
INSTANTIATE_TEST_SUITE_P(Seeds, TraceShapesOnBindfs, ::testing::Range(0u, kShapes / kShapesPerBlock));
INSTANTIATE_TEST_SUITE_P(Seeds, TraceShapesOnSeamFuse, ::testing::Range(0u, kShapes / kShapesPerBlock));
INSTANTIATE_TEST_SUITE_P(Seeds, TraceShapesProtectedRegular, ::testing::Range(0u, kShapes / kShapesPerBlock));

} // namespace
