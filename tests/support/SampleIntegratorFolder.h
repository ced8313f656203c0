#pragma once

#include "Database.h"
#include "IniFile.h"
#include "SampleDatabase.h"
#include "TempDir.h"

#include <filesystem>
#include <string>

// A sample integrator folder in a temporary folder of its own, as the module finds it
// next to the integrator:
//
//     <root>/zel/                  the integrator's folder (sysPath)
//     <root>/zel/zel.db            the shared database (SampleDatabase)
//     <root>/zel/tmp/env747.txt    the send layouts, as the stand-in ships them
//     <root>/windows/QV000.INI     [Options] SysPath, DBPath, DBName and SysUser pointing at them
//
// Programs see it through WINDIR=windowsDir(). Code under test may enter the folder: the
// current directory is put back when the object goes.
class SampleIntegratorFolder {
public:
    SampleIntegratorFolder();
    ~SampleIntegratorFolder();

    // The temporary folder holding everything (free for other files of the test).
    const std::filesystem::path& root() const { return root_.path(); }
    std::filesystem::path sysPath() const { return root() / "zel"; }
    // SysPath as QV000.INI holds it: the folder ending with "/".
    std::string sysPathText() const { return sysPath().string() + "/"; }
    std::filesystem::path windowsDir() const { return root() / "windows"; }
    std::filesystem::path env747() const { return sysPath() / "tmp" / "env747.txt"; }
    IniFile ini() const { return IniFile(windowsDir() / "QV000.INI"); }

    const std::filesystem::path& databaseFile() const { return database_.path(); }
    // A new connection to the database.
    Database open() const { return database_.open(); }

    // Writes [Options] `key` of QV000.INI; throws when it cannot.
    void setOption(const std::string& key, const std::string& value) const;
    // Replaces QV000.INI with the same settings in Windows-1252 and a SystemDB whose
    // "\xF1" (ñ) is its only byte that is not valid UTF-8, and returns its bytes: with
    // SystemDB rewritten the file would read as UTF-8 and its [Otros] Nombre, "CAF\xC3\xA9"
    // ("CAFÃ©"), would change. The rewrite is therefore refused.
    std::string writeIniThatARewriteWouldChange() const;
    // Replaces env747.txt (bytes as given).
    void writeEnv747(const std::string& bytes) const;
    // Adds the sample declarant's declaration of 2011 that 0747REP summarises (CAB, and
    // DET with boxes 523 and 524 of 15000).
    void addSummaryDeclaration() const;
    // Adds the declarations still held in the previous generation's tables
    // (SampleDatabase::loadLegacyDetail).
    void loadLegacyDetail() const;

    static constexpr const char* kDatabaseName = SampleDatabase::kFileName;
    // The sample user who sees every taxpayer.
    static constexpr const char* kSysUser = "JPEREZ";

private:
    TempDir root_;
    std::filesystem::path previousDirectory_;
    SampleDatabase database_;
};
