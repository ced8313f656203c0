// Saving withholding rows from the dialogs into a work table of N rows (default 100,000):
// 200 third-category rows, half domiciled by RUC and half not domiciled (numbered, with
// the name check), each through the dialogs' whole save (duplicate check, descriptions,
// generated number, insert, count of the work table). Baseline: the same 200 rows
// inserted by one prepared statement.

#include "BenchReport.h"
#include "DeclaracionBench.h"
#include "DescripcionRegistro.h"
#include "FilaRetencion.h"
#include "FuncionesComunes.h"
#include "GrabaRetencion.h"
#include "ProgramState.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kGuardados = 200;

EntradaDialogo entradaDe(int i)
{
    EntradaDialogo e;
    e.razon = "RETENIDO NUMERO " + std::to_string(i);
    e.montos = {"1,000.00", "300.00", "0.00", "0.00"};
    if (i % 2 == 0) {
        char ruc[16];
        std::snprintf(ruc, sizeof ruc, "209%08d", i);
        e.numRuc = ruc;
    } else {
        e.domiciliado = false;
        e.ruc = false;
    }
    return e;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = DeclaracionBench::filas(argc, argv);
    SampleDatabase sample;
    Database db = sample.openAsTheProgramsDo();
    DeclaracionBench::preparaBase(db);
    DeclaracionBench::MensajesMudos mensajes;
    FuncionesComunes funciones(mensajes);
    ProgramState state;
    const auto& tercera = Descripcion(Registro::Tercera);

    const auto prepara = [&] {
        DeclaracionBench::llenaTrabajo(db, n);
        // A share of the third-category rows are persons not domiciled.
        db.execute("UPDATE x0747_tmp1 SET TIP_RETENCION = 7, TIP_DOC_R = 0 WHERE TIP_RETENCION = 6 AND rowid % 8 = 2");
    };
    const double nuestro = BenchReport::medianSeconds(prepara, [&] {
        ContextoGrabacion contexto{db, funciones, mensajes, state};
        for (int i = 0; i < kGuardados; ++i) Graba(tercera, entradaDe(i), std::nullopt, contexto, {});
    });

    std::vector<FilaRetencion> filas;
    prepara();
    for (int i = 0; i < kGuardados; ++i) filas.push_back(ArmaFilaNueva(db, tercera, entradaDe(i)));
    const double base = BenchReport::medianSeconds(prepara, [&] {
        std::string columnas, parametros;
        for (const auto& c : filas[0].columnas) {
            columnas += (columnas.empty() ? "" : ", ") + c.first;
            parametros += parametros.empty() ? "?" : ", ?";
        }
        Statement insercion = db.prepare("INSERT INTO x0747_tmp1 (" + columnas + ") VALUES (" + parametros + ")");
        for (const auto& fila : filas) {
            int k = 1;
            for (const auto& c : fila.columnas) insercion.bind(k++, c.second);
            insercion.run();
        }
    });
    std::printf("%d saves into a work table of %d rows: %.2f ms a save\n", kGuardados, n, nuestro * 1000 / kGuardados);
    BenchReport::printRatio("withholding", nuestro, base);
    return 0;
}
