#pragma once

#include "IniFile.h"
#include "ProgramState.h"
#include "SampleDatabase.h"
#include "ScreenFactory.h"
#include "ShellSettings.h"
#include "TempDir.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// An integrator folder with the sample database, and QV000.INI pointing at it in a
// Windows directory of its own. The current directory is put back when it goes.
struct IntegratorSetup {
    TempDir root;
    std::filesystem::path previousDirectory = std::filesystem::current_path();
    std::filesystem::path sysPath = root.path() / "zel";
    std::filesystem::path windowsDir = root.path() / "windows";
    SampleDatabase sample{sysPath};
    IniFile ini{windowsDir / "QV000.INI"};

    IntegratorSetup()
    {
        std::filesystem::create_directories(windowsDir);
        ini.write("Options", "SysPath", sysPath.string() + "/");
        ini.write("Options", "DBPath", sysPath.string() + "/");
        ini.write("Options", "DBName", SampleDatabase::kFileName);
        ini.write("Options", "SysUser", "JPEREZ");
    }
    ~IntegratorSetup()
    {
        std::error_code ignored;
        std::filesystem::current_path(previousDirectory, ignored);
    }

    ShellSettings settings() const { return ShellSettings(ini); }
    std::string sysPathText() const { return sysPath.string() + "/"; }
};

// A screen factory that opens nothing and records what it was asked, with the program
// state at that moment.
class RecordingScreens final : public ScreenFactory {
public:
    struct Request {
        std::string screen;
        bool fresh;
        int gOperacion;
        bool gEnviadas;
        bool gRegistraOrden;
    };

    explicit RecordingScreens(const ProgramState& state) : state_(state) {}

    std::optional<int> show(const std::string& screen, bool fresh, QWidget*) override
    {
        requests.push_back(Request{screen, fresh, state_.gOperacion, state_.gEnviadas, state_.gRegistraOrden});
        return std::nullopt;
    }

    std::vector<Request> requests;

private:
    const ProgramState& state_;
};
