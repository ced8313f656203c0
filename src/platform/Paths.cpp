#include "Paths.h"

#include "LegacyText.h"

#include <optional>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace Paths {

namespace {

// The entry of `folder` whose name equals `name` but for case; when several do, the
// first in byte order, so the choice does not depend on the order of the listing.
std::optional<fs::path> caseVariantIn(const fs::path& folder, const std::string& name)
{
    const std::string wanted = LegacyText::UCase(name);
    std::optional<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path entry = it->path().filename();
        if (LegacyText::UCase(entry.string()) == wanted && (!found || entry < *found)) found = entry;
    }
    return found;
}

} // namespace

fs::path resolve(const fs::path& path)
{
    fs::path result = path.root_path();
    bool lost = false; // a component matched nothing: what follows cannot exist either
    for (const fs::path& part : path.relative_path()) {
        const std::string name = part.string();
        if (lost || name.empty() || name == "." || name == "..") {
            result /= part;
            continue;
        }
        std::error_code ec;
        const fs::path asWritten = result / part;
        if (fs::exists(fs::symlink_status(asWritten, ec))) {
            result = asWritten;
            continue;
        }
        if (const auto variant = caseVariantIn(result, name)) {
            result /= *variant;
        } else {
            result = asWritten;
            lost = true;
        }
    }
    return result;
}

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || code < 0x20 || code == 0x7F) return false;
    }
    return true;
}

fs::path joinPlain(const fs::path& folder, std::string_view name)
{
    if (!isPlainFileName(name))
        throw std::invalid_argument("not a plain file name: \"" + std::string(name) + "\"");
    return folder / fs::path(std::string(name));
}

std::string toSlashes(std::string_view legacyPath)
{
    std::string result(legacyPath);
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

} // namespace Paths
