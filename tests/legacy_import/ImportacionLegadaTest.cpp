/*
 * Tests the older second-category (.2da) and non-domiciled (.ndo) imports from start to end. Each
 * test writes a pipe-separated file into the fixture's folder and runs an ImportacionLegada import
 * over it. It then compares the outcome, the saved work-table rows and the rejected lines in the
 * error log with fixed expectations. Messages the import should show are registered on mensajes
 * before the call that shows them. The last test runs the import apart from the test and pauses it
 * at its last line while another desk saves to the same database.
 */
#include "../import/CorridaAparte.h"
#include "../import/ImportacionFixture.h"
#include "ImportacionLegada.h"

namespace {

class ImportacionLegadaTest : public ImportacionFixture {
protected:
    FixedClock reloj{LocalDateTime{2008, 6, 20, 9, 0, 0}};
    // Declared after reloj because members are built in declaration order, so the clock exists
    // before the import that is handed it.
    ImportacionLegada importacion{state, mensajes, reloj};

    // Writes the lines as one file named from "0747", the period, the declarant's number and the
    // extension, encoded in Windows-1252.
    void escribe(const char* extension, const std::vector<std::string>& lineas)
    {
        std::string texto;
        // Every line, the last one included, ends in CR LF, and an empty list writes an empty
        // file.
        for (const auto& l : lineas) texto += l + "\r\n";
        // Binary mode keeps each CR LF pair as written. The temporary stream closes at the end of
        // this statement, so the file is complete before any import opens it.
        std::ofstream(carpeta / ("0747" + state.gPeriodo + kRucDeclarante + extension), std::ios::binary)
            << LegacyText::encodeWindows1252(texto);
    }
    // The error log's lines as "number|message".
    std::vector<std::string> rechazos()
    {
        std::vector<std::string> r;
        // Columns 0 to 9 hold the padded line number and the message starts at column 24. The
        // columns between them are dropped.
        for (const auto& l : LegacyText::readTextLines(logErrores()))
            r.push_back(LegacyText::Trim(l.substr(0, 10)) + "|" + l.substr(24));
        return r;
    }
};

TEST_F(ImportacionLegadaTest, OlderSecondCategoryFile)
{
    escribe(".2da", {
        "1|41237785|1|quispe|MAMANI|ROSA||1|1000.50|",        // 1 saved
        "1|41237785|1|QUISPE|MAMANI|ROSA||2|300|",           // 2 same person, other income: saved
        "1|41237785|1|QUISPE|MAMANI|ROSA||1|5|",             // 3 same person and income: 0228
        "",                                                  // 4 blank: 0201
        "1|41237786|1|PEREZ||JUAN||1|",                      // 5 eight fields, nothing after: 0201
        "1|41237786|1|PEREZ||JUAN||1|   ",                   // 6 blanks where the amount is due: 0201
        "1|41237786|1|PEREZ||JUAN||   ",                     // 7 income type read as empty: 0305
        "6|20100000009|2||||ACME SA|3||extra|",              // 8 saved, empty amount, text after ignored
        "1|41237787|1|LOPEZ||ANA|",                          // 9 fields missing: 0201
    });
    // With the four values passed here, the test expects a withholding of 50.03 for the 1000.5
    // paid under income type 1 and 0.00 for the rows of types 2 and 3.
    const auto r = importacion.Transferencia_2da_Ant(carpeta, {0.5, 0.1, 0, 0});
    EXPECT_EQ(r.fin, ResultadoImportacion::Fin::Completa);
    // All nine lines are counted once, 3 saved plus 6 rejected, and the blank line is among the
    // rejected.
    EXPECT_EQ(r.transferidos, 3);
    EXPECT_EQ(r.rechazados, 6);
    // Names are stored upper-cased (quispe becomes QUISPE) and NOMBRE_RS joins both surnames and
    // the first name. The RUC row with no person names gets single blanks and an amount of 0.
    EXPECT_EQ(filas("TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, DES_DOC_R, DES_RENTA, DES_APELLIDO_P, "
                    "DES_NOMBRES, NOMBRE_RS, MTO_PAGADO, MTO_RETENCION"),
              (std::vector<std::string>{
                  "1|NULL|1|41237785|1|DNI       |INTERES|QUISPE|ROSA|QUISPE MAMANI ROSA|1000.5|50.03",
                  "1|NULL|1|41237785|2|DNI       |GANANC.|QUISPE|ROSA|QUISPE MAMANI ROSA|300|0.00",
                  "1|NULL|6|20100000009|3|RUC       |REGALIA| | |ACME SA|0|0.00",
              }));
    // Rejected lines keep their position in the file, so the blank line still takes number 4.
    EXPECT_EQ(rechazos(), (std::vector<std::string>{
                              "3|La persona ya se encuentra registrada en el anexo",
                              "4|Faltan campos en su archivo de transferencia",
                              "5|Faltan campos en su archivo de transferencia",
                              "6|Faltan campos en su archivo de transferencia",
                              "7|El tipo de renta no es válido",
                              "9|Faltan campos en su archivo de transferencia",
                          }));
}

TEST_F(ImportacionLegadaTest, NonDomiciledFile)
{
    escribe(".ndo", {
        "1|1|QUISPE|MAMANI|ROSA||1000|100|",   // 1 saved
        "2|2||||ACME CORP|5000|",              // 2 ends after its seventh separator: saved, withholding 0
        "2|2||||OTRA CORP|5000|   ",           // 3 the same with blanks: saved
        "1|1|QUISPE|MAMANI|ROSA||20|0|",       // 4 same person type and name: 0228
        "2|1|QUISPE|MAMANI|ROSA||20|0|",       // 5 same name, other person type: saved
        "1|1|PEREZ||JUAN||",                   // 6 six fields: 0201
        "1|1|PEREZ||JUAN||10|20|",             // 7 withheld above paid: 0314
    });
    // Unlike the .2da import, this one takes only the folder and no values for the withholding.
    const auto r = importacion.Transferencia_ndo(carpeta);
    EXPECT_EQ(r.transferidos, 4);
    EXPECT_EQ(r.rechazados, 3);
    // Every row gets TIP_RETENCION 2, against 1 for .2da rows, and TIP_DOC_R stays NULL. A line
    // that ends without a withholding is stored with 0.
    EXPECT_EQ(filas("TIP_RETENCION, TIP_PERSONA, DES_PERSONA, TIP_DOC_R, DES_APELLIDO_M, NOMBRE_RS, MTO_PAGADO, "
                    "MTO_RETENCION"),
              (std::vector<std::string>{
                  "2|1|PERSONA NATURAL     |NULL|MAMANI|QUISPE MAMANI ROSA|1000|100",
                  "2|2|PERSONA JURIDICA    |NULL| |ACME CORP|5000|0",
                  "2|2|PERSONA JURIDICA    |NULL| |OTRA CORP|5000|0",
                  "2|2|PERSONA JURIDICA    |NULL|MAMANI|QUISPE MAMANI ROSA|20|0",
              }));
    EXPECT_EQ(rechazos(), (std::vector<std::string>{
                              "4|La persona ya se encuentra registrada en el anexo",
                              "6|Faltan campos en su archivo de transferencia",
                              "7|El monto retenido no puede ser mayor al monto pagado",
                          }));
    // The expectations show Not_Seek2 is true when no saved row has that person type and name: a
    // name never imported is not found, but ACME CORP under type 2 is.
    EXPECT_TRUE(Not_Seek2(state.db(), 1, "OTRO NOMBRE"));
    EXPECT_FALSE(Not_Seek2(state.db(), 2, "ACME CORP"));
}

TEST_F(ImportacionLegadaTest, FilesThatAreNotRead)
{
    // The second line lacks the trailing separator, so the whole file is refused and no row is
    // saved, not even the valid first one.
    escribe(".2da", {"1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|", "1|41237786|1|PEREZ||JUAN||1|5"});
    // The box's text, title and icon must all match what the import shows.
    mensajes.expectBox({"Cada línea del archivo debe terminar con el separador |",
                        "Error al cargar archivo de segunda categoría", MsgIcon::Critical});
    // PrevioFallido marks the refusal before any row, unlike Detenida below for a missing file or
    // folder.
    EXPECT_EQ(importacion.Transferencia_2da_Ant(carpeta).fin, ResultadoImportacion::Fin::PrevioFallido);
    EXPECT_TRUE(filas("*").empty());

    // No .ndo file has been written yet, so the import stops at the missing file.
    mensajes.expect("En la ruta indicada, no se encuentra el archivo a transferir, verifique la ruta");
    EXPECT_EQ(importacion.Transferencia_ndo(carpeta).fin, ResultadoImportacion::Fin::Detenida);
    mensajes.expect("Seleccionar directorio donde se encuentran\nlos archivos a transferir");
    // An empty folder path stops earlier, with the message asking for a folder.
    EXPECT_EQ(importacion.Transferencia_ndo({}).fin, ResultadoImportacion::Fin::Detenida);

    // An empty file is read as complete with nothing counted, and it shows no message.
    escribe(".ndo", {});
    const auto vacio = importacion.Transferencia_ndo(carpeta);
    EXPECT_EQ(vacio.fin, ResultadoImportacion::Fin::Completa);
    EXPECT_EQ(vacio.transferidos + vacio.rechazados, 0);
    // The empty failures() list shows that the messages shown in this test matched those
    // registered above.
    EXPECT_TRUE(mensajes.failures().empty());
}

TEST_F(ImportacionLegadaTest, RowsAlreadyInTheWorkTableAreDuplicates)
{
    escribe(".2da", {"1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|"});
    // The expectations show Not_Seek1 is true while no work-table row has that type, number and
    // income type.
    EXPECT_TRUE(Not_Seek1(state.db(), 1, "41237785", 1));
    EXPECT_EQ(importacion.Transferencia_2da_Ant(carpeta).transferidos, 1);
    EXPECT_FALSE(Not_Seek1(state.db(), 1, "41237785", 1));
    // A second run over the same file finds the row saved by the first run and rejects it. Each
    // run's counts cover only its own lines.
    const auto segunda = importacion.Transferencia_2da_Ant(carpeta);
    EXPECT_EQ(segunda.transferidos, 0);
    EXPECT_EQ(segunda.rechazados, 1);
}

// The older files' imports share the annex import's run: at their last line (every row
// saved, the run not yet ended) another desk saves to the shared database, and the run
// then ends complete with every row.
using ImportacionLegadaAparte = CorridaAparteFixture;

TEST_F(ImportacionLegadaAparte, AnotherDeskSavesWhileAnOlderFileIsImported)
{
    constexpr int kLineas = 2000;
    // A name of letters only for the number `i`.
    const auto nombre = [](int i) {
        std::string n = "EMPRESA ";
        // Maps each digit to a letter, so 12 gives EMPRESA BC. Every name differs and none holds
        // digits.
        for (const char c : std::to_string(i)) n += static_cast<char>('A' + (c - '0'));
        return n;
    };
    // Runs once per file type against the same shared database.
    for (const bool segunda : {true, false}) {
        SCOPED_TRACE(segunda ? ".2da" : ".ndo");
        std::string texto;
        // Each .2da line has its own document number from 41000001 up, and each .ndo line its own
        // name. No line is a duplicate, so all kLineas rows should be saved.
        for (int i = 1; i <= kLineas; ++i)
            texto += (segunda ? "1|" + std::to_string(41000000 + i) + "|1|PEREZ||JUAN||1|100|"
                              : "2|2||||" + nombre(i) + "|5000|")
                     + "\r\n";
        escribeAnexo(segunda ? ".2da" : ".ndo", texto);
        Canal canal;
        // The lambda runs the import apart from the test, and its return value is the code that
        // termina() reports at the end.
        ProcesoCorrida corrida([&] {
            canal.enCorrida();
            // The import uses a state of its own, as a separate desk would, instead of the
            // fixture's.
            ProgramState propio = escritorio();
            ScriptedMessageService suyos;
            const FixedClock reloj{LocalDateTime{2008, 6, 20, 9, 0, 0}};
            ImportacionLegada importacion(propio, suyos, reloj);
            bool avisada = false;
            // The first time every line is reported as transferred, it signals 'f' and waits until
            // the test lets it go on. If the channel fails, it exits at once with code 3.
            const auto avance = [&](const ProgresoImportacion& p) {
                if (avisada || p.transferidos < kLineas) return;
                avisada = true;
                if (!canal.avisaYEspera('f')) ::_exit(3);
            };
            const ResultadoImportacion r = segunda ? importacion.Transferencia_2da_Ant(anexos, {}, avance)
                                                   : importacion.Transferencia_ndo(anexos, avance);
            // Code 0 needs all of these: the pause happened, the run is complete with all 2000
            // rows, no message was shown and the run's own work table holds 2000 rows.
            return avisada && r.fin == ResultadoImportacion::Fin::Completa && r.transferidos == kLineas
                           && suyos.shown().empty() && filasTrabajo(propio) == kLineas
                       ? 0
                       : 1;
        });
        // On the test side, it waits for 'f', saves from the other desk while the import is
        // paused, then releases the import.
        canal.enPrueba();
        ASSERT_EQ(canal.espera(), 'f') << "the import ended before its last line";
        EXPECT_NO_THROW(guardaOtroEscritorio());
        canal.sigue();
        EXPECT_EQ(corrida.termina(), 0);
    }
    // After both passes, one per file type, filasSpool() is expected to give 2.
    EXPECT_EQ(filasSpool(), 2);
}

} // namespace
