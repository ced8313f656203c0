#include "InstanceLock.h"

#include "Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace fs = std::filesystem;

std::optional<InstanceLock> InstanceLock::acquire(std::string_view programName)
{
    // $XDG_RUNTIME_DIR belongs to the user alone; the shared temporary folder needs the
    // user in the name, or users would lock each other out.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        if (fs::is_directory(runtime, ec)) return acquireIn(runtime, programName);
    }
    return acquireIn(fs::temp_directory_path(), std::string(programName) + "-" + std::to_string(::getuid()));
}

std::optional<InstanceLock> InstanceLock::acquireIn(const fs::path& folder, std::string_view programName)
{
    std::optional<FileLock> lock = FileLock::tryAcquire(Paths::joinPlain(folder, std::string(programName) + ".lock"));
    if (!lock) return std::nullopt;
    // The holder's process number, for whoever wonders who holds it; the lock is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(lock->descriptor(), 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(lock->descriptor(), pid.data(), pid.size());
    }
    return InstanceLock(std::move(*lock));
}
