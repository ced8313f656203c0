#include "BatchRunScope.h"

#include <cstdlib>

BatchRunScope::BatchRunScope(const std::filesystem::path& runtimeDir) : directory_(std::filesystem::current_path())
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) runtime_ = runtime;
    ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
}

BatchRunScope::~BatchRunScope()
{
    if (runtime_)
        ::setenv("XDG_RUNTIME_DIR", runtime_->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored; // the folder the test started in may not be there any more
    std::filesystem::current_path(directory_, ignored);
}
