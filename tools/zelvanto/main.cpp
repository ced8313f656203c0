// zelvanto: the integrator stand-in of the 0747 module (development tooling).
//
//   zelvanto init DIR [--force] [--legacy-detail]
//       writes a sample integrator folder DIR and points QV000.INI at it
//   zelvanto send RUC PERIOD
//       sends the saved declaration of RUC for PERIOD as the integrator does: the pre-send
//       check, the send summary and the copy into the history tables (exit status 0 sent,
//       1 inconsistent: saved with Estado other than 0, or found so by the check, 2 failure)
//   zelvanto
//       shows the window titled "Zelvanto" from which QV747 is started

#include "ArranqueQt.h"
#include "EnvioSimulado.h"
#include "IntegratorFolder.h"
#include "IniFile.h"
#include "ZelvantoWindow.h"

#include <QApplication>

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kUsageError = 2;

int usage()
{
    std::cerr << "usage: zelvanto init DIR [--force] [--legacy-detail]\n"
                 "       zelvanto send RUC PERIOD\n"
                 "       zelvanto            (shows the integrator window)\n";
    return kUsageError;
}

int init(const std::vector<std::string>& arguments)
{
    IntegratorFolder::Options options;
    std::string folder;
    for (const std::string& argument : arguments) {
        if (argument == "--force")
            options.force = true;
        else if (argument == "--legacy-detail")
            options.legacyDetail = true;
        else if (!argument.empty() && argument.front() != '-' && folder.empty())
            folder = argument;
        else
            return usage();
    }
    if (folder.empty()) return usage();
    try {
        const auto written = IntegratorFolder::create(folder, options);
        std::cout << "Integrator folder: " << written.string() << "/\n"
                  << "Database: " << (written / IntegratorFolder::kDatabaseName).string() << "\n"
                  << "Settings: " << IniFile::qv000().path().string() << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "zelvanto init: " << e.what() << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty()) {
        if (arguments.front() == "init") return init({arguments.begin() + 1, arguments.end()});
        if (arguments.front() == "send" && arguments.size() == 3) {
            SystemClock reloj;
            const auto programas = std::filesystem::canonical("/proc/self/exe").parent_path();
            return EnvioSimulado::envia(arguments[1], arguments[2], programas, std::cout, std::cerr, reloj);
        }
        return usage();
    }
    // QV747 looks for this window among the X11 windows: on a Wayland desktop it must be
    // an X11 client too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    ArranqueQt arranque(application);
    ZelvantoWindow window;
    window.show();
    return application.exec();
}
