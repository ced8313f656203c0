// Saving a declaration whose work table holds N register rows of the four registers
// (default 100,000; `bash scripts/bench.sh save 10000` for another N), against a bare
// INSERT INTO F747ZORBATE2 SELECT ... FROM x0747_tmp1 of the same rows.
#include "BenchReport.h"
#include "DeclaracionBench.h"
#include "GrabarForm.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace DeclaracionBench;
    const int n = filas(argc, argv);
    SampleDatabase sample;
    Database db = sample.openAsTheProgramsDo();
    preparaBase(db);
    llenaTrabajo(db, n);

    const std::string ruc = "20501234011";
    ProgramState estado;
    estado.gFormulario = "0747";
    estado.gOperacion = 2;
    estado.gRuc = ruc;
    estado.gPeriodo = "2010";
    DatosFormulario datos;
    datos.txtNumRuc = ruc;
    datos.TxtRazon = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
    datos.mkeperiodo = "2010";
    datos.txtTelefono = "4567890";
    datos.cboTipDocRepLegal = "01  -  DOC. NACIONAL DE IDENTIDAD";
    datos.txtvalor = {{225, "01"}, {226, "12345678"}, {356, "1,000"}, {359, "300"}, {521, "300"}, {523, "300"}, {524, "300"}};
    datos.formapago = "E";
    datos.importe = "300";
    MensajesMudos mensajes;
    FixedClock reloj{LocalDateTime{2012, 3, 5, 10, 0, 0}};

    // The declaration as the form knows it before each save: none stored, nothing written
    // by anyone else since.
    HuellaDeclaracion conocida;
    auto vacia = [&] {
        db.exec("DELETE FROM F747ZORBATE2; DELETE FROM DET; DELETE FROM CAB;");
        conocida = TomaHuella(db, {ruc, "2010", "0747"});
    };
    bool completo = true;
    long long guardadas = 0;
    const auto [nuestro, base] = medianasAlternadas(
        vacia,
        [&] {
            completo = completo && GrabarForm({db, mensajes, estado, reloj, conocida}, datos).completado;
            guardadas = db.queryInt("SELECT count(*) FROM F747ZORBATE2").value_or(0);
        },
        [&] {
            Transaction tx(db, Transaction::Mode::Immediate);
            db.execute(kCopiaDirecta, ruc, "2010");
            tx.commit();
        });
    if (!completo || guardadas != n) {
        std::fprintf(stderr, "the save stored %lld of %d rows\n", static_cast<long long>(guardadas), n);
        return 1;
    }
    std::printf("%d register rows\n", n);
    BenchReport::printRatio("save", nuestro, base);
}
