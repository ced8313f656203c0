#pragma once

#include "ProgramState.h"
#include "SampleIntegratorFolder.h"
#include "ScreenFactory.h"
#include "ShellSettings.h"

#include <optional>
#include <string>
#include <vector>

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
