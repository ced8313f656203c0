// The import's two logs in a folder that several accountants share, each with a login of
// their own in one group: a run of one user over logs that others own or share (a sticky
// folder, a group folder, a folder that takes no new file from the user, an access ACL,
// another group), a kill at each step of writing the logs, two desks at once and a
// reader's lock. Each run is a process of its own, run as its user, with a connection of
// its own to the shared database; what is checked is what the files hold and give each
// user, and how the run ended.

#include "CorridaContada.h"
#include "FileText.h"
#include "ImportFixture.h"
#include "ImportacionFixture.h"
#include "ImportacionAnexo.h"
#include "LlamadasVigiladas.h"
#include "LockHolder.h"
#include "ProgramState.h"
#include "ProtectedRegular.h"
#include "RegistroAnexo.h"
#include "SampleDatabase.h"
#include "ScriptedMessageService.h"
#include "TablaTrabajo.h"
#include "TempDir.h"
#include "TestUser.h"

#include <grp.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Fin = ResultadoImportacion::Fin;

constexpr gid_t kGrupo = 64000;     // the accountants' group
constexpr gid_t kOtroGrupo = 64010; // another group

// A login of the machine: its user id, its groups (its own first) and its umask.
struct Usuario {
    const char* nombre;
    uid_t uid;
    std::vector<gid_t> grupos;
    mode_t umask = 022;
};
const Usuario kA{"A", 64001, {kGrupo}};
const Usuario kB{"B", 64002, {kGrupo}};
const Usuario kC{"C", 64003, {kGrupo}};
// B, also a member of another group.
const Usuario kBConOtroGrupo{"B", 64002, {kGrupo, kOtroGrupo}};
// D, an accountant outside the group; E, another user of the machine, of neither group.
const Usuario kD{"D", 64004, {kOtroGrupo}};
const Usuario kE{"E", 64005, {64020}};

// This process becomes `u` (in a child; system calls only): false when the machine refuses.
bool seVuelve(const Usuario& u)
{
    if (::setgroups(u.grupos.size(), u.grupos.data()) != 0 || ::setgid(u.grupos.front()) != 0 || ::setuid(u.uid) != 0)
        return false;
    ::umask(u.umask);
    return true;
}

// What a file gives each user: owner, group, permission bits and access ACL (its bytes as
// the file system keeps them; "" for none).
struct Permisos {
    Permisos(uid_t u, gid_t g, mode_t m, std::string a = {}) : uid(u), gid(g), modo(m), acl(std::move(a)) {}
    uid_t uid;
    gid_t gid;
    mode_t modo;
    std::string acl;
    bool operator==(const Permisos&) const = default;
};

Permisos permisosDe(const fs::path& archivo)
{
    struct stat st {};
    if (::lstat(archivo.c_str(), &st) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1), 0, "(missing)"};
    Permisos p(st.st_uid, st.st_gid, st.st_mode & 07777);
    char bytes[1024];
    const ssize_t n = ::lgetxattr(archivo.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
    if (n > 0) p.acl.assign(bytes, static_cast<std::size_t>(n));
    return p;
}

// An access ACL's entries as getfacl names them.
std::string aclLegible(const std::string& acl)
{
    std::string texto;
    const auto numero = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(acl[at + static_cast<std::size_t>(i)]);
        return v;
    };
    for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
        const std::uint32_t tag = numero(at, 2), perm = numero(at + 2, 2), id = numero(at + 4, 4);
        const char* nombre = tag == 0x01 ? "user:" : tag == 0x02 ? "user:" : tag == 0x04 ? "group:" : tag == 0x08 ? "group:"
                           : tag == 0x10 ? "mask:" : "other:";
        texto += std::string(texto.empty() ? "" : ",") + nombre + (tag == 0x02 || tag == 0x08 ? std::to_string(id) : "")
                 + ":" + (perm & 4 ? "r" : "-") + (perm & 2 ? "w" : "-") + (perm & 1 ? "x" : "-");
    }
    return texto;
}

void PrintTo(const Permisos& p, std::ostream* os)
{
    char modo[8];
    std::snprintf(modo, sizeof modo, "%04o", static_cast<unsigned>(p.modo));
    *os << p.uid << ":" << p.gid << " " << modo << " acl[" << aclLegible(p.acl) << "]";
}

// An access ACL as setfacl writes it: the owner's permissions, each named user's, the
// group's, the mask (what all those give together) and the others' (4 read, 2 write).
std::string aclCon(std::uint16_t dueno, const std::vector<std::pair<uid_t, std::uint16_t>>& usuarios,
                   std::uint16_t grupo, std::uint16_t otros)
{
    std::string acl;
    const auto pon = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) acl += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    const auto entrada = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        pon(tag, 2);
        pon(perm, 2);
        pon(id, 4);
    };
    pon(2, 4); // the format's version
    entrada(0x01, dueno, 0xFFFFFFFF);
    std::uint16_t mascara = grupo;
    for (const auto& [u, perm] : usuarios) {
        entrada(0x02, perm, u);
        mascara |= perm;
    }
    entrada(0x04, grupo, 0xFFFFFFFF);
    entrada(0x10, mascara, 0xFFFFFFFF);
    entrada(0x20, otros, 0xFFFFFFFF);
    return acl;
}

// The access ACL "user:<uid>:rw-" for each of `usuarios`, the owner rw-, group and others
// r--, mask rw-, as setfacl writes it.
std::string aclConEscritores(const std::vector<uid_t>& usuarios)
{
    std::vector<std::pair<uid_t, std::uint16_t>> escritores;
    for (const uid_t u : usuarios) escritores.emplace_back(u, 6);
    return aclCon(6, escritores, 4, 4);
}

// What each user of the machine (A, B and C of the group, D outside it, E of neither group)
// may do with `archivo`, as the kernel answers a process of theirs: "A rw- B r-- ...".
std::string accesos(const fs::path& archivo)
{
    std::vector<TestUser> usuarios;
    for (const Usuario* u : {&kA, &kB, &kC, &kD, &kE}) usuarios.push_back({u->nombre, u->uid, u->grupos});
    return accessOfUsers(archivo, usuarios);
}

// Two texts equal byte for byte; where not, their sizes and the first difference.
::testing::AssertionResult mismoTexto(const std::string& hay, const std::string& debe)
{
    if (hay == debe) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < hay.size() && i < debe.size() && hay[i] == debe[i]) ++i;
    const auto trozo = [i](const std::string& t) { return "\"" + t.substr(i, 40) + "\""; };
    return ::testing::AssertionFailure() << hay.size() << " bytes where " << debe.size() << " were due; from byte " << i
                                         << ": " << trozo(hay) << " where " << trozo(debe) << " was due";
}

// A run's annex file and what the run must leave: `buenas` rows saved and `malas` lines
// refused, the two alternating from a saved one on. Each refused line is "Ñ<marca><n>|"
// (no person's type), lengthened by `relleno` bytes: distinct for each `marca`, with a
// letter that Windows-1252 and UTF-8 write differently. The two logs of that run, as the
// system writes them: the plain log each refused line as read, the error log its number in
// 10 columns, 14 blanks and the message; Windows-1252, CR LF.
struct Anexo {
    fs::path carpeta;
    long buenas = 0;
    long malas = 0;
    std::vector<std::string> documentos; // of the rows saved, in order
    std::string plano;
    std::string errores;
    std::vector<std::string> lineas; // the file's lines, as bytes
};

Anexo anexo(const fs::path& raiz, const std::string& marca, long buenas, long malas, std::size_t relleno = 0)
{
    Anexo a;
    a.carpeta = raiz / ("anexo-" + marca);
    a.buenas = buenas;
    a.malas = malas;
    for (long k = 0; k < std::max(buenas, malas); ++k) {
        if (k < buenas) {
            char documento[24];
            std::snprintf(documento, sizeof documento, "%08ld", 41000000L + k);
            a.documentos.push_back(documento);
            a.lineas.push_back("1|1|1|" + std::string(documento) + "|1|PEREZ||JUAN||1|10|");
        }
        if (k < malas) {
            a.lineas.push_back("\xD1" + marca + std::to_string(k + 1) + std::string(relleno, 'p') + "|");
            a.plano += a.lineas.back() + "\r\n";
            char numero[24];
            std::snprintf(numero, sizeof numero, "%10zu", a.lineas.size());
            a.errores += numero + std::string(14, ' ') + "El tipo de persona no es v\xE1lido\r\n";
        }
    }
    std::error_code e;
    fs::create_directories(a.carpeta, e);
    std::string texto;
    for (const std::string& l : a.lineas) texto += l + "\r\n";
    std::ofstream(a.carpeta / ("07472008" + std::string(kRucDeclarante) + registroAnexo(1)->extension), std::ios::binary)
        << texto;
    ::chmod(a.carpeta.c_str(), 0755);
    return a;
}

// How a run ended, as its process told it.
struct Resultado : Corrida {
    std::string error; // what kept the process from telling it
};

// The integrator's folder where the logs go (`carpeta`, its permissions given by each test),
// the shared database beside it in a folder of its own, both usable by the three users of
// one group (A, B and C), and a folder for each run's annex file.
class CarpetaCompartida : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string porQue = usuariosNoDisponibles(); !porQue.empty()) GTEST_SKIP() << porQue;
        ASSERT_EQ(::chmod(raiz.path().c_str(), 0755), 0);
        Database db = sample.open();
        instalaFilasModulo(db);
        // The database and its folder (for SQLite's journal) writable by the group.
        for (const auto& [ruta, modo] : {std::pair{sample.folder(), 02775}, std::pair{sample.path(), 0664}}) {
            ASSERT_EQ(::chown(ruta.c_str(), 0, kGrupo), 0);
            ASSERT_EQ(::chmod(ruta.c_str(), static_cast<mode_t>(modo)), 0);
        }
        fs::create_directories(carpeta);
    }

    // Why processes cannot be run as the test's users here; "" when they can.
    static std::string usuariosNoDisponibles()
    {
        const pid_t hijo = ::fork();
        if (hijo < 0) return "fork refused";
        if (hijo == 0) ::_exit(seVuelve(kBConOtroGrupo) ? 0 : 1);
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        return WIFEXITED(estado) && WEXITSTATUS(estado) == 0
                   ? std::string()
                   : "the machine refuses to run a process as user 64002 in groups 64000 and 64010 (setgroups, setgid, "
                     "setuid)";
    }

    fs::path logPlano() const { return carpeta / ("RPT" + std::string(kRucDeclarante) + ".Log"); }
    fs::path logErrores() const { return carpeta / ("RPT" + std::string(kRucDeclarante) + ".Err"); }

    // The logs' folder given `modo`, owner and group.
    void carpetaCon(mode_t modo, uid_t dueno = 0, gid_t grupo = kGrupo) const
    {
        ASSERT_EQ(::chown(carpeta.c_str(), dueno, grupo), 0);
        ASSERT_EQ(::chmod(carpeta.c_str(), modo), 0);
    }

    // Both logs hold `antes`'s lines, as an earlier run left them, each file with its owner,
    // group, permission bits and ACL.
    void logsCon(const Anexo& antes, const Permisos& plano, const Permisos& errores) const
    {
        for (const auto& [log, texto, p] :
             {std::tuple{logPlano(), antes.plano, plano}, std::tuple{logErrores(), antes.errores, errores}}) {
            fs::remove(log);
            std::ofstream(log, std::ios::binary) << texto;
            ASSERT_EQ(::chown(log.c_str(), p.uid, p.gid), 0);
            ASSERT_EQ(::chmod(log.c_str(), p.modo), 0);
            if (!p.acl.empty()) {
                ASSERT_EQ(::lsetxattr(log.c_str(), "system.posix_acl_access", p.acl.data(), p.acl.size(), 0), 0)
                    << std::strerror(errno);
            }
        }
    }

    // The logs' folder emptied.
    void vaciaCarpeta() const
    {
        for (const auto& entrada : fs::directory_iterator(carpeta)) fs::remove_all(entrada.path());
    }

    // Why no access ACL can be given a file in the logs' folder here; "" when one can.
    std::string sinAcl() const
    {
        const fs::path prueba = carpeta / "prueba-acl";
        std::ofstream(prueba) << "x";
        const std::string acl = aclConEscritores({kB.uid});
        const bool admite = ::lsetxattr(prueba.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
        const int error = errno;
        fs::remove(prueba);
        return admite ? std::string() : std::strerror(error);
    }

    // A desk with the declarant's declaration of 2008 open, in the process of its user.
    ProgramState escritorio() const
    {
        ProgramState s = estadoDelDeclarante(sample, carpeta);
        CreaTablas(s.db());
        return s;
    }

    // In a child: runs `a`'s import as `u` and answers 0 when it ended complete with all its
    // rows and refused lines and no message, 1 when not, 2 when the user was refused.
    int importaComo(const Usuario& u, const Anexo& a) const
    {
        if (!seVuelve(u)) return 2;
        ProgramState propio = escritorio();
        ScriptedMessageService suyos;
        suyos.expect(std::nullopt);
        ImportacionAnexo run(propio, suyos, *registroAnexo(1));
        const ResultadoImportacion r = run.ejecuta(a.carpeta);
        return r.fin == Fin::Completa && r.transferidos == a.buenas && r.rechazados == a.malas && suyos.shown().empty()
                   ? 0
                   : 1;
    }

    // Runs `a`'s import as `u`, in a process of its own: how it ended.
    Resultado corre(const Usuario& u, const Anexo& a) const
    {
        Resultado c;
        int tubo[2];
        if (::pipe(tubo) != 0) {
            c.error = "pipe";
            return c;
        }
        const pid_t hijo = ::fork();
        if (hijo == 0) {
            ::close(tubo[0]);
            if (!seVuelve(u)) ::_exit(2);
            ProgramState propio = escritorio();
            ScriptedMessageService suyos;
            suyos.expect(std::nullopt);
            ImportacionAnexo run(propio, suyos, *registroAnexo(1));
            const std::string dicho = cuentaCorrida(run.ejecuta(a.carpeta), propio.db(), suyos);
            const bool escrito = ::write(tubo[1], dicho.data(), dicho.size()) == static_cast<ssize_t>(dicho.size());
            ::_exit(escrito ? 0 : 3);
        }
        ::close(tubo[1]);
        const std::string leido = leeHastaElFin(tubo[0]);
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || std::count(leido.begin(), leido.end(), '\n') < 2) {
            c.error = "the run's process ended with status " + std::to_string(estado) + " without telling its end";
            return c;
        }
        static_cast<Corrida&>(c) = leeCorrida(leido);
        return c;
    }

    // `r` is `a`'s run ended complete as if alone: all its rows, every refused line counted,
    // no message.
    static void completa(const Resultado& r, const Anexo& a)
    {
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.fin, Fin::Completa);
        EXPECT_EQ(r.transferidos, a.buenas);
        EXPECT_EQ(r.rechazados, a.malas);
        EXPECT_EQ(r.filas, a.documentos);
        EXPECT_TRUE(r.mensajes.empty()) << r.mensajes.front();
    }

    // Both logs hold `a`'s run's lines, byte for byte.
    void logsDe(const Anexo& a) const
    {
        EXPECT_TRUE(mismoTexto(fileText(logPlano()), a.plano)) << "in " << logPlano();
        EXPECT_TRUE(mismoTexto(fileText(logErrores()), a.errores)) << "in " << logErrores();
    }

    // Whether the two logs are `a`'s run's pair, both whole.
    bool sonDe(const Anexo& a) const
    {
        return fs::exists(logPlano()) && fs::exists(logErrores()) && fileText(logPlano()) == a.plano
               && fileText(logErrores()) == a.errores;
    }

    // The files of the logs' folder, other than the logs, that hold anything: a run that
    // ended leaves no copy of lines behind.
    std::vector<std::string> restos() const
    {
        std::vector<std::string> r;
        for (const auto& entrada : fs::directory_iterator(carpeta)) {
            const fs::path p = entrada.path();
            if (p != logPlano() && p != logErrores() && (!entrada.is_regular_file() || entrada.file_size() > 0))
                r.push_back(p.filename().string());
        }
        return r;
    }

    TempDir raiz;
    SampleDatabase sample{raiz / "db"};
    fs::path carpeta = raiz / "zel";
};

std::string juntos(const std::vector<std::string>& nombres)
{
    std::string t;
    for (const auto& n : nombres) t += n + " ";
    return t;
}

// A run of B over logs that other users own, or share with others, in the folders a group
// of accountants shares: each run ends complete with all its rows, both logs hold its own
// refused lines, no message comes, and each log keeps its owner, group, mode and ACL.
TEST_F(CarpetaCompartida, ARunOverLogsOthersOwnEndsCompleteAndLeavesEachAsItWas)
{
    struct Caso {
        const char* que;
        mode_t modoCarpeta;
        uid_t duenoCarpeta;
        Permisos plano;
        Permisos errores;
        Usuario quien;
    };
    const Caso casos[] = {
        {"a sticky folder (1777), another user's logs (0666)", 01777, 0, {kA.uid, kGrupo, 0666}, {kA.uid, kGrupo, 0666}, kB},
        {"a group folder (3775: setgid, sticky), another user's logs writable by the group (0664)", 03775, 0,
         {kA.uid, kGrupo, 0664}, {kA.uid, kGrupo, 0664}, kB},
        {"a sticky folder, the plain log the run's user's, the error log another user's", 01777, 0,
         {kB.uid, kGrupo, 0666}, {kA.uid, kGrupo, 0666}, kB},
        {"a group folder, the logs of two other users", 03775, 0, {kA.uid, kGrupo, 0664}, {kC.uid, kGrupo, 0664}, kB},
        {"a folder of another user that takes no new file from this one (0755), writable logs (0666)", 0755, kA.uid,
         {kA.uid, kGrupo, 0666}, {kA.uid, kGrupo, 0666}, kB},
        {"a folder of another user that takes no new file from this one (0755), the run's user's logs (0644)", 0755,
         kA.uid, {kB.uid, kGrupo, 0644}, {kB.uid, kGrupo, 0644}, kB},
        {"a folder open to all (0777), logs of another user and another group (0666)", 0777, 0,
         {kA.uid, kOtroGrupo, 0666}, {kA.uid, kOtroGrupo, 0666}, kB},
        {"a group folder (0775), the run's user's logs in another of its groups (0664)", 0775, 0,
         {kB.uid, kOtroGrupo, 0664}, {kB.uid, kOtroGrupo, 0664}, kBConOtroGrupo},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ++n;
        vaciaCarpeta();
        carpetaCon(c.modoCarpeta, c.duenoCarpeta);
        const Anexo antes = anexo(raiz.path(), "p" + std::to_string(n), 0, 2);
        logsCon(antes, c.plano, c.errores);
        const Permisos plano = permisosDe(logPlano());
        const Permisos errores = permisosDe(logErrores());
        const Anexo suya = anexo(raiz.path(), "b" + std::to_string(n), 3, 2);

        completa(corre(c.quien, suya), suya);
        logsDe(suya);
        EXPECT_EQ(permisosDe(logPlano()), plano);
        EXPECT_EQ(permisosDe(logErrores()), errores);
        EXPECT_EQ(restos(), std::vector<std::string>{}) << juntos(restos());
    }
}

// Where neither log can be written (none yet, and a folder that takes no new file from the
// run's user), the run learns it before it saves anything: it stops at its first refused
// line with the row before it saved, and its one message names the folder, not a log.
TEST_F(CarpetaCompartida, AFolderThatTakesNoNewLogStopsTheRunAtItsFirstRefusedLineNamingTheFolder)
{
    carpetaCon(0755, kA.uid);
    const Anexo suya = anexo(raiz.path(), "b", 3, 2);
    const Resultado r = corre(kB, suya);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.fin, Fin::Detenida);
    EXPECT_EQ(r.transferidos, 1);
    EXPECT_EQ(r.filas, std::vector<std::string>{suya.documentos.front()});
    ASSERT_EQ(r.mensajes.size(), 1u);
    // The folder named as itself: its path, not followed by a log's name.
    const std::string& texto = r.mensajes[0];
    bool nombrada = false;
    for (std::size_t at = texto.find(carpeta.string()); at != std::string::npos && !nombrada;
         at = texto.find(carpeta.string(), at + 1))
        nombrada = texto.compare(at + carpeta.string().size(), 4, "/RPT") != 0;
    EXPECT_TRUE(nombrada) << texto;
    EXPECT_FALSE(fs::exists(logPlano()));
    EXPECT_FALSE(fs::exists(logErrores()));
}

// Logs that their owner A shares through an access ACL (0644, user:B:rw, user:C:rw) in a
// group folder that lets every member rename: written by B, then C, then A, each run ends
// complete with its lines in both logs, and the logs keep owner, group, mode and the whole
// ACL after each.
TEST_F(CarpetaCompartida, LogsSharedThroughAnAclKeepItWhoeverOfItsUsersWritesThem)
{
    carpetaCon(02775);
    const Anexo antes = anexo(raiz.path(), "p", 0, 2);
    const Permisos compartidos{kA.uid, kGrupo, 0644, aclConEscritores({kB.uid, kC.uid})};
    {
        std::ofstream(carpeta / "prueba") << "x";
        const bool admite = ::lsetxattr((carpeta / "prueba").c_str(), "system.posix_acl_access", compartidos.acl.data(),
                                        compartidos.acl.size(), 0)
                            == 0;
        const int error = errno;
        fs::remove(carpeta / "prueba");
        if (!admite) GTEST_SKIP() << "no access ACL on this file system: " << std::strerror(error);
    }
    logsCon(antes, compartidos, compartidos);
    const Permisos plano = permisosDe(logPlano());
    const Permisos errores = permisosDe(logErrores());
    ASSERT_EQ(aclLegible(plano.acl), "user::rw-,user:64002:rw-,user:64003:rw-,group::r--,mask::rw-,other::r--");
    for (const Usuario& u : {kB, kC, kA}) {
        SCOPED_TRACE(std::string("run of ") + u.nombre);
        const Anexo suya = anexo(raiz.path(), std::string(1, static_cast<char>(u.nombre[0] + 'a' - 'A')), 3, 2);
        completa(corre(u, suya), suya);
        logsDe(suya);
        EXPECT_EQ(permisosDe(logPlano()), plano);
        EXPECT_EQ(permisosDe(logErrores()), errores);
        EXPECT_EQ(restos(), std::vector<std::string>{}) << juntos(restos());
    }
}

// Whether `archivo` is one of the logs of `carpeta` or one of their hidden files
// (".RPT<RUC>.Log.*", ".RPT<RUC>.Err.*").
bool esDeLosLogs(const fs::path& archivo, const fs::path& carpeta)
{
    const std::string nombre = archivo.filename().string();
    const std::string log = std::string("RPT") + kRucDeclarante;
    return archivo.parent_path() == carpeta
           && (nombre == log + ".Log" || nombre == log + ".Err" || nombre.starts_with("." + log + ".Log.")
               || nombre.starts_with("." + log + ".Err."));
}

// Whether the process `pid` waits for its turn at a shared file: it sleeps between its
// tries, or waits for a lock, in a system call (a run sleeps nowhere else).
bool espera(pid_t pid)
{
    std::ifstream llamada("/proc/" + std::to_string(pid) + "/syscall");
    long numero = -1;
    return llamada >> numero
           && (numero == SYS_clock_nanosleep || numero == SYS_nanosleep || numero == SYS_fcntl || numero == SYS_flock);
}

// Whether `l` writes into a file, or copies into it.
bool escribe(const LlamadasVigiladas::Llamada& l)
{
    return l.numero == SYS_write || l.numero == SYS_pwrite64 || l.numero == SYS_writev || l.numero == SYS_pwritev
           || l.numero == SYS_pwritev2 || l.numero == SYS_copy_file_range || l.numero == SYS_sendfile;
}

// B's run writes the logs of A in a sticky folder (into the files at their names: no other
// way keeps them A's), and is killed at each of its calls that writes, empties, syncs,
// renames or removes a log or one of their hidden files, while the logs hold an earlier
// run's pair. The plain log it writes is over 1 MiB, so that it is written in more than
// one piece. After each kill, C's next run, which refuses no line, ends complete and leaves
// each log whole and the two one run's pair (the earlier run's or B's); C's run that
// refuses lines then leaves its own pair, and A's run that refuses none after it leaves
// that pair as it is. The logs stay A's, with their mode, all along. A power cut keeps only
// what was saved to the disk: B's run saves each change to a log (a write, room reserved, a
// cut) before it changes the other log, before it cuts that log, and before it ends, so
// that no step counts on bytes the disk may not have.
TEST_F(CarpetaCompartida, AKillAtEachStepOfWritingTheLogsInPlaceIsMendedByTheNextRunOfAnotherUser)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    carpetaCon(01777);
    const Anexo antes = anexo(raiz.path(), "p", 0, 2);
    const Anexo deB = anexo(raiz.path(), "b", 1, 3, 400'000);
    ASSERT_GT(deB.plano.size(), std::size_t{1} << 20);
    const Anexo ningunaDeC = anexo(raiz.path(), "c", 2, 0);
    const Anexo deC = anexo(raiz.path(), "d", 1, 2);
    const Anexo ningunaDeA = anexo(raiz.path(), "a", 1, 0);
    const Permisos deA{kA.uid, kGrupo, 0666};
    const auto pon = [&] {
        vaciaCarpeta();
        logsCon(antes, deA, deA);
    };
    const auto esPaso = [&](const LlamadasVigiladas::Llamada& l) { return esDeLosLogs(l.archivo, carpeta); };

    // B's run whole, once: its steps counted.
    pon();
    const Permisos plano = permisosDe(logPlano());
    const Permisos errores = permisosDe(logErrores());
    std::vector<LlamadasVigiladas::Llamada> vistos;
    {
        LlamadasVigiladas run([&] { return importaComo(kB, deB); });
        ASSERT_EQ(run.error(), "");
        while (run.hasta([&](const LlamadasVigiladas::Llamada& l) {
            if (esPaso(l)) vistos.push_back(l);
            return esPaso(l);
        })) {
        }
        ASSERT_TRUE(WIFEXITED(run.estado()) && WEXITSTATUS(run.estado()) == 0)
            << "B's run did not end complete without a message: " << run.estado();
    }
    logsDe(deB);
    ASSERT_EQ(permisosDe(logPlano()), plano);
    const std::size_t pasos = vistos.size();
    ASSERT_GE(pasos, 3u);
    {
        // The step of each log's change not yet saved, if any.
        std::optional<std::size_t> sinGuardar[2];
        const auto cual = [&](const fs::path& f) { return f == logPlano() ? 0 : f == logErrores() ? 1 : -1; };
        for (std::size_t k = 0; k < pasos; ++k) {
            const LlamadasVigiladas::Llamada& l = vistos[k];
            const int i = cual(l.archivo);
            if (i < 0) continue;
            if (l.numero == SYS_fsync || l.numero == SYS_fdatasync) {
                sinGuardar[i].reset();
                continue;
            }
            const bool corta = l.numero == SYS_ftruncate;
            if (auto& otro = sinGuardar[1 - i]) {
                ADD_FAILURE() << "step " << k + 1 << " (call " << l.numero << ") changes " << l.archivo.filename()
                              << " while the change to the other log at step " << *otro + 1 << " is not saved";
                otro.reset(); // told once
            }
            if (corta && sinGuardar[i])
                ADD_FAILURE() << "step " << k + 1 << " cuts " << l.archivo.filename() << " while its change at step "
                              << *sinGuardar[i] + 1 << " is not saved";
            if (!sinGuardar[i]) sinGuardar[i] = k;
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(sinGuardar[i]) << "the run ended with the change to " << (i ? logErrores() : logPlano())
                                        << " at step " << *sinGuardar[i] + 1 << " not saved";
    }

    for (std::size_t k = 0; k < pasos; ++k) {
        pon();
        LlamadasVigiladas run([&] { return importaComo(kB, deB); });
        ASSERT_EQ(run.error(), "");
        std::size_t visto = 0;
        LlamadasVigiladas::Llamada donde;
        const bool detenida = run.hasta([&](const LlamadasVigiladas::Llamada& l) {
            if (!esPaso(l) || visto++ < k) return false;
            donde = l;
            return true;
        });
        SCOPED_TRACE("killed at step " + std::to_string(k + 1) + " of " + std::to_string(pasos) + ": call "
                     + std::to_string(donde.numero) + " on " + donde.archivo.filename().string());
        ASSERT_TRUE(detenida) << "the run ended before that step";
        run.mata();

        completa(corre(kC, ningunaDeC), ningunaDeC);
        EXPECT_TRUE(sonDe(antes) || sonDe(deB)) << "the plain log holds " << fileText(logPlano()).size() << " bytes (before "
                                                << antes.plano.size() << ", B's " << deB.plano.size()
                                                << "), the error log " << fileText(logErrores()).size() << " (before "
                                                << antes.errores.size() << ", B's " << deB.errores.size() << ")";
        completa(corre(kC, deC), deC);
        logsDe(deC);
        completa(corre(kA, ningunaDeA), ningunaDeA);
        logsDe(deC);
        EXPECT_EQ(permisosDe(logPlano()), plano);
        EXPECT_EQ(permisosDe(logErrores()), errores);
        if (::testing::Test::HasFailure()) break;
    }
}

// Two desks import at once in a sticky folder, over the logs of a third user: B's run is
// held at its first write into a log; A's run, started then, is seen waiting (not ended)
// rather than come between B's writes; B then goes on. Both end complete without a message,
// and the two logs are one run's pair, every byte of both from that run.
TEST_F(CarpetaCompartida, TwoDesksWritingTheLogsInPlaceAtOnceLeaveOneRunsPair)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    carpetaCon(01777);
    const Anexo antes = anexo(raiz.path(), "p", 0, 2);
    logsCon(antes, {kC.uid, kGrupo, 0666}, {kC.uid, kGrupo, 0666});
    const Permisos plano = permisosDe(logPlano());
    const Anexo deB = anexo(raiz.path(), "b", 1, 300);
    const Anexo deA = anexo(raiz.path(), "a", 2, 3);

    LlamadasVigiladas runB([&] { return importaComo(kB, deB); });
    ASSERT_EQ(runB.error(), "");
    ASSERT_TRUE(runB.hasta([&](const LlamadasVigiladas::Llamada& l) {
        return escribe(l) && (l.archivo == logPlano() || l.archivo == logErrores());
    })) << "B's run wrote into neither log: " << runB.error() << " status " << runB.estado();

    const pid_t runA = ::fork();
    ASSERT_GE(runA, 0);
    if (runA == 0) ::_exit(importaComo(kA, deA));
    int estadoA = 0;
    bool termino = false;
    while (!espera(runA)) {
        if (::waitpid(runA, &estadoA, WNOHANG) == runA) {
            termino = true;
            break;
        }
        std::this_thread::yield();
    }
    EXPECT_FALSE(termino) << "A's run ended while B was writing the logs: status " << estadoA;
    const int estadoB = runB.sigue();
    EXPECT_TRUE(WIFEXITED(estadoB) && WEXITSTATUS(estadoB) == 0) << estadoB;
    if (!termino) {
        ASSERT_EQ(::waitpid(runA, &estadoA, 0), runA);
    }
    EXPECT_TRUE(WIFEXITED(estadoA) && WEXITSTATUS(estadoA) == 0) << estadoA;

    EXPECT_TRUE(sonDe(deA) || sonDe(deB)) << "the plain log holds " << fileText(logPlano()).size() << " bytes (A's "
                                          << deA.plano.size() << ", B's " << deB.plano.size() << "), the error log "
                                          << fileText(logErrores()).size() << " (A's " << deA.errores.size() << ", B's "
                                          << deB.errores.size() << ")";
    EXPECT_EQ(permisosDe(logPlano()), plano);
}

// A reader, C in a process of its own, the plain log opened for reading only, holds a shared
// lock on it, a classic record lock (lockf) or one of its open file (fcntl, per open file),
// while B's run is to write A's logs in a sticky folder, in place (no other way keeps them
// A's): the run waits for the reader rather than change the log under it. Once
// it is seen waiting (its third try of the lock on the log in a row, with no other step
// between), both logs still hold what they held, byte for byte; the reader then lets go,
// within the wait's bound, and the run ends complete with its own pair and no message.
TEST_F(CarpetaCompartida, AReadersLockOnALogWrittenInPlaceHoldsTheRunUpUntilItIsLetGo)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    carpetaCon(01777);
    const Permisos deA{kA.uid, kGrupo, 0666};
    int n = 0;
    for (const LockHolder::Lock cerrojo : {LockHolder::Lock::Posix, LockHolder::Lock::Writer}) {
        SCOPED_TRACE(cerrojo == LockHolder::Lock::Posix ? "a record lock (lockf)" : "a lock of the open file");
        ++n;
        const LockHolder::How lector{.lock = cerrojo, .exclusive = false, .readOnly = true, .user = kC.uid};
        if (const std::string why = LockHolder::unusable(lector); !why.empty())
            GTEST_SKIP() << "no reader's lock as another user: " << why;
        vaciaCarpeta();
        const Anexo antes = anexo(raiz.path(), "p" + std::to_string(n), 0, 2);
        logsCon(antes, deA, deA);
        const Anexo deB = anexo(raiz.path(), "b" + std::to_string(n), 3, 3);

        std::optional<LockHolder> lee(std::in_place, logPlano(), lector);
        LlamadasVigiladas run([&] { return importaComo(kB, deB); }, true);
        ASSERT_EQ(run.error(), "");
        int intentos = 0; // tries of the lock on the plain log in a row
        const bool espera = run.hasta([&](const LlamadasVigiladas::Llamada& l) {
            if (l.numero == SYS_openat) return false; // a look at a folder
            intentos = l.numero == SYS_fcntl && l.archivo == logPlano() ? intentos + 1 : 0;
            return intentos >= 3;
        });
        // The reader still holds its lock.
        EXPECT_TRUE(espera) << "B's run was not seen waiting for the reader's lock: it ended with status "
                            << run.estado();
        EXPECT_TRUE(mismoTexto(fileText(logPlano()), antes.plano)) << "in " << logPlano();
        EXPECT_TRUE(mismoTexto(fileText(logErrores()), antes.errores)) << "in " << logErrores();
        lee.reset();
        if (!espera) continue;
        const int estado = run.sigue();
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0)
            << "B's run did not end complete without a message once the reader let go: " << estado;
        logsDe(deB);
        EXPECT_EQ(permisosDe(logPlano()), deA);
        EXPECT_EQ(permisosDe(logErrores()), deA);
    }
}

// In a group folder (3775), A's run that refuses nothing comes first, before any log
// exists (at umask 022); B's run then makes the logs, which B makes writable by all
// (0666), and A's run that refuses nothing comes again. A user who may only read the logs
// then holds a shared lock (fcntl F_RDLCK) on the plain log: B's run over its own logs
// ends complete with its lines in both and no message, as the reader's lock holds no
// writer up that replaces its own files. (Another user's run writes B's logs in place, where
// a reader's lock holds it for its bound.)
TEST_F(CarpetaCompartida, LogsMadeWritableLaterLetTheirOwnerWritePastAReadersLock)
{
    const LockHolder::How lector{
        .lock = LockHolder::Lock::Posix, .exclusive = false, .readOnly = true, .user = 65534};
    if (const std::string why = LockHolder::unusable(lector); !why.empty())
        GTEST_SKIP() << "no reader's lock as another user: " << why;
    carpetaCon(03775);
    const Anexo ningunaDeA = anexo(raiz.path(), "n", 2, 0);
    completa(corre(kA, ningunaDeA), ningunaDeA);
    ASSERT_FALSE(fs::exists(logPlano()));
    const Anexo primera = anexo(raiz.path(), "b", 1, 2);
    completa(corre(kB, primera), primera);
    logsDe(primera);
    for (const fs::path& log : {logPlano(), logErrores()}) ASSERT_EQ(::chmod(log.c_str(), 0666), 0);
    completa(corre(kA, ningunaDeA), ningunaDeA);
    const Permisos plano = permisosDe(logPlano());
    const Permisos errores = permisosDe(logErrores());
    ASSERT_EQ(plano, Permisos(kB.uid, kGrupo, 0666));

    const LockHolder lee(logPlano(), lector);
    const Anexo deB = anexo(raiz.path(), "d", 3, 2);
    completa(corre(kB, deB), deB);
    logsDe(deB);
    EXPECT_EQ(permisosDe(logPlano()), plano);
    EXPECT_EQ(permisosDe(logErrores()), errores);
}

// A snapshot of the logs' folder as a nightly backup takes it: every file hard-linked
// under `foto` (cp -al). The bytes each of its logs held when taken.
struct Foto {
    fs::path carpeta;
    std::string plano;
    std::string errores;
};

// A group folder (2775, setgid) whose logs are A's, writable by the group (0664; in the
// second shape also shared through an access ACL), and a hard-link snapshot of the folder
// (cp -al) before each run: B's run and then C's run end complete with all their rows, the
// logs hold each run's lines and keep their group, mode and every user's access, as a
// process of each user answers it (each run's new logs are its user's, as nothing else
// keeps the snapshot's files as they were; the former owner keeps theirs by an entry of the
// ACL), and each snapshot's logs keep the bytes they had.
TEST_F(CarpetaCompartida, AHardLinkSnapshotOfAGroupFolderCostsNoRunAndKeepsWhatItHeld)
{
    carpetaCon(02775);
    struct Forma {
        const char* que;
        std::string acl;
    };
    const Forma formas[] = {{"logs 0664", ""}, {"logs 0664 shared through an ACL", aclConEscritores({kB.uid, kC.uid})}};
    int n = 0;
    for (const Forma& f : formas) {
        SCOPED_TRACE(f.que);
        ++n;
        vaciaCarpeta();
        if (!f.acl.empty()) {
            std::ofstream(carpeta / "prueba") << "x";
            const bool admite =
                ::lsetxattr((carpeta / "prueba").c_str(), "system.posix_acl_access", f.acl.data(), f.acl.size(), 0) == 0;
            fs::remove(carpeta / "prueba");
            if (!admite) {
                std::printf("[          ] %s: no access ACL on this file system, not tried\n", f.que);
                continue;
            }
        }
        const Anexo antes = anexo(raiz.path(), "q" + std::to_string(n), 0, 2);
        logsCon(antes, {kA.uid, kGrupo, 0664, f.acl}, {kA.uid, kGrupo, 0664, f.acl});
        const Permisos plano = permisosDe(logPlano());
        const Permisos errores = permisosDe(logErrores());
        ASSERT_EQ(plano.acl, f.acl);
        const std::string accesoPlano = accesos(logPlano());
        const std::string accesoErrores = accesos(logErrores());
        std::vector<Foto> fotos;
        for (const Usuario& u : {kB, kC}) {
            SCOPED_TRACE(std::string("run of ") + u.nombre);
            Foto foto{raiz / ("foto-" + std::to_string(n) + u.nombre), fileText(logPlano()), fileText(logErrores())};
            ASSERT_EQ(std::system(("cp -al '" + carpeta.string() + "' '" + foto.carpeta.string() + "'").c_str()), 0);
            fotos.push_back(foto);
            const std::string marca = std::string(1, static_cast<char>(u.nombre[0] + 'a' - 'A')) + std::to_string(n);
            const Anexo suya = anexo(raiz.path(), marca, 3, 2);
            completa(corre(u, suya), suya);
            logsDe(suya);
            for (const auto& [log, era, acceso] : {std::tuple{logPlano(), plano, accesoPlano},
                                                   std::tuple{logErrores(), errores, accesoErrores}}) {
                const Permisos es = permisosDe(log);
                EXPECT_EQ(es.uid, u.uid) << log;
                EXPECT_EQ(std::pair(es.gid, es.modo), std::pair(era.gid, era.modo)) << log;
                EXPECT_EQ(accesos(log), acceso) << log;
            }
            EXPECT_EQ(restos(), std::vector<std::string>{}) << juntos(restos());
            for (const Foto& g : fotos) {
                EXPECT_TRUE(mismoTexto(fileText(g.carpeta / logPlano().filename()), g.plano)) << "in " << g.carpeta;
                EXPECT_TRUE(mismoTexto(fileText(g.carpeta / logErrores().filename()), g.errores)) << "in " << g.carpeta;
            }
        }
    }
}

// A backup (cp -al) of the logs' folder, then a run of B, who may write the logs and does
// not own them, which gives each log a new file of B's (nothing else keeps the backup's
// files as they were): every user keeps exactly the access they had to each log, as a
// process of each answers it, the former owner's (held by the owner bits) included; the
// next runs of the former owner and of a user the ACL names end complete with their pair;
// the backup keeps what it held.
TEST_F(CarpetaCompartida, ABackupCostsNoUserTheAccessTheyHadToTheLogs)
{
    if (const std::string porQue = sinAcl(); !porQue.empty())
        GTEST_SKIP() << "no access ACL on this file system: " << porQue;
    struct Caso {
        const char* que;
        mode_t modoCarpeta;
        Permisos logs;
        std::vector<Usuario> despues; // who runs after B
    };
    // D, outside the group, may use the shared database too.
    ASSERT_EQ(::chmod(sample.folder().c_str(), 02777), 0);
    ASSERT_EQ(::chmod(sample.path().c_str(), 0666), 0);
    const Caso casos[] = {
        {"A's logs 0600 shared with B by an ACL entry, a group folder (2775)", 02775,
         {kA.uid, kGrupo, 0600, aclCon(6, {{kB.uid, 6}}, 0, 0)}, {kA}},
        {"D's logs 0664 of the group, D outside it, a setgid folder all may write (2777)", 02777,
         {kD.uid, kGrupo, 0664}, {kD}},
        {"A's logs 0664 shared with D, outside the group, by an ACL entry, a group folder (2775)", 02775,
         {kA.uid, kGrupo, 0664, aclCon(6, {{kD.uid, 6}}, 6, 4)}, {kD, kA}},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ++n;
        vaciaCarpeta();
        carpetaCon(c.modoCarpeta);
        const Anexo antes = anexo(raiz.path(), "p" + std::to_string(n), 0, 2);
        logsCon(antes, c.logs, c.logs);
        const std::string accesoPlano = accesos(logPlano());
        const std::string accesoErrores = accesos(logErrores());
        const Foto foto{raiz / ("foto-" + std::to_string(n)), fileText(logPlano()), fileText(logErrores())};
        ASSERT_EQ(std::system(("cp -al '" + carpeta.string() + "' '" + foto.carpeta.string() + "'").c_str()), 0);

        std::vector<std::pair<Usuario, Anexo>> corridas{{kB, anexo(raiz.path(), "b" + std::to_string(n), 3, 2)}};
        for (const Usuario& u : c.despues)
            corridas.emplace_back(u, anexo(raiz.path(), u.nombre + std::to_string(n), 3, 2));
        for (const auto& [u, suya] : corridas) {
            SCOPED_TRACE(std::string("run of ") + u.nombre);
            completa(corre(u, suya), suya);
            logsDe(suya);
            EXPECT_EQ(accesos(logPlano()), accesoPlano);
            EXPECT_EQ(accesos(logErrores()), accesoErrores);
        }
        EXPECT_TRUE(mismoTexto(fileText(foto.carpeta / logPlano().filename()), foto.plano));
        EXPECT_TRUE(mismoTexto(fileText(foto.carpeta / logErrores().filename()), foto.errores));
    }
}

// The error log made another name of the plain log by a person (`ln`): the two logs are
// one file. B's run never waits for it (its tries of the lock on the logs are counted, and
// a run still trying after 20 is stopped there). Where each name can be given a file of its
// own (B's own logs; another user's in a group folder, every user keeping their access), it
// ends complete with its pair, each log a file of its own; where not (another user's logs
// in a sticky folder), it stops at its first refused line, saying that the two logs are one
// file and naming no other program, and the logs stay as they were.
TEST_F(CarpetaCompartida, TwoLogsThatAreOneFileAreNeverWaitedFor)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    struct Caso {
        const char* que;
        mode_t modoCarpeta;
        Permisos logs;
        bool completa;
    };
    const Caso casos[] = {
        {"B's own logs 0664, a group folder (2775)", 02775, {kB.uid, kGrupo, 0664}, true},
        {"A's logs 0664, a group folder (2775)", 02775, {kA.uid, kGrupo, 0664}, true},
        {"A's logs 0666, a sticky folder (1777)", 01777, {kA.uid, kGrupo, 0666}, false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ++n;
        vaciaCarpeta();
        carpetaCon(c.modoCarpeta);
        const Anexo antes = anexo(raiz.path(), "p" + std::to_string(n), 0, 2);
        logsCon(antes, c.logs, c.logs);
        fs::remove(logErrores());
        fs::create_hard_link(logPlano(), logErrores());
        const std::string unaVez = fileText(logPlano());
        const std::string acceso = accesos(logPlano());
        const Anexo suya = anexo(raiz.path(), "b" + std::to_string(n), 3, 2);

        int tubo[2];
        ASSERT_EQ(::pipe(tubo), 0);
        LlamadasVigiladas run(
            [&] {
                ::close(tubo[0]);
                if (!seVuelve(kB)) return 2;
                ProgramState propio = escritorio();
                ScriptedMessageService suyos;
                suyos.expect(std::nullopt);
                ImportacionAnexo corrida(propio, suyos, *registroAnexo(1));
                const std::string dicho = cuentaCorrida(corrida.ejecuta(suya.carpeta), propio.db(), suyos);
                return ::write(tubo[1], dicho.data(), dicho.size()) == static_cast<ssize_t>(dicho.size()) ? 0 : 3;
            },
            true);
        ::close(tubo[1]);
        ASSERT_EQ(run.error(), "");
        int intentos = 0;
        const bool sinFin = run.hasta([&](const LlamadasVigiladas::Llamada& l) {
            return l.numero == SYS_fcntl && (l.archivo == logPlano() || l.archivo == logErrores()) && ++intentos > 20;
        });
        if (sinFin) run.mata();
        const Corrida r = leeCorrida(leeHastaElFin(tubo[0]));
        EXPECT_FALSE(sinFin) << "B's run was still trying the lock on the logs after " << intentos - 1 << " tries";
        if (sinFin) continue;
        struct stat plano {}, errores {};
        ASSERT_EQ(::lstat(logPlano().c_str(), &plano), 0);
        ASSERT_EQ(::lstat(logErrores().c_str(), &errores), 0);
        if (c.completa) {
            EXPECT_EQ(r.fin, Fin::Completa);
            EXPECT_EQ(r.transferidos, suya.buenas);
            EXPECT_EQ(r.rechazados, suya.malas);
            EXPECT_TRUE(r.mensajes.empty()) << r.mensajes.front();
            logsDe(suya);
            EXPECT_NE(plano.st_ino, errores.st_ino);
            EXPECT_EQ(accesos(logPlano()), acceso);
            EXPECT_EQ(accesos(logErrores()), acceso);
        } else {
            EXPECT_EQ(r.fin, Fin::Detenida);
            ASSERT_EQ(r.mensajes.size(), 1u);
            const std::string& texto = r.mensajes[0];
            EXPECT_NE(texto.find("are one file under two names (a hard link)"), std::string::npos) << texto;
            for (const char* no : {"another program", "Cierre", "waited"})
                EXPECT_EQ(texto.find(no), std::string::npos) << no << "\nin: " << texto;
            EXPECT_EQ(fileText(logPlano()), unaVez);
            EXPECT_EQ(plano.st_ino, errores.st_ino);
        }
    }
}

// B's run writes A's logs in place in a sticky folder (1777) and is killed, before its
// mark (the plain log's copy aside saved, the error log not yet written: undone after) or
// just after it (both copies aside saved and marked: completed after); a snapshot of the
// folder (cp -al) is taken then. C's run, which may not give the logs a file of its own
// there (the sticky folder is nobody's of theirs), is refused naming the log's other name
// and leaves both names as they were; A's run then mends B's copies into new files of A's
// own and writes its own lines, and C's run after it writes its own: the live pair is one
// run's each time, the logs stay A's with their group and mode, and the snapshot keeps
// its bytes.
TEST_F(CarpetaCompartida, AKilledWriteInPlaceIsMendedIntoAFileOfItsOwnWhereASnapshotNamesIt)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    carpetaCon(01777);
    const Anexo antes = anexo(raiz.path(), "p", 0, 2);
    const Anexo deB = anexo(raiz.path(), "b", 1, 3, 60);
    const Anexo deA = anexo(raiz.path(), "a", 2, 3);
    const Anexo deC = anexo(raiz.path(), "c", 1, 2);
    for (const bool trasLaMarca : {false, true}) {
        SCOPED_TRACE(trasLaMarca ? "killed after the mark" : "killed before the mark");
        vaciaCarpeta();
        fs::remove_all(raiz / "foto");
        logsCon(antes, {kA.uid, kGrupo, 0666}, {kA.uid, kGrupo, 0666});
        const Permisos plano = permisosDe(logPlano());
        const Permisos errores = permisosDe(logErrores());
        {
            LlamadasVigiladas run([&] { return importaComo(kB, deB); });
            ASSERT_EQ(run.error(), "");
            // Before: the first call on the error log (its copy aside begins). After: the
            // error log's copy aside saved, then the mark in the plain log: the next call on
            // the error log begins copying it over the log's start.
            bool errorGuardado = false;
            bool marcado = false;
            const bool detenida = run.hasta([&](const LlamadasVigiladas::Llamada& l) {
                if (!trasLaMarca) return l.archivo == logErrores();
                const bool guarda = l.numero == SYS_fsync || l.numero == SYS_fdatasync;
                if (l.archivo == logErrores() && !errorGuardado) {
                    errorGuardado = guarda;
                    return false;
                }
                if (l.archivo == logPlano() && errorGuardado) marcado = true;
                return l.archivo == logErrores() && marcado;
            });
            ASSERT_TRUE(detenida) << "B's run ended before the kill: " << run.estado();
            run.mata();
        }
        const Foto foto{raiz / "foto", fileText(logPlano()), fileText(logErrores())};
        // What a reader sees until the next run, as the README tells it: the old lines, NUL
        // bytes as many as the new lines are longer, the new lines, and a record.
        ASSERT_GT(deB.plano.size(), antes.plano.size());
        ASSERT_GT(foto.plano.size(), deB.plano.size());
        EXPECT_TRUE(mismoTexto(foto.plano.substr(0, deB.plano.size() * 2),
                               antes.plano + std::string(deB.plano.size() - antes.plano.size(), '\0') + deB.plano));
        ASSERT_EQ(std::system(("cp -al '" + carpeta.string() + "' '" + foto.carpeta.string() + "'").c_str()), 0);
        const auto fotoIntacta = [&] {
            EXPECT_TRUE(mismoTexto(fileText(foto.carpeta / logPlano().filename()), foto.plano));
            EXPECT_TRUE(mismoTexto(fileText(foto.carpeta / logErrores().filename()), foto.errores));
        };

        {
            SCOPED_TRACE("C's run first");
            const Resultado r = corre(kC, deC);
            ASSERT_EQ(r.error, "");
            EXPECT_EQ(r.fin, Fin::Detenida);
            ASSERT_EQ(r.mensajes.size(), 1u);
            EXPECT_NE(r.mensajes[0].find("it has another name (a hard link)"), std::string::npos) << r.mensajes[0];
            EXPECT_EQ(fileText(logPlano()), foto.plano);
            EXPECT_EQ(fileText(logErrores()), foto.errores);
            fotoIntacta();
        }
        for (const auto& [u, suya] : {std::pair{kA, deA}, std::pair{kC, deC}}) {
            SCOPED_TRACE(std::string("run of ") + u.nombre);
            completa(corre(u, suya), suya);
            logsDe(suya);
            EXPECT_EQ(permisosDe(logPlano()), plano);
            EXPECT_EQ(permisosDe(logErrores()), errores);
            fotoIntacta();
        }
    }
}

// The copy over the error log's start fails (EIO on its cut) in B's run over A's logs in
// a sticky folder: the run ends complete, and its one message says, in every part, that
// the logs are put in place only in part and hold this run's lines once the next run
// completes them; C's next run, which refuses nothing, completes them: B's pair.
TEST_F(CarpetaCompartida, ACopyInPlaceThatFailsIsToldAsCompletedByTheNextRunInEveryPartOfItsMessage)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    carpetaCon(01777);
    const Anexo antes = anexo(raiz.path(), "p", 0, 2);
    const Anexo deB = anexo(raiz.path(), "b", 1, 4);
    const Anexo ningunaDeC = anexo(raiz.path(), "c", 2, 0);
    logsCon(antes, {kA.uid, kGrupo, 0666}, {kA.uid, kGrupo, 0666});
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    LlamadasVigiladas run([&] {
        ::close(tubo[0]);
        if (!seVuelve(kB)) return 2;
        ProgramState propio = escritorio();
        ScriptedMessageService suyos;
        suyos.expect(std::nullopt);
        ImportacionAnexo corrida(propio, suyos, *registroAnexo(1));
        const std::string dicho = cuentaCorrida(corrida.ejecuta(deB.carpeta), propio.db(), suyos);
        return ::write(tubo[1], dicho.data(), dicho.size()) == static_cast<ssize_t>(dicho.size()) ? 0 : 3;
    });
    ::close(tubo[1]);
    ASSERT_EQ(run.error(), "");
    ASSERT_TRUE(run.hasta([&](const LlamadasVigiladas::Llamada& l) {
        return l.numero == SYS_ftruncate && (l.archivo == logPlano() || l.archivo == logErrores());
    })) << "B's run cut neither log: " << run.estado();
    ASSERT_TRUE(run.fallaCon(EIO));
    const int fin = run.sigue();
    const Corrida r = leeCorrida(leeHastaElFin(tubo[0]));
    ::close(tubo[0]);
    EXPECT_TRUE(WIFEXITED(fin) && WEXITSTATUS(fin) == 0) << fin;
    EXPECT_EQ(r.fin, Fin::Completa);
    ASSERT_EQ(r.mensajes.size(), 1u);
    const std::string& texto = r.mensajes[0];
    for (const std::string& parte :
         {std::string(": Input/output error"), std::string("put in place, though, only in part: "),
          std::string("which the next run of any user completes"),
          std::string("the logs hold this run's 4 refused lines, the first "),
          std::string("once that run has completed them")})
        EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\nin: " << texto;
    for (const char* contradice : {"not written", "not emptied", "as they were", "keeps what it held"})
        EXPECT_EQ(texto.find(contradice), std::string::npos) << contradice << "\nin: " << texto;

    completa(corre(kC, ningunaDeC), ningunaDeC);
    logsDe(deB);
}

// A host with fs.protected_regular at 0, 1 and 2 (which refuses to open another user's
// file in a sticky folder with O_CREAT, whatever the file allows): in a world-writable
// sticky folder (1777) and a group folder (3775: setgid, sticky) holding A's logs that
// the group may write, A's run, then B's and C's each end complete with all their rows
// and refused lines, the logs hold the last run's lines, and keep A's owner, group and mode.
TEST_F(CarpetaCompartida, ProtectedRegularRefusesNoImportItsLogs)
{
    if (const std::string why = ProtectedRegular::unavailable(); !why.empty()) {
        if (ProtectedRegular::required()) FAIL() << why;
        GTEST_SKIP() << why;
    }
    struct Caso {
        const char* que;
        mode_t modoCarpeta;
        mode_t modoLogs;
    };
    const Caso casos[] = {{"a world-writable sticky folder (1777), A's logs 0666", 01777, 0666},
                          {"a group folder (3775: setgid, sticky), A's logs 0664", 03775, 0664}};
    int n = 0;
    for (const int nivel : {0, 1, 2}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE("fs.protected_regular = " + std::to_string(nivel) + ", " + c.que);
            ++n;
            vaciaCarpeta();
            carpetaCon(c.modoCarpeta);
            const Anexo antes = anexo(raiz.path(), "p" + std::to_string(n), 0, 2);
            logsCon(antes, {kA.uid, kGrupo, c.modoLogs}, {kA.uid, kGrupo, c.modoLogs});
            const std::vector<std::pair<Usuario, Anexo>> corridas{
                {kA, anexo(raiz.path(), "a" + std::to_string(n), 1, 2)},
                {kB, anexo(raiz.path(), "b" + std::to_string(n), 2, 2)},
                {kC, anexo(raiz.path(), "c" + std::to_string(n), 3, 2)}};
            std::vector<Resultado> resultados;
            {
                ProtectedRegular setting(nivel);
                for (const auto& [quien, suya] : corridas) resultados.push_back(corre(quien, suya));
                setting.restore();
            }
            for (std::size_t i = 0; i < corridas.size(); ++i) {
                SCOPED_TRACE(corridas[i].first.nombre);
                completa(resultados[i], corridas[i].second);
            }
            logsDe(corridas.back().second);
            EXPECT_EQ(permisosDe(logPlano()), Permisos(kA.uid, kGrupo, c.modoLogs));
            EXPECT_EQ(permisosDe(logErrores()), Permisos(kA.uid, kGrupo, c.modoLogs));
        }
    }
}

} // namespace
