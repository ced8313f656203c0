// An annex file as the import reads it, whole: the first byte of the input picks the
// register (second category, third, dividends, other income), the rest is the file. The
// run's pre-scan and its lines must be those of the file's text read at once: the file is
// refused by the pre-scan exactly when its lines fail it, and a run that reaches the end
// has saved or refused every line, the saved ones in the work table.

#include "CarpetaFuzz.h"
#include "Database.h"
#include "IntegradorFuzz.h"
#include "ImportacionAnexo.h"
#include "LegacyText.h"
#include "ParametrosModulo.h"
#include "ProgramState.h"
#include "RegistroAnexo.h"
#include "ScriptedMessageService.h"
#include "TablaTrabajo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The stand-in integrator's database with the module's rows, the declaration of the
// sample declarant (exercise 2008) and its work table; the annex folder and RPT/.
struct Declaracion {
    CarpetaFuzz carpeta{"anexo"};
    fs::path anexos = carpeta.path() / "anexos";
    ProgramState estado;

    Declaracion()
    {
        fs::create_directories(anexos);
        fs::create_directories(carpeta.path() / "RPT");
        Database db = creaBaseIntegrador(carpeta.path() / "zel.db");
        {
            Transaction tx(db);
            ParametrosModulo parametros(db);
            parametros.CargaParam();
            parametros.CargaErrores();
            tx.commit();
        }
        estado.gDB = std::move(db);
        estado.gRuc = "20501234011";
        estado.gPeriodo = "2008";
        estado.gFormulario = "0747";
        estado.gSysPath = carpeta.path().string() + "/";
        estado.gRptDir = estado.gSysPath + "RPT";
        estado.gUsuario = "JPEREZ";
        CreaTablas(estado.db());
    }
};

Declaracion& declaracion()
{
    static Declaracion d;
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    Declaracion& d = declaracion();
    const RegistroAnexo& registro = *registroAnexo(1 + data[0] % 4);
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    d.estado.db().exec("DELETE FROM x0747_tmp1");
    ScriptedMessageService mensajes;
    ImportacionAnexo run(d.estado, mensajes, registro);
    std::ofstream(run.rutaArchivo(d.anexos), std::ios::binary | std::ios::trunc) << bytes;
    const ResultadoImportacion r = run.ejecuta(d.anexos);

    const std::vector<std::string> lineas = LegacyText::splitLines(LegacyText::decodeFileText(bytes));
    const bool pasa = revisionPrevia(lineas, registro.cuentaSeparadores ? registro.numeroCampos() : 0);
    if (pasa != (r.fin != ResultadoImportacion::Fin::PrevioFallido)) std::abort();
    if (r.fin == ResultadoImportacion::Fin::Completa) {
        if (r.transferidos + r.rechazados != static_cast<long>(lineas.size())) std::abort();
        if (d.estado.db().queryInt("SELECT count(*) FROM x0747_tmp1") != r.transferidos) std::abort();
    } else if (r.fin == ResultadoImportacion::Fin::Detenida && mensajes.shown().empty()) {
        std::abort(); // stopped without saying why
    }
    fs::remove(run.rutaArchivo(d.anexos));
    return 0;
}
