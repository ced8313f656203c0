#pragma once
// A scratch folder for the targets that write files, made once per process and removed
// when it ends normally. In memory (/dev/shm) where there is one: every file the code
// under test puts in place is flushed to its disk first, which would bound the runs.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class CarpetaFuzz {
public:
    explicit CarpetaFuzz(const std::string& nombre)
    {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                          : std::filesystem::temp_directory_path();
        std::string plantilla = (base / ("zel-fuzz-" + nombre + "-XXXXXX")).string();
        if (!mkdtemp(plantilla.data())) std::abort();
        path_ = plantilla;
    }
    ~CarpetaFuzz()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    CarpetaFuzz(const CarpetaFuzz&) = delete;
    CarpetaFuzz& operator=(const CarpetaFuzz&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
