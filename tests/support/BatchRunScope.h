#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The process state a batch program's run changes or reads, for running a program's core
// inside the test process: XDG_RUNTIME_DIR names `runtimeDir` (where the single-copy lock
// goes) while the scope lasts; it and the current directory (the run makes SysPath the
// current directory) are put back when the scope ends.
class BatchRunScope {
public:
    explicit BatchRunScope(const std::filesystem::path& runtimeDir);
    ~BatchRunScope();
    BatchRunScope(const BatchRunScope&) = delete;
    BatchRunScope& operator=(const BatchRunScope&) = delete;

private:
    std::filesystem::path directory_;
    std::optional<std::string> runtime_;
};
