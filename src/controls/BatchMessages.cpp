/*
 * Chooses where messages go. A forked child checks whether Qt can open a window someone can see;
 * if it can, this process creates the QApplication, then its start-up, then the Qt message
 * service. Otherwise messages go to std::cerr.
 */
#include "BatchMessages.h"

#include "ArranqueQt.h"
#include "ConsoleMessageService.h"
#include "QtMessageService.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is unset and one set to an empty string both count as unset.
    return value && *value;
}

// These platforms load without a display but show no window.
bool isVisiblePlatform(const QString& name) { return name != "offscreen" && name != "minimal"; }

// Whether Qt's platform plugin loads and shows windows someone can see. Tried in a child
// process, because a plugin that cannot load ends the process that tries it.
bool displayUsable(int& argc, char** argv)
{
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) return false;
    // Flushed first, so that output still buffered is not written a second time by the child's
    // copy.
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDERR_FILENO);
            dup2(devNull, STDOUT_FILENO);
        }
        QGuiApplication probe(argc, argv);
        // _exit leaves the copied state of the parent without running its destructors.
        _exit(isVisiblePlatform(QGuiApplication::platformName()) ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    // A child ended by a signal, as a plugin that fails to load ends it, counts as no display.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

BatchMessages::BatchMessages(int& argc, char** argv)
{
    if (displayUsable(argc, argv)) {
        app_ = std::make_unique<QApplication>(argc, argv);
        arranque_ = std::make_unique<ArranqueQt>(*app_);
        service_ = std::make_unique<QtMessageService>();
    } else {
        service_ = std::make_unique<ConsoleMessageService>(std::cerr);
    }
}

BatchMessages::~BatchMessages() = default;
