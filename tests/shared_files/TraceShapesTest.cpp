// 0747REP's Trace.txt over generated shapes of a shared integrator folder: the folder's
// bits (sticky, setgid, group and world write), owner and default ACL; the trace's owner
// (one of four users, three of one group and one outside it, or a login that no longer
// exists), group, bits, named ACL entries and mask; a backup's hard link to it or none; the
// user who runs 0747REP; and fs.protected_regular. Each run is the built program run as
// its user. Its lines either all reach the trace, or none does and its message names what
// truly keeps them out; either way every user keeps the access they had to the trace (the
// former owner's included), the backup keeps its bytes, and the summary is handed over.
// What the run may do is worked out from the shape (SharedFileShapes), not by the code
// under test. Each shape comes from its seed: ZEL_SHAPE_SEED=<n> runs that one alone.

#include "FileText.h"
#include "ProtectedRegular.h"
#include "RepAsUser.h"
#include "SharedFileShapes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kShapes = 240;
constexpr std::uint32_t kPerBlock = 8;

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
        acls = aclsKept(programs->root());
    }

    // The shapes of this block whose run is under fs.protected_regular 0 (or, with
    // `protectedRegular`, 1 or 2), or only the one ZEL_SHAPE_SEED names.
    void runBlock(bool protectedRegular)
    {
        const std::optional<std::uint32_t> asked = shapeSeedAsked();
        for (std::uint32_t seed = 1 + GetParam() * kPerBlock; seed <= (GetParam() + 1) * kPerBlock; ++seed) {
            if (asked && *asked != seed) continue;
            const Shape shape = shapeOf(seed, false);
            if ((shape.protectedRegular != 0) == protectedRegular) run(shape);
        }
    }

    void run(const Shape& shape);

    std::optional<RepAsUser> programs;
    bool acls = false;
};

void TraceShapes::run(const Shape& shape)
{
    const std::string seed = std::to_string(shape.seed);
    const fs::path folder = programs->root() / ("shape-" + seed);
    makeFolder(shape, folder, {"RPT", "TMP"});
    const fs::path trace = folder / "Trace.txt";
    std::ofstream(trace, std::ios::binary) << "SELECT 'an earlier run' FROM CAB\r\n";
    giveShape(shape, trace);
    const fs::path backup = programs->root() / ("backup-" + seed) / "Trace.txt";
    if (shape.link == Shape::Link::Backup) backUp({trace}, backup.parent_path());

    const Kept before = keptOf(trace);
    const Kept backedUp = keptOf(backup);
    const Verdict verdict = traceVerdict(before.state, folderFactsOf(folder), *shape.runner, acls);
    const std::string lines = programs->linesOfOneRun();

    programs->useSysPath(folder);
    RepAsUser::Run r;
    {
        std::optional<ProtectedRegular> setting;
        if (shape.protectedRegular != 0) setting.emplace(shape.protectedRegular);
        r = programs->run(*shape.runner);
        if (setting) setting->restore();
    }

    std::vector<std::string> problems;
    const auto problem = [&](const std::string& kind, const std::string& what) { problems.push_back(kind + ": " + what); };
    const Kept after = keptOf(trace);
    const bool written = after.bytes == before.bytes + lines;
    if (!r.status) {
        problem("no end", "0747REP had not ended after 30 s, and was killed");
    } else {
        if (*r.status != 0) problem("the run failed", "status " + std::to_string(*r.status) + ": " + r.output);
        if (!fs::exists(RepAsUser::handedOver(folder))) problem("no summary handed over", r.output);
    }
    if (verdict.possible) {
        if (!written)
            problem("lines lost", "the trace holds " + std::to_string(after.bytes.size()) + " bytes, "
                                      + std::to_string(before.bytes.size() + lines.size()) + " were due: " + r.output);
        else if (!r.output.empty())
            problem("a message though written", r.output);
        if (const std::string lost = accessChanges(before.state, after.state); !lost.empty())
            problem("access changed", describe(before.state) + ", now " + describe(after.state) + ": " + lost);
    } else {
        if (written) problem("written where no way keeps every user's access", "");
        if (after.bytes != before.bytes || after.state != before.state)
            problem("changed though passed over", describe(after.state) + " with " + std::to_string(after.bytes.size())
                                                      + " bytes, was " + describe(before.state) + " with "
                                                      + std::to_string(before.bytes.size()));
        if (r.output.find("No se escribi\xC3\xB3 la traza") == std::string::npos
            || r.output.find(trace.string()) == std::string::npos)
            problem("the trace not named as passed over", r.output);
        else if (const std::string lacks = lacksCause(r.output, verdict); !lacks.empty())
            problem("message lacks the cause", lacks + ": " + r.output);
        if (r.output.find("Cierre el Archivo") != std::string::npos || r.output.find("another program") != std::string::npos)
            problem("blames another program", r.output);
    }
    if (shape.link == Shape::Link::Backup)
        if (const std::string changed = backupChanges(backedUp, backup); !changed.empty()) problem("backup changed", changed);
    if (const auto left = leftovers(folder, {trace, folder / "RPT", folder / "TMP"}); !left.empty()) {
        std::string names;
        for (const std::string& n : left) names += " " + n;
        problem("left files behind", names);
    }

    const std::string expected = verdict.possible ? "every line reaches the trace, " + verdict.why
                                                  : "no line reaches the trace: " + verdict.why;
    if (std::getenv("ZEL_SHAPE_DETAIL"))
        std::printf("[trace shape %s] %s\n  expected: %s\n  got: status %d, %s, %s\n", seed.c_str(), describe(shape).c_str(),
                    expected.c_str(), r.status.value_or(-1), written ? "written" : "not written", r.output.c_str());
    if (!problems.empty()) {
        std::string all;
        for (const std::string& p : problems) all += "\n  " + p;
        ADD_FAILURE() << "[trace shape " << seed << "] " << describe(shape) << "\n  expected: " << expected << all;
    }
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

INSTANTIATE_TEST_SUITE_P(Seeds, TraceShapes, ::testing::Range(0u, kShapes / kPerBlock));
INSTANTIATE_TEST_SUITE_P(Seeds, TraceShapesProtectedRegular, ::testing::Range(0u, kShapes / kPerBlock));

} // namespace
