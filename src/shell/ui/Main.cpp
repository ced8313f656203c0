/*
 * Builds the start-up's outcome in a fixed order: the shared utility object, the integrator check
 * through the window finder, then the instance lock, then the main window and its load. The exit
 * code stays 1 on every early return, and only the full path sets it to 0. The caller gets the
 * lock and the window together in the result and must keep both alive while the event loop runs.
 */
#include "Main.h"

#include "FuncionesComunes.h"
#include "MDIFrm.h"
#include "MessageService.h"
#include "ProgramState.h"
#include "cWindows.h"

#include <exception>

Startup Main(StartupServices services)
{
    Startup startup;
    // Failure is the default, so each early return below needs no code of its own.
    startup.exitCode = 1;

    services.state.gFunciones = std::make_shared<FuncionesComunes>(services.messages);

    // Without an integrator window the program ends before any lock is taken.
    if (!services.finder.CorreApp(StartupText::kIntegrador)) {
        services.messages.show(StartupText::kSinIntegrador, StartupText::kTituloSinIntegrador, MsgIcon::Critical,
                               MsgButtons::OK, 1);
        return startup;
    }

    // A thrown error from taking the lock gets a critical box under the second-copy title, with
    // the error's text added.
    try {
        startup.lock = services.acquireLock();
    } catch (const std::exception& e) {
        // Without its lock file the program cannot tell whether it runs already.
        services.messages.show("No se puede comprobar si la aplicación ya se encuentra en ejecución:\n" +
                                   std::string(e.what()),
                               StartupText::kTituloSegundaCopia, MsgIcon::Critical, MsgButtons::OK, 1);
        return startup;
    }
    // An empty lock means another copy holds it.
    if (!startup.lock) {
        services.messages.show(StartupText::kSegundaCopia, StartupText::kTituloSegundaCopia, MsgIcon::Information,
                               MsgButtons::OK, 1);
        return startup;
    }

    auto window = std::make_unique<MDIFrm>(services.state, services.messages, services.screens,
                                           std::move(services.settings));
    // Only a given ending is passed on; an empty one leaves the window's own member untouched.
    if (services.endProgram) window->setEndProgram(std::move(services.endProgram));
    if (!window->Form_Load()) {
        // A failed load releases the lock at once, so the returned outcome holds neither the lock
        // nor a window.
        startup.lock.reset();
        return startup;
    }
    startup.mainWindow = std::move(window);
    startup.exitCode = 0;
    return startup;
}
