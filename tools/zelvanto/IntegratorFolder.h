#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// The sample integrator folder that `zelvanto init` writes: the folder with RPT/ and TMP/
// (TMP/env747.txt), the shared database built from the stand-in's schema and sample rows,
// and QV000.INI in the Windows directory pointing at them.
class IntegratorFolder {
public:
    struct Options {
        bool force = false;        // write into a folder that is not empty
        bool legacyDetail = false; // add the declarations of sample-legacy-detail.sql
    };

    // A folder that cannot be written, with the reason for the user.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Writes the folder and QV000.INI; answers the folder's absolute path. An existing
    // folder that is not empty is refused unless `force`: then the database and
    // TMP/env747.txt are replaced and every other file of the folder is left alone.
    static std::filesystem::path create(const std::filesystem::path& folder, const Options& options);

    // DBName of QV000.INI; DBPath and SysPath are the folder.
    static constexpr const char* kDatabaseName = "zel.db";
    // SysUser of QV000.INI: the sample user who sees every taxpayer (CLAVES Tipo "0").
    static constexpr const char* kSysUser = "JPEREZ";

    // The text of a file of the stand-in embedded in the program ("schema.sql", ...).
    static std::string embeddedFile(const std::string& name);
};
