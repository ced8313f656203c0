#pragma once

#include "ScreensFixture.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

// An integrator's folder written by `zelvanto init` and installed by act747, whose
// database the form works on, and from which `zelvanto send` sends.
struct Integrador {
    TempDir temp;
    std::filesystem::path folder = temp / "integrador";

    ChildProcess::Result corre(const std::string& programa, const std::vector<std::string>& argumentos) const
    {
        return ChildProcess::run(std::filesystem::path(ZEL_BINARY_DIR) / "bin" / programa, argumentos,
                                 {{"WINDIR", (temp / "windows").string()},
                                  {"DISPLAY", std::nullopt},
                                  {"WAYLAND_DISPLAY", std::nullopt},
                                  {"XDG_RUNTIME_DIR", temp.path().string()}});
    }

    // The form of `f` works on this folder's database (and its reports folder, which the
    // import writes into).
    void instala(ScreensFixture& f) const
    {
        const auto init = corre("zelvanto", {"init", folder.string(), "--force"});
        ASSERT_EQ(init.exitCode, 0) << init.output;
        const auto act = corre("act747", {});
        ASSERT_EQ(act.exitCode, 0) << act.output;
        f.state.gDB.emplace(Database::open(folder / "zel.db"));
        f.state.gSysPath = folder.string() + "/";
        f.state.gRptDir = f.state.gSysPath + "RPT";
        std::filesystem::create_directories(f.state.gRptDir);
    }
};
