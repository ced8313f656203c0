#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths as the system builds them, resolved the way the original case-insensitive file
// system did.
namespace Paths {

// Resolves an existing path whose components may differ in case from what is on disk
// ("TMP" finds "tmp", "x.Err" finds "x.err"). Each component that does not exist as
// written is matched case-insensitively within its parent; components that match
// nothing are kept as written. So a file to be created lands under an existing case
// variant of its folder, and an existing case variant of the file itself is reused.
std::filesystem::path resolve(const std::filesystem::path& path);

// True when `name` is a plain file name that may be joined to a folder: not empty,
// no "/" or "\", not "." or "..", no NUL or control characters.
bool isPlainFileName(std::string_view name);

// Joins a folder and a plain file name; throws std::invalid_argument naming the value
// when `name` is not a plain file name.
std::filesystem::path joinPlain(const std::filesystem::path& folder, std::string_view name);

// The system's "\" separators turned into "/".
std::string toSlashes(std::string_view legacyPath);

} // namespace Paths
