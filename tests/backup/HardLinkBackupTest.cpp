// A hard-link backup of the integrator's folder (`cp -al`, as backup tools built on it
// make), then the module's programs run on the folder as before: act747, 0747REP and
// 0747CNSINF as built programs, the annex import and the declaration print through their
// screens. Every file of the backup but the database keeps what it held.
#include "BatchProgramRun.h"
#include "ChildProcess.h"
#include "Clock.h"
#include "FileText.h"
#include "FuncionesComunes.h"
#include "GridModel.h"
#include "ProgramState.h"
#include "RegisterHost.h"
#include "ReporteEscrito.h"
#include "SampleIntegratorFolder.h"
#include "ScriptedMessageService.h"
#include "TablaTrabajo.h"
#include "TempDir.h"
#include "frmImportar.h"
#include "frmImprimir.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* kRuc = "20501234011";
// The working declaration of the sample declarant, as the integrator names it.
const std::string kLinea = "0620501234011    0747201000100000001";

// The declaration form as the import sees it.
class FormularioFalso : public QWidget, public RegisterHost {
public:
    std::optional<std::int64_t> currentRegisterRow(Registro) override { return std::nullopt; }
    void refreshRegister(Registro) override {}
};

// What one use of the folder gave: the programs' exit statuses and messages, the import's
// counts, the reports the screens wrote.
struct Uso {
    ChildProcess::Result act747;
    BatchProgramRun rep;
    BatchProgramRun cnsinf;
    std::string transferidos, rechazados, reporteImportacion;
    std::string reporteImpreso;
};

// Every regular file under `folder` but the database, with its bytes.
std::map<std::string, std::string> contenido(const fs::path& folder)
{
    std::map<std::string, std::string> archivos;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != SampleIntegratorFolder::kDatabaseName)
            archivos[fs::relative(e.path(), folder).string()] = fileText(e.path());
    return archivos;
}

class HardLinkBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        carpeta.loadLegacyDetail();
        fs::create_directories(carpeta.sysPath() / "RPT");
        // An annex file with one line taken and one refused.
        std::ofstream(carpeta.sysPath() / (std::string("07472008") + kRuc + ".2da"), std::ios::binary)
            << "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|\r\nx|\r\n";
    }
    void TearDown() override
    {
        EXPECT_TRUE(mensajes.failures().empty()) << ::testing::PrintToString(mensajes.failures());
    }

    // act747, 0747REP and 0747CNSINF, then an import and a print as a QV747 session makes
    // them.
    Uso usa()
    {
        Uso u;
        u.act747 = ChildProcess::run(fs::path(ZEL_BINARY_DIR) / "bin" / "act747", {},
                                     {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                                      {"WINDIR", carpeta.windowsDir().string()}});
        u.rep = BatchProgramRun::run("0747REP", kLinea, carpeta.sysPath(), carpeta.windowsDir(), runtime.path());
        u.cnsinf = BatchProgramRun::run("0747CNSINF", kLinea, carpeta.sysPath(), carpeta.windowsDir(), runtime.path());

        ProgramState state;
        state.gDB = carpeta.open();
        CreaTablas(state.db());
        state.gFunciones = std::make_shared<FuncionesComunes>(mensajes);
        state.gUsuario = SampleIntegratorFolder::kSysUser;
        state.gFormulario = "0747";
        state.gSysPath = carpeta.sysPathText();
        state.gRptDir = state.gSysPath + "RPT";
        state.gRuc = kRuc;
        state.gNombre = "ZORBA S.A.";
        state.gPeriodo = "2008";
        state.gTipoImporta = 1;
        {
            FormularioFalso formulario;
            frmImportar f(
                state, [&](QWidget*, const ReporteEscrito& r, bool) { u.reporteImportacion = r.nombre(); }, &formulario);
            f.setPreguntaResultado([](const QString&) { return 1; });
            f.findChild<QPushButton*>("cmdAccion_0")->click();
            u.transferidos = f.findChild<QLabel*>("lblTransferidos")->text().toStdString();
            u.rechazados = f.findChild<QLabel*>("lblRechazados")->text().toStdString();
        }

        state.gEnviadas = false;
        auto via = [&](QWidget*) {
            return frmImprimir::ViaReporte{[](const std::function<void()>& construye) {
                                               construye();
                                               return true;
                                           },
                                           [&](std::shared_ptr<const ReporteEscrito> escrito, int) {
                                               u.reporteImpreso = escrito->nombre();
                                           }};
        };
        frmImprimir imprimir(state, mensajes, via, nullptr, &reloj);
        for (int r = 0; r < imprimir.Dta1()->rowCount(); ++r)
            if (imprimir.Dta1()->storedText(r, 0) == kRuc) imprimir.Dta1()->setCurrentRow(imprimir.grdContrib(), r);
        imprimir.CmdImprimir(frmImprimir::kPreliminar)->click();
        return u;
    }

    fs::path traza() const { return carpeta.sysPath() / "Trace.txt"; }

    SampleIntegratorFolder carpeta;
    TempDir runtime;
    TempDir respaldo;
    ScriptedMessageService mensajes;
    FixedClock reloj{LocalDateTime{2011, 3, 1, 10, 30, 0}};
};

TEST_F(HardLinkBackupTest, TheProgramsRunAsBeforeAndTheBackupKeepsWhatItHeld)
{
    const Uso antes = usa();
    ASSERT_EQ(antes.act747.exitCode, 0) << antes.act747.output;
    ASSERT_EQ(antes.rep.status, 0) << antes.rep.output;
    ASSERT_NE(antes.cnsinf.status, 2) << antes.cnsinf.output;
    ASSERT_FALSE(antes.reporteImportacion.empty());
    ASSERT_FALSE(antes.reporteImpreso.empty());
    const std::string trazaAntes = fileText(traza());
    ASSERT_FALSE(trazaAntes.empty());
    for (const char* log : {".Log", ".Err"})
        ASSERT_TRUE(fs::exists(carpeta.sysPath() / (std::string("RPT") + kRuc + log))) << log;

    // The backup, as the backup tool makes it.
    const fs::path copia = respaldo / "zel";
    const auto cp = ChildProcess::run("/bin/cp", {"-al", carpeta.sysPath().string(), copia.string()}, {});
    ASSERT_EQ(cp.exitCode, 0) << cp.output;
    ASSERT_EQ(fs::hard_link_count(traza()), 2u);
    const auto respaldado = contenido(copia);

    const Uso despues = usa();
    EXPECT_EQ(despues.act747.exitCode, antes.act747.exitCode);
    EXPECT_EQ(despues.act747.output, antes.act747.output);
    EXPECT_EQ(despues.rep.status, antes.rep.status);
    EXPECT_EQ(despues.rep.output, antes.rep.output);
    EXPECT_EQ(despues.cnsinf.status, antes.cnsinf.status);
    EXPECT_EQ(despues.cnsinf.output, antes.cnsinf.output);
    EXPECT_EQ(despues.transferidos, antes.transferidos);
    EXPECT_EQ(despues.rechazados, antes.rechazados);
    EXPECT_FALSE(despues.reporteImportacion.empty());
    EXPECT_NE(despues.reporteImportacion, antes.reporteImportacion);
    EXPECT_FALSE(despues.reporteImpreso.empty());
    EXPECT_NE(despues.reporteImpreso, antes.reporteImpreso);

    // What was handed over is there, the trace has grown, and the logs are this run's.
    const std::string base = "0747201000100000001";
    EXPECT_TRUE(fs::exists(carpeta.sysPath() / "tmp" / (base + ".TXT")));
    const std::string trazaDespues = fileText(traza());
    EXPECT_GT(trazaDespues.size(), trazaAntes.size());
    EXPECT_EQ(trazaDespues.substr(0, trazaAntes.size()), trazaAntes);
    EXPECT_EQ(fileText(carpeta.sysPath() / (std::string("RPT") + kRuc + ".Log")), "x|\r\n");

    // Every file of the backup but the database keeps what it held.
    EXPECT_EQ(contenido(copia), respaldado);
    EXPECT_EQ(fileText(copia / "Trace.txt"), trazaAntes);
}

} // namespace
