// The built act747 program run on a sample integrator folder, without a display.

#include "CarpetaIntegrador.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct Resultado {
    int estado = -1;
    std::string errores; // what the program wrote on its error stream
};

// Runs act747 with WINDIR pointing at `windir` and no display variables.
Resultado correAct747(const std::filesystem::path& windir, const std::filesystem::path& salida)
{
    const std::string programa = std::string(ZEL_BINARY_DIR) + "/bin/act747";
    std::vector<std::string> entorno;
    for (char** e = environ; *e; ++e) {
        const std::string variable(*e);
        if (variable.starts_with("DISPLAY=") || variable.starts_with("WAYLAND_DISPLAY=")
            || variable.starts_with("WINDIR="))
            continue;
        entorno.push_back(variable);
    }
    entorno.push_back("WINDIR=" + windir.string());
    std::vector<char*> envp;
    for (auto& v : entorno) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string arg0 = programa;
    char* argv[] = {arg0.data(), nullptr};

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 2, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&acciones);
    Resultado r;
    if (rc != 0) {
        r.errores = "cannot start " + programa;
        return r;
    }
    int estado = 0;
    waitpid(pid, &estado, 0);
    r.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    r.errores = leeArchivo(salida);
    return r;
}

TEST(Act747Program, InstallsTheSampleFolderTwiceWithSuccess)
{
    CarpetaIntegrador carpeta;
    const auto salida = carpeta.windir() / "stderr.txt";
    for (int corrida = 1; corrida <= 2; ++corrida) {
        const Resultado r = correAct747(carpeta.windir(), salida);
        EXPECT_EQ(r.estado, 0) << "run " << corrida << ": " << r.errores;
        EXPECT_EQ(r.errores, "") << "run " << corrida;
    }
    Database db = carpeta.abre();
    EXPECT_TRUE(db.tableExists("F747ZORBATE2"));
    EXPECT_TRUE(db.tableExists("HF747ZORBATE2"));
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM REPORTES"), 8);
}

TEST(Act747Program, WithoutSettingsItSaysSoAndFails)
{
    CarpetaIntegrador carpeta;
    std::filesystem::remove(carpeta.windir() / "QV000.INI");
    const Resultado r = correAct747(carpeta.windir(), carpeta.windir() / "stderr.txt");
    EXPECT_NE(r.estado, 0);
    EXPECT_NE(r.errores.find("Debe instalar primero el ZEL"), std::string::npos) << r.errores;
    EXPECT_FALSE(carpeta.abre().tableExists("F747ZORBATE2"));
}

} // namespace
