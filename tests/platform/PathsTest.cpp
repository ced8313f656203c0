/*
 * Tests Paths::resolve, which matches each path component to an entry on disk whatever its case,
 * plus the name checks isPlainFileName and joinPlain and the separator conversion toSlashes. The
 * fixture builds a folder whose case differs from how the tests write it. Each resolve case pairs
 * a path as written with the path expected back. Components with no match, and trailing
 * separators, come back unchanged.
 */
#include "Paths.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The integrator's folder as it may be on disk: "tmp" in lower case, an ".err" report.
class PathsTest : public ::testing::Test {
protected:
    PathsTest()
    {
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "RPT");
        std::ofstream(root / "tmp" / "0620123456789.err") << "x";
        std::ofstream(root / "RPT" / "00000001.PRN") << "x";
    }
    TempDir dir;
    // Declared after dir, so it is built after dir; swapping the two members would build root from
    // a TempDir not yet constructed.
    fs::path root = dir / "zel";
};

} // namespace

TEST_F(PathsTest, ResolvesEachComponentWhateverItsCase)
{
    struct Case {
        fs::path asWritten;
        fs::path onDisk;
    };
    const Case cases[] = {
        {root / "TMP" / "0620123456789.Err", root / "tmp" / "0620123456789.err"},
        {root / "tmp" / "0620123456789.ERR", root / "tmp" / "0620123456789.err"},
        {root / "rpt" / "00000001.prn", root / "RPT" / "00000001.PRN"},
        {root / "TMP" / "nuevo.TXT", root / "tmp" / "nuevo.TXT"},     // a new file lands in the existing folder
        {root / "Nada" / "TMP" / "x.txt", root / "Nada" / "TMP" / "x.txt"}, // nothing to match: kept as written
        {root / "RPT" / "", root / "RPT" / ""},                        // a trailing separator stays
        {fs::path(root.string() + "/tmp/"), fs::path(root.string() + "/tmp/")},
    };
    for (const auto& c : cases) EXPECT_EQ(Paths::resolve(c.asWritten), c.onDisk) << c.asWritten;

    // A Windows-style string is turned into slashes first; "\TMP\" then resolves to the existing
    // "tmp" and keeps its trailing slash.
    EXPECT_EQ(Paths::resolve(fs::path(Paths::toSlashes(root.string() + "\\TMP\\"))), fs::path(root.string() + "/tmp/"));
}

TEST_F(PathsTest, NameAsWrittenWinsOverAnotherCaseVariant)
{
    fs::create_directories(root / "TMP");
    EXPECT_EQ(Paths::resolve(root / "TMP"), root / "TMP");
    EXPECT_EQ(Paths::resolve(root / "tmp"), root / "tmp");
    // "Tmp" matches neither entry exactly, so the first variant in byte order wins: "TMP" sorts
    // before "tmp" because upper-case ASCII letters have smaller byte values.
    EXPECT_EQ(Paths::resolve(root / "Tmp"), root / "TMP") << "several variants: the first in byte order";
}

TEST_F(PathsTest, RelativePathsResolveFromTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(root);
    const fs::path resolved = Paths::resolve("TMP/0620123456789.ERR");
    // The old folder is restored before checking, so a failed expectation cannot leave later tests
    // running from root; the result stays relative.
    fs::current_path(before);
    EXPECT_EQ(resolved, fs::path("tmp/0620123456789.err"));
}

TEST(Paths, PlainFileNames)
{
    const std::pair<std::string, bool> cases[] = {
        {"0620123456789.ERR", true}, {"0747202420123456789.2da", true}, {"Peña y Cía.txt", true},
        {"..x", true},               {"a..b", true},                      {"", false},
        {".", false},                {"..", false},                       {"../x", false},
        {"a/b", false},              {"/etc", false},                     {"a\\b", false},
        {"a\tb", false},             {std::string("a\0b", 3), false},     {"fin\n", false},
    };
    for (const auto& [name, plain] : cases) {
        EXPECT_EQ(Paths::isPlainFileName(name), plain) << name;
        if (plain)
            EXPECT_EQ(Paths::joinPlain("/srv/zel/TMP", name), fs::path("/srv/zel/TMP") / name);
        else
            EXPECT_THROW(Paths::joinPlain("/srv/zel/TMP", name), std::invalid_argument) << name;
    }
    // Checks the exact message, which quotes the rejected name.
    try {
        Paths::joinPlain("/srv", "../x");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "not a plain file name: \"../x\"");
    }
}

TEST(Paths, BackslashesBecomeSlashes)
{
    EXPECT_EQ(Paths::toSlashes("C:\\ZEL\\RPT\\00000001.PRN"), "C:/ZEL/RPT/00000001.PRN");
    EXPECT_EQ(Paths::toSlashes("tmp\\env747.txt"), "tmp/env747.txt");
    EXPECT_EQ(Paths::toSlashes("/ya/bien/"), "/ya/bien/");
}
