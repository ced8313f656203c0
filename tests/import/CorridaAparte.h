#pragma once

#include "Clock.h"
#include "FileText.h"
#include "ImportFixture.h"
#include "ImportacionAnexo.h"
#include "ProgramState.h"
#include "SampleIntegratorFolder.h"
#include "SpoolAndMessages.h"
#include "TablaTrabajo.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Import runs as desks of their own run them beside other desks: each run in a process
// of its own (its own connection to the integrator's shared database and its own work
// table), told apart from the test by a pair of pipes, so that the test acts at a moment
// of the run the run itself announces, and never after a guessed time.

// A pair of pipes between the test and one run's process: the run tells a letter when it
// reaches a moment and waits there until the test lets it go on.
class Canal {
public:
    Canal()
    {
        if (::pipe(haciaPrueba_) != 0 || ::pipe(haciaCorrida_) != 0) throw std::runtime_error("pipe");
    }
    Canal(const Canal&) = delete;
    Canal& operator=(const Canal&) = delete;
    ~Canal()
    {
        for (int fd : {haciaPrueba_[0], haciaPrueba_[1], haciaCorrida_[0], haciaCorrida_[1]})
            if (fd >= 0) ::close(fd);
    }

    // Each side, once forked, keeps its own ends only (so that either sees the other end).
    void enCorrida()
    {
        cierra(haciaPrueba_[0]);
        cierra(haciaCorrida_[1]);
    }
    void enPrueba()
    {
        cierra(haciaPrueba_[1]);
        cierra(haciaCorrida_[0]);
    }

    // The run: tells `letra` and waits for the test; false when the test is gone.
    bool avisaYEspera(char letra)
    {
        char sigue = 0;
        return ::write(haciaPrueba_[1], &letra, 1) == 1 && ::read(haciaCorrida_[0], &sigue, 1) == 1;
    }
    // The test: the run's next letter; 0 when the run ended without telling one.
    char espera()
    {
        char letra = 0;
        return ::read(haciaPrueba_[0], &letra, 1) == 1 ? letra : 0;
    }
    // The test: whether the run has told a letter (or has ended) for espera() to read.
    bool hayAviso() const
    {
        pollfd p{haciaPrueba_[0], POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    // The test: the run goes on.
    void sigue() { (void)!::write(haciaCorrida_[1], "g", 1); }

private:
    static void cierra(int& fd)
    {
        ::close(fd);
        fd = -1;
    }
    int haciaPrueba_[2];
    int haciaCorrida_[2];
};

// A run's process: `trabajo` runs in it and its answer is the exit status (2 when it
// throws). Killed and reaped when the object goes, unless it has been waited for.
class ProcesoCorrida {
public:
    explicit ProcesoCorrida(const std::function<int()>& trabajo) : pid_(::fork())
    {
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ > 0) return;
        int estado = 2;
        try {
            estado = trabajo();
        } catch (...) {
        }
        ::_exit(estado);
    }
    ProcesoCorrida(const ProcesoCorrida&) = delete;
    ProcesoCorrida& operator=(const ProcesoCorrida&) = delete;
    ~ProcesoCorrida()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

    // Its exit status once it has ended (-1 when it did not end by itself).
    int termina()
    {
        int estado = 0;
        if (::waitpid(pid_, &estado, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }
    // Whether it sleeps for a time in a system call: a writer waiting for a lock on a
    // shared file sleeps between its tries, and a run sleeps nowhere else.
    bool duerme() const
    {
        std::ifstream llamada("/proc/" + std::to_string(pid_) + "/syscall");
        long numero = -1;
        return llamada >> numero && (numero == SYS_clock_nanosleep || numero == SYS_nanosleep);
    }
    // Stopped (SIGSTOP) where it stands, and on again.
    bool detiene()
    {
        int estado = 0;
        return ::kill(pid_, SIGSTOP) == 0 && ::waitpid(pid_, &estado, WUNTRACED) == pid_ && WIFSTOPPED(estado);
    }
    bool continua() { return ::kill(pid_, SIGCONT) == 0; }

private:
    pid_t pid_;
};

// The integrator's folder of the sample declarant, with the rows the module's installer
// adds, its report folder and a folder for the annex files.
class CorridaAparteFixture : public ::testing::Test {
protected:
    CorridaAparteFixture()
    {
        Database db = carpeta.open();
        instalaFilasModulo(db);
        std::filesystem::create_directories(carpeta.sysPath() / "RPT");
        std::filesystem::create_directories(anexos);
    }

    // A desk with the declarant's declaration of 2008 open: a connection and an empty
    // work table of its own.
    ProgramState escritorio() const
    {
        ProgramState s;
        s.gDB = carpeta.open();
        s.gRuc = kRucDeclarante;
        s.gNombre = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
        s.gPeriodo = "2008";
        s.gFormulario = "0747";
        s.gSysPath = carpeta.sysPathText();
        s.gRptDir = s.gSysPath + "RPT";
        s.gUsuario = SampleIntegratorFolder::kSysUser;
        CreaTablas(s.db());
        return s;
    }

    // Writes the annex file with `extension` (bytes as given).
    void escribeAnexo(const std::string& extension, const std::string& bytes) const
    {
        std::ofstream(anexos / ("07472008" + std::string(kRucDeclarante) + extension), std::ios::binary) << bytes;
    }

    std::filesystem::path logPlano() const { return carpeta.sysPath() / ("RPT" + std::string(kRucDeclarante) + ".Log"); }
    std::filesystem::path logErrores() const
    {
        return carpeta.sysPath() / ("RPT" + std::string(kRucDeclarante) + ".Err");
    }

    // Another desk's save to the shared database: a report registered in the spool, as
    // 0747REP and the declaration's prints register theirs. Its file's name.
    std::string guardaOtroEscritorio() const
    {
        Database db = carpeta.open();
        const SystemClock reloj;
        return RegistraSpool(db, reloj, SampleIntegratorFolder::kSysUser, "ZRB002", 6, kRucDeclarante);
    }
    std::int64_t filasSpool() const { return carpeta.open().queryInt("SELECT count(*) FROM SPOOL").value_or(-1); }

    // The rows of a desk's work table.
    static std::int64_t filasTrabajo(ProgramState& s)
    {
        return s.db().queryInt("SELECT count(*) FROM x0747_tmp1").value_or(-1);
    }

    SampleIntegratorFolder carpeta;
    std::filesystem::path anexos = carpeta.root() / "anexos";
};
