// QV747: the interactive program of the 0747 module, started from the integrator.
#include "ArranqueQt.h"
#include "DeclarationScreens.h"
#include "ImportScreens.h"
#include "ImpresionScreens.h"
#include "IniFile.h"
#include "InstanceLock.h"
#include "MDIFrm.h"
#include "Main.h"
#include "ProgramState.h"
#include "QtMessageService.h"
#include "RegistersScreens.h"
#include "ReportScreens.h"
#include "ScreenRegistry.h"
#include "ShellScreens.h"
#include "X11Windows.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv)
{
    // The integrator is found among the X11 windows, so the program is an X11 client too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // Without a display the platform plugin would abort the program: say so and fail.
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !X11Windows::displayReachable()) {
        std::cerr << "QV747: no se puede abrir la pantalla (DISPLAY=\"" << qgetenv("DISPLAY").toStdString()
                  << "\"). Este programa necesita una pantalla X11; ejecútelo desde el escritorio.\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QV747"));
    ArranqueQt arranque(app);

    ProgramState state;
    QtMessageService messages;
    ScreenRegistry screens;
    ShellScreens::registerIn(screens, state);
    DeclarationScreens::registerIn(screens, state, messages);
    RegistersScreens::registerIn(screens, state);
    ImportScreens::registerIn(screens, state);
    ReportScreens::registerIn(screens, state, messages);
    ImpresionScreens::registerIn(screens, state, messages);
    X11Windows finder;

    Startup startup = Main(StartupServices{
        .finder = finder,
        .acquireLock = [] { return InstanceLock::acquire("QV747"); },
        .messages = messages,
        .screens = screens,
        .state = state,
        .settings = ShellSettings(IniFile::qv000()),
        .endProgram = [](int code) { QCoreApplication::exit(code); },
    });
    if (!startup.runEventLoop()) return startup.exitCode;
    return app.exec();
}
