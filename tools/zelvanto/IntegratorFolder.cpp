/*
 * Writes a sample integrator folder: `create` normalises the path, refuses a file or a non-empty
 * folder unless forced, and creates the folder with RPT and TMP. It then builds the database,
 * writes env747.txt and four annex files from files embedded in the program, and writes the
 * QV000.INI settings last. Every failure reaches the caller as `Refused` with a message for the
 * user, except a missing embedded file, which throws std::runtime_error. Embedded files are read
 * as Qt resources under ":/zelvanto/".
 */
#include "IntegratorFolder.h"

#include "Database.h"
#include "IniFile.h"
#include "OutputFile.h"
#include "Paths.h"

#include <QFile>

#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The folder as an absolute path without a trailing separator.
fs::path absoluteFolder(const fs::path& folder)
{
    // "/a/b/" normalises to a path whose last part is empty, so the parent "/a/b" is taken; the
    // root "/" is kept as it is.
    fs::path path = fs::absolute(folder).lexically_normal();
    if (path.filename().empty() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
    return path;
}

void removeIfPresent(const fs::path& file)
{
    std::error_code ec;
    // The error_code form does not report a file that is already missing, so only a real failure
    // to remove throws.
    fs::remove(file, ec);
    if (ec) throw IntegratorFolder::Refused("cannot remove " + file.string() + ": " + ec.message());
}

// Builds the database under a new name and puts it in place only once it is complete.
void writeDatabase(const fs::path& file, const IntegratorFolder::Options& options)
{
    // A leftover ".new" file and its journal are removed first, so the database is built from
    // scratch.
    const fs::path building = file.string() + ".new";
    removeIfPresent(building);
    removeIfPresent(building.string() + "-journal");
    {
        // The scope closes the database before it is renamed into place.
        Database db = Database::create(building);
        Transaction transaction(db);
        db.exec(IntegratorFolder::embeddedFile("schema.sql"));
        db.exec(IntegratorFolder::embeddedFile("sample.sql"));
        if (options.legacyDetail) db.exec(IntegratorFolder::embeddedFile("sample-legacy-detail.sql"));
        transaction.commit();
    }
    // A journal left by the replaced database must not be applied to the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) removeIfPresent(file.string() + suffix);
    std::error_code ec;
    // The old database is replaced only once the new one is complete and committed.
    fs::rename(building, file, ec);
    if (ec) throw IntegratorFolder::Refused("cannot put the database in place as " + file.string() + ": " + ec.message());
}

void writeFile(const fs::path& file, const std::string& bytes)
{
    try {
        // OutputFile errors become Refused, so the caller handles a single kind of failure.
        OutputFile::writeWhole(file, bytes);
    } catch (const OutputFile::Error& e) {
        throw IntegratorFolder::Refused(e.what());
    }
}

void writeSettings(const fs::path& folder)
{
    const fs::path windowsDirectory = IniFile::windowsDirectory();
    std::error_code ec;
    // The Windows directory is created first so that writing QV000.INI can succeed.
    fs::create_directories(windowsDirectory, ec);
    if (ec) throw IntegratorFolder::Refused("cannot create " + windowsDirectory.string() + ": " + ec.message());

    // SysPath and DBPath are used as prefixes: they keep their trailing separator.
    const std::string prefix = folder.string() + "/";
    // Keys are written one at a time; on the first failure the keys written before it stay
    // written.
    const IniFile ini = IniFile::qv000();
    for (const auto& [key, value] : {std::pair<const char*, std::string>{"SysPath", prefix},
                                     {"DBPath", prefix},
                                     {"DBName", IntegratorFolder::kDatabaseName},
                                     {"SysUser", IntegratorFolder::kSysUser}})
        if (const IniFile::WriteResult written = ini.write("Options", key, value); !written)
            throw IntegratorFolder::Refused(written.problem);
}

} // namespace

fs::path IntegratorFolder::create(const fs::path& requested, const Options& options)
{
    const fs::path folder = absoluteFolder(requested);
    std::error_code ec;
    if (fs::exists(folder, ec)) {
        if (!fs::is_directory(folder, ec)) throw Refused(folder.string() + " exists and is not a folder");
        // With `force` the folder is reused: only the files written below are replaced.
        if (!fs::is_empty(folder, ec) && !options.force)
            throw Refused(folder.string() + " is not empty (use --force to replace its database and env747.txt)");
    }
    // An existing "rpt" or "tmp" of another case is the same folder.
    const fs::path reports = Paths::resolve(folder / "RPT");
    const fs::path temporary = Paths::resolve(folder / "TMP");
    for (const fs::path& path : {folder, reports, temporary}) {
        fs::create_directories(path, ec);
        if (ec) throw Refused("cannot create " + path.string() + ": " + ec.message());
    }

    // The settings are written last, so an earlier failure leaves QV000.INI untouched.
    writeDatabase(folder / kDatabaseName, options);
    writeFile(Paths::resolve(temporary / "env747.txt"), embeddedFile("env747.txt"));
    // One annex file per register of the sample declarant's exercise 2008, ready to import.
    for (const char* anexo : {"0747200820501234011.2da", "0747200820501234011.3ra", "0747200820501234011.div",
                              "0747200820501234011.ifc"})
        writeFile(folder / anexo, embeddedFile(std::string("anexos/") + anexo));
    writeSettings(folder);
    return folder;
}

std::string IntegratorFolder::embeddedFile(const std::string& name)
{
    QFile file(QString::fromStdString(":/zelvanto/" + name));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the program holds no file " + name);
    const QByteArray bytes = file.readAll();
    // The size is passed explicitly, so zero bytes in the embedded file are kept.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
