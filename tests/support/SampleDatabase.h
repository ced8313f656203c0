#pragma once

#include "Database.h"
#include "TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// A fresh integrator database for tests, built through our database layer from the
// stand-in's schema and sample rows (tools/zelvanto/schema.sql, then sample.sql): the
// integrator's tables with users, taxpayers, parameter lists and message texts, and
// none of the rows or tables that the module's installer writes.
//
//     SampleDatabase sample;                 // in a temporary folder of its own
//     Database db = sample.open();
//     SampleDatabase::loadLegacyDetail(db);  // optional: declarations in F747ZORBATEM...
class SampleDatabase {
public:
    // Builds the database in a temporary folder that the object owns and removes.
    SampleDatabase();
    // Builds the database as `folder`/kFileName (the folder is created when missing and
    // the file must not exist yet); folder and file outlive the object.
    explicit SampleDatabase(const std::filesystem::path& folder);

    SampleDatabase(SampleDatabase&&) noexcept = default;
    SampleDatabase& operator=(SampleDatabase&&) noexcept = default;

    // The database file and its folder.
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path folder() const { return path_.parent_path(); }
    // A new connection to the database. Its commits do not wait for the disk (a test's
    // database need not outlive a crash of the machine); the programs' own connections
    // keep their settings.
    Database open() const;
    // A new connection with the programs' own settings: its commits wait for the disk, as
    // theirs do. The benchmarks time their work through it.
    Database openAsTheProgramsDo() const;

    // Builds a database file (which must not exist) from the schema and the sample rows.
    static void build(const std::filesystem::path& file);
    // Adds tools/zelvanto/sample-legacy-detail.sql: a saved and a sent declaration whose
    // withholding rows are still in the previous generation's tables.
    static void loadLegacyDetail(Database& db);
    // The text of a file of tools/zelvanto ("schema.sql", "sample.sql", ...).
    static std::string script(std::string_view fileName);

    static constexpr const char* kFileName = "zel.db";

private:
    static constexpr const char* kNoSync = "PRAGMA synchronous = OFF";

    std::unique_ptr<TempDir> tempDir_;
    std::filesystem::path path_;
};
