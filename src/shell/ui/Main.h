#pragma once

#include "InstanceLock.h"
#include "ShellSettings.h"

#include <functional>
#include <memory>
#include <optional>

class MDIFrm;
class MessageService;
class ScreenFactory;
class cWindows;
struct ProgramState;

// What QV747's start-up works with: the program composes the real ones, tests their own.
struct StartupServices {
    const cWindows& finder;                               // integrator check
    std::function<std::optional<InstanceLock>()> acquireLock; // second-copy check
    MessageService& messages;
    ScreenFactory& screens;
    ProgramState& state;
    ShellSettings settings;                               // QV000.INI
    std::function<void(int)> endProgram;                  // Exit of the main window; empty: leave the event loop
};

// The outcome of the start-up: either the main window is up (run the event loop while
// it and the instance lock are kept), or the program ends with the exit code.
struct Startup {
    int exitCode = 0;
    std::optional<InstanceLock> lock;
    std::unique_ptr<MDIFrm> mainWindow;

    bool runEventLoop() const { return mainWindow != nullptr; }
};

// The program's entry: the utility object, the integrator check, the second-copy check,
// then the main window and its load.
Startup Main(StartupServices services);

// Texts of the start-up boxes.
namespace StartupText {
inline constexpr const char* kIntegrador = "Zelvanto";
inline constexpr const char* kSinIntegrador = "Debe ejecutar este módulo desde el Integrador del ZEL";
inline constexpr const char* kTituloSinIntegrador = "Error al ejecutar el módulo";
inline constexpr const char* kSegundaCopia = "La Aplicación ya se encuentra en ejecución";
inline constexpr const char* kTituloSegundaCopia = "Brenquilo";
} // namespace StartupText
