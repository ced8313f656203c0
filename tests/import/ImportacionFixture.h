#pragma once

#include "CorridaContada.h"
#include "FileText.h"
#include "ImportFixture.h"
#include "ImportacionAnexo.h"
#include "LegacyText.h"
#include "ProgramState.h"
#include "ScriptedMessageService.h"
#include "TablaTrabajo.h"
#include "TempDir.h"

#include <filesystem>
#include <fstream>

// A desk with the declarant's declaration of 2008 open, its integrator folder `sysPath`.
inline ProgramState estadoDelDeclarante(const SampleDatabase& sample, const std::filesystem::path& sysPath)
{
    ProgramState s;
    s.gDB = sample.open();
    s.gRuc = kRucDeclarante;
    s.gNombre = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
    s.gPeriodo = "2008";
    s.gFormulario = "0747";
    s.gSysPath = sysPath.string() + "/";
    s.gRptDir = s.gSysPath + "RPT";
    s.gUsuario = "JPEREZ";
    return s;
}

// A declaration of the sample declarant (exercise 2008) with its empty work table, an
// annex folder and the integrator's folder where the logs go.
class ImportacionFixture : public ::testing::Test {
protected:
    ImportacionFixture()
    {
        instalaFilasModulo(state.db());
        CreaTablas(state.db());
        std::filesystem::create_directories(carpeta);
    }

    static ProgramState estado(const SampleDatabase& sample, const TempDir& dir)
    {
        return estadoDelDeclarante(sample, dir.path());
    }

    // Writes the annex file of the register (lines ended by CR LF, Windows-1252).
    // `en`: another annex folder than `carpeta`.
    std::filesystem::path escribeAnexo(int tipo, const std::vector<std::string>& lineas, std::filesystem::path en = {})
    {
        if (en.empty()) en = carpeta;
        std::filesystem::create_directories(en);
        const auto ruta = en / ("0747" + state.gPeriodo + kRucDeclarante + registroAnexo(tipo)->extension);
        std::string texto;
        for (const auto& l : lineas) texto += l + "\r\n";
        std::ofstream(ruta, std::ios::binary) << LegacyText::encodeWindows1252(texto);
        return ruta;
    }

    ResultadoImportacion importa(int tipo)
    {
        ImportacionAnexo run(state, mensajes, *registroAnexo(tipo));
        return run.ejecuta(carpeta, [this](const ProgresoImportacion& p) { avances.push_back(p); });
    }

    // Runs an import of register 1 from `en` in this (child) process, with a connection and
    // a work table of its own: 0 when it ended complete, with `rechazados` refused lines and
    // no message.
    int importaEnHijo(const std::filesystem::path& en, long rechazados)
    {
        return corridaEnHijo(en, [rechazados](const ResultadoImportacion& r, ProgramState&, const ScriptedMessageService& suyos) {
            return r.fin == ResultadoImportacion::Fin::Completa && r.rechazados == rechazados && suyos.shown().empty() ? 0 : 1;
        });
    }
    // The same, telling how it ended (see cuentaCorrida) through `tubo`, the writing end of
    // a pipe whose reading end this process has closed: 0 when all was told.
    int cuentaEnHijo(const std::filesystem::path& en, int tubo)
    {
        return corridaEnHijo(en, [tubo](const ResultadoImportacion& r, ProgramState& propio, const ScriptedMessageService& suyos) {
            const std::string dicho = cuentaCorrida(r, propio.db(), suyos);
            return ::write(tubo, dicho.data(), dicho.size()) == static_cast<ssize_t>(dicho.size()) ? 0 : 3;
        });
    }
    // Runs that import and answers what `fin` makes of its end.
    template <typename Fin>
    int corridaEnHijo(const std::filesystem::path& en, const Fin& fin)
    {
        ProgramState propio = estado(sample, dir);
        CreaTablas(propio.db());
        ScriptedMessageService suyos;
        suyos.expect(std::nullopt);
        ImportacionAnexo run(propio, suyos, *registroAnexo(1));
        return fin(run.ejecuta(en), propio, suyos);
    }

    std::filesystem::path logPlano() const { return dir.path() / (std::string("RPT") + kRucDeclarante + ".Log"); }
    std::filesystem::path logErrores() const { return dir.path() / (std::string("RPT") + kRucDeclarante + ".Err"); }

    // Rows of the work table: column values of `columnas` joined by "|", in insertion order.
    std::vector<std::string> filas(const std::string& columnas)
    {
        std::vector<std::string> r;
        Statement s = state.db().prepare("SELECT " + columnas + " FROM x0747_tmp1 ORDER BY rowid");
        while (s.step()) {
            std::string f;
            for (int i = 0; i < s.columnCount(); ++i) f += (i ? "|" : "") + s.getText(i).value_or("NULL");
            r.push_back(f);
        }
        return r;
    }

    SampleDatabase sample;
    TempDir dir;
    ProgramState state = estado(sample, dir);
    std::filesystem::path carpeta = dir.path() / "anexos";
    ScriptedMessageService mensajes;
    std::vector<ProgresoImportacion> avances;
};
