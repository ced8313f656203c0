#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

// A child process whose calls that change files (a write or a copy into one, a save to the
// disk, an emptying, a rename, a link or an unlink, a file made with no name) are seen as it
// makes them: its main thread is traced (ptrace) and stopped at the entry of each such call,
// which is named with the file it changes (the path the descriptor stands for, the rename's
// or link's new name, the name removed, the folder a file with no name is made in; a name
// relative to a folder's descriptor is made whole). With `miradas`, a writer's looks are seen too:
// its tries of the writers' lock on a file (fcntl F_OFD_SETLK, named with the file) and
// the folders it opens to read (named with the folder). At each, `alto` decides whether
// the child is kept stopped there (before the call is made): the test then does what it
// must while the child waits, and lets it go on (sigue(), hasta()), lets it make that one
// call and stops it again as it returns (pasa()), makes the call fail (fallaCon()) or kills
// it (mata()). The child runs `cuerpo` and exits with its answer.
// x86-64 only (disponible() says why not elsewhere).
class LlamadasVigiladas {
public:
    struct Llamada {
        long numero = -1;        // the system call's number
        std::filesystem::path archivo; // the file it changes
        std::filesystem::path origen;  // a rename's or link's old name
        unsigned long long banderas = 0; // an open's flags (see veAperturas())
    };

    // Why a child cannot be traced here (not x86-64, or ptrace refused: a container's
    // policy); "" when it can.
    static std::string disponible()
    {
#if !defined(__x86_64__)
        return "the calls are read as x86-64 registers";
#else
        const pid_t hijo = ::fork();
        if (hijo < 0) return std::string("fork: ") + std::strerror(errno);
        if (hijo == 0) {
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(1);
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        const bool trazado = WIFSTOPPED(estado);
        ::kill(hijo, SIGKILL);
        while (::waitpid(hijo, &estado, 0) == hijo && !WIFEXITED(estado) && !WIFSIGNALED(estado)) {
        }
        return trazado ? std::string() : "ptrace is refused here";
#endif
    }

    explicit LlamadasVigiladas(const std::function<int()>& cuerpo, bool miradas = false) : miradas_(miradas)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(120);
            ::raise(SIGSTOP);
            ::_exit(cuerpo());
        }
        int estado = 0;
        if (pid_ < 0 || ::waitpid(pid_, &estado, 0) != pid_ || !WIFSTOPPED(estado)) {
            error_ = "the child did not stop to be traced";
            return;
        }
        ::ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    }
    LlamadasVigiladas(const LlamadasVigiladas&) = delete;
    LlamadasVigiladas& operator=(const LlamadasVigiladas&) = delete;
    ~LlamadasVigiladas()
    {
        if (pid_ > 0 && !terminado_) mata();
    }

    // From now on every open of a file by its name (openat) is seen too, named with the file
    // and given with its flags.
    void veAperturas() { aperturas_ = true; }

    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }

    // Lets the child run until a call that changes a file for which `alto` answers true
    // (then true: the child is stopped at that call's entry) or until it ends (false; its
    // exit status in estado()).
    bool hasta(const std::function<bool(const Llamada&)>& alto)
    {
        int senal = 0;
        for (;;) {
            if (::ptrace(PTRACE_SYSCALL, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(senal))) != 0) {
                error_ = std::string("ptrace: ") + std::strerror(errno);
                return false;
            }
            senal = 0;
            int estado = 0;
            if (::waitpid(pid_, &estado, 0) != pid_) {
                error_ = std::string("waitpid: ") + std::strerror(errno);
                return false;
            }
            if (WIFEXITED(estado) || WIFSIGNALED(estado)) {
                terminado_ = true;
                estado_ = estado;
                return false;
            }
            if (!WIFSTOPPED(estado)) continue;
            if (WSTOPSIG(estado) != (SIGTRAP | 0x80)) {
                senal = WSTOPSIG(estado) == SIGSTOP || WSTOPSIG(estado) == SIGTRAP ? 0 : WSTOPSIG(estado);
                continue;
            }
            entrada_ = !entrada_;
            if (!entrada_) continue;
            const Llamada llamada = lee();
            if (llamada.numero >= 0 && !llamada.archivo.empty() && alto(llamada)) return true;
        }
    }
    // At a call where hasta() stopped the child: the call is not made, and answers `error`
    // (as the system would, e.g. EOPNOTSUPP where a file system has no such call).
    bool fallaCon(int error)
    {
#if defined(__x86_64__)
        user_regs_struct r {};
        if (::ptrace(PTRACE_GETREGS, pid_, nullptr, &r) != 0) return false;
        r.orig_rax = static_cast<unsigned long long>(-1); // no call
        if (::ptrace(PTRACE_SETREGS, pid_, nullptr, &r) != 0 || ::ptrace(PTRACE_SYSCALL, pid_, nullptr, nullptr) != 0)
            return false;
        int estado = 0;
        if (::waitpid(pid_, &estado, 0) != pid_ || !WIFSTOPPED(estado) || WSTOPSIG(estado) != (SIGTRAP | 0x80)
            || ::ptrace(PTRACE_GETREGS, pid_, nullptr, &r) != 0)
            return false;
        r.rax = static_cast<unsigned long long>(-static_cast<long long>(error));
        entrada_ = false; // the call's exit stop is passed
        return ::ptrace(PTRACE_SETREGS, pid_, nullptr, &r) == 0;
#else
        (void)error;
        return false;
#endif
    }
    // At a call where hasta() stopped the child: the call is made, and the child stopped
    // again as it returns from it, before it does anything else. False when it did not stop
    // there (it ended, or the trace failed).
    bool pasa()
    {
        if (::ptrace(PTRACE_SYSCALL, pid_, nullptr, nullptr) != 0) return false;
        int estado = 0;
        if (::waitpid(pid_, &estado, 0) != pid_) return false;
        if (WIFEXITED(estado) || WIFSIGNALED(estado)) {
            terminado_ = true;
            estado_ = estado;
            return false;
        }
        if (!WIFSTOPPED(estado) || WSTOPSIG(estado) != (SIGTRAP | 0x80)) return false;
        entrada_ = false; // the call's exit stop is passed
        return true;
    }
    // Lets the child run to its end: its exit status.
    int sigue()
    {
        hasta([](const Llamada&) { return false; });
        return estado_;
    }
    void mata()
    {
        ::kill(pid_, SIGKILL);
        int estado = 0;
        while (::waitpid(pid_, &estado, 0) == pid_ && !WIFEXITED(estado) && !WIFSIGNALED(estado)) {
        }
        terminado_ = true;
        estado_ = estado;
    }
    int estado() const { return estado_; }

private:
#if defined(__x86_64__)
    Llamada lee() const
    {
        user_regs_struct r {};
        if (::ptrace(PTRACE_GETREGS, pid_, nullptr, &r) != 0) return {};
        const long n = static_cast<long>(r.orig_rax);
        switch (n) {
        case SYS_write:
        case SYS_pwrite64:
        case SYS_writev:
        case SYS_pwritev:
        case SYS_pwritev2:
        case SYS_ftruncate:
        case SYS_fallocate:
        case SYS_fsync:
        case SYS_fdatasync:
        case SYS_sendfile:
            return {n, descriptor(static_cast<int>(r.rdi)), {}};
        case SYS_copy_file_range:
            return {n, descriptor(static_cast<int>(r.rdx)), {}};
        case SYS_rename:
        case SYS_link:
            return {n, enCarpeta(AT_FDCWD, texto(r.rsi)), enCarpeta(AT_FDCWD, texto(r.rdi))};
        case SYS_unlink:
            return {n, enCarpeta(AT_FDCWD, texto(r.rdi)), {}};
        case SYS_unlinkat:
            return {n, enCarpeta(static_cast<int>(r.rdi), texto(r.rsi)), {}};
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_linkat:
            return {n, enCarpeta(static_cast<int>(r.rdx), texto(r.r10)), enCarpeta(static_cast<int>(r.rdi), texto(r.rsi))};
        case SYS_openat:
            if ((r.rdx & O_TMPFILE) == O_TMPFILE) return {n, texto(r.rsi), {}};
            if (miradas_ && (r.rdx & O_DIRECTORY) != 0) return {n, texto(r.rsi), {}};
            if (aperturas_) return {n, enCarpeta(static_cast<int>(r.rdi), texto(r.rsi)), {}, r.rdx};
            return {};
        case SYS_fcntl:
            if (miradas_ && (r.rsi == F_OFD_SETLK || r.rsi == F_OFD_SETLKW))
                return {n, descriptor(static_cast<int>(r.rdi)), {}};
            return {};
        default:
            return {};
        }
    }
#else
    Llamada lee() const { return {}; }
#endif
    std::filesystem::path descriptor(int fd) const
    {
        std::error_code e;
        const auto p = std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd), e);
        return e ? std::filesystem::path() : p;
    }
    // `nombre` made whole: a relative name is taken in the folder `carpeta` stands for (the
    // child's current folder for AT_FDCWD).
    std::filesystem::path enCarpeta(int carpeta, const std::filesystem::path& nombre) const
    {
        if (nombre.empty() || nombre.is_absolute()) return nombre;
        std::error_code e;
        const std::string enlace = "/proc/" + std::to_string(pid_) + (carpeta == AT_FDCWD ? "/cwd" : "/fd/" + std::to_string(carpeta));
        const auto base = std::filesystem::read_symlink(enlace, e);
        return e ? nombre : base / nombre;
    }
    std::filesystem::path texto(unsigned long long direccion) const
    {
        const int mem = ::open(("/proc/" + std::to_string(pid_) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
        if (mem < 0) return {};
        char bufer[4096] = {};
        const ssize_t n = ::pread(mem, bufer, sizeof bufer - 1, static_cast<off_t>(direccion));
        ::close(mem);
        return n > 0 ? std::filesystem::path(std::string(bufer, ::strnlen(bufer, static_cast<std::size_t>(n)))) : std::filesystem::path();
    }

    bool miradas_ = false;
    bool aperturas_ = false;
    pid_t pid_ = -1;
    bool entrada_ = false;
    bool terminado_ = false;
    int estado_ = -1;
    std::string error_;
};
