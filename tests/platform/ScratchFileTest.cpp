#include "ScratchFile.h"

#include "OutputFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// TMPDIR pointed at a folder for the life of the object.
class CarpetaTemporal {
public:
    explicit CarpetaTemporal(const std::filesystem::path& carpeta)
    {
        if (const char* v = std::getenv("TMPDIR")) antes_ = v;
        ::setenv("TMPDIR", carpeta.c_str(), 1);
    }
    CarpetaTemporal(const CarpetaTemporal&) = delete;
    CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;
    ~CarpetaTemporal()
    {
        if (antes_) ::setenv("TMPDIR", antes_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> antes_;
};

bool vacia(const std::filesystem::path& carpeta)
{
    return std::filesystem::directory_iterator(carpeta) == std::filesystem::directory_iterator();
}

// Bytes set aside come back as they were added, in any pieces, also past what one read
// takes; no folder names the file while it is open, nor after.
TEST(ScratchFileTest, BytesSetAsideComeBackAndNoFolderNamesThem)
{
    TempDir dir;
    const CarpetaTemporal tmp(dir.path());
    const std::string grande(3 << 20, 'x');
    std::string leido;
    {
        ScratchFile aparte;
        aparte.append("uno\r\n");
        aparte.append(grande);
        aparte.append("");
        aparte.append("dos\r\n");
        EXPECT_EQ(aparte.size(), 10u + grande.size());
        EXPECT_TRUE(vacia(dir.path()));
        ScratchFile movido = std::move(aparte);
        movido.read(0, 5, leido);
        EXPECT_EQ(leido, "uno\r\n");
        movido.read(5, grande.size(), leido);
        EXPECT_TRUE(leido == grande);
        movido.read(5 + grande.size(), 100, leido); // past the end: what there is
        EXPECT_EQ(leido, "dos\r\n");
    }
    EXPECT_TRUE(vacia(dir.path()));
}

// A folder where no file can be made is told, naming it.
TEST(ScratchFileTest, AFolderWhereNoFileCanBeMadeIsNamed)
{
    TempDir dir;
    const CarpetaTemporal tmp(dir.path() / "falta");
    try {
        ScratchFile aparte;
        ADD_FAILURE() << "made in a missing folder";
    } catch (const OutputFile::Error& e) {
        EXPECT_EQ(e.file(), dir.path() / "falta");
        EXPECT_EQ(e.legacyNumber(), 76);
    }
}

} // namespace
