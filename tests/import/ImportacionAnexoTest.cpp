#include "ImportacionFixture.h"

#include "BitacoraImportacion.h"
#include "CorridaContada.h"
#include "ImportacionLegada.h"
#include "LlamadasVigiladas.h"
#include "ChildProcess.h"
#include "Clock.h"
#include "LockHolder.h"
#include "SpoolAndMessages.h"
#include "Sanitizers.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Fin = ResultadoImportacion::Fin;

const std::string kPersona = "1|1|1|41237785|1|quispe | Mamani|ROSA||1|1000|";

TEST_F(ImportacionFixture, SecondCategoryFileRowsLogsAndCounts)
{
    escribeAnexo(1, {
        kPersona,                                          // 1 saved
        "2|2|0|X|2||||ACME LTD|1|2500.50|",                // 2 saved, number 00000001
        "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||2|300|",     // 3 same person: 0228
        "2|2|0||2||||BETA CORP|4|100|",                    // 4 saved, number 00000002
        "1|1|1|41237786|1|PEREZ||JUAN||1|",                // 5 amount missing: 0201
        "",                                                // 6 empty: 0201
        "1|1|1|41237787|1|PEREZ||JUAN||1||",               // 7 amount empty: 0354
        "2|1|6|20100000009|2||||EMPRESA||10|",             // 8 juridical domiciled: 0352
    });
    mensajes.clear();
    const ResultadoImportacion r = importa(1);
    EXPECT_TRUE(mensajes.failures().empty());
    EXPECT_EQ(r.fin, Fin::Completa);
    EXPECT_EQ(r.transferidos, 3);
    EXPECT_EQ(r.rechazados, 5);
    EXPECT_EQ(filas("TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, NOMBRE_RS, MTO_PAGADO, MTO_RETENCION, DES_RENTA"),
              (std::vector<std::string>{
                  "1|1|1|41237785|QUISPE MAMANI ROSA|1000|135.00|INTERES",
                  "2|2|0|00000001|ACME LTD|2500.5|124.77|literal a)",
                  "2|2|0|00000002|BETA CORP|100|30.00|literal d)",
              }));
    EXPECT_EQ(fileText(logPlano()), "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||2|300|\r\n"
                                    "1|1|1|41237786|1|PEREZ||JUAN||1|\r\n"
                                    "\r\n"
                                    "1|1|1|41237787|1|PEREZ||JUAN||1||\r\n"
                                    "2|1|6|20100000009|2||||EMPRESA||10|\r\n");
    const std::string b14(14, ' ');
    EXPECT_EQ(fileText(logErrores()),
              LegacyText::encodeWindows1252("         3" + b14 + "La persona ya se encuentra registrada en el anexo\r\n"
                                            "         5" + b14 + "Faltan campos en su archivo de transferencia\r\n"
                                            "         6" + b14 + "Faltan campos en su archivo de transferencia\r\n"
                                            "         7" + b14 + "Debe indicar el monto de la renta\r\n"
                                            "         8" + b14 + "Si es persona jurídica tiene que ser no domiciliada\r\n"));
    ASSERT_FALSE(avances.empty());
    EXPECT_EQ(avances.back().valor, avances.back().maximo);
    EXPECT_EQ(avances.back().maximo, static_cast<std::int64_t>(std::filesystem::file_size(
                                         carpeta / (std::string("07472008") + kRucDeclarante + ".2da"))));
}

// The armed forces' and the police cards identify a withheld person only in the
// exercises whose declarations the integrator sends with them (before 2006); in a later
// one their lines are refused as a line with a document type out of use is.
// The second-category and dividend files of a declaration whose exercise closes their
// registers (from 2011 on) are refused before anything is read: a message, no row, no log
// and no progress. The third category imports as before.
TEST_F(ImportacionFixture, ARegisterTheExerciseClosesTakesNoImportedRows)
{
    const std::vector<std::string> lineas = {kPersona, "2|2|0|X|2||||ACME LTD|1|2500.50|"};
    for (const char* periodo : {"2011", "2012"})
        for (int tipo : {1, 3}) {
            SCOPED_TRACE(std::string(periodo) + " " + std::to_string(tipo));
            state.gPeriodo = periodo;
            escribeAnexo(tipo, lineas);
            mensajes.clear();
            avances.clear();
            mensajes.expectBox({std::string("Para el ejercicio ") + periodo + " no se declara el registro \""
                                    + (tipo == 1 ? "Ret. 2da. Categoria" : "Ret. Dividen. y  distrib. utilidades")
                                    + "\": no se importará el archivo.",
                                "Importar", MsgIcon::Critical, MsgButtons::OK, 1});
            const ResultadoImportacion r = importa(tipo);
            EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
            EXPECT_EQ(mensajes.pending(), 0u);
            EXPECT_NE(r.fin, Fin::Completa);
            EXPECT_EQ(r.transferidos, 0);
            EXPECT_TRUE(filas("NUM_DOC_R").empty());
            EXPECT_TRUE(avances.empty());
            EXPECT_FALSE(std::filesystem::exists(logPlano()));
        }
    state.gPeriodo = "2012";
    escribeAnexo(2, {std::string("2|1|6|") + kRucRetenido + "|2||||EMPRESA SAC|500|100|||"});
    mensajes.clear();
    const ResultadoImportacion otras = importa(2);
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
    EXPECT_EQ(otras.fin, Fin::Completa);
    EXPECT_EQ(otras.transferidos, 1);
}

TEST_F(ImportacionFixture, CardLinesAreAcceptedOnlyInTheExercisesThatAdmitThem)
{
    const std::string fuerzasArmadas = "1|1|2|1234567|1|SOTO|RIOS|MARIO||2000|0|||";
    const std::string policia = "1|1|3|7654321|1|ROJAS||ANA||1000|0|||";
    const std::string dni = "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||500|0|||";
    const std::pair<const char*, bool> casos[] = {{"2005", true},  {"2006", false}, {"2007", false},
                                                  {"2008", false}, {"2009", false}, {"2010", false},
                                                  {"2011", false}, {"2012", false}, {"2013", false}};
    const std::string b14(14, ' ');
    for (const auto& [ejercicio, conCarnes] : casos) {
        SCOPED_TRACE(ejercicio);
        state.gPeriodo = ejercicio;
        state.db().exec("DELETE FROM x0747_tmp1");
        std::filesystem::remove(logPlano());
        std::filesystem::remove(logErrores());
        escribeAnexo(2, {fuerzasArmadas, policia, dni});
        mensajes.clear();
        const ResultadoImportacion r = importa(2);
        EXPECT_TRUE(mensajes.failures().empty());
        EXPECT_EQ(r.fin, Fin::Completa);
        if (conCarnes) {
            EXPECT_EQ(r.transferidos, 3);
            EXPECT_EQ(filas("TIP_DOC_R, NUM_DOC_R"),
                      (std::vector<std::string>{"2|1234567", "3|7654321", "1|41237785"}));
            EXPECT_FALSE(std::filesystem::exists(logErrores()));
        } else {
            EXPECT_EQ(r.transferidos, 1);
            EXPECT_EQ(r.rechazados, 2);
            EXPECT_EQ(filas("TIP_DOC_R, NUM_DOC_R"), (std::vector<std::string>{"1|41237785"}));
            EXPECT_EQ(fileText(logPlano()), fuerzasArmadas + "\r\n" + policia + "\r\n");
            EXPECT_EQ(fileText(logErrores()),
                      LegacyText::encodeWindows1252("         1" + b14 + "Debe ingresar un tipo de documento válido\r\n"
                                                    "         2" + b14 + "Debe ingresar un tipo de documento válido\r\n"));
        }
    }
}

// A natural person not domiciled: the income type is not checked, and its numeric value
// is stored; a value that does not fit the byte column refuses the line.
TEST_F(ImportacionFixture, ANonDomiciledPersonsIncomeTypeIsStoredAsItsNumericValue)
{
    const struct {
        const char* tipoRenta;
        const char* guardado; // nullptr: refused with "0305"
    } casos[] = {
        {"x", "0"}, {"", "0"}, {"7", "7"}, {"12abc", "12"}, {"2.5", "2"}, {"255", "255"},
        {"256", nullptr}, {"300", nullptr}, {"-1", nullptr}, {"1e3", nullptr},
    };
    std::vector<std::string> lineas, guardadas, rechazadas;
    for (const auto& c : casos) {
        lineas.push_back(std::string("1|2|0||1|PEREZ||JUAN||") + c.tipoRenta + "|1000|");
        if (c.guardado) guardadas.push_back(std::string("2|1|") + c.guardado + "|300.00");
        else rechazadas.push_back(lineas.back() + "\r\n");
    }
    escribeAnexo(1, lineas);
    const ResultadoImportacion r = importa(1);
    EXPECT_EQ(r.fin, Fin::Completa);
    EXPECT_EQ(filas("TIP_RETENCION, TIP_PERSONA, TIP_RENTA, MTO_RETENCION"), guardadas);
    std::string log;
    for (const std::string& l : rechazadas) log += l;
    EXPECT_EQ(fileText(logPlano()), log);
    EXPECT_EQ(r.rechazados, static_cast<long>(rechazadas.size()));
    const std::string errores = fileText(logErrores());
    std::size_t codigo0305 = 0;
    for (auto i = errores.find("El tipo de renta no es v"); i != std::string::npos;
         i = errores.find("El tipo de renta no es v", i + 1))
        ++codigo0305;
    EXPECT_EQ(codigo0305, rechazadas.size());
}

TEST_F(ImportacionFixture, DuplicatesCountRowsAlreadyInTheRegisterButNotTheOtherHalf)
{
    state.db().execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_DOC_R, NUM_DOC_R) VALUES (4, 1, '41237785'), "
                       "(5, 0, '00000041'), (1, 1, '41237786')");
    escribeAnexo(3, {
        "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1000|",  // already in register 4: 0228
        "1|1|1|41237786|1|QUISPE|MAMANI|ROSA||1000|",  // a second-category row: not a duplicate
        "2|2|0||2||||ACME LTD|10|",                    // number after the highest of register 5
    });
    const ResultadoImportacion r = importa(3);
    EXPECT_EQ(r.transferidos, 2);
    EXPECT_EQ(r.rechazados, 1);
    EXPECT_EQ(filas("TIP_RETENCION, NUM_DOC_R, MTO_RETENCION"),
              (std::vector<std::string>{"4|41237785|NULL", "5|00000041|NULL", "1|41237786|NULL", "4|41237786|41.00",
                                        "5|00000042|0.41"}));
}

TEST_F(ImportacionFixture, AValueTheWorkTableRefusesStopsTheRunAndKeepsTheSavedRows)
{
    // The amount passes the file's checks, but its plain form "0.12345678901234" is one
    // character more than the column holds.
    escribeAnexo(1, {kPersona, "1|1|1|41237786|1|PEREZ||JUAN||1|.12345678901234|", "1|1|1|41237787|1|PEREZ||ANA||1|5|"});
    const ResultadoImportacion r = importa(1);
    EXPECT_EQ(r.fin, Fin::Detenida);
    EXPECT_EQ(r.transferidos, 1);
    EXPECT_EQ(filas("NUM_DOC_R"), std::vector<std::string>{"41237785"});
    ASSERT_EQ(mensajes.shown().size(), 1u);
    EXPECT_EQ(mensajes.shown()[0].text.rfind("Error Tecnico: 275 ", 0), 0u) << mensajes.shown()[0].text;
    // The connection checks the table's rules again for every other writer.
    EXPECT_THROW(state.db().execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, MTO_PAGADO) VALUES (1, '0.12345678901234')"),
                 DbError);
}

TEST_F(ImportacionFixture, AStopDeepInALongFileKeepsEveryRowBeforeItAndNothingAfter)
{
    // Lines are read ahead of the rows saved: the stop must still fall at its line.
    std::vector<std::string> lineas;
    for (int i = 1; i <= 20000; ++i) {
        char numero[16];
        std::snprintf(numero, sizeof numero, "%08d", 10000000 + i);
        lineas.push_back(std::string("1|1|1|") + numero + "|1|PEREZ||JUAN||1|" + (i == 12345 ? ".12345678901234" : "10") + "|");
    }
    escribeAnexo(1, lineas);
    const ResultadoImportacion r = importa(1);
    EXPECT_EQ(r.fin, Fin::Detenida);
    EXPECT_EQ(r.transferidos, 12344);
    EXPECT_EQ(filas("COUNT(*), MIN(NUM_DOC_R), MAX(NUM_DOC_R)"),
              std::vector<std::string>{"12344|10000001|10012344"});
    ASSERT_EQ(mensajes.shown().size(), 1u);
    EXPECT_EQ(mensajes.shown()[0].text.rfind("Error Tecnico: 275 ", 0), 0u) << mensajes.shown()[0].text;
}

TEST_F(ImportacionFixture, GeneratedNumbersFollowTheRowsSavedBeforeThemInALongFile)
{
    // Persons without document among many lines, some refused after their number was
    // drawn (a letter in the amount), some the same person twice: every saved one takes
    // the next number, in the file's order, however far ahead the lines are read.
    std::vector<std::string> lineas;
    int esperadas = 0;
    for (int i = 1; i <= 9000; ++i) {
        char linea[96];
        if (i % 3 != 0) {
            std::snprintf(linea, sizeof linea, "1|1|1|%08d|1|PEREZ||JUAN||1|10|", 10000000 + i);
        } else {
            const bool rechazada = i % 21 == 0;
            const bool repetida = i % 33 == 0 && !rechazada; // the same domiciled person again
            if (repetida)
                std::snprintf(linea, sizeof linea, "1|1|1|%08d|1|PEREZ||JUAN||1|10|", 10000000 + i - 1);
            else
                std::snprintf(linea, sizeof linea, "2|2|0||2||||EMPRESA %d|4|%s|", i, rechazada ? "1O0" : "100");
            esperadas += rechazada || repetida ? 0 : 1;
        }
        lineas.push_back(linea);
    }
    escribeAnexo(1, lineas);
    const ResultadoImportacion r = importa(1);
    EXPECT_EQ(r.fin, Fin::Completa);
    std::vector<std::string> generadas;
    for (const std::string& f : filas("TIP_RETENCION, NUM_DOC_R"))
        if (f.starts_with("2|")) generadas.push_back(f.substr(2));
    ASSERT_EQ(generadas.size(), static_cast<std::size_t>(esperadas));
    for (std::size_t k = 0; k < generadas.size(); ++k) {
        char numero[16];
        std::snprintf(numero, sizeof numero, "%08zu", k + 1);
        ASSERT_EQ(generadas[k], numero) << k;
    }
    EXPECT_EQ(r.rechazados, 9000 / 21 + (9000 / 33 - 9000 / (33 * 7)));
}

TEST_F(ImportacionFixture, EveryEncodingAndLineEndOfTheFileReadsTheSameLines)
{
    const std::string uno = "1|1|1|41237785|1|MU\xC3\x91OZ||ROSA||1|1000|";    // UTF-8 "MUÑOZ"
    const std::string dos = "1|1|1|41237786|1|PEREZ||JUAN||1|2000|";
    const struct {
        const char* caso;
        std::string bytes;
        std::vector<std::string> guardadas;
    } casos[] = {
        {"UTF-8, CR LF", uno + "\r\n" + dos + "\r\n", {"41237785|MUNOZ", "41237786|PEREZ"}},
        {"UTF-8 with its mark, LF", "\xEF\xBB\xBF" + uno + "\n" + dos, {"41237785|MUNOZ", "41237786|PEREZ"}},
        {"lone CRs", uno + "\r" + dos + "\r", {"41237785|MUNOZ", "41237786|PEREZ"}},
        {"Windows-1252", "1|1|1|41237785|1|MU\xD1OZ||ROSA||1|1000|\r\n" + dos, {"41237785|MUNOZ", "41237786|PEREZ"}},
        // a byte that is no UTF-8 after the mark reads as a replacement character: no name
        {"mark and a stray byte", "\xEF\xBB\xBF" "1|1|1|41237785|1|MU\xD1OZ||ROSA||1|1000|\r\n" + dos, {"41237786|PEREZ"}},
        {"an empty line between", uno + "\r\n\r\n" + dos, {"41237785|MUNOZ", "41237786|PEREZ"}},
    };
    for (const auto& c : casos) {
        CreaTablas(state.db());
        std::ofstream(carpeta / ("0747" + state.gPeriodo + kRucDeclarante + ".2da"), std::ios::binary) << c.bytes;
        avances.clear();
        const ResultadoImportacion r = importa(1);
        EXPECT_EQ(r.fin, Fin::Completa) << c.caso;
        EXPECT_EQ(filas("NUM_DOC_R, DES_APELLIDO_P"), c.guardadas) << c.caso;
        EXPECT_EQ(r.transferidos + r.rechazados, c.caso == std::string("an empty line between") ? 3 : 2) << c.caso;
        ASSERT_FALSE(avances.empty());
        EXPECT_EQ(avances.back().maximo, static_cast<std::int64_t>(c.bytes.size())) << c.caso;
    }
}

// The file is read through a buffer of 1 MiB: a line end, a character or a line cut
// at the buffer's end reads as if it were not.
TEST_F(ImportacionFixture, LinesCutAtTheReadingBuffersEndReadTheSame)
{
    const std::string uno = "1|1|1|41237785|1|MU\xC3\x91OZ||ROSA||1|1000|"; // UTF-8 "MUÑOZ"
    const std::string dos = "1|1|1|41237786|1|PEREZ||JUAN||1|2000|";
    constexpr std::size_t kBufer = 1 << 20;
    // A refused first line of `largo` bytes, CR LF, `uno`, a lone CR, `dos`, CR LF; the
    // buffer ends just before the byte named.
    const struct {
        const char* caso;
        std::size_t largo;
    } casos[] = {
        {"the LF of a CR LF", kBufer - 2},
        {"the first byte of a line", kBufer - 3},
        {"the third byte of a line", kBufer - 5},
        {"the second byte of an \"Ñ\"", kBufer - 3 - 20},
        {"the byte after a lone CR", kBufer - 4 - uno.size()},
    };
    for (const auto& c : casos) {
        CreaTablas(state.db());
        const std::string primera = std::string(c.largo - 1, 'X') + "|";
        std::ofstream(carpeta / ("0747" + state.gPeriodo + kRucDeclarante + ".2da"), std::ios::binary)
            << primera << "\r\n" << uno << "\r" << dos << "\r\n";
        const ResultadoImportacion r = importa(1);
        EXPECT_EQ(r.fin, Fin::Completa) << c.caso;
        EXPECT_EQ(r.rechazados, 1) << c.caso;
        EXPECT_EQ(filas("NUM_DOC_R, DES_APELLIDO_P"), (std::vector<std::string>{"41237785|MUNOZ", "41237786|PEREZ"}))
            << c.caso;
        EXPECT_EQ(fileText(logPlano()), primera + "\r\n") << c.caso;
    }
}

// Lines of many megabytes are refused (and logged whole) in memory of a few times the
// length of one: the peak of the process's memory during the run, over what it held
// before (not under the address sanitizer, which keeps freed memory aside; there the
// lines are shorter, still long enough to go through the stages alone). The pre-scan
// tells the caller it goes on before any line is counted.
TEST_F(ImportacionFixture, LongLinesAreReadInMemoryOfAFewTimesTheLengthOfOne)
{
    constexpr std::size_t kLargo = kConSanitizador ? 4 << 20 : 40 << 20;
    {
        std::ofstream out(carpeta / ("0747" + state.gPeriodo + kRucDeclarante + ".2da"), std::ios::binary);
        // Two in a row: the second waits until the first has been dealt with.
        out << std::string(kLargo, 'A') << "|\r\n" << std::string(kLargo, 'B') << "|\r\n" << kPersona << "\r\n";
    }
    const auto kilobytes = [](const char* campo) {
        std::ifstream status("/proc/self/status");
        std::string linea;
        while (std::getline(status, linea))
            if (linea.rfind(campo, 0) == 0) return std::stoll(linea.substr(std::strlen(campo)));
        return -1LL;
    };
    // The peak is set back to what the process holds now.
    ASSERT_TRUE(std::ofstream("/proc/self/clear_refs") << "5");
    const long long antes = kilobytes("VmRSS:");
    ASSERT_GT(antes, 0);
    const ResultadoImportacion r = importa(1);
    const long long pico = kilobytes("VmHWM:");
    EXPECT_EQ(r.fin, Fin::Completa);
    EXPECT_EQ(r.transferidos, 1);
    EXPECT_EQ(r.rechazados, 2);
    EXPECT_EQ(std::filesystem::file_size(logPlano()), 2 * (kLargo + 3));
    const double veces = static_cast<double>(pico - antes) * 1024 / kLargo;
    if (!kConSanitizador)
        EXPECT_LT(veces, 5.0) << "peak " << (pico - antes) / 1024 << " MiB over " << (kLargo >> 20) << " MiB";
    ASSERT_FALSE(avances.empty());
    EXPECT_TRUE(avances.front().revision);
    EXPECT_EQ(avances.front().transferidos + avances.front().rechazados, 0);
    EXPECT_FALSE(avances.back().revision);
}

TEST_F(ImportacionFixture, PreScanRefusalsWriteNothing)
{
    const struct {
        int tipo;
        std::vector<std::string> lineas;
        const char* texto;
        const char* titulo;
    } casos[] = {
        {1, {kPersona, "1|1|1|41237786|1|PEREZ||JUAN||1|5"}, "Cada línea del archivo debe terminar con el separador |",
         "Error al cargar archivo de segunda categoría"},
        {3, {"x"}, "Cada línea del archivo debe terminar con el separador |", "Error al cargar archivo de dividendos"},
        {4, {"1|"," 2| x"}, "Cada línea del archivo debe terminar con el separador |",
         "Error al cargar archivo de Otras Rentas y/o Pérdidas Atribuidas"},
        {2, {"2|1|6|20100000009|2||||E|500|100|||", ""}, "El archivo de importación no tiene el número de campos correctos",
         "Importar"},
        {2, {"2|1|6|20100000009|2||||E|500|100||"}, "El archivo de importación no tiene el número de campos correctos",
         "Importar"},
        {2, {"2|1|6|20100000009|2||||E|500|100||||"}, "El archivo de importación no tiene el número de campos correctos",
         "Importar"},
    };
    for (const auto& c : casos) {
        escribeAnexo(c.tipo, c.lineas);
        mensajes.expectBox({c.texto, c.titulo, MsgIcon::Critical});
        EXPECT_EQ(importa(c.tipo).fin, Fin::PrevioFallido) << c.titulo;
    }
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
    EXPECT_TRUE(filas("NUM_DOC_R").empty());
    EXPECT_FALSE(std::filesystem::exists(logPlano()));
}

TEST_F(ImportacionFixture, BlankLinesPassThePreScanAndAreRefused)
{
    escribeAnexo(1, {"   ", kPersona, ""});
    const ResultadoImportacion r = importa(1);
    EXPECT_EQ(r.fin, Fin::Completa);
    EXPECT_EQ(r.transferidos, 1);
    EXPECT_EQ(r.rechazados, 2);
}

TEST_F(ImportacionFixture, ThirdCategoryAcceptsTextAfterTheThirteenthSeparator)
{
    escribeAnexo(2, {"2|1|6|20100000009|2||||EMPRESA SAC|500|100|||", "1|2|0||1|PEREZ||ANA||1000.5|0|300|0|"});
    const ResultadoImportacion r = importa(2);
    EXPECT_EQ(r.transferidos, 2);
    EXPECT_EQ(filas("TIP_RETENCION, NUM_DOC_R, MTO_PAGADO, MTO_PAGADO_RR, MTO_RETENCION, MTO_RETENCION_RR"),
              (std::vector<std::string>{"6|20100000009|500|100|150.00|30.00", "7|00000001|1000.5|0|300.00|0.00"}));
}

TEST_F(ImportacionFixture, EmptyFileEndsWithNothingDone)
{
    escribeAnexo(4, {});
    const ResultadoImportacion r = importa(4);
    EXPECT_EQ(r.fin, Fin::Completa);
    EXPECT_EQ(r.transferidos + r.rechazados, 0);
}

TEST_F(ImportacionFixture, MissingFileIsReportedAndTheNameIsFoundIgnoringCase)
{
    mensajes.expectBox({"En la ruta indicada, no se encuentra el archivo a transferir, verifique la ruta", "Error",
                        MsgIcon::Critical});
    EXPECT_EQ(importa(1).fin, Fin::Detenida);
    EXPECT_TRUE(mensajes.failures().empty());

    const auto ruta = escribeAnexo(1, {kPersona});
    std::filesystem::rename(ruta, carpeta / (std::string("07472008") + kRucDeclarante + ".2DA"));
    EXPECT_EQ(importa(1).transferidos, 1);
}

TEST_F(ImportacionFixture, LogsStartAfreshAtTheFirstRefusalOfARun)
{
    escribeAnexo(1, {"1|1|1|41237786|1|PEREZ||JUAN||1|5|"});
    EXPECT_EQ(importa(1).transferidos, 1); // refuses nothing: no log is made
    EXPECT_FALSE(std::filesystem::exists(logPlano()));
    EXPECT_FALSE(std::filesystem::exists(logErrores()));
    escribeAnexo(1, {"x|"});
    importa(1);
    escribeAnexo(1, {"y|", "z|"});
    importa(1);
    EXPECT_EQ(fileText(logPlano()), "y|\r\nz|\r\n");
    escribeAnexo(1, {kPersona});
    importa(1); // refuses nothing: the logs stay
    EXPECT_EQ(fileText(logPlano()), "y|\r\nz|\r\n");

    // An error log spelled ".err" is the one written.
    std::filesystem::rename(logErrores(), dir.path() / (std::string("RPT") + kRucDeclarante + ".err"));
    escribeAnexo(1, {"w|"});
    importa(1);
    EXPECT_FALSE(std::filesystem::exists(logErrores()));
    EXPECT_EQ(fileText(dir.path() / (std::string("RPT") + kRucDeclarante + ".err")),
              LegacyText::encodeWindows1252("         1              El tipo de persona no es válido\r\n"));
}

TEST_F(ImportacionFixture, ALogThatCannotBeWrittenStopsTheRunAndKeepsTheSavedRows)
{
    std::filesystem::create_directories(logErrores()); // a folder where the error log should be
    escribeAnexo(1, {kPersona, "x|", "1|1|1|41237786|1|PEREZ||JUAN||1|5|"});
    mensajes.expect(std::nullopt);
    const ResultadoImportacion r = importa(1);
    EXPECT_EQ(r.fin, Fin::Detenida);
    EXPECT_EQ(r.transferidos, 1);
    EXPECT_EQ(r.rechazados, 1);
    ASSERT_EQ(mensajes.shown().size(), 1u);
    EXPECT_EQ(mensajes.shown()[0].title, "Error");
    EXPECT_NE(mensajes.shown()[0].text.find(logErrores().string()), std::string::npos) << mensajes.shown()[0].text;
    EXPECT_EQ(filas("NUM_DOC_R"), std::vector<std::string>{"41237785"});
    EXPECT_FALSE(state.db().inTransaction());
}

// Locks on the logs that are no writer's of the programs: a person's `flock -x` on the log
// a user reads, another user's who may only read the error log, from another PID
// namespace; a reader's shared lock of the programs' own kind, and a reader's lockf(), on
// logs that also have a hard-link backup's name. The run takes no notice: every refused
// line is in both logs, no message, and the backup keeps what the logs held.
TEST_F(ImportacionFixture, ALockOfAPersonOrAReaderOnTheLogsCostsNoLine)
{
    if (const std::string why = LockHolder::unusable({.readOnly = true, .user = 65534, .ownPidNamespace = true}); !why.empty())
        GTEST_SKIP() << "no lock holder as another user in another PID namespace: " << why;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const auto lector = [](LockHolder::Lock lock, bool ownPidNamespace) {
        return LockHolder::How{
            .lock = lock, .exclusive = false, .readOnly = true, .user = 65534, .ownPidNamespace = ownPidNamespace};
    };
    struct Caso {
        const char* que;
        LockHolder::How plano;
        LockHolder::How errores;
        bool respaldo; // both logs with a hard-link backup's name too
    };
    const Caso casos[] = {
        {"a person's flock, a reader's flock", {.lock = LockHolder::Lock::Flock}, lector(LockHolder::Lock::Flock, true), false},
        {"readers' shared locks, a backup", lector(LockHolder::Lock::Writer, false), lector(LockHolder::Lock::Posix, true), true},
    };
    const std::string motivo = LegacyText::encodeWindows1252("              El tipo de persona no es válido\r\n");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        std::filesystem::remove(dir / "respaldo.Log");
        std::filesystem::remove(dir / "respaldo.Err");
        escribeAnexo(1, {"antes|"});
        importa(1);
        const std::string plano = fileText(logPlano());
        const std::string errores = fileText(logErrores());
        if (caso.respaldo) {
            std::filesystem::create_hard_link(logPlano(), dir / "respaldo.Log");
            std::filesystem::create_hard_link(logErrores(), dir / "respaldo.Err");
        }
        mensajes.clear();
        {
            const LockHolder enPlano(logPlano(), caso.plano);
            const LockHolder enErrores(logErrores(), caso.errores);
            escribeAnexo(1, {"x|", "y|"});
            const ResultadoImportacion r = importa(1);
            EXPECT_EQ(r.fin, Fin::Completa);
            EXPECT_EQ(r.rechazados, 2);
        }
        EXPECT_TRUE(mensajes.shown().empty()) << mensajes.shown().front().text;
        EXPECT_EQ(fileText(logPlano()), "x|\r\ny|\r\n");
        EXPECT_EQ(fileText(logErrores()), numeroLineaLog("1") + motivo + numeroLineaLog("2") + motivo);
        if (caso.respaldo) {
            EXPECT_EQ(fileText(dir / "respaldo.Log"), plano);
            EXPECT_EQ(fileText(dir / "respaldo.Err"), errores);
        }
    }
}

// An error log that cannot be opened at a run's first refused line: the run stops with a
// message naming it, and the two logs are the earlier run's, never this run's beside that
// run's. A folder at its name: the message says what was seen.
TEST_F(ImportacionFixture, TheTwoLogsOfARunBelongTogether)
{
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    escribeAnexo(1, {"antes|"});
    importa(1);
    const std::string plano = fileText(logPlano());
    std::filesystem::remove(logErrores());
    std::filesystem::create_directories(logErrores());
    mensajes.clear();
    mensajes.expect(std::nullopt);
    escribeAnexo(1, {"x|", "y|"});
    const ResultadoImportacion r = importa(1);
    EXPECT_EQ(r.fin, Fin::Detenida);
    ASSERT_EQ(mensajes.shown().size(), 1u);
    const std::string texto = mensajes.shown()[0].text;
    EXPECT_NE(texto.find(logErrores().string()), std::string::npos) << texto;
    EXPECT_NE(texto.find("Error tecnico:  75"), std::string::npos) << texto;
    EXPECT_EQ(fileText(logPlano()), plano);
}

// A file made append-only (chattr +a), or with another of the file system's flags
// (chattr +i: immutable), for the life of the object.
class BanderaArchivo {
public:
    explicit BanderaArchivo(std::filesystem::path archivo, int bandera = FS_APPEND_FL)
        : archivo_(std::move(archivo)), bandera_(bandera)
    {
        if (const std::string error = marca(true); !error.empty()) throw std::runtime_error(error);
    }
    BanderaArchivo(const BanderaArchivo&) = delete;
    BanderaArchivo& operator=(const BanderaArchivo&) = delete;
    ~BanderaArchivo() { marca(false); }

    // Why a file in `carpeta` cannot be given the flag here; "" when it can.
    static std::string noDisponible(const std::filesystem::path& carpeta, int bandera = FS_APPEND_FL)
    {
        const std::filesystem::path prueba = carpeta / "prueba-chattr";
        std::ofstream(prueba) << "x";
        std::string porQue;
        try {
            BanderaArchivo marcado(prueba, bandera);
        } catch (const std::runtime_error& e) {
            porQue = e.what();
        }
        std::filesystem::remove(prueba);
        return porQue;
    }

private:
    std::string marca(bool activa) const
    {
        const int fd = ::open(archivo_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return std::strerror(errno);
        int banderas = 0;
        std::string error;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &banderas) != 0) {
            error = std::string("FS_IOC_GETFLAGS: ") + std::strerror(errno);
        } else {
            banderas = activa ? banderas | bandera_ : banderas & ~bandera_;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &banderas) != 0) error = std::string("FS_IOC_SETFLAGS: ") + std::strerror(errno);
        }
        ::close(fd);
        return error;
    }

    std::filesystem::path archivo_;
    int bandera_;
};

// A log another program keeps from being emptied at a run's first refused line, while the
// earlier run's lines are in both: the run stops with a message naming that log, saying
// that neither was emptied and which line was not written, and both logs keep the earlier
// run's lines.
class LogsRetenidos : public ImportacionFixture {
protected:
    void ambosQuedan(const std::filesystem::path& retenido, const std::string& dicho, const std::function<void()>& retiene)
    {
        escribeAnexo(1, {"antes|"});
        importa(1);
        const std::string plano = fileText(logPlano());
        const std::string errores = fileText(logErrores());
        ASSERT_FALSE(plano.empty());
        ASSERT_FALSE(errores.empty());
        retiene();
        mensajes.clear();
        mensajes.expect(std::nullopt);
        escribeAnexo(1, {"x|", "y|"});
        const ResultadoImportacion r = importa(1);
        EXPECT_EQ(r.fin, Fin::Detenida);
        ASSERT_EQ(mensajes.shown().size(), 1u);
        const std::string texto = mensajes.shown()[0].text;
        const std::filesystem::path otro = retenido == logPlano() ? logErrores() : logPlano();
        for (const std::string& parte : {"cannot write " + retenido.string() + ": " + dicho,
                                         "not emptied, nor " + otro.string() + ": each keeps what it held",
                                         std::string("; not written: refused line 1, \"x|\" (2 bytes)")})
            EXPECT_NE(texto.find(parte), std::string::npos) << texto;
        EXPECT_EQ(fileText(logPlano()), plano);
        EXPECT_EQ(fileText(logErrores()), errores);
    }
};

// A write lock of another program (a record lock, lockf) on either log.
TEST_F(LogsRetenidos, BothLogsAreEmptiedOrNeitherWhenOneIsHeld)
{
    for (const bool errores : {true, false}) {
        SCOPED_TRACE(errores ? ".Err held" : ".Log held");
        const std::filesystem::path retenido = errores ? logErrores() : logPlano();
        std::optional<LockHolder> otroPrograma;
        ambosQuedan(retenido, "another program holds an exclusive lock on it: waited 5.",
                    [&] { otroPrograma.emplace(retenido, LockHolder::How{.lock = LockHolder::Lock::Posix}); });
    }
}

// Either log made append-only (chattr +a), where the file system has the flag.
TEST_F(LogsRetenidos, BothLogsAreEmptiedOrNeitherWhenOneMayOnlyBeAppendedTo)
{
    if (const std::string porQue = BanderaArchivo::noDisponible(dir.path()); !porQue.empty())
        GTEST_SKIP() << "no append-only files here (chattr +a): " << porQue;
    for (const bool errores : {true, false}) {
        SCOPED_TRACE(errores ? ".Err append-only" : ".Log append-only");
        const std::filesystem::path retenido = errores ? logErrores() : logPlano();
        std::optional<BanderaArchivo> marca;
        ambosQuedan(retenido, "it may only be appended to (chattr +a), so it cannot be emptied",
                    [&] { marca.emplace(retenido); });
    }
}

// TMPDIR set to `carpeta` for the life of the object.
struct TmpdirDe {
    std::optional<std::string> antes;
    explicit TmpdirDe(const std::filesystem::path& carpeta)
    {
        if (const char* v = std::getenv("TMPDIR")) antes = v;
        ::setenv("TMPDIR", carpeta.c_str(), 1);
    }
    TmpdirDe(const TmpdirDe&) = delete;
    TmpdirDe& operator=(const TmpdirDe&) = delete;
    ~TmpdirDe()
    {
        if (antes)
            ::setenv("TMPDIR", antes->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
};

// Each way a log may be found unfit to be written, while both logs hold an earlier run's
// lines: the run stops at its first refused line (after a saved one), the row before it
// saved, and both logs keep what they held. The message names the
// log and what was found, says that neither log was emptied, names the refused line by
// its number, start and length (never the whole line), and advises closing the file only
// where another program holds it: closing nothing helps a link, a folder, a pipe, the
// file's flags or its permissions.
class LogNoDisponible : public ImportacionFixture {
protected:
    // An import run by a desk (its state and its message service) from the annex folder.
    using Importa = std::function<ResultadoImportacion(ProgramState&, MessageService&)>;

    // Runs `importa` (register 1's when none is given) as `usuario` (a process of its own
    // with a connection and a work table of its own, as another user of the folder), in a
    // process of its own as this user when `aparte`, or else in this process.
    Corrida importaComo(std::optional<uid_t> usuario, const Importa& importa = {}, bool aparte = false)
    {
        const Importa corre = importa ? importa : [this](ProgramState& s, MessageService& m) {
            ImportacionAnexo run(s, m, *registroAnexo(1));
            return run.ejecuta(carpeta);
        };
        if (!usuario && !aparte) {
            Corrida c;
            mensajes.clear();
            mensajes.expect(std::nullopt);
            const ResultadoImportacion r = corre(state, mensajes);
            for (const auto& m : mensajes.shown()) c.mensajes.push_back(m.text);
            return {r.fin, r.transferidos, r.rechazados, documentos(state.db()), c.mensajes};
        }
        int tubo[2];
        EXPECT_EQ(::pipe(tubo), 0);
        const pid_t hijo = ::fork();
        if (hijo == 0) {
            ::close(tubo[0]);
            if (usuario && (::setgroups(0, nullptr) != 0 || ::setgid(*usuario) != 0 || ::setuid(*usuario) != 0))
                ::_exit(2);
            ProgramState propio = estado(sample, dir);
            CreaTablas(propio.db());
            ScriptedMessageService suyos;
            suyos.expect(std::nullopt);
            const std::string dicho = cuentaCorrida(corre(propio, suyos), propio.db(), suyos);
            const bool escrito = ::write(tubo[1], dicho.data(), dicho.size()) == static_cast<ssize_t>(dicho.size());
            ::_exit(escrito ? 0 : 3);
        }
        ::close(tubo[1]);
        const std::string leido = leeHastaElFin(tubo[0]);
        int estado = 0;
        EXPECT_EQ(::waitpid(hijo, &estado, 0), hijo);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
        return leeCorrida(leido);
    }
};

TEST_F(LogNoDisponible, TheMessageSaysNeitherLogWasEmptiedNamesTheLineAndAdvisesOnlyWhatHelps)
{
    using Guarda = std::shared_ptr<void>;
    const auto conBandera = [this](int bandera) { return BanderaArchivo::noDisponible(dir.path(), bandera); };
    const auto comoLector = [] { return LockHolder::unusable({.readOnly = true, .user = 65534}); };
    struct Caso {
        const char* nombre;
        bool errores; // found at the error log (else at the plain log)
        const char* dicho;
        bool cierre; // another program holds it
        std::function<std::string()> noDisponible;
        std::function<Guarda(const std::filesystem::path&)> pon; // makes the case at the log
        bool esArchivo = true;           // the log stays a regular file (its text is compared)
        std::optional<uid_t> usuario = {}; // the run's user
    };
    const std::filesystem::path victima = dir.path() / "victima.txt";
    const std::vector<Caso> casos = {
        {"a symbolic link", false, "is a symbolic link, not a regular file", false, {},
         [&](const std::filesystem::path& log) {
             std::ofstream(victima, std::ios::binary) << "victima";
             std::filesystem::remove(log);
             std::filesystem::create_symlink(victima, log);
             return Guarda();
         },
         false},
        {"a folder", true, "is a directory, not a regular file", false, {},
         [](const std::filesystem::path& log) {
             std::filesystem::remove(log);
             std::filesystem::create_directory(log);
             return Guarda();
         },
         false},
        {"a named pipe", true, "is a named pipe, not a regular file", false, {},
         [](const std::filesystem::path& log) {
             std::filesystem::remove(log);
             EXPECT_EQ(::mkfifo(log.c_str(), 0644), 0);
             return Guarda();
         },
         false},
        {"an immutable file", false, "it is immutable (chattr +i), so it cannot be changed", false,
         [&] { return conBandera(FS_IMMUTABLE_FL); },
         [](const std::filesystem::path& log) { return Guarda(std::make_shared<BanderaArchivo>(log, FS_IMMUTABLE_FL)); }},
        {"an append-only file with another name", true, "it may only be appended to (chattr +a), so it cannot be emptied", false,
         [&] { return conBandera(FS_APPEND_FL); },
         [this](const std::filesystem::path& log) {
             std::filesystem::remove(dir / "respaldo.Err");
             std::filesystem::create_hard_link(log, dir / "respaldo.Err");
             return Guarda(std::make_shared<BanderaArchivo>(log, FS_APPEND_FL));
         }},
        {"read-only for a user who may only read it", false, "Permission denied", false, comoLector,
         [this](const std::filesystem::path& log) {
             // The run's user may write the database, the error log and the folder
             // holding the database.
             EXPECT_EQ(::chmod(sample.folder().c_str(), 0777), 0);
             EXPECT_EQ(::chmod(sample.path().c_str(), 0666), 0);
             EXPECT_EQ(::chmod(logErrores().c_str(), 0666), 0);
             EXPECT_EQ(::chmod(log.c_str(), 0444), 0);
             return Guarda();
         },
         true, 65534},
        {"a write lock of another program", true, "another program holds an exclusive lock on it: waited 5.", true, {},
         [](const std::filesystem::path& log) {
             return Guarda(std::make_shared<LockHolder>(log, LockHolder::How{.lock = LockHolder::Lock::Posix}));
         }},
    };
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string larga = std::string(99, 'L') + "|"; // refused: its first field is no person's type
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.noDisponible) {
            if (const std::string porQue = c.noDisponible(); !porQue.empty()) {
                std::cout << "[ SKIPPED  ] " << c.nombre << ": " << porQue << "\n";
                continue;
            }
        }
        for (const auto& log : {logPlano(), logErrores()}) std::filesystem::remove_all(log);
        CreaTablas(state.db());
        escribeAnexo(1, {"antes|"});
        mensajes.clear();
        importa(1);
        const std::filesystem::path log = c.errores ? logErrores() : logPlano();
        const std::filesystem::path otro = c.errores ? logPlano() : logErrores();
        const std::string antes = fileText(log);
        const std::string otroAntes = fileText(otro);
        const Guarda guarda = c.pon(log);
        escribeAnexo(1, {kPersona, larga, "y|"});
        const Corrida r = importaComo(c.usuario);

        EXPECT_EQ(r.fin, Fin::Detenida);
        EXPECT_EQ(r.transferidos, 1);
        EXPECT_EQ(r.rechazados, 1);
        EXPECT_EQ(r.filas, std::vector<std::string>{"41237785"});
        ASSERT_EQ(r.mensajes.size(), 1u);
        const std::string& texto = r.mensajes[0];
        for (const std::string& parte :
             {"cannot write " + log.string() + ": " + c.dicho,
              "not emptied, nor " + otro.string() + ": each keeps what it held",
              "; not written: refused line 2, \"" + std::string(60, 'L') + "...\" (100 bytes)"})
            EXPECT_NE(texto.find(parte), std::string::npos) << texto;
        EXPECT_EQ(texto.find(std::string(61, 'L')), std::string::npos) << texto;
        if (c.cierre) {
            EXPECT_TRUE(texto.starts_with("Permission denied (")) << texto;
            EXPECT_NE(texto.find("\nCierre el Archivo " + log.string() + "\n"), std::string::npos) << texto;
        } else {
            EXPECT_TRUE(texto.starts_with("Error tecnico:  75\nPath/File access error (")) << texto;
            EXPECT_EQ(texto.find("Cierre"), std::string::npos) << texto;
        }
        EXPECT_TRUE(texto.ends_with("\nIntente nuevamente por favor.")) << texto;
        EXPECT_EQ(fileText(otro), otroAntes);
        if (c.esArchivo) EXPECT_EQ(fileText(log), antes);
        if (std::filesystem::exists(victima)) EXPECT_EQ(fileText(victima), "victima");
    }
}

// A log found ready before the run, and spoiled during it (a folder put at the error
// log's name): the run's rows stay saved (its transaction has ended when the logs are
// written), neither log is replaced, and the message says which lines the logs lack; the
// run reached its end, so its error report is offered with every reason.
TEST_F(ImportacionFixture, ALogSpoiledDuringTheRunLeavesTheRowsSavedAndSaysWhatTheLogsLack)
{
    escribeAnexo(1, {"antes|"});
    importa(1);
    const std::string plano = fileText(logPlano());
    escribeAnexo(1, {"x|", kPersona, "y|"});
    bool estropeado = false;
    mensajes.expect(std::nullopt);
    ImportacionAnexo run(state, mensajes, *registroAnexo(1));
    const ResultadoImportacion r = run.ejecuta(carpeta, [&](const ProgresoImportacion& p) {
        if (estropeado || p.rechazados == 0) return;
        estropeado = true;
        std::filesystem::remove(logErrores());
        std::filesystem::create_directory(logErrores());
    });
    ASSERT_TRUE(estropeado);
    EXPECT_EQ(r.fin, Fin::Completa);
    EXPECT_EQ(r.transferidos, 1);
    EXPECT_EQ(r.rechazados, 2);
    const std::string motivo = LegacyText::encodeWindows1252("              El tipo de persona no es válido\r\n");
    EXPECT_EQ(r.errores, numeroLineaLog("1") + motivo + numeroLineaLog("3") + motivo);
    EXPECT_EQ(filas("NUM_DOC_R"), std::vector<std::string>{"41237785"});
    EXPECT_FALSE(state.db().inTransaction());
    ASSERT_EQ(mensajes.shown().size(), 1u);
    const std::string texto = mensajes.shown()[0].text;
    for (const std::string& parte :
         {"cannot write " + logErrores().string() + ": is a directory, not a regular file",
          "not emptied, nor " + logPlano().string() + ": each keeps what it held",
          std::string("; not written: this run's 2 refused lines, the first refused line 1, \"x|\" (2 bytes)")})
        EXPECT_NE(texto.find(parte), std::string::npos) << texto;
    EXPECT_EQ(fileText(logPlano()), plano);
}

// Whether the process `pid` sleeps for a time in a system call: a writer waiting for a
// lock sleeps between its tries, and the import sleeps nowhere else.
bool duerme(pid_t pid)
{
    std::ifstream llamada("/proc/" + std::to_string(pid) + "/syscall");
    long numero = -1;
    return llamada >> numero && (numero == SYS_clock_nanosleep || numero == SYS_nanosleep);
}

// An import kept waiting by its error log (another program holds a write lock on it)
// holds no database transaction while it waits: another process saves to the same
// database meanwhile (the spool's registration of a report, as 0747REP makes it). The
// import runs in a process of its own, with a line saved before the refused one; once it
// is seen waiting it is stopped there (SIGSTOP), so that it waits for as long as the save
// takes, whatever the machine's speed. The lock is then let go and the import goes on:
// it ends complete, with its row, its logs and the save's row all stored.
TEST_F(ImportacionFixture, AnotherDesksSaveGoesThroughWhileAnImportWaitsForItsLog)
{
    escribeAnexo(1, {kPersona, "x|"});
    std::optional<LockHolder> otroPrograma(std::in_place, logErrores(), LockHolder::How{.lock = LockHolder::Lock::Posix});
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        ProgramState propio = estado(sample, dir); // a connection and a work table of its own
        CreaTablas(propio.db());
        ScriptedMessageService suyos;
        ImportacionAnexo run(propio, suyos, *registroAnexo(1));
        const ResultadoImportacion r = run.ejecuta(carpeta);
        const bool bien = r.fin == Fin::Completa && r.transferidos == 1 && r.rechazados == 1 && suyos.shown().empty()
                          && documentos(propio.db()) == std::vector<std::string>{"41237785"};
        ::_exit(bien ? 0 : 1);
    }
    struct Hijo {
        pid_t pid;
        ~Hijo()
        {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } guarda{hijo};
    int estado = 0;
    while (!duerme(hijo)) {
        ASSERT_EQ(::waitpid(hijo, &estado, WNOHANG), 0) << "the import ended without waiting for its log";
        std::this_thread::yield();
    }
    ASSERT_EQ(::kill(hijo, SIGSTOP), 0);
    ASSERT_EQ(::waitpid(hijo, &estado, WUNTRACED), hijo);
    ASSERT_TRUE(WIFSTOPPED(estado));

    const SystemClock reloj;
    std::string archivo;
    EXPECT_NO_THROW(archivo = RegistraSpool(state.db(), reloj, "JPEREZ", "ZRB002", 6, kRucDeclarante));

    otroPrograma.reset();
    ASSERT_EQ(::kill(hijo, SIGCONT), 0);
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    guarda.pid = -1;
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    EXPECT_EQ(state.db().queryInt("SELECT count(*) FROM SPOOL WHERE Archivo = ?1", archivo), 1);
    EXPECT_EQ(fileText(logPlano()), "x|\r\n");
    EXPECT_EQ(fileText(logErrores()),
              LegacyText::encodeWindows1252("         2              El tipo de persona no es válido\r\n"));
}

TEST_F(ImportacionFixture, ALinkAtALogIsNeverFollowed)
{
    const std::filesystem::path victima = dir.path() / "victima.txt";
    std::ofstream(victima, std::ios::binary) << "victima";
    std::filesystem::create_symlink(victima, logPlano());
    escribeAnexo(1, {"x|"});
    mensajes.expect(std::nullopt);
    const ResultadoImportacion r = importa(1);
    EXPECT_EQ(r.fin, Fin::Detenida);
    ASSERT_EQ(mensajes.shown().size(), 1u);
    EXPECT_NE(mensajes.shown()[0].text.find(logPlano().string()), std::string::npos) << mensajes.shown()[0].text;
    EXPECT_EQ(fileText(victima), "victima");
}

TEST_F(ImportacionFixture, MissingRateStopsOnlyTheRegistersThatUseIt)
{
    state.gPeriodo = "2003"; // before every rate
    escribeAnexo(4, {});
    EXPECT_EQ(importa(4).fin, Fin::Completa);
    escribeAnexo(3, {});
    mensajes.expect(std::nullopt);
    EXPECT_EQ(importa(3).fin, Fin::Detenida);
    EXPECT_EQ(mensajes.shown().back().title, "Importar");
}

// A hard-link backup of the integrator's folder (cp -al) taken while an import of tens of
// thousands of refused lines runs in a process of its own: the backup's logs keep what
// they held when it was taken (an earlier run's lines: a run writes its lines into the
// logs once its transaction has ended), and the live logs hold every refused line of the
// run, each given a file of its own first. The import lets the backup be taken a quarter
// of the way through.
TEST_F(ImportacionFixture, ABackupTakenDuringAnImportKeepsItsLogsAsTheyWere)
{
    escribeAnexo(1, {"antes|"});
    importa(1);
    const std::string planoAntes = fileText(logPlano());
    const std::string erroresAntes = fileText(logErrores());
    constexpr long kLineas = 40'000;
    std::vector<std::string> lineas;
    std::string plano;
    std::string errores;
    const std::string motivo = LegacyText::encodeWindows1252("El tipo de persona no es válido");
    for (long i = 1; i <= kLineas; ++i) {
        lineas.push_back("x" + std::to_string(i) + "|");
        plano += lineas.back() + "\r\n";
        errores += numeroLineaLog(std::to_string(i)) + std::string(14, ' ') + motivo + "\r\n";
    }
    escribeAnexo(1, lineas);

    int avisa[2];
    int sigue[2];
    ASSERT_EQ(::pipe(avisa), 0);
    ASSERT_EQ(::pipe(sigue), 0);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        ::close(avisa[0]);
        ::close(sigue[1]);
        // Tells that it is under way and waits for the test to let it go on.
        bool enMarcha = false;
        ImportacionAnexo run(state, mensajes, *registroAnexo(1));
        const ResultadoImportacion r = run.ejecuta(carpeta, [&](const ProgresoImportacion& p) {
            if (!enMarcha && p.rechazados >= kLineas / 4) {
                enMarcha = true;
                char go = 0;
                if (::write(avisa[1], "a", 1) != 1 || ::read(sigue[0], &go, 1) != 1) ::_exit(3);
            }
        });
        ::_exit(r.fin == ResultadoImportacion::Fin::Completa && r.rechazados == kLineas && enMarcha ? 0 : 1);
    }
    ::close(avisa[1]);
    ::close(sigue[0]);
    char visto = 0;
    ASSERT_EQ(::read(avisa[0], &visto, 1), 1);
    ASSERT_EQ(visto, 'a');
    TempDir respaldo;
    const std::filesystem::path copia = respaldo / "zel";
    const auto cp = ChildProcess::run("/bin/cp", {"-al", dir.path().string(), copia.string()}, {});
    ASSERT_EQ(::write(sigue[1], "g", 1), 1); // the import goes on
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ::close(avisa[0]);
    ::close(sigue[1]);
    ASSERT_EQ(cp.exitCode, 0) << cp.output;
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;

    // Every refused line in the live logs, in order; the backup's as they were.
    EXPECT_TRUE(fileText(logPlano()) == plano) << fileText(logPlano()).size() << " bytes of " << plano.size();
    EXPECT_TRUE(fileText(logErrores()) == errores) << fileText(logErrores()).size() << " bytes of " << errores.size();
    EXPECT_EQ(fileText(copia / logPlano().filename()), planoAntes);
    EXPECT_EQ(fileText(copia / logErrores().filename()), erroresAntes);
}

// `n` lines the import refuses ("<prefijo><i>|": no person's type), and the two logs a run
// of them writes. `relleno`: blanks that lengthen each line.
struct Rechazadas {
    std::vector<std::string> lineas;
    std::string plano;
    std::string errores;
};
Rechazadas rechazadas(const std::string& prefijo, long n, std::size_t relleno = 0)
{
    Rechazadas r;
    const std::string motivo = LegacyText::encodeWindows1252("El tipo de persona no es válido");
    for (long i = 1; i <= n; ++i) {
        r.lineas.push_back(prefijo + std::to_string(i) + std::string(relleno, 'p') + "|");
        r.plano += r.lineas.back() + "\r\n";
        r.errores += numeroLineaLog(std::to_string(i)) + std::string(14, ' ') + motivo + "\r\n";
    }
    return r;
}

// Whether `archivo` is one of the logs of `dir`, or a file written aside for one.
bool esDeLosLogs(const std::filesystem::path& archivo, const std::filesystem::path& dir)
{
    const std::string nombre = archivo.filename().string();
    const std::string log = std::string("RPT") + kRucDeclarante + ".";
    return archivo.parent_path() == dir && (nombre.starts_with(log) || nombre.starts_with("." + log));
}

// Two desks import files of one taxpayer at once. A refuses 30,000 lines and is held at
// the first write of its plain log (once it has begun writing its logs) while B, in
// another process, refuses 3 and ends; then A goes on. Both end complete without a
// message, and the two logs are one run's pair, every line of both from that run: each
// run's pair is written whole, and no other run's lines come between.
TEST_F(ImportacionFixture, TwoImportsAtOnceLeaveBothLogsToOneRun)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    escribeAnexo(1, {"antes|"});
    importa(1);
    const Rechazadas a = rechazadas("a", 30'000);
    const Rechazadas b = rechazadas("b", 3);
    escribeAnexo(1, a.lineas);
    const std::filesystem::path carpetaB = dir.path() / "anexosB";
    escribeAnexo(1, b.lineas, carpetaB);

    LlamadasVigiladas runA([&] { return importaEnHijo(carpeta, 30'000); });
    ASSERT_EQ(runA.error(), "");
    const bool detenida = runA.hasta([&](const LlamadasVigiladas::Llamada& l) {
        return (l.numero == SYS_write || l.numero == SYS_pwrite64 || l.numero == SYS_writev) && esDeLosLogs(l.archivo, dir.path())
               && l.archivo.filename().string().find(".Log") != std::string::npos;
    });
    ASSERT_TRUE(detenida) << "the import ended without writing its plain log: " << runA.error() << " " << runA.estado();

    const pid_t runB = ::fork();
    ASSERT_GE(runB, 0);
    if (runB == 0) ::_exit(importaEnHijo(carpetaB, 3));
    int estadoB = 0;
    ASSERT_EQ(::waitpid(runB, &estadoB, 0), runB);
    EXPECT_TRUE(WIFEXITED(estadoB) && WEXITSTATUS(estadoB) == 0) << estadoB;
    const int estadoA = runA.sigue();
    EXPECT_TRUE(WIFEXITED(estadoA) && WEXITSTATUS(estadoA) == 0) << estadoA;

    const std::string plano = fileText(logPlano());
    const std::string errores = fileText(logErrores());
    const bool deA = plano == a.plano && errores == a.errores;
    const bool deB = plano == b.plano && errores == b.errores;
    EXPECT_TRUE(deA || deB) << "the plain log holds " << plano.size() << " bytes (A's " << a.plano.size() << ", B's "
                            << b.plano.size() << "), the error log " << errores.size() << " (A's " << a.errores.size()
                            << ", B's " << b.errores.size() << ")";
}

// Two runs putting their logs in place at the same moment take turns: A is held as it is
// about to put its error log in place (its plain log in place already) while B, in another
// process, imports 3 refused lines: B waits for A's pair (seen sleeping between its looks)
// rather than come between A's two logs. A then goes on; B ends after it, and the logs
// are B's pair, whole. Both end complete without a message. Another user who may only
// read the error log holds a shared lock on it all along, which holds neither run up.
TEST_F(ImportacionFixture, TwoRunsPuttingTheirLogsInPlaceTakeTurns)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    escribeAnexo(1, {"antes|"});
    importa(1);
    std::optional<LockHolder> lector;
    if (LockHolder::unusable({.readOnly = true, .user = 65534}).empty()) {
        lector.emplace(logErrores(), LockHolder::How{.lock = LockHolder::Lock::Writer,
                                                      .exclusive = false,
                                                      .readOnly = true,
                                                      .user = 65534});
    }
    const Rechazadas a = rechazadas("a", 2'000);
    const Rechazadas b = rechazadas("b", 3);
    escribeAnexo(1, a.lineas);
    const std::filesystem::path carpetaB = dir.path() / "anexosB";
    escribeAnexo(1, b.lineas, carpetaB);

    LlamadasVigiladas runA([&] { return importaEnHijo(carpeta, 2'000); });
    ASSERT_EQ(runA.error(), "");
    ASSERT_TRUE(runA.hasta([&](const LlamadasVigiladas::Llamada& l) {
        return (l.numero == SYS_rename || l.numero == SYS_renameat || l.numero == SYS_renameat2) && l.archivo == logErrores();
    })) << "the import put no error log in place: " << runA.error() << " " << runA.estado();
    ASSERT_EQ(fileText(logPlano()), a.plano);

    const pid_t runB = ::fork();
    ASSERT_GE(runB, 0);
    if (runB == 0) ::_exit(importaEnHijo(carpetaB, 3));
    int estadoB = 0;
    bool termino = false;
    while (!duerme(runB)) {
        if (::waitpid(runB, &estadoB, WNOHANG) == runB) {
            termino = true;
            break;
        }
        std::this_thread::yield();
    }
    EXPECT_FALSE(termino) << "B ended while A was between its two logs";
    const int estadoA = runA.sigue();
    EXPECT_TRUE(WIFEXITED(estadoA) && WEXITSTATUS(estadoA) == 0) << estadoA;
    if (!termino) {
        ASSERT_EQ(::waitpid(runB, &estadoB, 0), runB);
    }
    EXPECT_TRUE(WIFEXITED(estadoB) && WEXITSTATUS(estadoB) == 0) << estadoB;
    EXPECT_EQ(fileText(logPlano()), b.plano);
    EXPECT_EQ(fileText(logErrores()), b.errores);
}

// The disk the private file is on fills during the run (a file size limit stands for it,
// set above what the database and the logs take): the run stops at the refused line that
// does not fit, keeps the row saved before it, and gives the logs the refused lines
// before it; the message says so.
TEST_F(ImportacionFixture, ADiskThatFillsDuringTheRunStopsItSayingWhatWasSavedAndWhatTheLogsHold)
{
    escribeAnexo(1, {"antes|"});
    importa(1);
    const std::uintmax_t limite = std::max<std::uintmax_t>(std::filesystem::file_size(sample.path()), 1 << 20) + (1 << 20);
    const Rechazadas r = rechazadas("x", 3, static_cast<std::size_t>(limite / 3));
    escribeAnexo(1, {kPersona, r.lineas[0], r.lineas[1], r.lineas[2]});
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        ::close(tubo[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit tope{static_cast<rlim_t>(limite), static_cast<rlim_t>(limite)};
        if (::setrlimit(RLIMIT_FSIZE, &tope) != 0) ::_exit(2);
        ProgramState propio = estado(sample, dir);
        CreaTablas(propio.db());
        ScriptedMessageService suyos;
        suyos.expect(std::nullopt);
        ImportacionAnexo run(propio, suyos, *registroAnexo(1));
        const ResultadoImportacion res = run.ejecuta(carpeta);
        std::string dicho = std::to_string(static_cast<int>(res.fin)) + " " + std::to_string(res.transferidos) + " "
                            + std::to_string(documentos(propio.db()).size()) + "\n";
        for (const auto& m : suyos.shown()) dicho += m.text + '\0';
        ::_exit(::write(tubo[1], dicho.data(), dicho.size()) == static_cast<ssize_t>(dicho.size()) ? 0 : 3);
    }
    ::close(tubo[1]);
    std::string leido;
    char bufer[4096];
    for (ssize_t n; (n = ::read(tubo[0], bufer, sizeof bufer)) > 0;) leido.append(bufer, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    EXPECT_TRUE(leido.starts_with(std::to_string(static_cast<int>(Fin::Detenida)) + " 1 1\n")) << leido;
    for (const std::string& parte :
         {std::string("Error tecnico:  61\nDisk full (cannot write "), std::string("; not written: refused line 4, \"x3"),
          std::string("; the run stopped there: the 1 row saved before it is kept, and the logs hold this run's 2 "
                      "refused lines before it)")})
        EXPECT_NE(leido.find(parte), std::string::npos) << leido.substr(0, 2000);
    EXPECT_EQ(leido.find('\0'), leido.size() - 1) << "one message";
    EXPECT_TRUE(fileText(logPlano()) == r.lineas[0] + "\r\n" + r.lineas[1] + "\r\n");
    const std::string motivo = LegacyText::encodeWindows1252("              El tipo de persona no es válido\r\n");
    EXPECT_EQ(fileText(logErrores()), numeroLineaLog("2") + motivo + numeroLineaLog("3") + motivo);
}

// A run killed at each call that writes, empties or puts in place either log (or a file
// written aside for one), while both logs hold an earlier run's lines: afterwards each log
// is whole, the earlier run's or the killed run's, never cut short; the two are of
// different runs only when the kill came as the second was being put in place. The
// killed run's plain log is over 1 MiB, so that it is written in more than one piece. A
// power cut leaves each whole too: each is saved to the disk before its name shows it.
TEST_F(ImportacionFixture, AKillAtAnyStepOfTheLogsWritingLeavesEachLogWhole)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    escribeAnexo(1, {"antes|", "antes2|"});
    importa(1);
    const std::string planoAntes = fileText(logPlano());
    const std::string erroresAntes = fileText(logErrores());
    const Rechazadas nueva = rechazadas("x", 2'500, 500);
    ASSERT_GT(nueva.plano.size(), std::size_t{1} << 20);
    escribeAnexo(1, nueva.lineas);
    const auto esPaso = [&](const LlamadasVigiladas::Llamada& l) { return esDeLosLogs(l.archivo, dir.path()); };
    const auto restaura = [&] {
        for (const auto& [log, texto] : {std::pair{logPlano(), planoAntes}, std::pair{logErrores(), erroresAntes}}) {
            std::filesystem::remove(log);
            std::ofstream(log, std::ios::binary) << texto;
        }
    };

    // The run whole, once: its steps counted.
    std::vector<LlamadasVigiladas::Llamada> pasos;
    {
        LlamadasVigiladas run([&] { return importaEnHijo(carpeta, 2'500); });
        ASSERT_EQ(run.error(), "");
        LlamadasVigiladas::Llamada paso;
        while (run.hasta([&](const LlamadasVigiladas::Llamada& l) {
            paso = l;
            return esPaso(l);
        }))
            pasos.push_back(paso);
        ASSERT_TRUE(WIFEXITED(run.estado()) && WEXITSTATUS(run.estado()) == 0) << run.estado();
    }
    ASSERT_EQ(fileText(logPlano()), nueva.plano);
    ASSERT_EQ(fileText(logErrores()), nueva.errores);
    ASSERT_GE(pasos.size(), 3u);
    // Each log on the disk before its name shows it, so that a power cut leaves it whole too:
    // the file written aside for it is saved (fsync) after its last write and before the
    // rename that gives it the log's name.
    for (const auto& log : {logPlano(), logErrores()}) {
        const auto renombre = std::find_if(pasos.begin(), pasos.end(), [&](const LlamadasVigiladas::Llamada& l) {
            return (l.numero == SYS_rename || l.numero == SYS_renameat || l.numero == SYS_renameat2) && l.archivo == log;
        });
        ASSERT_NE(renombre, pasos.end()) << log << " was not put in place by a rename";
        bool guardado = false;
        for (auto p = pasos.begin(); p != renombre; ++p) {
            if (p->archivo != renombre->origen) continue;
            if (p->numero == SYS_fsync || p->numero == SYS_fdatasync)
                guardado = true;
            else if (p->numero != SYS_rename && p->numero != SYS_renameat && p->numero != SYS_renameat2)
                guardado = false; // written again after it was saved
        }
        EXPECT_TRUE(guardado) << renombre->origen << " was not saved to the disk before it became " << log;
    }

    for (std::size_t k = 0; k < pasos.size(); ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k + 1) + " of " + std::to_string(pasos.size()));
        restaura();
        LlamadasVigiladas run([&] { return importaEnHijo(carpeta, 2'500); });
        ASSERT_EQ(run.error(), "");
        std::size_t visto = 0;
        LlamadasVigiladas::Llamada donde;
        ASSERT_TRUE(run.hasta([&](const LlamadasVigiladas::Llamada& l) {
            if (!esPaso(l) || visto++ < k) return false;
            donde = l;
            return true;
        }));
        run.mata();
        const std::string plano = fileText(logPlano());
        const std::string errores = fileText(logErrores());
        EXPECT_TRUE(plano == planoAntes || plano == nueva.plano) << plano.size() << " bytes in the plain log at "
                                                                  << donde.archivo;
        EXPECT_TRUE(errores == erroresAntes || errores == nueva.errores) << errores.size() << " bytes in the error log at "
                                                                         << donde.archivo;
        if ((plano == nueva.plano) != (errores == nueva.errores)) {
            const bool aLaSegunda = (donde.numero == SYS_rename || donde.numero == SYS_renameat
                                     || donde.numero == SYS_renameat2 || donde.numero == SYS_link || donde.numero == SYS_linkat)
                                    && donde.archivo == logErrores();
            EXPECT_TRUE(aLaSegunda) << "the logs of two runs after a kill at " << donde.numero << " " << donde.archivo;
        }
    }
}

// The private file the refused lines are set aside in cannot be made in the folder TMPDIR
// names (missing, a file, or one the user may not write): the run stops before its
// transaction, before any row is saved, with one message that names TMPDIR and the folder
// and says that the logs are as they were. So do the imports of the older files (run in a
// process of their own, so that one that went on regardless could not end this one).
TEST_F(LogNoDisponible, ATemporaryFolderThatCannotTakeThePrivateFileStopsTheRunBeforeAnyRow)
{
    const std::filesystem::path noHay = dir.path() / "no-hay";
    const std::filesystem::path archivo = dir.path() / "un-archivo";
    const std::filesystem::path cerrada = dir.path() / "cerrada";
    std::ofstream(archivo) << "x";
    std::filesystem::create_directory(cerrada);
    ::chmod(cerrada.c_str(), 0555);
    const bool comoOtro = ::geteuid() == 0;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(sample.folder().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(sample.path().c_str(), 0666), 0);
    const struct {
        std::filesystem::path carpeta;
        const char* dicho;
        std::optional<uid_t> usuario;
    } casos[] = {
        {noHay, "No such file or directory", std::nullopt},
        {archivo, "Not a directory", std::nullopt},
        {cerrada, "Permission denied", comoOtro ? std::optional<uid_t>(65534) : std::nullopt},
    };
    // Each import, with the file it reads: a line it saves, then one it refuses.
    const auto legada = [this](bool segunda) -> Importa {
        return [this, segunda](ProgramState& s, MessageService& m) {
            const FixedClock reloj{LocalDateTime{2008, 6, 20, 9, 0, 0}};
            ImportacionLegada importacion(s, m, reloj);
            return segunda ? importacion.Transferencia_2da_Ant(carpeta) : importacion.Transferencia_ndo(carpeta);
        };
    };
    const struct {
        const char* nombre;
        Importa importa;
        std::string extension;
        std::string guardada;
    } importaciones[] = {
        {"the annex import", {}, registroAnexo(1)->extension, kPersona},
        {"the older second-category file's", legada(true), ".2da", "1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|"},
        {"the older non-domiciled file's", legada(false), ".ndo", "1|1|QUISPE|MAMANI|ROSA||1000|100|"},
    };
    for (const auto& i : importaciones) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(i.nombre) + ", " + c.carpeta.string());
            for (const auto& log : {logPlano(), logErrores()}) std::filesystem::remove_all(log);
            CreaTablas(state.db());
            escribeAnexo(1, {"antes|"});
            importa(1);
            for (const auto& log : {logPlano(), logErrores()}) ::chmod(log.c_str(), 0666);
            const std::string plano = fileText(logPlano());
            const std::string errores = fileText(logErrores());
            std::ofstream(carpeta / ("0747" + state.gPeriodo + kRucDeclarante + i.extension), std::ios::binary)
                << i.guardada << "\r\nx|\r\n";
            const TmpdirDe tmpdir(c.carpeta);
            const Corrida r = importaComo(c.usuario, i.importa, static_cast<bool>(i.importa));
            EXPECT_EQ(r.fin, Fin::Detenida);
            EXPECT_EQ(r.transferidos, 0);
            EXPECT_TRUE(r.filas.empty());
            ASSERT_EQ(r.mensajes.size(), 1u);
            const std::string& texto = r.mensajes[0];
            for (const std::string& parte :
                 {"cannot write " + c.carpeta.string()
                      + ": a private file cannot be made in the temporary folder TMPDIR names: " + c.dicho,
                  std::string("; nothing was imported, and the logs are as they were")})
                EXPECT_NE(texto.find(parte), std::string::npos) << texto;
            EXPECT_EQ(fileText(logPlano()), plano);
            EXPECT_EQ(fileText(logErrores()), errores);
        }
    }
}

// The plain log (an earlier run's) put in place by a rename, the error log (none yet) not:
// its rename, which replaces nothing, fails (EIO, made so by the watch of the run's calls).
// The run ends with its row; its one message names the plain log as put in place and the
// error log as not (it keeps what it held), and says of neither that it was not emptied: the
// plain log holds this run's refused line, which only the error log is said not to hold. Nothing
// is left beside the logs.
TEST_F(LogNoDisponible, ALogNotPutInPlaceAfterTheOtherWasIsToldApartFromIt)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    escribeAnexo(1, {"antes|"});
    importa(1);
    ASSERT_TRUE(std::filesystem::exists(logPlano()));
    std::filesystem::remove(logErrores());
    escribeAnexo(1, {kPersona, "x|"});
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    LlamadasVigiladas run([&] {
        ::close(tubo[0]);
        return cuentaEnHijo(carpeta, tubo[1]);
    });
    ::close(tubo[1]);
    ASSERT_EQ(run.error(), "");
    ASSERT_TRUE(run.hasta([&](const LlamadasVigiladas::Llamada& l) {
        return (l.numero == SYS_rename || l.numero == SYS_renameat || l.numero == SYS_renameat2 || l.numero == SYS_link
                || l.numero == SYS_linkat)
               && l.archivo == logErrores();
    })) << "the error log was not put in place by a rename: "
        << run.estado();
    ASSERT_TRUE(run.fallaCon(EIO));
    const int fin = run.sigue();
    const Corrida r = leeCorrida(leeHastaElFin(tubo[0]));
    EXPECT_TRUE(WIFEXITED(fin) && WEXITSTATUS(fin) == 0) << fin;
    EXPECT_EQ(r.fin, Fin::Completa);
    EXPECT_EQ(r.transferidos, 1);
    EXPECT_EQ(r.filas.size(), 1u);
    EXPECT_EQ(fileText(logPlano()), "x|\r\n");
    EXPECT_FALSE(std::filesystem::exists(logErrores()));
    ASSERT_EQ(r.mensajes.size(), 1u);
    const std::string& texto = r.mensajes[0];
    for (const std::string& parte :
         {"cannot write " + logErrores().string() + ": Input/output error",
          "put in place, though: " + logPlano().string() + "; not put in place: " + logErrores().string(),
          "; not written into " + logErrores().string() + ": this run's 1 refused line, the first refused line 2"})
        EXPECT_NE(texto.find(parte), std::string::npos) << texto;
    for (const char* falso : {"not emptied", "each keeps what it held", "not written: "})
        EXPECT_EQ(texto.find(falso), std::string::npos) << texto;
    for (const auto& entrada : std::filesystem::directory_iterator(dir.path())) {
        const std::string nombre = entrada.path().filename().string();
        EXPECT_FALSE(nombre.starts_with(".RPT") && !nombre.ends_with(".lock")) << nombre << " left beside the logs";
    }
}

// Another run stopped while it puts its logs in place holds the writers' lock over the
// pair: a run waits for it within its one bound, then stops at its first refused line with
// the row before it saved, both logs as they were, and a message that names both. One
// bound for all it waits for: when that run lets go after about 3 s, while a writer
// stopped with its lock holds the plain log, the run waits on for the plain log only for
// what is left of its bound, and its message names the plain log. Either way the message
// gives the whole wait: the time from the run's first try of a lock to its last, as the
// watch of its calls sees them.
TEST_F(ImportacionFixture, ARunHeldUpByAnotherPuttingItsLogsInPlaceWaitsWithinItsBound)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    using Reloj = std::chrono::steady_clock;
    const struct {
        const char* que;
        bool luegoElPlano; // the other run lets go after about 3 s; a writer holds the plain log
    } casos[] = {
        {"another run's lock over the pair all along", false},
        {"another run's lock for about 3 s, then a stopped writer's on the plain log", true},
    };
    escribeAnexo(1, {"antes|"});
    importa(1);
    const std::string plano = fileText(logPlano());
    const std::string errores = fileText(logErrores());
    const std::filesystem::path cerrojo = dir / ("." + logPlano().filename().string() + ".lock");
    ASSERT_TRUE(std::filesystem::exists(cerrojo));
    escribeAnexo(1, {kPersona, "x|"});
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        std::optional<LockHolder> otraCorrida(std::in_place, cerrojo, LockHolder::How{.lock = LockHolder::Lock::Writer});
        otraCorrida->stop();
        std::optional<LockHolder> escritor;
        if (caso.luegoElPlano) {
            escritor.emplace(logPlano(), LockHolder::How{.lock = LockHolder::Lock::Writer});
            escritor->stop();
        }
        int tubo[2];
        ASSERT_EQ(::pipe(tubo), 0);
        LlamadasVigiladas run(
            [&] {
                ::close(tubo[0]);
                return cuentaEnHijo(carpeta, tubo[1]);
            },
            true);
        ::close(tubo[1]);
        ASSERT_EQ(run.error(), "");
        // The run's tries of a lock on the pair's lock file or on a log: the first and the last.
        std::optional<Reloj::time_point> primero;
        Reloj::time_point ultimo;
        run.hasta([&](const LlamadasVigiladas::Llamada& l) {
            if (l.numero != SYS_fcntl || (l.archivo != cerrojo && l.archivo != logPlano() && l.archivo != logErrores()))
                return false;
            ultimo = Reloj::now();
            if (!primero) primero = ultimo;
            if (caso.luegoElPlano && l.archivo == cerrojo && ultimo - *primero >= std::chrono::seconds(3))
                otraCorrida.reset();
            return false;
        });
        const std::string leido = leeHastaElFin(tubo[0]);
        EXPECT_TRUE(WIFEXITED(run.estado()) && WEXITSTATUS(run.estado()) == 0) << run.estado();
        ASSERT_TRUE(primero) << "the run tried no lock";
        const Corrida r = leeCorrida(leido);
        EXPECT_EQ(r.fin, Fin::Detenida);
        EXPECT_EQ(r.transferidos, 1);
        EXPECT_EQ(r.filas, std::vector<std::string>{"41237785"});
        ASSERT_EQ(r.mensajes.size(), 1u);
        const std::string& texto = r.mensajes[0];
        if (caso.luegoElPlano) {
            EXPECT_FALSE(otraCorrida) << "the run ended before the other let go: " << texto;
            EXPECT_NE(texto.find("cannot write " + logPlano().string() + ": another program holds an exclusive lock on it"),
                      std::string::npos)
                << texto;
        }
        EXPECT_NE(texto.find("nor " + logErrores().string()), std::string::npos) << texto;
        if (!caso.luegoElPlano) EXPECT_NE(texto.find("nor " + logPlano().string()), std::string::npos) << texto;
        std::smatch esperado;
        ASSERT_TRUE(std::regex_search(texto, esperado, std::regex(": waited ([0-9]+\\.[0-9]) s"))) << texto;
        const double segundos = std::stod(esperado[1]);
        EXPECT_GE(segundos, 5.0) << texto;
        // Margins of a loaded machine: a second bound would add about 3 s to the wait, or to
        // what the message leaves out of it.
        EXPECT_LT(segundos, 7.5) << texto;
        EXPECT_NEAR(segundos, std::chrono::duration<double>(ultimo - *primero).count(), 1.5) << texto;
        EXPECT_EQ(fileText(logPlano()), plano);
        EXPECT_EQ(fileText(logErrores()), errores);
    }
}

// A file system that makes no file without a name (O_TMPFILE answers EOPNOTSUPP, made so
// here by the watch of the run's calls): the run's private file is made under a name of
// its own in the temporary folder, a name removed at once, so that the folder is empty
// while the run writes into the file and after it; the run ends complete with its logs.
TEST_F(ImportacionFixture, AFolderThatMakesNoFileWithoutANameTakesThePrivateFileUnderANameRemovedAtOnce)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    const std::filesystem::path temporal = dir / "temporal";
    std::filesystem::create_directory(temporal);
    const TmpdirDe tmpdir(temporal);
    escribeAnexo(1, {kPersona, "x|", "y|"});
    LlamadasVigiladas run([&] { return importaEnHijo(carpeta, 2); });
    ASSERT_EQ(run.error(), "");
    ASSERT_TRUE(run.hasta([&](const LlamadasVigiladas::Llamada& l) {
        return l.numero == SYS_openat && l.archivo == temporal;
    })) << "the run asked for no file without a name in its temporary folder: "
        << run.estado();
    ASSERT_TRUE(run.fallaCon(EOPNOTSUPP));
    // Its first write into the private file (not the removal of its name).
    ASSERT_TRUE(run.hasta([&](const LlamadasVigiladas::Llamada& l) {
        return l.numero != SYS_unlink && l.numero != SYS_unlinkat && l.archivo.parent_path() == temporal;
    })) << "the run wrote nothing in its temporary folder: "
        << run.estado();
    EXPECT_TRUE(std::filesystem::is_empty(temporal)) << "the private file keeps a name while it is written";
    const int fin = run.sigue();
    EXPECT_TRUE(WIFEXITED(fin) && WEXITSTATUS(fin) == 0) << fin;
    EXPECT_TRUE(std::filesystem::is_empty(temporal));
    EXPECT_EQ(fileText(logPlano()), "x|\r\ny|\r\n");
}

} // namespace
