// 0747REP and 0747CNSINF of several writers at once on one integrator folder, as it is
// shared: by two PID namespaces (a container beside the host), and by two users of whom
// one sees only their own processes (/proc mounted hidepid=2). Real processes, each
// writer with its own single-copy lock; the runs end as each would alone.

#include "ChildProcess.h"
#include "DeclaracionDePrueba.h"
#include "ExfatThroughFuse.h"
#include "FileText.h"
#include "ProtectedRegular.h"
#include "SampleIntegratorFolder.h"
#include "TempDir.h"
#include "TestUser.h"
#include "TracedRun.h"
#include "WithoutLinks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The first `name` on PATH; empty when there is none.
fs::path onPath(const std::string& name) { return ChildProcess::onPath(name); }

// Everything under `root` readable and writable by every user.
void openToEveryone(const fs::path& root)
{
    fs::permissions(root, fs::perms::all);
    for (const auto& e : fs::recursive_directory_iterator(root))
        fs::permissions(e.path(), e.is_directory() ? fs::perms::all
                                                   : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                                         | fs::perms::group_write | fs::perms::others_read
                                                         | fs::perms::others_write);
}

// One of the writers sharing the folder: how its programs are started (a command they run
// under: a namespace, another user) and its own single-copy lock folder.
struct Writer {
    std::string name;
    std::vector<std::string> prefix; // the command the program runs under; empty: as the test
    TempDir runtime;
};

struct Corrida {
    std::string program;
    std::string argument;
    std::optional<int> status;
    std::string output;
};

const std::string kDeclarante = "20501234011";
const std::string kTipoYNumero = "06" + kDeclarante + "    ";

// 0747REP's command line for the hand-over of ValorNC `nc` (its own <base>.TXT).
std::string lineaRep(int nc) { return kTipoYNumero + "0747201100" + "1" + std::to_string(10000000 + nc); }
std::string baseRep(int nc) { return "07472011001" + std::to_string(10000000 + nc); }

// The declaration 0747CNSINF checks on hand-over `n`; odd ones are inconsistent.
DeclaracionDePrueba declaracionCnsinf(int n)
{
    DeclaracionDePrueba d = DeclaracionDePrueba::consistente();
    d.docId = std::to_string(20600000000LL + n);
    if (n % 2) d.casillas["356"] = "999";
    return d;
}
std::string baseCnsinf(int n) { return "06" + std::to_string(20600000000LL + n) + "07472011001"; }

std::vector<std::string> otroUsuario();

class SharedFolderProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        umask_ = ::umask(0); // files each writer makes are the other's too, as in a shared folder
        fs::create_directories(carpeta_.sysPath() / "RPT");
        carpeta_.addSummaryDeclaration();
        Database db = carpeta_.open();
        for (int n = 0; n < 4 * kVueltas; ++n) declaracionCnsinf(n).graba(db);
        // The programs where every user may run them (the build may lie in a folder of
        // the super-user's own).
        fs::permissions(bin_.path(), fs::perms::all);
        for (const char* program : {"0747REP", "0747CNSINF"})
            fs::copy_file(fs::path(ZEL_BINARY_DIR) / "bin" / program, bin_ / program);
        openToEveryone(carpeta_.root());
    }

    void TearDown() override { ::umask(umask_); }

    // Whether this host can set fs.protected_regular and run a program as user 64002 of
    // group 64000: where it cannot, the test is skipped (failed where the suite requires
    // fs.protected_regular) and `listo` stays false.
    void anfitrionDeProtectedRegular(bool& listo);

    // Whether `prefix` can run a program here (`probe`, a command that must succeed under
    // it); else `why` says why not, for the test to skip with.
    bool usable(const std::vector<std::string>& prefix, const std::vector<std::string>& probe, std::string& why)
    {
        for (const std::string& tool : {prefix.front(), probe.front()})
            if (tool.empty() || tool.front() != '/') {
                why = "a tool is missing (util-linux's unshare and setpriv, mount)";
                return false;
            }
        std::vector<std::string> arguments(prefix.begin() + 1, prefix.end());
        arguments.insert(arguments.end(), probe.begin(), probe.end());
        const auto r = ChildProcess::run(prefix.front(), arguments, {}, 30s);
        if (r.exitCode == 0) return true;
        why = "the machine refuses it (" + r.output + ")";
        return false;
    }

    // Whether the other user (hidepid=2) can run programs here: under it, the init
    // process is hidden from that user. Opens the folder's parents to that user too.
    bool otroUsuarioUsable(std::string& why)
    {
        if (!usable(otroUsuario(), {onPath("sh").string(), "-c", "test ! -e /proc/1/stat && test \"$(id -u)\" = 65534"},
                    why))
            return false;
        fs::permissions(carpeta_.root().parent_path(), fs::perms::others_exec, fs::perm_options::add);
        return true;
    }

    Corrida corre(const Writer& w, const std::string& program, const std::string& argument, int n)
    {
        fs::path executable = bin_ / program;
        std::vector<std::string> arguments = {argument};
        if (!w.prefix.empty()) {
            executable = w.prefix.front();
            arguments.assign(w.prefix.begin() + 1, w.prefix.end());
            arguments.push_back((bin_ / program).string());
            arguments.push_back(argument);
        }
        ChildProcess p(executable, arguments,
                       {{"DISPLAY", std::nullopt},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"WINDIR", carpeta_.windowsDir().string()},
                        {"XDG_RUNTIME_DIR", w.runtime.path().string()}},
                       w.runtime / (program + "-" + std::to_string(n) + ".txt"), sysPath_);
        Corrida r{program, argument, p.wait(60s), {}};
        r.output = p.output();
        return r;
    }

    // Writer `w` runs 0747REP and 0747CNSINF on hand-overs first..first+count-1, one
    // after the other.
    std::vector<Corrida> vueltas(const Writer& w, int first, int count)
    {
        std::vector<Corrida> runs;
        for (int n = first; n < first + count; ++n) {
            runs.push_back(corre(w, "0747REP", lineaRep(n), n));
            runs.push_back(corre(w, "0747CNSINF", declaracionCnsinf(n).lineaComando(), n));
        }
        return runs;
    }

    // Each run ended as it would alone; every spool report has its row and every row its
    // report; no temporary is left.
    void compruebaComoSolas(const std::vector<Corrida>& runs, int first)
    {
        int n = first;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const Corrida& r = runs[i];
            SCOPED_TRACE(r.program + " " + r.argument);
            if (r.program == "0747REP") {
                EXPECT_EQ(r.status, 0) << r.output;
                EXPECT_EQ(r.output, "");
                const fs::path entrega = sysPath_ / "tmp" / (baseRep(n) + ".TXT");
                EXPECT_TRUE(fs::exists(entrega));
                if (fs::exists(entrega))
                    EXPECT_NE(fileText(entrega).find("NC " + std::to_string(10000000 + n)), std::string::npos);
            } else {
                const bool inconsistente = n % 2;
                const fs::path reporte = sysPath_ / "tmp" / (baseCnsinf(n) + ".ERR");
                const fs::path marca = sysPath_ / "tmp" / (baseCnsinf(n) + ".TXT");
                EXPECT_EQ(r.status, inconsistente ? 1 : 0) << r.output;
                EXPECT_EQ(fs::exists(reporte), inconsistente);
                if (inconsistente) {
                    EXPECT_NE(fileText(reporte).find("casilla 356"), std::string::npos);
                    EXPECT_EQ(fileText(marca), "0747 ERROR\r\n");
                } else {
                    EXPECT_FALSE(fs::exists(marca));
                }
                ++n;
            }
        }
    }

    void compruebaSpool(long reportes)
    {
        Database db = carpeta_.open();
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM SPOOL"), reportes);
        std::set<std::string> filas;
        Statement s = db.prepare("SELECT Archivo FROM SPOOL");
        while (s.step()) filas.insert(s.text(0));
        std::set<std::string> numerados;
        for (const auto& e : fs::directory_iterator(sysPath_ / "RPT")) {
            const std::string nombre = e.path().filename().string();
            if (nombre.size() == 12 && nombre.ends_with(".PRN") && nombre.find_first_not_of("0123456789") == 8)
                numerados.insert(nombre);
        }
        EXPECT_EQ(numerados, filas);
        for (const auto& e : fs::recursive_directory_iterator(carpeta_.root()))
            EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    }

    // The writers run at once, kVueltas hand-overs each.
    void correALaVez(const std::vector<const Writer*>& writers)
    {
        std::vector<std::vector<Corrida>> runs(writers.size());
        std::vector<std::thread> hilos;
        for (std::size_t i = 0; i < writers.size(); ++i)
            hilos.emplace_back([&, i] { runs[i] = vueltas(*writers[i], static_cast<int>(i) * kVueltas, kVueltas); });
        for (std::thread& hilo : hilos) hilo.join();
        for (std::size_t i = 0; i < writers.size(); ++i) {
            SCOPED_TRACE(writers[i]->name);
            compruebaComoSolas(runs[i], static_cast<int>(i) * kVueltas);
        }
        compruebaSpool(static_cast<long>(writers.size()) * kVueltas);
    }

    // The integrator's folder the programs are given: the sample's, or `carpeta` (with the
    // sample's tmp/, every user's to write), as QV000.INI's SysPath.
    void usaCarpeta(const fs::path& carpeta)
    {
        fs::create_directories(carpeta / "RPT");
        fs::copy(carpeta_.sysPath() / "tmp", carpeta / "tmp", fs::copy_options::recursive);
        openToEveryone(carpeta);
        carpeta_.setOption("SysPath", carpeta.string() + "/");
        sysPath_ = carpeta;
    }

    static constexpr int kVueltas = 12;
    mode_t umask_ = 0;
    SampleIntegratorFolder carpeta_;
    fs::path sysPath_ = carpeta_.sysPath();
    TempDir bin_;
};

// The state letter of process `pid` ('T' stopped), or 0 when it is gone.
char estado(pid_t pid)
{
    try {
        const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t at = stat.rfind(')');
        return at != std::string::npos && at + 2 < stat.size() ? stat[at + 2] : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

const std::vector<std::string> kOtroEspacio = {onPath("unshare").string(), "-pf", "--mount-proc"};

TEST_F(SharedFolderProgramsTest, TwoPidNamespacesAtOnce)
{
    std::string why;
    if (!usable(kOtroEspacio, {onPath("true").string()}, why))
        GTEST_SKIP() << "no second PID namespace (unshare -pf --mount-proc): " << why;
    // Two writers on each side (each with its own single-copy lock, as two sessions).
    const Writer anfitrion[] = {{"host namespace, 1", {}, {}}, {"host namespace, 2", {}, {}}};
    const Writer contenedor[] = {{"own PID namespace, 1", kOtroEspacio, {}}, {"own PID namespace, 2", kOtroEspacio, {}}};
    correALaVez({&anfitrion[0], &contenedor[0], &anfitrion[1], &contenedor[1]});
}

// A user who sees only their own processes: a /proc of their own mounted hidepid=2.
std::vector<std::string> otroUsuario()
{
    return {onPath("unshare").string(), "-m", "--", onPath("sh").string(), "-c",
            "mount -t proc -o hidepid=2 proc /proc && exec " + onPath("setpriv").string()
                + " --reuid=65534 --regid=65534 --clear-groups \"$0\" \"$@\""};
}

TEST_F(SharedFolderProgramsTest, TwoUsersOneWithHiddenProcessesAtOnce)
{
    std::string why;
    if (!otroUsuarioUsable(why)) GTEST_SKIP() << "no second user with hidepid=2 (unshare -m, mount, setpriv): " << why;
    const Writer dueno[] = {{"the folder's owner, 1", {}, {}}, {"the folder's owner, 2", {}, {}}};
    const Writer otro[] = {{"another user, hidepid=2, 1", otroUsuario(), {}},
                           {"another user, hidepid=2, 2", otroUsuario(), {}}};
    for (const Writer& w : otro) fs::permissions(w.runtime.path(), fs::perms::all);
    correALaVez({&dueno[0], &otro[0], &dueno[1], &otro[1]});
}

// A folder on a file system with neither hard links nor a rename that does not replace (a
// FUSE mount: exFAT or FAT, a desktop's mount of a Windows share), written by another user:
// 0747REP puts its spool report in place with its row and hands its summary over, and
// 0747CNSINF hands its answer over, twice each (the second time over the first's files), as
// anywhere else.
class FolderWithoutHardLinks : public SharedFolderProgramsTest {
protected:
    // `under` the command another user's programs run under, before setpriv.
    void correComoOtro(const std::vector<std::string>& under)
    {
        const std::vector<std::string> comoOtro
            = {onPath("setpriv").string(), "--reuid=65534", "--regid=65534", "--clear-groups"};
        std::string why;
        if (!usable(comoOtro, {onPath("true").string()}, why)) GTEST_SKIP() << "no second user (setpriv): " << why;
        fs::permissions(carpeta_.root().parent_path(), fs::perms::others_exec, fs::perm_options::add);
        Writer otro{"another user", under, {}};
        otro.prefix.insert(otro.prefix.end(), comoOtro.begin(), comoOtro.end());
        fs::permissions(otro.runtime.path(), fs::perms::all);
        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez == 0 ? "first hand-overs" : "the same again, over them");
            compruebaComoSolas(vueltas(otro, 0, 2), 0);
            compruebaSpool(2 * (vez + 1));
        }
    }
};

// Everywhere: link() answers EPERM and renameat2(RENAME_NOREPLACE) EINVAL to the programs
// (a seccomp filter), whatever file system the folder is on.
TEST_F(FolderWithoutHardLinks, AsTheSystemCallsAnswerOnAFuseMount)
{
    ASSERT_TRUE(fs::exists(withoutLinksProgram())) << withoutLinksProgram();
    correComoOtro({withoutLinksProgram().string()});
}

// A real one where the machine can mount it.
TEST_F(FolderWithoutHardLinks, ExfatThroughFuse)
{
    const ExfatThroughFuse exfat(carpeta_.root() / "exfat.img", carpeta_.root() / "exfat");
    if (!exfat.unusable().empty()) GTEST_SKIP() << "no exFAT through FUSE here: " << exfat.unusable();
    usaCarpeta(exfat.path() / "zel");
    correComoOtro({});
}

// 0747REP stopped while it writes its spool report (its temporary open): in its own PID
// namespace while the host's programs run, or as the folder's owner while the other user
// (hidepid=2) runs them; they write their own spool reports meanwhile. The stopped
// writer's temporary stays, and once continued it ends as it would alone.
TEST_F(SharedFolderProgramsTest, AWriterStoppedMidWriteKeepsItsTemporary)
{
    std::string why;
    if (!usable(kOtroEspacio, {onPath("true").string()}, why))
        GTEST_SKIP() << "no second PID namespace (unshare -pf --mount-proc): " << why;
    if (!otroUsuarioUsable(why)) GTEST_SKIP() << "no second user with hidepid=2 (unshare -m, mount, setpriv): " << why;
    struct Caso {
        const char* nombre;
        bool espacioPropio; // the stopped writer in a PID namespace of its own
        std::vector<std::string> otros;
    };
    const Caso casos[] = {{"stopped in its own PID namespace, the host's programs run", true, {}},
                          {"the owner's stopped, the other user's (hidepid=2) run", false, otroUsuario()}};
    int caso = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const int primero = 3 * caso++;
        const int suyo = 90 + caso; // the stopped writer's hand-over
        Writer otros{c.nombre, c.otros, {}};
        fs::permissions(otros.runtime.path(), fs::perms::all);
        TempDir runtime;
        const fs::path rpt = carpeta_.sysPath() / "RPT";
        TracedRun detenido(bin_ / "0747REP", {lineaRep(suyo)},
                           {{"DISPLAY", std::nullopt},
                            {"WAYLAND_DISPLAY", std::nullopt},
                            {"WINDIR", carpeta_.windowsDir().string()},
                            {"XDG_RUNTIME_DIR", runtime.path().string()}},
                           carpeta_.sysPath(), runtime / "output.txt", c.espacioPropio, [](const TracedRun::Call& call) {
                               return call.writesInto("/.ZRB002.PRN.") ? TracedRun::Action::Stop
                                                                       : TracedRun::Action::Go;
                           });
        ASSERT_TRUE(detenido.acted(30s)) << detenido.output() << " status " << detenido.wait(30s).value_or(-1);
        const pid_t pid = detenido.programPid(1s);
        const auto hasta = std::chrono::steady_clock::now() + 30s;
        while (estado(pid) != 'T') ASSERT_LT(std::chrono::steady_clock::now(), hasta) << "not stopped";

        std::vector<std::string> temporales;
        for (const auto& e : fs::directory_iterator(rpt))
            if (e.path().filename().string().starts_with(".ZRB002.PRN.")) temporales.push_back(e.path().filename());
        ASSERT_EQ(temporales.size(), 1u);
        const std::string escrito = fileText(rpt / temporales.front());

        compruebaComoSolas(vueltas(otros, primero, 3), primero);
        EXPECT_TRUE(fs::exists(rpt / temporales.front()));
        if (fs::exists(rpt / temporales.front())) EXPECT_EQ(fileText(rpt / temporales.front()), escrito);

        ::kill(pid, SIGCONT);
        EXPECT_EQ(detenido.wait(60s), 0) << detenido.output();
        EXPECT_EQ(detenido.output(), "");
        EXPECT_TRUE(fs::exists(carpeta_.sysPath() / "tmp" / (baseRep(suyo) + ".TXT")));
        compruebaSpool(4 * caso);
    }
}

// The tests' users of one group, each an accountant with a login of their own.
constexpr gid_t kGrupo = 64000;
constexpr uid_t kA = 64001;
// D, an accountant outside the group, and E, another user of the machine, of neither group.
constexpr gid_t kOtroGrupo = 64010;
const std::vector<TestUser> kUsuarios = {{"A", kA, {kGrupo}},
                                         {"B", 64002, {kGrupo}},
                                         {"C", 64003, {kGrupo}},
                                         {"D", 64004, {kOtroGrupo}},
                                         {"E", 64005, {64020}}};

// A run as `uid` of `grupo` (setpriv: setgroups, setgid, setuid).
std::vector<std::string> comoUsuario(uid_t uid, gid_t grupo = kGrupo)
{
    return {onPath("setpriv").string(), "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(grupo),
            "--groups=" + std::to_string(grupo)};
}

void SharedFolderProgramsTest::anfitrionDeProtectedRegular(bool& listo)
{
    if (const std::string why = ProtectedRegular::unavailable(); !why.empty()) {
        if (ProtectedRegular::required()) FAIL() << why;
        GTEST_SKIP() << why;
    }
    std::string why;
    if (!usable(comoUsuario(64002), {onPath("true").string()}, why))
        GTEST_SKIP() << "no process as user 64002 of group 64000 (setpriv): " << why;
    listo = true;
}

// A hard-link backup of `carpeta` as a nightly job takes it (cp -al) at `respaldo`.
void respalda(const fs::path& carpeta, const fs::path& respaldo)
{
    ASSERT_EQ(std::system(("cp -al '" + carpeta.string() + "' '" + respaldo.string() + "'").c_str()), 0);
}

// `texto` is `antes` followed by `veces` runs' lines, each run's the same.
::testing::AssertionResult antesYCorridas(const std::string& texto, const std::string& antes, std::size_t veces)
{
    if (!texto.starts_with(antes)) return ::testing::AssertionFailure() << "it does not begin as before: " << texto;
    const std::string suyas = texto.substr(antes.size());
    const std::size_t una = suyas.size() / veces;
    for (std::size_t i = 1; i < veces; ++i)
        if (suyas.empty() || suyas.substr(i * una, una) != suyas.substr(0, una))
            return ::testing::AssertionFailure() << "not " << veces << " runs' lines after what it held: " << texto;
    return ::testing::AssertionSuccess();
}

// The sticky folders the tests give the integrator's folder, each holding A's trace that B
// may write.
struct CarpetaPegajosa {
    const char* que;
    mode_t modo;
    mode_t modoTraza;
};
constexpr CarpetaPegajosa kCarpetasPegajosas[] = {
    {"a world-writable sticky folder (1777), A's trace 0666", 01777, 0666},
    {"a group folder (3775: setgid, sticky), A's trace 0664", 03775, 0664}};

// A host with fs.protected_regular at 0, 1 and 2: in an integrator folder that is
// world-writable and sticky (1777), or group-writable and sticky (3775), holding
// another user's Trace.txt that all may write, two other users' 0747REP runs each
// write every trace line, and the trace keeps its owner, group and mode. (Such a host
// refuses to open another user's file in such a folder with O_CREAT, whatever the
// file allows.)
TEST_F(SharedFolderProgramsTest, ProtectedRegularLosesNoUsersTraceLine)
{
    bool listo = false;
    anfitrionDeProtectedRegular(listo);
    if (!listo) return;
    const fs::path sysPath = carpeta_.sysPath();
    const fs::path traza = sysPath / "Trace.txt";
    const std::string deA = "SELECT 1 -- A\r\n";
    Writer b{"B", comoUsuario(64002), {}};
    Writer c{"C", comoUsuario(64003), {}};
    for (const Writer* w : {&b, &c}) fs::permissions(w->runtime.path(), fs::perms::all);
    int n = 0;
    for (const int nivel : {0, 1, 2}) {
        for (const CarpetaPegajosa& carpeta : kCarpetasPegajosas) {
            SCOPED_TRACE("fs.protected_regular = " + std::to_string(nivel) + ", " + carpeta.que);
            ASSERT_EQ(::chown(sysPath.c_str(), 0, kGrupo), 0);
            ASSERT_EQ(::chmod(sysPath.c_str(), carpeta.modo), 0);
            fs::remove(traza);
            std::ofstream(traza, std::ios::binary) << deA;
            ASSERT_EQ(::chown(traza.c_str(), kA, kGrupo), 0);
            ASSERT_EQ(::chmod(traza.c_str(), carpeta.modoTraza), 0);

            std::vector<Corrida> runs;
            {
                ProtectedRegular setting(nivel);
                for (const Writer* w : {&b, &c}) {
                    runs.push_back(corre(*w, "0747REP", lineaRep(n), n));
                    ++n;
                }
                setting.restore();
            }
            for (const Corrida& r : runs) {
                EXPECT_EQ(r.status, 0) << r.output;
                EXPECT_EQ(r.output, "");
            }
            // A's line, then each run's: the same lines twice.
            const std::string texto = fileText(traza);
            ASSERT_TRUE(texto.starts_with(deA)) << texto;
            const std::string suyas = texto.substr(deA.size());
            EXPECT_FALSE(suyas.empty());
            EXPECT_EQ(suyas.substr(0, suyas.size() / 2), suyas.substr(suyas.size() / 2)) << texto;
            struct stat st {};
            ASSERT_EQ(::lstat(traza.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kA);
            EXPECT_EQ(st.st_gid, kGrupo);
            EXPECT_EQ(st.st_mode & 07777, carpeta.modoTraza);
        }
    }
}

// The trace A writes, shared with D (outside the group) by an ACL entry (0664, user:D:rw),
// in a setgid folder all may write (2777), and a backup of the folder (cp -al): B's run gives
// the trace a file of its own (written into, the backup's name would change too). Every user
// keeps exactly the access they had to the trace, as a process of each answers it (A, who
// held it through the owner bits, and D too); D's run and then A's append every line of
// their trace, with no message, after B's; the backup keeps what it held.
TEST_F(SharedFolderProgramsTest, ATraceGivenAFileOfItsOwnAfterABackupKeepsEveryUsersAccess)
{
    std::string why;
    if (!usable(comoUsuario(64004, kOtroGrupo), {onPath("true").string()}, why))
        GTEST_SKIP() << "no process as user 64004 of group 64010 (setpriv): " << why;
    const fs::path sysPath = carpeta_.sysPath();
    const fs::path traza = sysPath / "Trace.txt";
    ASSERT_EQ(::chown(sysPath.c_str(), 0, kGrupo), 0);
    ASSERT_EQ(::chmod(sysPath.c_str(), 02777), 0);
    const std::string deA = "SELECT 1 -- A\r\n";
    std::ofstream(traza, std::ios::binary) << deA;
    ASSERT_EQ(::chown(traza.c_str(), kA, kGrupo), 0);
    ASSERT_EQ(::chmod(traza.c_str(), 0664), 0);
    if (std::system(("setfacl -m u:64004:rw '" + traza.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no access ACL here (setfacl missing, or a file system without ACLs)";
    const std::string acceso = accessOfUsers(traza, kUsuarios);
    const TempDir respaldos;
    respalda(sysPath, respaldos / "zel");

    Writer b{"B", comoUsuario(64002), {}};
    Writer d{"D", comoUsuario(64004, kOtroGrupo), {}};
    Writer a{"A", comoUsuario(kA), {}};
    int n = 0;
    for (const Writer* w : {&b, &d, &a}) {
        SCOPED_TRACE("run of " + w->name);
        fs::permissions(w->runtime.path(), fs::perms::all);
        const Corrida r = corre(*w, "0747REP", lineaRep(n), n);
        ++n;
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(accessOfUsers(traza, kUsuarios), acceso);
    }
    EXPECT_TRUE(antesYCorridas(fileText(traza), deA, 3));
    EXPECT_EQ(fileText(respaldos / "zel" / "Trace.txt"), deA);
}

// A host with fs.protected_regular at 0, 1 and 2, a sticky folder (1777, or 3775: setgid,
// sticky) holding A's trace that B may write, and a backup of the folder (cp -al): B's run
// may neither write into the trace (the backup's name would change too) nor give it a file
// of its own (in a sticky folder only A, or the folder's owner, may rename over it). It
// passes its trace over, hands its summary over, and its message names the trace's other
// name, the sticky folder, and A, whose run writes it again. A's run does, with no message;
// B's run after it appends its lines too; the backup keeps what it held.
TEST_F(SharedFolderProgramsTest, ProtectedRegularAndABackupInAStickyFolderPassTheTraceOverSayingWhoWritesItAgain)
{
    bool listo = false;
    anfitrionDeProtectedRegular(listo);
    if (!listo) return;
    const fs::path sysPath = carpeta_.sysPath();
    const fs::path traza = sysPath / "Trace.txt";
    const std::string deA = "SELECT 1 -- A\r\n";
    Writer a{"A", comoUsuario(kA), {}};
    Writer b{"B", comoUsuario(64002), {}};
    for (const Writer* w : {&a, &b}) fs::permissions(w->runtime.path(), fs::perms::all);
    const TempDir respaldos;
    int n = 0;
    for (const int nivel : {0, 1, 2}) {
        for (const CarpetaPegajosa& carpeta : kCarpetasPegajosas) {
            SCOPED_TRACE("fs.protected_regular = " + std::to_string(nivel) + ", " + carpeta.que);
            ASSERT_EQ(::chown(sysPath.c_str(), 0, kGrupo), 0);
            ASSERT_EQ(::chmod(sysPath.c_str(), carpeta.modo), 0);
            fs::remove(traza);
            std::ofstream(traza, std::ios::binary) << deA;
            ASSERT_EQ(::chown(traza.c_str(), kA, kGrupo), 0);
            ASSERT_EQ(::chmod(traza.c_str(), carpeta.modoTraza), 0);
            const fs::path respaldo = respaldos / ("zel-" + std::to_string(n));
            respalda(sysPath, respaldo);

            std::vector<Corrida> runs;
            {
                ProtectedRegular setting(nivel);
                for (const Writer* w : {&b, &a, &b}) {
                    runs.push_back(corre(*w, "0747REP", lineaRep(n), n));
                    ++n;
                }
                setting.restore();
            }
            const Corrida& primera = runs[0];
            EXPECT_EQ(primera.status, 0) << primera.output;
            for (const std::string& parte :
                 {"cannot write " + traza.string() + ": it has another name (a hard link",
                  "in the sticky folder " + sysPath.string(), std::string("a run of its owner, uid 64001"),
                  std::string("writes it again, as does any run once the other name is removed"),
                  std::string("not written: \"")})
                EXPECT_NE(primera.output.find(parte), std::string::npos) << parte << "\nin: " << primera.output;
            for (std::size_t i = 1; i < runs.size(); ++i) {
                EXPECT_EQ(runs[i].status, 0) << runs[i].output;
                EXPECT_EQ(runs[i].output, "");
            }
            EXPECT_TRUE(antesYCorridas(fileText(traza), deA, 2));
            struct stat st {};
            ASSERT_EQ(::lstat(traza.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kA);
            EXPECT_EQ(fileText(respaldo / "Trace.txt"), deA);
        }
    }
}

} // namespace
