// act747: installs or updates the module's tables and rows in the integrator's database.
// Talks to the user only through message boxes: Qt boxes when a display is present,
// the error stream otherwise. The exit status is 0 when every step was done.

#include "ConsoleMessageService.h"
#include "IniFile.h"
#include "Instalador.h"
#include "QtMessageService.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool hayVariable(const char* nombre)
{
    const char* valor = std::getenv(nombre);
    return valor && *valor;
}

bool plataformaVisible(const QString& nombre) { return nombre != "offscreen" && nombre != "minimal"; }

// Whether Qt's platform plugin loads and shows windows someone can see. Tried in a child
// process, because a plugin that cannot load ends the process that tries it.
bool pantallaDisponible(int argc, char** argv)
{
    if (!hayVariable("DISPLAY") && !hayVariable("WAYLAND_DISPLAY")) return false;
    std::cout.flush();
    std::cerr.flush();
    const pid_t hijo = fork();
    if (hijo < 0) return false;
    if (hijo == 0) {
        const int nulo = open("/dev/null", O_WRONLY);
        if (nulo >= 0) {
            dup2(nulo, STDERR_FILENO);
            dup2(nulo, STDOUT_FILENO);
        }
        QGuiApplication prueba(argc, argv);
        _exit(plataformaVisible(QGuiApplication::platformName()) ? 0 : 1);
    }
    int estado = 0;
    if (waitpid(hijo, &estado, 0) != hijo) return false;
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<QApplication> app;
    std::unique_ptr<MessageService> mensajes;
    if (pantallaDisponible(argc, argv)) {
        app = std::make_unique<QApplication>(argc, argv);
        mensajes = std::make_unique<QtMessageService>();
    } else {
        mensajes = std::make_unique<ConsoleMessageService>(std::cerr);
    }

    Instalador instalador(IniFile::qv000(), *mensajes);
    return instalador.Main();
}
