// The built 0747REP run as the integrator runs it: SysPath as the current directory,
// one 36-character argument, no display (its boxes go to the error stream).

#include "BatchProgramRun.h"
#include "BatchRunScope.h"
#include "ChildProcess.h"
#include "Clock.h"
#include "EndedProcess.h"
#include "FileText.h"
#include "InstanceLock.h"
#include "LegacyText.h"
#include "LockHolder.h"
#include "OutputFile.h"
#include "ProgramaREP.h"
#include "SampleIntegratorFolder.h"
#include "ScriptedMessageService.h"
#include "TempDir.h"
#include "TracedRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Another user of the shared folder who, the moment a file named `name` is written or put
// in place in `folder` (inotify), puts a symbolic link to `target` there instead (once).
class LinkSwapper {
public:
    LinkSwapper(const fs::path& folder, std::string name, fs::path target)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)), target_(std::move(target))
    {
        if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
            throw std::runtime_error("inotify");
        watcher_ = std::thread([this, folder] {
            alignas(inotify_event) char buffer[4096];
            // Once asked to stop, the events still pending are taken first.
            for (;;) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) {
                    if (stop_) break;
                    continue;
                }
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                for (ssize_t at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                    // Once, in one step: a link made aside renamed over the name.
                    if (e->len > 0 && name_ == e->name && swaps_ == 0) {
                        const fs::path link = folder / ".swap";
                        if (::symlink(target_.c_str(), link.c_str()) == 0
                            && ::rename(link.c_str(), (folder / name_).c_str()) == 0)
                            ++swaps_;
                        else
                            failure_ = std::strerror(errno);
                    }
                    at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                }
            }
        });
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;
    ~LinkSwapper()
    {
        stop();
        ::close(fd_);
    }
    // Takes the events still pending, then stops watching.
    void stop()
    {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
    }
    int swaps() const { return swaps_; }
    // Why the swap could not be made, when it could not.
    std::string failure() const { return failure_; }

private:
    int fd_;
    std::string name_;
    fs::path target_;
    std::atomic<bool> stop_{false};
    std::atomic<int> swaps_{0};
    std::string failure_; // read once the watcher has stopped
    std::thread watcher_;
};

const std::string kLinea = "0620501234011    0747201100112345678";
const std::string kBase = "0747201100112345678";

// The lines of `texto`, each ended by CR LF (one not ended is taken as it is).
std::vector<std::string> lineasDe(const std::string& texto)
{
    std::vector<std::string> lineas;
    for (std::size_t at = 0; at < texto.size();) {
        const std::size_t fin = texto.find("\r\n", at);
        lineas.push_back(texto.substr(at, fin == std::string::npos ? std::string::npos : fin - at));
        at = fin == std::string::npos ? texto.size() : fin + 2;
    }
    return lineas;
}

class Rep0747ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(carpeta_.sysPath() / "RPT");
    }

    void grabaDeclaracion() { carpeta_.addSummaryDeclaration(); }

    // The run under a watch of its system calls (TracedRun); with `usuario`, the run of
    // another user (its own single-copy lock folder).
    TracedRun vigilado(const std::string& salida, TracedRun::Watch watch, const TempDir* usuario = nullptr)
    {
        return TracedRun(fs::path(ZEL_BINARY_DIR) / "bin" / "0747REP", {kLinea},
                         {{"DISPLAY", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"WINDIR", carpeta_.windowsDir().string()},
                          {"XDG_RUNTIME_DIR", (usuario ? *usuario : runtime_).path().string()}},
                         carpeta_.sysPath(), runtime_ / salida, false, std::move(watch));
    }

    BatchProgramRun corre(const std::string& lineaComando)
    {
        return BatchProgramRun::run("0747REP", lineaComando, carpeta_.sysPath(), carpeta_.windowsDir(), runtime_.path());
    }

    BatchProgramRun correLimitado(unsigned long bytes, BatchProgramRun::FullDisk modo)
    {
        return BatchProgramRun::runWithFileLimit("0747REP", kLinea, carpeta_.sysPath(), carpeta_.windowsDir(),
                                                 runtime_.path(), bytes, modo);
    }

    fs::path entrega() const { return carpeta_.sysPath() / "tmp" / (kBase + ".TXT"); }
    fs::path rpt() const { return carpeta_.sysPath() / "RPT"; }
    std::vector<std::string> archivosRpt() const
    {
        std::vector<std::string> nombres;
        for (const auto& e : fs::directory_iterator(rpt())) nombres.push_back(e.path().filename().string());
        std::sort(nombres.begin(), nombres.end());
        return nombres;
    }
    long filasSpool() const { return *carpeta_.open().queryInt("SELECT count(*) FROM SPOOL"); }

    // The files of the integrator's folder besides the database and env747.txt.
    std::vector<std::string> archivosNuevos() const
    {
        std::vector<std::string> nuevos;
        for (const auto& e : fs::recursive_directory_iterator(carpeta_.sysPath()))
            if (e.is_regular_file() && e.path().filename() != "zel.db" && e.path().filename() != "env747.txt")
                nuevos.push_back(fs::relative(e.path(), carpeta_.sysPath()).string());
        std::sort(nuevos.begin(), nuevos.end());
        return nuevos;
    }

    SampleIntegratorFolder carpeta_;
    TempDir runtime_;
};

TEST_F(Rep0747ProgramTest, AHandOverIsLeftOnlyByTheRunThatMadeIt)
{
    grabaDeclaracion();
    ASSERT_EQ(corre(kLinea).status, 0);
    ASSERT_TRUE(fs::exists(entrega()));

    // The declaration is gone: no copy, and the earlier one does not stay either.
    carpeta_.open().exec("DELETE FROM CAB; DELETE FROM DET;");
    const auto sinDeclaracion = corre(kLinea);
    EXPECT_EQ(sinDeclaracion.status, 1) << sinDeclaracion.output;
    EXPECT_FALSE(fs::exists(entrega()));

    // A rendering that fails (its text file cannot be made): exit 2, no copy.
    grabaDeclaracion();
    ASSERT_EQ(corre(kLinea).status, 0);
    fs::remove(rpt() / (kBase + ".txt"));
    fs::create_directory(rpt() / (kBase + ".txt"));
    const auto sinTexto = corre(kLinea);
    EXPECT_EQ(sinTexto.status, 2) << sinTexto.output;
    EXPECT_FALSE(fs::exists(entrega()));
}

// A full RPT folder, with a real process: every file the run writes may hold at most 500
// bytes, so the spool report (about 1 KB) does not fit. A stale hand-over of an earlier
// run is there.
TEST_F(Rep0747ProgramTest, AFullDiskFailsTheRunAndLeavesNoPartOfIt)
{
    grabaDeclaracion();
    ASSERT_EQ(corre(kLinea).status, 0);
    carpeta_.open().exec("DELETE FROM SPOOL");
    for (const std::string& nombre : archivosRpt()) fs::remove(rpt() / nombre);

    const auto r = correLimitado(500, BatchProgramRun::FullDisk::WriteFails);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(rpt().string()), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(entrega()));
    EXPECT_EQ(filasSpool(), 0);
    EXPECT_EQ(archivosRpt(), std::vector<std::string>{});
}

// A trace that has no room for another line (here at the size every file of the run may
// reach, as on a full disk): the run goes on, and its message names the first line it did
// not write, the rest counted.
TEST_F(Rep0747ProgramTest, ATraceWithNoRoomLeftNamesItsFirstLineNotWritten)
{
    grabaDeclaracion();
    constexpr unsigned long kLimite = 64 * 1024;
    const fs::path traza = carpeta_.sysPath() / "Trace.txt";
    std::ofstream(traza, std::ios::binary) << "antes\r\n";
    fs::resize_file(traza, kLimite);

    const auto r = correLimitado(kLimite, BatchProgramRun::FullDisk::WriteFails);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("No se escribi\xC3\xB3 la traza: cannot write " + traza.string() + ": "
                            + std::strerror(EFBIG) + "; not written: \"SELECT "),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(" more line"), std::string::npos) << r.output;
    EXPECT_EQ(fs::file_size(traza), kLimite);
    EXPECT_TRUE(fs::exists(entrega()));
}

// Killed at its first write that does not fit, the run leaves no spool report without its
// row and no hand-over; the next run works.
TEST_F(Rep0747ProgramTest, AKilledRunLeavesNoReportWithoutItsRow)
{
    grabaDeclaracion();
    const auto r = correLimitado(500, BatchProgramRun::FullDisk::Killed);
    ASSERT_EQ(r.status, 128 + SIGXFSZ) << r.output;
    EXPECT_FALSE(fs::exists(entrega()));
    for (const std::string& nombre : archivosRpt()) EXPECT_EQ(nombre.front(), '.') << nombre;
    EXPECT_EQ(filasSpool(), 0);

    const auto otra = corre(kLinea);
    EXPECT_EQ(otra.status, 0) << otra.output;
    EXPECT_EQ(filasSpool(), 1);
    EXPECT_NE(fileText(rpt() / "00000001.PRN").find("Resumen de env"), std::string::npos);
    // The temporary the killed run left is gone with it.
    EXPECT_EQ(archivosRpt(), (std::vector<std::string>{"00000001.PRN", kBase + ".PRN", kBase + ".txt"}));
}

// Another user swaps a link to a file of the user's in at a name of RPT the moment the run
// has written it (a watcher, as fast as the run): what the run renders and hands over is
// what it wrote, never the file behind the link.
TEST_F(Rep0747ProgramTest, WhatIsHandedOverIsWhatTheRunWroteWhateverStandsAtItsNamesThen)
{
    grabaDeclaracion();
    TempDir otro;
    const fs::path victima = otro / "secreto.txt";
    std::ofstream(victima, std::ios::binary) << "SECRETO DE OTRO ARCHIVO\r\n";
    for (const std::string nombre : {kBase + ".PRN", kBase + ".txt"}) {
        SCOPED_TRACE(nombre);
        for (int vez = 0; vez < 5; ++vez) {
            fs::remove(rpt() / nombre);
            BatchProgramRun r;
            int cambios = 0;
            std::string fallo;
            {
                LinkSwapper otroUsuario(rpt(), nombre, victima);
                r = corre(kLinea);
                otroUsuario.stop();
                cambios = otroUsuario.swaps();
                fallo = otroUsuario.failure();
            }
            EXPECT_EQ(r.status, 0) << r.output;
            ASSERT_EQ(cambios, 1) << fallo << "\n" << r.output;
            const std::string entregado = fileText(entrega());
            EXPECT_EQ(entregado.find("SECRETO"), std::string::npos) << entregado;
            EXPECT_NE(entregado.find("RAZON SOCIAL   : ADMINISTRADORA DE FONDOS ZORBA S.A."), std::string::npos)
                << entregado;
            EXPECT_EQ(fileText(victima), "SECRETO DE OTRO ARCHIVO\r\n");
        }
        fs::remove(rpt() / nombre);
    }
}

// A hard link at a name the run writes: the file behind its other name (here a registered
// spool report, or a file elsewhere) is never written into. A name the run puts in place
// is given the new file; the trace is given a file of its own, and the run appends to it.
TEST_F(Rep0747ProgramTest, NothingIsWrittenIntoAFileWithOtherNames)
{
    grabaDeclaracion();
    ASSERT_EQ(corre(kLinea).status, 0);
    const std::string reporte = fileText(rpt() / "00000001.PRN");
    ASSERT_NE(reporte.find("Resumen de env"), std::string::npos);
    const std::string rendido = fileText(rpt() / (kBase + ".txt"));
    for (const std::string ruta : {"RPT/" + kBase + ".txt", "RPT/" + kBase + ".PRN", "tmp/" + kBase + ".TXT"}) {
        SCOPED_TRACE(ruta);
        const fs::path nombre = carpeta_.sysPath() / ruta;
        fs::remove(nombre);
        fs::create_hard_link(rpt() / "00000001.PRN", nombre);
        const auto r = corre(kLinea);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(fileText(rpt() / "00000001.PRN"), reporte);
        EXPECT_EQ(fs::hard_link_count(rpt() / "00000001.PRN"), 1u);
        EXPECT_EQ(fileText(rpt() / (kBase + ".txt")), rendido);
        EXPECT_EQ(fileText(entrega()), rendido);
    }

    const fs::path otraTraza = carpeta_.root() / "otra-traza.txt";
    fs::rename(carpeta_.sysPath() / "Trace.txt", otraTraza);
    fs::create_hard_link(otraTraza, carpeta_.sysPath() / "Trace.txt");
    const std::string antes = fileText(otraTraza);
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(fileText(otraTraza), antes);
    const std::string traza = fileText(carpeta_.sysPath() / "Trace.txt");
    EXPECT_GT(traza.size(), antes.size());
    EXPECT_EQ(traza.substr(0, antes.size()), antes);
    EXPECT_EQ(fs::hard_link_count(otraTraza), 1u);
    EXPECT_EQ(fileText(entrega()), rendido);
}

// Killed after putting the spool report in place and before its row is stored (the
// database's journal is the first write that does not fit): the next run takes the
// report away and registers its own, so every numbered report stays only with its row
// and no temporary is left.
TEST_F(Rep0747ProgramTest, AReportLeftWithoutItsRowByAKilledRunIsTakenAwayByTheNext)
{
    grabaDeclaracion();
    const auto muerto = correLimitado(3000, BatchProgramRun::FullDisk::Killed);
    ASSERT_EQ(muerto.status, 128 + SIGXFSZ) << muerto.output;
    ASSERT_EQ(filasSpool(), 0);
    ASSERT_TRUE(fs::exists(rpt() / "00000001.PRN"));

    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    Database db = carpeta_.open();
    for (const std::string& nombre : archivosRpt()) {
        EXPECT_NE(nombre.front(), '.') << nombre;
        if (nombre.size() == 12 && nombre.ends_with(".PRN"))
            EXPECT_EQ(db.queryInt("SELECT count(*) FROM SPOOL WHERE Archivo = ?1", nombre), 1) << nombre;
    }
    EXPECT_EQ(filasSpool(), 1);
}

// Killed between putting its report in place and storing its row, then a hard-link backup
// of the folder (cp -al): the report's temporary has names in the backup too, and the
// report's number in the folder still marks it as a report whose row is to be settled.
// The next run takes the report and its temporary away and registers its own; the backup
// keeps both names.
TEST_F(Rep0747ProgramTest, AReportLeftWithoutItsRowIsSettledAlsoAfterABackupNamesItsTemporary)
{
    grabaDeclaracion();
    const auto muerto = correLimitado(3000, BatchProgramRun::FullDisk::Killed);
    ASSERT_EQ(muerto.status, 128 + SIGXFSZ) << muerto.output;
    ASSERT_EQ(filasSpool(), 0);
    const std::string reporte = fileText(rpt() / "00000001.PRN");
    const std::vector<std::string> dejados = archivosRpt();
    TempDir respaldo;
    const fs::path copia = respaldo / "zel";
    const auto cp = ChildProcess::run("/bin/cp", {"-al", carpeta_.sysPath().string(), copia.string()}, {});
    ASSERT_EQ(cp.exitCode, 0) << cp.output;
    ASSERT_EQ(fs::hard_link_count(rpt() / "00000001.PRN"), 4u) << "its temporary and the backup's two names";

    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(archivosRpt(), (std::vector<std::string>{"00000001.PRN", kBase + ".PRN", kBase + ".txt"}));
    EXPECT_EQ(carpeta_.open().queryInt("SELECT count(*) FROM SPOOL WHERE Archivo = '00000001.PRN'"), 1);
    EXPECT_EQ(filasSpool(), 1);
    std::vector<std::string> respaldados;
    for (const auto& e : fs::directory_iterator(copia / "RPT")) respaldados.push_back(e.path().filename().string());
    std::sort(respaldados.begin(), respaldados.end());
    EXPECT_EQ(respaldados, dejados);
    EXPECT_EQ(fileText(copia / "RPT" / "00000001.PRN"), reporte);
}

// Writers that have ended (real processes, gone) left their reports' temporaries, each
// also standing as a numbered report without a row and under a name a person gave it (ln):
// not a numbered one, however near (a copy's name), or another numbered one. The next run
// registers its own report and takes the temporaries away; a numbered report goes with
// its temporary only when it is its file's one numbered name: which of two numbered names
// was placed cannot be told, so both stay. Every name a person gave keeps its bytes.
TEST_F(Rep0747ProgramTest, ARegistrationRemovesOnlyTheNumberedReportItPlaces)
{
    grabaDeclaracion();
    struct Caso {
        const char* colocado;
        const char* dePersona;
        bool quitado; // the placed name is removed
    };
    const std::vector<Caso> casos{
        {"00000050.PRN", "mi-copia.PRN", true},
        {"00000060.PRN", "00000060-copia.PRN", true},
        {"00000070.PRN", "00000078.PRN", false},
    };
    std::vector<std::unique_ptr<EndedProcess>> terminados;
    std::vector<std::string> quedan{"00000001.PRN", kBase + ".PRN", kBase + ".txt"};
    for (const Caso& caso : casos) {
        terminados.push_back(std::make_unique<EndedProcess>());
        const fs::path temporal = rpt() / terminados.back()->temporaryName(rpt() / "ZRB002.PRN");
        std::ofstream(temporal, std::ios::binary) << "informe a medias " << caso.colocado << "\r\n";
        fs::create_hard_link(temporal, rpt() / caso.colocado);
        fs::create_hard_link(temporal, rpt() / caso.dePersona);
        quedan.push_back(caso.dePersona);
        if (!caso.quitado) quedan.push_back(caso.colocado);
    }
    std::sort(quedan.begin(), quedan.end());

    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(archivosRpt(), quedan);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.dePersona);
        EXPECT_EQ(fileText(rpt() / caso.dePersona), std::string("informe a medias ") + caso.colocado + "\r\n");
        EXPECT_EQ(fs::hard_link_count(rpt() / caso.dePersona), caso.quitado ? 1u : 2u);
    }
    EXPECT_EQ(filasSpool(), 1);
}

// Temporaries left by a writer that has ended (a real process, gone) for each file a run
// writes aside, which a hard-link backup of the folder (cp -al) also names: the next run
// removes them from the folder whatever names the backup gives them; the backup keeps
// its names and what they held.
TEST_F(Rep0747ProgramTest, AnEndedWritersTemporaryIsRemovedWhateverNamesABackupGivesIt)
{
    grabaDeclaracion();
    ASSERT_EQ(corre(kLinea).status, 0);
    const EndedProcess terminado;
    const std::vector<fs::path> archivos = {carpeta_.sysPath() / "Trace.txt", entrega(), rpt() / "ZRB002.PRN",
                                            rpt() / (kBase + ".PRN"), rpt() / (kBase + ".txt")};
    std::vector<fs::path> temporales;
    for (const fs::path& archivo : archivos) {
        temporales.push_back(archivo.parent_path() / terminado.temporaryName(archivo));
        std::ofstream(temporales.back(), std::ios::binary) << "a medias";
    }
    TempDir respaldo;
    const fs::path copia = respaldo / "zel";
    const auto cp = ChildProcess::run("/bin/cp", {"-al", carpeta_.sysPath().string(), copia.string()}, {});
    ASSERT_EQ(cp.exitCode, 0) << cp.output;

    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    for (const fs::path& temporal : temporales) {
        SCOPED_TRACE(temporal.filename().string());
        EXPECT_FALSE(fs::exists(temporal));
        const fs::path respaldado = copia / fs::relative(temporal, carpeta_.sysPath());
        EXPECT_EQ(fileText(respaldado), "a medias");
        EXPECT_EQ(fs::hard_link_count(respaldado), 1u);
    }
}

// A program stopped while it holds the writers' lock of a hard-linked trace (as one stopped
// while giving the trace a file of its own, its copy no longer growing): each run with two
// trace lines (the query, then its spool report passed over) waits for it once, passes its
// whole trace over with one message that says what it saw, and hands its summary over.
// The watch counts the run's opens of the trace.
TEST_F(Rep0747ProgramTest, ATraceHeldByAStoppedProgramCostsARunOneWaitAndOneMessage)
{
    grabaDeclaracion();
    {
        Database db = carpeta_.open();
        db.exec("INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Fecha, Usuario, tip_doc_d, Doc_id_d) "
                "VALUES ('ZRB001', '000001', '99999999.PRN', '2011-01-01 00:00:00', 'X', 6, '20501234011')");
    }
    const fs::path traza = carpeta_.sysPath() / "Trace.txt";
    std::ofstream(traza, std::ios::binary) << "antes\r\n";
    fs::create_hard_link(traza, carpeta_.root() / "Trace-respaldo.txt");
    LockHolder detenido(traza, {.lock = LockHolder::Lock::Writer});
    detenido.stop();
    // The trace's file, to see that the stopped program still holds its lock.
    const int trazaRetenida = ::open(traza.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(trazaRetenida, 0);
    const fs::path cuenta = runtime_ / "aperturas";
    const int fd = ::open(cuenta.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    for (int corrida = 1; corrida <= 2; ++corrida) {
        SCOPED_TRACE(corrida);
        fs::remove(entrega());
        TracedRun run = vigilado("corrida" + std::to_string(corrida) + ".txt", [fd](const TracedRun::Call& call) {
            // The trace opened to append a line to it.
            if (call.number == SYS_openat && (call.args[2] & O_APPEND) != 0
                && fs::path(call.text(call.args[1])).filename() == "Trace.txt" && ::write(fd, "o", 1) != 1)
                return TracedRun::Action::Kill;
            return TracedRun::Action::Go;
        });
        EXPECT_EQ(run.wait(std::chrono::seconds(120)), 0) << run.output();
        const std::string salida = run.output();
        std::size_t mensajes = 0;
        for (std::size_t at = salida.find("No se escribi\xC3\xB3 la traza"); at != std::string::npos;
             at = salida.find("No se escribi\xC3\xB3 la traza", at + 1))
            ++mensajes;
        EXPECT_EQ(mensajes, 1u) << salida;
        EXPECT_NE(salida.find("another program holds an exclusive lock on it, and it has another name (a hard link): "
                              "waited 5."),
                  std::string::npos)
            << salida;
        EXPECT_NE(salida.find("Se omiti\xC3\xB3 el reporte ZRB002 del SPOOL"), std::string::npos) << salida;
        EXPECT_TRUE(fs::exists(entrega()));
        EXPECT_EQ(fs::file_size(cuenta), static_cast<std::uintmax_t>(corrida)) << "the trace opened once a run";
        struct flock retenida {};
        retenida.l_type = F_RDLCK;
        ASSERT_EQ(::fcntl(trazaRetenida, F_OFD_GETLK, &retenida), 0);
        ASSERT_EQ(retenida.l_type, F_WRLCK) << "the stopped program no longer holds the lock";
    }
    ::close(trazaRetenida);
    ::close(fd);
    EXPECT_EQ(fileText(traza), "antes\r\n");
    EXPECT_EQ(fs::hard_link_count(traza), 2u);
}

// A run held inside its first write to the trace (it has looked at the trace's names, the
// bytes are not in yet), then a hard-link backup of the trace and a second run (another
// user's) that gives the trace a file of its own. The held run is let go once the second
// has ended or is trying the trace's lock again (waiting for the first). Both runs end
// as alone, and every line of both reaches the live trace; the backup keeps what it held
// with at most the line then being written.
TEST_F(Rep0747ProgramTest, ALineWrittenWhileAnotherRunGivesTheTraceAFileOfItsOwnReachesTheTrace)
{
    grabaDeclaracion();
    ASSERT_EQ(corre(kLinea).status, 0);
    const fs::path traza = carpeta_.sysPath() / "Trace.txt";
    const std::string lineasDeUnaCorrida = fileText(traza);
    std::ofstream(traza, std::ios::binary) << "antes\r\n";
    const auto esLaTraza = [](const TracedRun::Call& call, unsigned long fd) {
        return call.fileOf(fd).ends_with("/Trace.txt");
    };
    int enEscritura[2], sigue[2], reintenta[2];
    ASSERT_EQ(::pipe2(enEscritura, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(sigue, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(reintenta, O_CLOEXEC), 0);
    // Held at the entry of its first write into the trace until the test lets it go.
    TracedRun primera = vigilado("primera.txt", [esLaTraza, avisa = enEscritura[1], espera = sigue[0],
                                                 retenida = false](const TracedRun::Call& call) mutable {
        if (!retenida && call.number == SYS_write && esLaTraza(call, call.args[0])) {
            retenida = true;
            char go = 0;
            if (::write(avisa, "w", 1) != 1 || ::read(espera, &go, 1) != 1) return TracedRun::Action::Kill;
        }
        return TracedRun::Action::Go;
    });
    pollfd retenida{enEscritura[0], POLLIN, 0};
    ASSERT_EQ(::poll(&retenida, 1, 60000), 1) << primera.output();
    const TempDir respaldo;
    fs::create_hard_link(traza, respaldo / "Trace.txt");

    const TempDir otroUsuario;
    TracedRun segunda = vigilado("segunda.txt", [esLaTraza, avisa = reintenta[1], intentos = 0](
                                                    const TracedRun::Call& call) mutable {
        if (call.number == SYS_fcntl && call.args[1] == F_OFD_SETLK && esLaTraza(call, call.args[0])
            && ++intentos == 2 && ::write(avisa, "r", 1) != 1)
            return TracedRun::Action::Kill;
        return TracedRun::Action::Go;
    }, &otroUsuario);
    pollfd reintento{reintenta[0], POLLIN, 0};
    while (::poll(&reintento, 1, 20) == 0 && !segunda.wait(std::chrono::milliseconds(0))) {
    }
    ASSERT_EQ(::write(sigue[1], "g", 1), 1);

    for (TracedRun* corrida : {&primera, &segunda}) {
        EXPECT_EQ(corrida->wait(std::chrono::seconds(120)), 0) << corrida->output();
        EXPECT_EQ(corrida->output(), "");
    }
    for (int* tubo : {enEscritura, sigue, reintenta}) {
        ::close(tubo[0]);
        ::close(tubo[1]);
    }
    std::vector<std::string> esperadas = lineasDe("antes\r\n" + lineasDeUnaCorrida + lineasDeUnaCorrida);
    std::vector<std::string> vivas = lineasDe(fileText(traza));
    std::sort(esperadas.begin(), esperadas.end());
    std::sort(vivas.begin(), vivas.end());
    EXPECT_EQ(vivas, esperadas);
    EXPECT_EQ(fs::hard_link_count(traza), 1u);
    const std::string respaldado = fileText(respaldo / "Trace.txt");
    EXPECT_EQ(respaldado, "antes\r\n" + lineasDeUnaCorrida.substr(0, lineasDeUnaCorrida.find("\r\n") + 2));
}

// Locks on the trace that are no writer's of the programs: a person's `flock -x Trace.txt`,
// and a lockf() lock of another user who may only read it, from another PID namespace. A
// run takes no notice: every line of its trace is appended, and it says nothing.
TEST_F(Rep0747ProgramTest, ALockOfAPersonOrAReaderOnTheTraceCostsNoLine)
{
    if (const std::string why = LockHolder::unusable({.readOnly = true, .user = 65534, .ownPidNamespace = true}); !why.empty())
        GTEST_SKIP() << "no lock holder as another user in another PID namespace: " << why;
    grabaDeclaracion();
    ASSERT_EQ(corre(kLinea).status, 0);
    const fs::path traza = carpeta_.sysPath() / "Trace.txt";
    const std::string unaCorrida = fileText(traza);
    for (fs::path carpeta = carpeta_.sysPath(); carpeta != carpeta_.root().parent_path(); carpeta = carpeta.parent_path())
        ASSERT_EQ(::chmod(carpeta.c_str(), 0755), 0) << carpeta;
    const LockHolder persona(traza, {.lock = LockHolder::Lock::Flock});
    const LockHolder lector(traza, {.lock = LockHolder::Lock::Posix,
                                    .exclusive = false,
                                    .readOnly = true,
                                    .user = 65534,
                                    .ownPidNamespace = true});
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(fileText(traza), unaCorrida + unaCorrida);
}

// A backup of a large trace: a hard link to it, then three runs at once. The first gives
// the trace a file of its own, its copy held at each block (1 MiB) it writes until the
// test lets it go; the other two wait for it. The copy is let on some blocks at a time,
// each time a waiting run looks at the copy again (which it does once it has not grown
// for a while): as many as a copy at the slowest pace waited for writes between two looks
// of a run, so that each run sees it grow at that pace at least from its first look on,
// whatever the blocks let go as it first looked; it lasts past several such looks. Every
// run ends as alone, every line of the three in the live trace after what it held; the
// backup keeps what it held.
TEST_F(Rep0747ProgramTest, ThreeRunsBesideALongCopyOfTheTraceLoseNoLine)
{
    constexpr int kBloquesPorVistazo = static_cast<int>((std::uintmax_t{4} << 20) * 5 >> 20) + 2;
    grabaDeclaracion();
    ASSERT_EQ(corre(kLinea).status, 0);
    const fs::path traza = carpeta_.sysPath() / "Trace.txt";
    const std::string unaCorrida = fileText(traza);
    std::string grande;
    const std::size_t kGrande = std::size_t{10 * kBloquesPorVistazo + 8} << 20;
    for (int i = 0; grande.size() < kGrande; ++i) grande += "SELECT " + std::to_string(i) + std::string(100, '.') + "\r\n";
    std::ofstream(traza, std::ios::binary | std::ios::trunc) << grande;
    fs::create_hard_link(traza, carpeta_.root() / "Trace-respaldo.txt");
    const auto esLaTraza = [](const TracedRun::Call& call, unsigned long fd) {
        return call.fileOf(fd).ends_with("/Trace.txt");
    };
    int enCopia[2], sigue[2], vistazos[2];
    for (int* tubo : {enCopia, sigue, vistazos}) ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
    // Held at each block written into the trace's copy until the test lets it go.
    TracedRun copia = vigilado("copia.txt", [avisa = enCopia[1], espera = sigue[0]](const TracedRun::Call& call) {
        if (call.number == SYS_write && call.fileOf(call.args[0]).find("/.Trace.txt.") != std::string::npos) {
            char go = 0;
            if (::write(avisa, "w", 1) != 1 || ::read(espera, &go, 1) != 1) return TracedRun::Action::Kill;
        }
        return TracedRun::Action::Go;
    });
    // The waiting runs start once the copy is under way.
    pollfd bloque{enCopia[0], POLLIN, 0};
    ASSERT_EQ(::poll(&bloque, 1, 60000), 1) << copia.output();

    // The waiting runs tell each look at the trace's folder made while they wait for its
    // lock (after a try to take it, before their next write into the trace).
    const fs::path carpeta = carpeta_.sysPath();
    const auto mira = [&](char quien) {
        return [&esLaTraza, carpeta, quien, avisa = vistazos[1], esperando = false](const TracedRun::Call& call) mutable {
            if (call.number == SYS_fcntl && call.args[1] == F_OFD_SETLK && esLaTraza(call, call.args[0]))
                esperando = true;
            else if (call.number == SYS_write && esLaTraza(call, call.args[0]))
                esperando = false;
            else if (esperando && call.number == SYS_openat && (call.args[2] & O_DIRECTORY) != 0
                     && fs::path(call.text(call.args[1])).lexically_normal() == carpeta && ::write(avisa, &quien, 1) != 1)
                return TracedRun::Action::Kill;
            return TracedRun::Action::Go;
        };
    };
    const TempDir usuario1, usuario2;
    TracedRun espera1 = vigilado("espera1.txt", mira('1'), &usuario1);
    TracedRun espera2 = vigilado("espera2.txt", mira('2'), &usuario2);
    // Each look of a waiting run lets kBloquesPorVistazo more blocks of the copy go (each
    // once the copy is held at it): between two looks of a run the copy has grown. Until
    // each run has looked three times (as it starts waiting, then twice after the copy had
    // not grown for a while), or one has ended.
    int vistos[2] = {0, 0};
    int bloquesDebidos = 0;
    bool retenida = false;
    bool esperaron = true;
    while (esperaron && std::min(vistos[0], vistos[1]) < 3) {
        if (retenida && bloquesDebidos > 0) {
            ASSERT_EQ(::write(sigue[1], "g", 1), 1);
            retenida = false;
            --bloquesDebidos;
        }
        pollfd avisos[2] = {{enCopia[0], POLLIN, 0}, {vistazos[0], POLLIN, 0}};
        if (::poll(avisos, 2, 100) > 0) {
            char visto = 0;
            if ((avisos[0].revents & POLLIN) != 0 && ::read(enCopia[0], &visto, 1) == 1) retenida = true;
            if ((avisos[1].revents & POLLIN) != 0 && ::read(vistazos[0], &visto, 1) == 1) {
                ++vistos[visto - '1'];
                bloquesDebidos += kBloquesPorVistazo;
            }
            continue;
        }
        esperaron = !espera1.wait(std::chrono::milliseconds(0)) && !espera2.wait(std::chrono::milliseconds(0))
                    && !copia.wait(std::chrono::milliseconds(0));
    }
    EXPECT_TRUE(esperaron) << "a run ended before the copy was through: " << espera1.output() << espera2.output();
    // The rest of the copy at once.
    const std::string libre(4096, 'g');
    ASSERT_EQ(::write(sigue[1], libre.data(), libre.size()), static_cast<ssize_t>(libre.size()));
    for (TracedRun* corrida : {&copia, &espera1, &espera2}) {
        EXPECT_EQ(corrida->wait(std::chrono::seconds(120)), 0) << corrida->output();
        EXPECT_EQ(corrida->output(), "");
    }
    for (int* tubo : {enCopia, sigue, vistazos}) {
        ::close(tubo[0]);
        ::close(tubo[1]);
    }
    const std::string viva = fileText(traza);
    ASSERT_EQ(viva.substr(0, grande.size()), grande);
    std::vector<std::string> esperadas = lineasDe(unaCorrida + unaCorrida + unaCorrida);
    std::vector<std::string> escritas = lineasDe(viva.substr(grande.size()));
    std::sort(esperadas.begin(), esperadas.end());
    std::sort(escritas.begin(), escritas.end());
    EXPECT_EQ(escritas, esperadas);
    EXPECT_TRUE(fileText(carpeta_.root() / "Trace-respaldo.txt") == grande);
    EXPECT_EQ(fs::hard_link_count(traza), 1u);
}

// A run that cannot have the trace's lock: a reader's shared lock on a hard-linked trace,
// alone, or beside temporaries named like a copy of the trace that are none, grown by
// another user of the folder at each look of the run waiting for the lock (the worst for
// the run): with that reader's lock (no writer of the programs can be copying it), a
// writer's exclusive lock with a temporary larger than the trace, growing far slower than
// a copy, named as no writer names its copies or by a writer that has ended; a record
// lock (lockf) held exclusively. The run waits no longer than for a
// copy of the trace at the slowest pace waited for (a trace of a few bytes: 5 s), passes
// the trace over, names what it saw and the lines it did not write, and ends as
// otherwise; the trace keeps what it held.
TEST_F(Rep0747ProgramTest, AWaitForTheTraceEndsInTimeAndNamesTheLinesNotWritten)
{
    using Lock = LockHolder::Lock;
    const std::string otraMaquina = ".Trace.txt.0123456789abcdef0123456789abcdef-4026531836-4242-1-1.tmp";
    const fs::path traza = carpeta_.sysPath() / "Trace.txt";
    const EndedProcess terminado;
    struct Caso {
        const char* que;
        bool respaldo;
        LockHolder::How how;
        std::uintmax_t trazaBytes; // the trace made this long (0: as it is)
        std::string temporal;
        long crece; // bytes the temporary grows at each look; -1: past the trace's size
        std::vector<std::string> dicho;
    };
    const Caso casos[] = {
        {"a reader's shared lock on a hard-linked trace, nothing beside it",
         true,
         {.lock = Lock::Writer, .exclusive = false, .readOnly = true},
         0,
         "",
         0,
         {"another program holds a shared lock on it, and it has another name (a hard link): waited 5."}},
        {"a reader's shared lock on a hard-linked trace",
         true,
         {.lock = Lock::Writer, .exclusive = false, .readOnly = true},
         0,
         otraMaquina,
         1,
         {"another program holds a shared lock on it, and it has another name (a hard link): waited 5.",
          otraMaquina + " beside it grew, but is no copy of it: no writer of the programs holds the file's lock"}},
        {"a writer's exclusive lock, a temporary larger than the trace",
         false,
         {.lock = Lock::Writer},
         0,
         otraMaquina,
         -1,
         {"another program holds an exclusive lock on it: waited 5.", "is no copy of it: it is larger than the file"}},
        {"a writer's exclusive lock on a trace of 24 MiB, a temporary growing a byte at each look",
         false,
         {.lock = Lock::Writer},
         24u << 20,
         otraMaquina,
         1,
         {"another program holds an exclusive lock on it: waited 5.",
          "is no copy of it: it grows slower than a copy (4 MiB a second)"}},
        {"a record lock held exclusively",
         false,
         {.lock = Lock::Posix},
         0,
         otraMaquina,
         1,
         {"another program holds an exclusive lock on it: waited 5.",
          "is no copy of it: no writer of the programs holds the file's lock"}},
        {"a writer's exclusive lock, a temporary whose name no writer gives",
         false,
         {.lock = Lock::Writer},
         0,
         ".Trace.txt.copia.tmp",
         1,
         {".Trace.txt.copia.tmp beside it grew, but is no copy of it: its name is none a writer of the programs gives"}},
        {"a writer's exclusive lock, the temporary of a writer that has ended",
         false,
         {.lock = Lock::Writer},
         0,
         terminado.temporaryName(traza),
         1,
         {terminado.temporaryName(traza) + " beside it grew, but is no copy of it: its writer has ended"}},
    };
    grabaDeclaracion();
    const fs::path carpeta = carpeta_.sysPath();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        std::ofstream(traza, std::ios::binary | std::ios::trunc) << "antes\r\n";
        if (caso.trazaBytes > 0) fs::resize_file(traza, caso.trazaBytes);
        const std::uintmax_t tamano = fs::file_size(traza);
        const fs::path respaldo = carpeta_.root() / "Trace-respaldo.txt";
        fs::remove(respaldo);
        if (caso.respaldo) fs::create_hard_link(traza, respaldo);
        const fs::path temporal = caso.temporal.empty() ? fs::path() : carpeta / caso.temporal;
        if (!temporal.empty()) std::ofstream(temporal, std::ios::binary | std::ios::trunc).flush();
        const LockHolder tenedor(traza, caso.how);
        const long crece = caso.crece < 0 ? static_cast<long>(tamano) + 1 : caso.crece;
        // The temporary grows as the run waiting for the trace's lock opens the folder to
        // look at it (after a try to take the lock, before its next write into the trace).
        TracedRun run = vigilado("corrida.txt", [temporal, carpeta, crece, esperando = false](
                                                    const TracedRun::Call& call) mutable {
            if (call.number == SYS_fcntl && call.args[1] == F_OFD_SETLK && call.fileOf(call.args[0]).ends_with("/Trace.txt"))
                esperando = true;
            else if (call.number == SYS_write && call.fileOf(call.args[0]).ends_with("/Trace.txt"))
                esperando = false;
            else if (esperando && !temporal.empty() && call.number == SYS_openat && (call.args[2] & O_DIRECTORY) != 0
                     && fs::path(call.text(call.args[1])).lexically_normal() == carpeta) {
                std::ofstream(temporal, std::ios::binary | std::ios::app) << std::string(static_cast<std::size_t>(crece), 'x');
            }
            return TracedRun::Action::Go;
        });
        EXPECT_EQ(run.wait(std::chrono::seconds(120)), 0) << "still waiting: " << run.output();
        const std::string salida = run.output();
        EXPECT_NE(salida.find("No se escribi\xC3\xB3 la traza: cannot write " + traza.string() + ": "), std::string::npos)
            << salida;
        for (const std::string& parte : caso.dicho) EXPECT_NE(salida.find(parte), std::string::npos) << salida;
        // A temporary that is no copy never lengthened the wait as one.
        EXPECT_EQ(salida.find("made aside grew"), std::string::npos) << salida;
        // Its lines: the first named, the others counted.
        EXPECT_NE(salida.find("; not written: \"SELECT "), std::string::npos) << salida;
        EXPECT_NE(salida.find(" more line after it"), std::string::npos) << salida;
        EXPECT_EQ(fs::file_size(traza), tamano);
        EXPECT_TRUE(fs::exists(entrega()));
        if (!temporal.empty()) fs::remove(temporal);
    }
}

// One wait for a line of the trace, whatever its name and lock do meanwhile (each driven
// by the run's own calls on the trace's lock): a file renamed over the trace again and
// again, write-locked by another program as it is put there or not locked at all; a
// writer's lock on a hard-linked trace of 1 KB turned into a reader's shared one a while
// into the wait (the run then waits for the exclusive lock that would give the trace a
// file of its own); a write-locked file of 10 GiB (sparse: no disk used) renamed over a
// trace of 322 bytes, a temporary named as a writer's copy of it and as large as it made
// anew beside it at each look of the run at the folder. The run gives the line up once the
// bound of its write has passed (a trace of 1 KB or less: 5 s; a larger file given the
// name meanwhile never lengthens it), before any later look could lengthen it, and says
// what it saw last and how long it waited: the time from its first try of the lock to its
// last.
TEST_F(Rep0747ProgramTest, ALineOfTheTraceWaitsOnceWithinItsBoundWhateverItsNameAndLockDo)
{
    enum class Como { RenombraBloqueado, Renombra, CompartidoLuego, GrandeConCopias };
    struct Caso {
        const char* que;
        Como como;
        std::string dicho;
    };
    const Caso casos[] = {
        {"a write-locked file renamed over the trace every 20 tries of its lock", Como::RenombraBloqueado,
         "another program holds an exclusive lock on it, and its name was found given another file "},
        {"a file renamed over the trace at each lock call on it (each try, each release)", Como::Renombra,
         ": its name was found given another file "},
        {"a writer's lock on a hard-linked trace, a reader's shared lock from the 30th try on", Como::CompartidoLuego,
         "another program holds a shared lock on it, and it has another name (a hard link): waited "},
        {"a write-locked file of 10 GiB renamed over a trace of 322 bytes, whole copies of it made beside it",
         Como::GrandeConCopias,
         "another program holds an exclusive lock on it, and its name was found given another file once meanwhile: "
         "waited "},
    };
    constexpr off_t kGrande = off_t{10} << 30;
    grabaDeclaracion();
    const fs::path carpeta = carpeta_.sysPath();
    const fs::path traza = carpeta / "Trace.txt";
    const fs::path respaldo = carpeta_.root() / "Trace-respaldo.txt";
    const std::string kilo = std::string(1022, 'x') + "\r\n";
    // The name of a copy aside of the trace by a writer that runs (the watch, started at
    // no time it can be told from): ".Trace.txt.<boot>-<PID namespace>-<pid>-0-<n>.tmp".
    std::string copiaDeUnEscritor = fileText("/proc/sys/kernel/random/boot_id");
    std::erase(copiaDeUnEscritor, '-');
    std::erase(copiaDeUnEscritor, '\n');
    struct stat espacio {};
    ASSERT_EQ(::stat("/proc/self/ns/pid", &espacio), 0);
    copiaDeUnEscritor = ".Trace.txt." + copiaDeUnEscritor + "-" + std::to_string(espacio.st_ino) + "-";
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        fs::remove(respaldo);
        std::ofstream(traza, std::ios::binary | std::ios::trunc)
            << (caso.como == Como::GrandeConCopias ? std::string(320, 'x') + "\r\n" : kilo);
        if (caso.como == Como::CompartidoLuego) fs::create_hard_link(traza, respaldo);
        // The trace write-locked by this test, as by a writer stopped there (the watch,
        // a process of its own, shares the lock and may turn it into a shared one).
        const int retenida = ::open(traza.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(retenida, 0);
        struct flock escritura {};
        escritura.l_type = F_WRLCK;
        if (caso.como != Como::Renombra) {
            ASSERT_EQ(::fcntl(retenida, F_OFD_SETLK, &escritura), 0);
        }
        int informe[2];
        ASSERT_EQ(::pipe2(informe, O_CLOEXEC), 0);
        // What the watch saw: the run's first and last tries of the trace's lock (seconds
        // of the steady clock) and the files it renamed over the trace, told as the run
        // writes its message.
        struct Visto {
            double primero = 0, ultimo = 0;
            int renombradas = 0;
        };
        TracedRun run = vigilado("corrida.txt", [&caso, carpeta, traza, kilo, retenida, avisa = informe[1],
                                                 copiaDeUnEscritor, visto = Visto{}, intentos = 0, dicho = false,
                                                 copia = fs::path(), copias = 0, bloqueadas = std::vector<int>{}](
                                                    const TracedRun::Call& call) mutable {
            const auto ahora = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            // A file of 10 GiB, sparse, made at `en`: write-locked when `bloquea`.
            const auto grande = [&](const fs::path& en, bool bloquea) {
                const int fd = ::open(en.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                struct flock bloqueo {};
                bloqueo.l_type = F_WRLCK;
                if (fd < 0 || ::ftruncate(fd, kGrande) != 0 || (bloquea && ::fcntl(fd, F_OFD_SETLK, &bloqueo) != 0))
                    return false;
                bloqueadas.push_back(fd); // held until the watch ends
                return true;
            };
            if (caso.como == Como::GrandeConCopias && visto.renombradas > 0 && call.number == SYS_openat
                && (call.args[2] & O_DIRECTORY) != 0 && fs::path(call.text(call.args[1])).lexically_normal() == carpeta) {
                // A look of the run at the folder: a whole copy of the file at the name beside
                // it, made anew.
                if (!copia.empty()) ::unlink(copia.c_str());
                copia = carpeta / (copiaDeUnEscritor + std::to_string(::getpid()) + "-0-" + std::to_string(++copias) + ".tmp");
                if (!grande(copia, false)) return TracedRun::Action::Kill;
            } else if (call.number == SYS_fcntl && call.args[1] == F_OFD_SETLK
                       && call.fileOf(call.args[0]).find("/Trace.txt") != std::string::npos) {
                if (intentos++ == 0) visto.primero = ahora;
                visto.ultimo = ahora;
                if (caso.como == Como::GrandeConCopias && intentos == 20) {
                    const fs::path nuevo = carpeta / "Trace.grande";
                    if (!grande(nuevo, true) || ::rename(nuevo.c_str(), traza.c_str()) != 0)
                        return TracedRun::Action::Kill;
                    ++visto.renombradas;
                }
                const bool renombra = caso.como == Como::Renombra
                                      || (caso.como == Como::RenombraBloqueado && intentos % 20 == 0);
                if (renombra) {
                    const fs::path nuevo = carpeta / "Trace.nuevo";
                    std::ofstream(nuevo, std::ios::binary | std::ios::trunc) << kilo;
                    if (caso.como == Como::RenombraBloqueado) {
                        const int fd = ::open(nuevo.c_str(), O_RDWR | O_CLOEXEC);
                        struct flock bloqueo {};
                        bloqueo.l_type = F_WRLCK;
                        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &bloqueo) != 0) return TracedRun::Action::Kill;
                        bloqueadas.push_back(fd); // held until the watch ends
                    }
                    if (::rename(nuevo.c_str(), traza.c_str()) != 0) return TracedRun::Action::Kill;
                    ++visto.renombradas;
                }
                if (caso.como == Como::CompartidoLuego && intentos == 30) {
                    struct flock compartido {};
                    compartido.l_type = F_RDLCK;
                    if (::fcntl(retenida, F_OFD_SETLK, &compartido) != 0) return TracedRun::Action::Kill;
                }
            } else if (call.number == SYS_write && call.args[0] == 2 && !dicho) {
                dicho = true;
                if (::write(avisa, &visto, sizeof visto) != static_cast<ssize_t>(sizeof visto))
                    return TracedRun::Action::Kill;
            }
            return TracedRun::Action::Go;
        });
        ::close(informe[1]);
        const auto fin = run.wait(std::chrono::seconds(60));
        EXPECT_EQ(fin, 0) << "still waiting: " << run.output();
        ::close(retenida);
        Visto visto;
        pollfd dicho{informe[0], POLLIN, 0};
        const bool leido = fin && ::poll(&dicho, 1, 0) == 1
                           && ::read(informe[0], &visto, sizeof visto) == static_cast<ssize_t>(sizeof visto);
        ::close(informe[0]);
        const std::string salida = run.output();
        EXPECT_TRUE(leido) << "the run said nothing: " << salida;
        if (!leido) continue;
        EXPECT_NE(salida.find("No se escribi\xC3\xB3 la traza: cannot write " + traza.string() + ": "), std::string::npos)
            << salida;
        EXPECT_NE(salida.find(caso.dicho), std::string::npos) << salida;
        EXPECT_NE(salida.find("; not written: \"SELECT "), std::string::npos) << salida;
        if (caso.como == Como::RenombraBloqueado || caso.como == Como::Renombra) {
            EXPECT_GE(visto.renombradas, 2) << salida;
        }
        // The whole wait: the run's figure is the time it tried the lock for, and its
        // bound ended it before a look could lengthen it.
        std::smatch esperado;
        ASSERT_TRUE(std::regex_search(salida, esperado, std::regex(": waited ([0-9]+\\.[0-9]) s"))) << salida;
        const double segundos = std::stod(esperado[1]);
        EXPECT_NEAR(segundos, visto.ultimo - visto.primero, 0.5) << salida;
        EXPECT_GE(segundos, 5.0) << salida;
        EXPECT_LT(segundos, 10.0) << salida;
        EXPECT_TRUE(fs::exists(entrega()));
        if (caso.como == Como::CompartidoLuego) {
            EXPECT_EQ(fileText(traza), kilo);
            EXPECT_EQ(fs::hard_link_count(traza), 2u);
        }
        if (caso.como == Como::GrandeConCopias) {
            EXPECT_EQ(visto.renombradas, 1) << salida;
            EXPECT_EQ(fs::file_size(traza), static_cast<std::uintmax_t>(kGrande));
            for (const auto& e : fs::directory_iterator(carpeta))
                if (e.path().filename().string().starts_with(".Trace.txt.")) fs::remove(e.path());
            fs::remove(traza);
        }
    }
}

// A writer giving a hard-linked trace a file of its own has copied it whole and not yet
// put the copy in place (stopped there) as another run, waiting for the trace's lock,
// looks at the copy: a copy exactly as large as the trace is a copy, waited for, and once
// it is in place the waiting run writes its lines there. Both runs end as alone, every
// line of the two in the live trace after what it held; the backup keeps what it held.
TEST_F(Rep0747ProgramTest, ACopyOfTheTraceThatHasReachedItsSizeIsWaitedForUntilItIsInPlace)
{
    grabaDeclaracion();
    ASSERT_EQ(corre(kLinea).status, 0);
    const fs::path carpeta = carpeta_.sysPath();
    const fs::path traza = carpeta / "Trace.txt";
    const std::string unaCorrida = fileText(traza);
    // Large enough that a copy is waited for past the first look (5 s + 10 s for 40 MiB).
    std::ofstream(traza, std::ios::binary | std::ios::trunc) << "antes\r\n";
    fs::resize_file(traza, std::uintmax_t{40} << 20);
    const std::uintmax_t tamano = fs::file_size(traza);
    fs::create_hard_link(traza, carpeta_.root() / "Trace-respaldo.txt");
    const auto esLaTraza = [](const TracedRun::Call& call, unsigned long fd) {
        return call.fileOf(fd).find("/Trace.txt") != std::string::npos;
    };
    int copiaAvisa[2], copiaSigue[2], esperaAvisa[2], esperaSigue[2];
    for (int* tubo : {copiaAvisa, copiaSigue, esperaAvisa, esperaSigue}) ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
    // The copy held as it writes its first block, and as it is put in place.
    TracedRun copia = vigilado("copia.txt", [avisa = copiaAvisa[1], espera = copiaSigue[0], escrito = false,
                                             puesta = false](const TracedRun::Call& call) mutable {
        const auto detiene = [&](char que) {
            char sigue = 0;
            return ::write(avisa, &que, 1) == 1 && ::read(espera, &sigue, 1) == 1;
        };
        if (!escrito && call.writesInto("/.Trace.txt.")) {
            escrito = true;
            if (!detiene('w')) return TracedRun::Action::Kill;
        }
        const unsigned long origen = call.number == SYS_rename ? call.args[0] : call.args[1];
        if (!puesta && (call.number == SYS_rename || call.number == SYS_renameat || call.number == SYS_renameat2)
            && call.text(origen).find("/.Trace.txt.") != std::string::npos) {
            puesta = true;
            if (!detiene('r')) return TracedRun::Action::Kill;
        }
        return TracedRun::Action::Go;
    });
    const auto espera = [](int fd, char que) {
        for (char visto = 0;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 60000) != 1 || ::read(fd, &visto, 1) != 1) return false;
            if (visto == que) return true;
        }
    };
    ASSERT_TRUE(espera(copiaAvisa[0], 'w')) << copia.output();
    // The waiting run tells each look at the trace's folder while it waits for the lock,
    // held at its second until the copy is whole; then its next try of the lock.
    const TempDir usuario;
    TracedRun esperando = vigilado(
        "espera.txt",
        [&esLaTraza, carpeta, avisa = esperaAvisa[1], sigue = esperaSigue[0], esperandoLock = false, vistazos = 0,
         tras = false](const TracedRun::Call& call) mutable {
            if (call.number == SYS_fcntl && call.args[1] == F_OFD_SETLK && esLaTraza(call, call.args[0])) {
                esperandoLock = true;
                if (tras && ::write(avisa, "t", 1) != 1) return TracedRun::Action::Kill;
                tras = false;
            } else if (call.number == SYS_write && esLaTraza(call, call.args[0])) {
                esperandoLock = false;
            } else if (esperandoLock && call.number == SYS_openat && (call.args[2] & O_DIRECTORY) != 0
                       && fs::path(call.text(call.args[1])).lexically_normal() == carpeta) {
                char go = 0;
                if (::write(avisa, "l", 1) != 1) return TracedRun::Action::Kill;
                if (++vistazos == 2) {
                    if (::read(sigue, &go, 1) != 1) return TracedRun::Action::Kill;
                    tras = true;
                }
            }
            return TracedRun::Action::Go;
        },
        &usuario);
    // Its first look, as it starts waiting: the copy is let go, up to its rename.
    ASSERT_TRUE(espera(esperaAvisa[0], 'l')) << esperando.output();
    ASSERT_EQ(::write(copiaSigue[1], "g", 1), 1);
    ASSERT_TRUE(espera(copiaAvisa[0], 'r')) << copia.output();
    // Its second look sees the copy whole, as large as the trace.
    ASSERT_TRUE(espera(esperaAvisa[0], 'l')) << esperando.output();
    bool entera = false;
    for (const auto& e : fs::directory_iterator(carpeta))
        entera = entera || (e.path().filename().string().starts_with(".Trace.txt.") && e.file_size() == tamano);
    ASSERT_TRUE(entera) << "no copy as large as the trace";
    ASSERT_EQ(::write(esperaSigue[1], "g", 1), 1);
    // Waiting on (its next try), or given up (its end): then the copy is put in place.
    pollfd siguiente{esperaAvisa[0], POLLIN, 0};
    while (::poll(&siguiente, 1, 100) == 0 && !esperando.wait(std::chrono::milliseconds(0))) {
    }
    ASSERT_EQ(::write(copiaSigue[1], "g", 1), 1);
    for (TracedRun* corrida : {&copia, &esperando}) {
        EXPECT_EQ(corrida->wait(std::chrono::seconds(60)), 0) << corrida->output();
        EXPECT_EQ(corrida->output(), "");
    }
    for (int* tubo : {copiaAvisa, copiaSigue, esperaAvisa, esperaSigue}) {
        ::close(tubo[0]);
        ::close(tubo[1]);
    }
    const std::string viva = fileText(traza);
    ASSERT_GE(viva.size(), tamano);
    std::vector<std::string> esperadas = lineasDe(unaCorrida + unaCorrida);
    std::vector<std::string> escritas = lineasDe(viva.substr(tamano));
    std::sort(esperadas.begin(), esperadas.end());
    std::sort(escritas.begin(), escritas.end());
    EXPECT_EQ(escritas, esperadas);
    EXPECT_EQ(fs::file_size(carpeta_.root() / "Trace-respaldo.txt"), tamano);
    EXPECT_EQ(fs::hard_link_count(traza), 1u);
}

// Killed after storing the SPOOL row of its report and before taking its temporary away
// (the watch kills it as it enters that removal): the next run keeps the report, which
// has its row, and takes only the temporary away.
TEST_F(Rep0747ProgramTest, AReportWhoseRowWasStoredBeforeAKillStaysWithItsRow)
{
    grabaDeclaracion();
    TracedRun muerto = vigilado("muerto.txt", [](const TracedRun::Call& call) {
        return call.unlinks("/.ZRB002.PRN.") ? TracedRun::Action::Kill : TracedRun::Action::Go;
    });
    ASSERT_TRUE(muerto.acted(std::chrono::seconds(30))) << muerto.output();
    ASSERT_EQ(muerto.wait(std::chrono::seconds(30)), 128 + SIGKILL) << muerto.output();
    ASSERT_EQ(filasSpool(), 1);
    ASSERT_EQ(fs::hard_link_count(rpt() / "00000001.PRN"), 2u) << "the temporary is a second name of it";
    const std::string reporte = fileText(rpt() / "00000001.PRN");

    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(archivosRpt(), (std::vector<std::string>{"00000001.PRN", "00000002.PRN", kBase + ".PRN", kBase + ".txt"}));
    EXPECT_EQ(fileText(rpt() / "00000001.PRN"), reporte);
    EXPECT_EQ(fs::hard_link_count(rpt() / "00000001.PRN"), 1u);
    Database db = carpeta_.open();
    for (const char* nombre : {"00000001.PRN", "00000002.PRN"})
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM SPOOL WHERE Archivo = ?1", nombre), 1) << nombre;
    EXPECT_EQ(filasSpool(), 2);
}

// The run's spool report temporary is removed while the run writes it (stopped there, as
// by hand): the run fails naming its temporary and saying what happened to it, never a
// numbered report it had not made yet; no report and no row are left.
TEST_F(Rep0747ProgramTest, AVanishedTemporaryIsNamedInTheFailure)
{
    grabaDeclaracion();
    TracedRun detenido = vigilado("detenido.txt", [](const TracedRun::Call& call) {
        return call.writesInto("/.ZRB002.PRN.") ? TracedRun::Action::Stop : TracedRun::Action::Go;
    });
    ASSERT_TRUE(detenido.acted(std::chrono::seconds(30))) << detenido.output();
    const pid_t pid = detenido.programPid(std::chrono::seconds(1));
    const std::vector<std::string> antes = archivosRpt();
    const auto temporal = std::find_if(antes.begin(), antes.end(),
                                       [](const std::string& n) { return n.starts_with(".ZRB002.PRN."); });
    ASSERT_NE(temporal, antes.end());
    fs::remove(rpt() / *temporal);
    ::kill(pid, SIGCONT);

    EXPECT_EQ(detenido.wait(std::chrono::seconds(60)), 2) << detenido.output();
    const std::string salida = detenido.output();
    EXPECT_NE(salida.find((rpt() / *temporal).string()), std::string::npos) << salida;
    EXPECT_NE(salida.find("was removed by another program before it was put in place"), std::string::npos) << salida;
    EXPECT_EQ(salida.find("Path not found: " + (rpt() / "00000001.PRN").string()), std::string::npos) << salida;
    EXPECT_EQ(filasSpool(), 0);
    EXPECT_FALSE(fs::exists(rpt() / "00000001.PRN"));
}

// What others may leave at a name the run writes: the file behind a link is never
// written, a pipe never waited on. A trace that cannot be opened is passed over, its first
// line named.
TEST_F(Rep0747ProgramTest, NothingIsWrittenThroughWhatStandsAtAName)
{
    enum class Hay { Enlace, Tuberia, Carpeta }; // a link to the victim, a named pipe, a folder
    struct Caso {
        const char* nombre;
        std::string ruta;
        Hay hay;
        int estado;
    };
    const std::vector<Caso> casos = {
        // An earlier hand-over is taken away whatever it is: the new one is written.
        {"hand-over link", "tmp/" + kBase + ".TXT", Hay::Enlace, 0},
        {"hand-over pipe", "tmp/" + kBase + ".TXT", Hay::Tuberia, 0},
        // The trace is a step the run passes over when it fails.
        {"trace link", "Trace.txt", Hay::Enlace, 0},
        {"trace pipe", "Trace.txt", Hay::Tuberia, 0},
        {"trace folder", "Trace.txt", Hay::Carpeta, 0},
        {"text summary link", "RPT/" + kBase + ".PRN", Hay::Enlace, 2},
        {"text rendering link", "RPT/" + kBase + ".txt", Hay::Enlace, 2},
        {"text rendering pipe", "RPT/" + kBase + ".txt", Hay::Tuberia, 2},
    };
    grabaDeclaracion();
    TempDir otro;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const fs::path victima = otro / "victima.txt";
        std::ofstream(victima, std::ios::binary) << "victima";
        const fs::path ruta = carpeta_.sysPath() / caso.ruta;
        fs::remove(ruta);
        if (caso.hay == Hay::Tuberia)
            ASSERT_EQ(::mkfifo(ruta.c_str(), 0600), 0);
        else if (caso.hay == Hay::Carpeta)
            fs::create_directory(ruta);
        else
            fs::create_symlink(victima, ruta);

        const auto r = corre(kLinea);
        EXPECT_EQ(r.status, caso.estado) << r.output;
        EXPECT_EQ(fileText(victima), "victima");
        if (caso.estado == 0)
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entrega())));
        else
            EXPECT_NE(r.output.find(ruta.string()), std::string::npos) << r.output;
        if (caso.ruta == "Trace.txt") {
            EXPECT_NE(r.output.find("No se escribi\xC3\xB3 la traza: cannot write " + ruta.string() + ": "),
                      std::string::npos)
                << r.output;
            EXPECT_NE(r.output.find("; not written: \"SELECT "), std::string::npos) << r.output;
        }
        fs::remove(ruta);
    }
}

TEST_F(Rep0747ProgramTest, HandsTheSummaryOverInTmp)
{
    grabaDeclaracion();
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    // The date of generation is today's: compared as a pattern.
    const std::string texto = fileText(carpeta_.sysPath() / "tmp" / (kBase + ".TXT"));
    const std::string esperado = "DOCUMENTO      : RUC  20501234011\r\n"
                                 "RAZON SOCIAL   : ADMINISTRADORA DE FONDOS ZORBA S.A.\r\n"
                                 "FORMULARIO     : 0747-ZEL Fond.y Zrb.\r\n"
                                 "PERIODO        : 2011\r\n"
                                 "FORMA DE PAGO  : EFECTIVO\r\n"
                                 "RECTIFICATORIA : SI\r\n"
                                 " \r\n"
                                 "TRIBUTO    IMP.RESULT.     MONTO PAGO\r\n"
                                 "R_3ra            15,000          15,000\r\n"
                                 "TOTAL            15,000          15,000\r\n"
                                 " \r\n"
                                 "NC 12345678  Fec.Generaci\xF3n: dd/mm/yyyy\r\n";
    EXPECT_EQ(std::regex_replace(texto, std::regex("[0-9]{2}/[0-9]{2}/[0-9]{4}"), "dd/mm/yyyy"), esperado);
    EXPECT_EQ(archivosNuevos(), (std::vector<std::string>{"RPT/00000001.PRN", "RPT/" + kBase + ".PRN",
                                                          "RPT/" + kBase + ".txt", "Trace.txt", "tmp/" + kBase + ".TXT"}));
    EXPECT_EQ(carpeta_.ini().read("Options", "SystemDB"), "");
}

TEST_F(Rep0747ProgramTest, WithoutDeclarationNoCopyIsMade)
{
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(carpeta_.open().queryInt("SELECT count(*) FROM SPOOL WHERE CodRep = 'ZRB002'"), 1);
    EXPECT_EQ(fileText(carpeta_.sysPath() / "RPT" / "00000001.PRN"), "");
    EXPECT_EQ(fileText(carpeta_.sysPath() / "RPT" / (kBase + ".PRN")), "");
    EXPECT_FALSE(fs::exists(carpeta_.sysPath() / "tmp" / (kBase + ".TXT")));
}

TEST_F(Rep0747ProgramTest, ARefusedBaseNameWritesNothingOutsideItsFolders)
{
    grabaDeclaracion();
    const auto r = corre("0620501234011    07472011001../../xx");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no da un nombre v\xC3\xA1lido"), std::string::npos) << r.output;
    EXPECT_EQ(archivosNuevos(), (std::vector<std::string>{"RPT/00000001.PRN", "Trace.txt"}));
    EXPECT_FALSE(fs::exists(carpeta_.root() / "x.TXT"));
}

TEST_F(Rep0747ProgramTest, AShortCommandLineIsRefusedBeforeAnyFileIsTouched)
{
    grabaDeclaracion();
    // Its fields would make the base name "00000001", the name of another report.
    {
        Database db = carpeta_.open();
        db.exec("INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Fecha, Usuario, tip_doc_d, Doc_id_d) "
                "VALUES ('ZRB001', '000001', '00000001.PRN', '2011-01-01 00:00:00', 'X', 6, '20501234011')");
    }
    LegacyText::writeTextLines(carpeta_.sysPath() / "RPT" / "00000001.PRN", {"otro reporte"});
    for (const std::string linea : {"0620501234011    00000001", "0620501234011    074720110011234567"}) {
        SCOPED_TRACE(linea);
        const auto r = corre(linea);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("caracteres y debe tener 36"), std::string::npos) << r.output;
        EXPECT_EQ(archivosNuevos(), std::vector<std::string>{"RPT/00000001.PRN"});
        EXPECT_EQ(fileText(carpeta_.sysPath() / "RPT" / "00000001.PRN"), "otro reporte\r\n");
        EXPECT_EQ(carpeta_.open().queryInt("SELECT count(*) FROM SPOOL"), 1);
    }
}

TEST_F(Rep0747ProgramTest, UsedUpSpoolNumbersAreToldAndTheSummaryStillHandedOver)
{
    grabaDeclaracion();
    {
        Database db = carpeta_.open();
        db.exec("INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Fecha, Usuario, tip_doc_d, Doc_id_d) "
                "VALUES ('ZRB001', '000001', '99999999.PRN', '2011-01-01 00:00:00', 'X', 6, '20501234011')");
    }
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string motivo = "Se omiti\xC3\xB3 el reporte ZRB002 del SPOOL: No se registr\xC3\xB3 el reporte ZRB002 en "
                               "el SPOOL: los nombres de archivo llegaron a 99999999.PRN";
    EXPECT_NE(r.output.find(motivo), std::string::npos) << r.output;
    EXPECT_NE(fileText(carpeta_.sysPath() / "Trace.txt").find("Se omiti\xF3 el reporte ZRB002 del SPOOL: No se registr\xF3"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(carpeta_.sysPath() / "tmp" / (kBase + ".TXT")));
    EXPECT_EQ(carpeta_.open().queryInt("SELECT count(*) FROM SPOOL"), 1);
}

TEST_F(Rep0747ProgramTest, AnAmountBeyondTheCurrencyRangeFailsTheRunAndWritesNothing)
{
    grabaDeclaracion();
    carpeta_.open().exec("UPDATE DET SET i_valor = '99999999999999999999' WHERE CASILLA = '523'");
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("El importe de la casilla 523 (\"99999999999999999999\") no cabe en el rango de los "
                            "importes (Overflow)"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("100,000,000,000,000,000,000"), std::string::npos);
    EXPECT_TRUE(archivosNuevos().empty());
    EXPECT_EQ(carpeta_.open().queryInt("SELECT count(*) FROM SPOOL"), 0);
}

TEST_F(Rep0747ProgramTest, ANameThatLooksLikeMarkUpIsHandedOverAsTyped)
{
    grabaDeclaracion();
    for (const std::string nombre : {"ACME <!SA", "ACME <!np!> S.A."}) {
        SCOPED_TRACE(nombre);
        carpeta_.open().execute("UPDATE CONT SET Nombre = ?1 WHERE Tip_doc_d = 6 AND Doc_id_d = '20501234011'", nombre);
        const auto r = corre(kLinea);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
        const auto lineas = LegacyText::readTextLines(carpeta_.sysPath() / "tmp" / (kBase + ".TXT"));
        ASSERT_EQ(lineas.size(), 12u);
        EXPECT_EQ(lineas[1], "RAZON SOCIAL   : " + nombre);
    }
}

TEST_F(Rep0747ProgramTest, WithoutReportFolderTheRunFails)
{
    grabaDeclaracion();
    fs::remove_all(carpeta_.sysPath() / "RPT");
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_FALSE(fs::exists(carpeta_.sysPath() / "tmp" / (kBase + ".TXT")));
}

// The program's core in this process, so that the lock outlasts a short patience
// instead of the program's five seconds.
TEST_F(Rep0747ProgramTest, ALockedDatabaseShowsOnlyTheConnectionMessage)
{
    grabaDeclaracion();
    Database bloqueo = carpeta_.open();
    bloqueo.exec("BEGIN EXCLUSIVE");
    ScriptedMessageService mensajes;
    mensajes.expectBox({" 3051- Base esta bloqueda", "Error de Conecci\xC3\xB3n", MsgIcon::None, MsgButtons::OK, 1});
    const FixedClock reloj{LocalDateTime{2026, 12, 14, 7, 5, 9}};
    {
        const BatchRunScope run(runtime_.path());
        EXPECT_EQ(ProgramaREP(carpeta_.ini(), mensajes, reloj, 20).Main(kLinea), ProgramaREP::kFallo);
    }
    EXPECT_TRUE(mensajes.failures().empty());
    EXPECT_EQ(mensajes.pending(), 0u);
    EXPECT_TRUE(archivosNuevos().empty());
}

TEST_F(Rep0747ProgramTest, ASecondCopyIsRefused)
{
    grabaDeclaracion();
    auto otraCopia = InstanceLock::acquireIn(runtime_.path(), "0747REP");
    ASSERT_TRUE(otraCopia);
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("La aplicaci\xC3\xB3n ya se encuentra en Ejecuci\xC3\xB3n"), std::string::npos) << r.output;
    EXPECT_TRUE(archivosNuevos().empty());
}

} // namespace
