/*
 * Builds the sample database by running schema.sql and then sample.sql from the source tree's
 * tools/zelvanto folder in one transaction. The database goes either into a TempDir the object
 * owns or into a given folder. open turns synchronous off on each new connection, while
 * openAsTheProgramsDo keeps the defaults.
 */
#include "SampleDatabase.h"

#include "FileText.h"

namespace {

std::filesystem::path standInFolder()
{
    return std::filesystem::path(ZEL_SOURCE_DIR) / "tools" / "zelvanto";
}

} // namespace

SampleDatabase::SampleDatabase()
    : tempDir_(std::make_unique<TempDir>()), path_(tempDir_->path() / kFileName)
{
    build(path_);
}

SampleDatabase::SampleDatabase(const std::filesystem::path& folder)
    : path_(folder / kFileName)
{
    std::filesystem::create_directories(folder);
    build(path_);
}

Database SampleDatabase::open() const
{
    Database db = Database::open(path_);
    db.exec(kNoSync);
    return db;
}

Database SampleDatabase::openAsTheProgramsDo() const
{
    return Database::open(path_);
}

void SampleDatabase::build(const std::filesystem::path& file)
{
    Database db = Database::create(file);
    db.exec(kNoSync);
    Transaction transaction(db);
    db.exec(script("schema.sql"));
    db.exec(script("sample.sql"));
    transaction.commit();
}

void SampleDatabase::loadLegacyDetail(Database& db)
{
    Transaction transaction(db);
    db.exec(script("sample-legacy-detail.sql"));
    transaction.commit();
}

std::string SampleDatabase::script(std::string_view fileName)
{
    return fileText(standInFolder() / fileName);
}
