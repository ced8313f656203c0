// Times the whole import run of a generated .2da file (every check, rows written, logs)
// against SQLite loading the same lines, split at "|", into a bare table of text columns
// in one transaction with one prepared insert.
#include "BenchReport.h"
#include "ImportacionAnexo.h"
#include "LegacyText.h"
#include "ParametrosModulo.h"
#include "ProgramState.h"
#include "RegistroAnexo.h"
#include "SampleDatabase.h"
#include "ScriptedMessageService.h"
#include "TablaTrabajo.h"
#include "TempDir.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

const char* kRuc = "20501234011";

// n lines: domiciled persons with their DNI, one line in 10 a non-domiciled business
// without document, one line in 100 refused (a letter in the amount).
void generaAnexo(const std::filesystem::path& ruta, int n)
{
    // Binary mode writes each "\r\n" as is, so every line ends in CR LF.
    std::ofstream out(ruta, std::ios::binary);
    char linea[160];
    for (int i = 1; i <= n; ++i) {
        // The multiple of 100 is tested first because each one is also a multiple of 10. For
        // example, i = 100 is refused and i = 110 is a business line. For n = 10,000 that gives
        // 100 refused lines, 900 business lines and 9,000 persons.
        if (i % 100 == 0)
            std::snprintf(linea, sizeof linea, "1|1|1|%08d|1|RECHAZADO|LINEA|NOMBRE||1|12A4.5|\r\n", i);
        else if (i % 10 == 0)
            std::snprintf(linea, sizeof linea, "2|2|0||2||||EMPRESA NO DOMICILIADA %d S.A.|1|%d.75|\r\n", i, 1000 + i);
        else
            std::snprintf(linea, sizeof linea, "1|1|1|%08d|1|QUISPE|MAMANI|ROSA MARIA||%d|%d.50|\r\n", i, 1 + i % 2,
                          2500 + i % 7000);
        out << linea;
    }
}

// Median seconds of the program's import and of the bare SQLite load, for one line count.
struct Medida {
    double nuestro;
    double base;
};

Medida mide(int n)
{
    // Each call gets its own temporary directory and sample database, so the 10,000 and 100,000
    // runs share nothing.
    TempDir dir;
    SampleDatabase sample(dir.path() / "zel");
    ProgramState state;
    state.gDB = sample.openAsTheProgramsDo();
    {
        Transaction tx(state.db());
        ParametrosModulo p(state.db());
        p.CargaParam();
        p.CargaErrores();
        tx.commit();
    }
    state.gRuc = kRuc;
    state.gPeriodo = "2008";
    state.gFormulario = "0747";
    state.gSysPath = (dir.path() / "zel").string() + "/";
    state.gRptDir = state.gSysPath + "RPT";
    const auto carpeta = dir.path() / "anexos";
    std::filesystem::create_directories(carpeta);
    // The file name joins "0747", "2008" and kRuc, the same form, period and RUC set in state
    // above.
    const auto archivo = carpeta / ("07472008" + std::string(kRuc) + ".2da");
    generaAnexo(archivo, n);

    ScriptedMessageService mensajes;
    // CreaTablas runs before each import, outside the timing.
    const double nuestro = BenchReport::medianSeconds([&] { CreaTablas(state.db()); },
                                                      [&] {
                                                          ImportacionAnexo run(state, mensajes, *registroAnexo(1));
                                                          const auto r = run.ejecuta(carpeta);
                                                          // Every generated line must come back as transferred
                                                          // or refused. Any other total aborts the bench
                                                          // rather than report a time for a partial import.
                                                          if (r.transferidos + r.rechazados != n) std::abort();
                                                      });

    Database& db = state.db();
    const double base = BenchReport::medianSeconds(
        [&] {
            // The baseline table is dropped and created again before each pass, so each pass
            // inserts into an empty table.
            db.exec("DROP TABLE IF EXISTS base; CREATE TEMP TABLE base (c1 TEXT, c2 TEXT, c3 TEXT, c4 TEXT, c5 TEXT, "
                    "c6 TEXT, c7 TEXT, c8 TEXT, c9 TEXT, c10 TEXT, c11 TEXT)");
        },
        [&] {
            Transaction tx(db);
            Statement s = db.prepare("INSERT INTO base VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
            std::ifstream in(archivo, std::ios::binary);
            std::string linea;
            while (std::getline(in, linea)) {
                // The CR is stripped so the last field does not carry it. A line then ends in "|",
                // and whatever follows the eleventh "|" is ignored.
                if (!linea.empty() && linea.back() == '\r') linea.pop_back();
                std::size_t inicio = 0;
                for (int c = 1; c <= 11; ++c) {
                    // Once no "|" is left, this column takes the rest of the line, and inicio
                    // moves to the end so any later columns bind empty text.
                    const std::size_t fin = linea.find('|', inicio);
                    s.bind(c, std::string_view(linea).substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio));
                    inicio = fin == std::string::npos ? linea.size() : fin + 1;
                }
                s.run();
            }
            tx.commit();
        });
    return {nuestro, base};
}

} // namespace

int main()
{
    // Both sizes are printed, but only the 100,000-line run feeds the ratio.
    const Medida diez = mide(10'000);
    std::cout << "import 10,000 lines: ours " << diez.nuestro << " s, baseline " << diez.base << " s\n";
    const Medida cien = mide(100'000);
    std::cout << "import 100,000 lines: ours " << cien.nuestro << " s, baseline " << cien.base << " s\n";
    BenchReport::printRatio("import", cien.nuestro, cien.base);
}
