// An annex import beside other desks: what it costs them while it saves its rows, while
// it waits for a log another program holds and while its message waits for the person;
// and what its logs hold after a run that fails.

#include "CorridaAparte.h"

#include "BatchRunScope.h"
#include "LegacyText.h"
#include "LockHolder.h"
#include "MessageService.h"
#include "ProgramaREP.h"
#include "RegistroAnexo.h"
#include "ScriptedMessageService.h"
#include "Sanitizers.h"

#include <cstdio>
#include <optional>
#include <thread>

namespace {

using Fin = ResultadoImportacion::Fin;

const std::string kPersona = "1|1|1|41237785|1|quispe | Mamani|ROSA||1|1000|";
// 0747REP's command line for the declarant's declaration of 2011.
const std::string kLineaRep = "0620501234011    0747201100112345678";

// A second-category line of a person with the document number `numero` (8 digits).
std::string persona(long numero)
{
    char linea[64];
    std::snprintf(linea, sizeof linea, "1|1|1|%08ld|1|PEREZ||JUAN||1|10|", numero);
    return linea;
}

ResultadoImportacion importa(ProgramState& state, MessageService& mensajes, const ImportacionAnexo::Avance& avance,
                             const std::filesystem::path& carpeta)
{
    ImportacionAnexo run(state, mensajes, *registroAnexo(1));
    return run.ejecuta(carpeta, avance);
}

// The person before a run's message box: the test is told the box is up, and the person
// answers "Aceptar" once the test lets it. Whether the run's connection had a
// transaction open when the box came is kept.
class PersonaAnteLaCaja : public MessageService {
public:
    PersonaAnteLaCaja(Canal& canal, Database& db) : canal_(canal), db_(db) {}
    using MessageService::show;
    int show(const MessageBoxRequest&) override
    {
        ++cajas;
        conTransaccion = conTransaccion || db_.inTransaction();
        if (!canal_.avisaYEspera('c')) ::_exit(3);
        return MsgAnswer::OK;
    }
    int cajas = 0;
    bool conTransaccion = false;

private:
    Canal& canal_;
    Database& db_;
};

// A run's process ends 0 when the run ended as the test expects, kCajaConTransaccion
// when a message box came while its transaction was open, 1 otherwise.
constexpr int kCajaConTransaccion = 4;
constexpr const char* kQueDiceLaCorrida = "1: the run did not end as expected; 4: its box came with its transaction open";

using CorridaImportacionTest = CorridaAparteFixture;

// A long import (half a million lines; fewer under a sanitizer) costs other desks
// nothing: in the middle of its run (the rows of the first half saved, its transaction
// open), another desk registers a report in the spool and 0747REP (its run's core, in
// the test's process) makes its spool report without a message; at its last line (every
// row saved, the run not yet ended) another desk saves again. The run then ends complete
// with every row, as if alone.
TEST_F(CorridaImportacionTest, OtherDesksSaveAndReportWhileALongImportRuns)
{
    constexpr long kLineas = kConSanitizador ? 50'000 : 500'000;
    {
        std::string texto;
        texto.reserve(static_cast<std::size_t>(kLineas) * 36);
        for (long i = 1; i <= kLineas; ++i) texto += persona(10'000'000 + i) + "\r\n";
        escribeAnexo(".2da", texto + "x|\r\n");
    }
    carpeta.addSummaryDeclaration();
    Canal canal;
    ProcesoCorrida corrida([&] {
        canal.enCorrida();
        ProgramState propio = escritorio();
        ScriptedMessageService suyos;
        int avisos = 0;
        const ResultadoImportacion r = importa(
            propio, suyos,
            [&](const ProgresoImportacion& p) {
                const bool toca = (avisos == 0 && p.transferidos >= kLineas / 2) || (avisos == 1 && p.rechazados == 1);
                if (p.revision || !toca) return;
                if (!canal.avisaYEspera(++avisos == 1 ? 'm' : 'f')) ::_exit(3);
            },
            anexos);
        const bool bien = avisos == 2 && r.fin == Fin::Completa && r.transferidos == kLineas && r.rechazados == 1
                          && suyos.shown().empty() && filasTrabajo(propio) == kLineas;
        return bien ? 0 : 1;
    });
    canal.enPrueba();

    ASSERT_EQ(canal.espera(), 'm') << "the import ended before the middle of its file";
    EXPECT_NO_THROW(guardaOtroEscritorio());
    {
        TempDir runtime;
        const BatchRunScope comoPrograma(runtime.path());
        ScriptedMessageService avisosRep;
        const SystemClock reloj;
        EXPECT_EQ(ProgramaREP(carpeta.ini(), avisosRep, reloj).Main(kLineaRep), ProgramaREP::kEntregado);
        EXPECT_TRUE(avisosRep.shown().empty()) << avisosRep.shown().front().text;
    }
    canal.sigue();

    ASSERT_EQ(canal.espera(), 'f') << "the import ended before its last line";
    EXPECT_NO_THROW(guardaOtroEscritorio());
    canal.sigue();

    EXPECT_EQ(corrida.termina(), 0);
    EXPECT_EQ(filasSpool(), 3); // the two saves and 0747REP's report
    EXPECT_EQ(fileText(logPlano()), "x|\r\n");
}

// A run whose error log another program holds from the moment it is under way: at the
// end of its run it waits for the log (stopped there, whatever the machine's speed) while
// another desk saves; past its bound it gives the log up and says so, and while its
// message waits for the person another desk saves again. The box comes with the rows
// committed; the run keeps its saved row and offers its report, and both logs keep the
// earlier run's lines.
TEST_F(CorridaImportacionTest, ARunWaitingForItsLogAndItsMessageCostOtherDesksNothing)
{
    {
        ProgramState antes = escritorio();
        ScriptedMessageService mensajes;
        escribeAnexo(".2da", "antes|\r\n");
        ASSERT_EQ(importa(antes, mensajes, {}, anexos).fin, Fin::Completa);
    }
    const std::string plano = fileText(logPlano());
    const std::string errores = fileText(logErrores());
    escribeAnexo(".2da", kPersona + "\r\nx|\r\n");

    Canal canal;
    ProcesoCorrida corrida([&] {
        canal.enCorrida();
        ProgramState propio = escritorio();
        PersonaAnteLaCaja persona(canal, propio.db());
        bool enMarcha = false;
        const ResultadoImportacion r = importa(
            propio, persona,
            [&](const ProgresoImportacion& p) {
                if (enMarcha || p.rechazados == 0) return;
                enMarcha = true;
                if (!canal.avisaYEspera('r')) ::_exit(3);
            },
            anexos);
        if (persona.conTransaccion) return kCajaConTransaccion;
        // Its end reached, the run offers its report with every reason whatever became
        // of its logs.
        const bool bien = enMarcha && r.fin == Fin::Completa && r.transferidos == 1 && r.rechazados == 1
                          && !r.errores.empty() && persona.cajas == 1
                          && filasTrabajo(propio) == 1;
        return bien ? 0 : 1;
    });
    canal.enPrueba();

    ASSERT_EQ(canal.espera(), 'r') << "the import ended before its refused line";
    LockHolder::How deOtroPrograma;
    deOtroPrograma.lock = LockHolder::Lock::Posix;
    std::optional<LockHolder> otroPrograma(std::in_place, logErrores(), deOtroPrograma);
    canal.sigue();
    while (!corrida.duerme()) {
        ASSERT_FALSE(canal.hayAviso()) << "the import went past its log without being seen waiting for it";
        std::this_thread::yield();
    }
    ASSERT_TRUE(corrida.detiene());
    EXPECT_NO_THROW(guardaOtroEscritorio());
    ASSERT_TRUE(corrida.continua());

    ASSERT_EQ(canal.espera(), 'c') << "the import ended without its message";
    EXPECT_NO_THROW(guardaOtroEscritorio());
    canal.sigue();
    EXPECT_EQ(corrida.termina(), 0) << kQueDiceLaCorrida;
    otroPrograma.reset();
    EXPECT_EQ(filasSpool(), 2);
    EXPECT_EQ(fileText(logPlano()), plano);
    EXPECT_EQ(fileText(logErrores()), errores);
}

// A run stopped part of the way shows its message with the rows before the stop
// committed, and while the message waits for the person another desk saves: a run whose
// error log cannot be written from the start (a folder at its name) stopped at its first
// refused line; a run stopped by a value the work table refuses.
TEST_F(CorridaImportacionTest, WhileAStoppedRunsMessageWaitsAnotherDeskSaves)
{
    struct Caso {
        const char* que;
        bool logComoCarpeta;
        std::string texto; // the annex file
    };
    const Caso casos[] = {
        {"an error log that cannot be written", true, kPersona + "\r\nx|\r\n" + persona(41237786) + "\r\n"},
        {"a value the work table refuses", false,
         kPersona + "\r\n1|1|1|41237786|1|PEREZ||JUAN||1|.12345678901234|\r\n" + persona(41237787) + "\r\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        std::filesystem::remove_all(logErrores());
        if (caso.logComoCarpeta) std::filesystem::create_directories(logErrores());
        escribeAnexo(".2da", caso.texto);
        const std::int64_t guardadas = filasSpool();
        Canal canal;
        ProcesoCorrida corrida([&] {
            canal.enCorrida();
            ProgramState propio = escritorio();
            PersonaAnteLaCaja persona(canal, propio.db());
            const ResultadoImportacion r = importa(propio, persona, {}, anexos);
            if (persona.conTransaccion) return kCajaConTransaccion;
            return r.fin == Fin::Detenida && r.transferidos == 1 && persona.cajas == 1 && filasTrabajo(propio) == 1
                       ? 0
                       : 1;
        });
        canal.enPrueba();
        ASSERT_EQ(canal.espera(), 'c') << "the import ended without its message";
        EXPECT_NO_THROW(guardaOtroEscritorio());
        canal.sigue();
        EXPECT_EQ(corrida.termina(), 0) << kQueDiceLaCorrida;
        EXPECT_EQ(filasSpool(), guardadas + 1);
    }
}

// A run that fails part of the way (a value the work table refuses; a failure of the
// database) still writes the lines it refused before the failure into both logs, in
// place of the earlier run's: the person corrects this file, not the one before.
TEST_F(CorridaImportacionTest, ARunThatFailsLogsTheLinesItRefusedBeforeTheFailure)
{
    struct Caso {
        const char* que;
        std::string linea;   // the line that fails
        const char* trampa;  // SQL that makes the work table refuse it, or ""
    };
    const Caso casos[] = {
        {"an amount one character longer than its column", "1|1|1|41237786|1|PEREZ||JUAN||1|.12345678901234|", ""},
        {"the database refusing the row", persona(41237786),
         "CREATE TEMP TRIGGER falla BEFORE INSERT ON x0747_tmp1 WHEN NEW.NUM_DOC_R = '41237786' "
         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        ProgramState desk = escritorio();
        ScriptedMessageService mensajes;
        escribeAnexo(".2da", "antes|\r\n");
        ASSERT_EQ(importa(desk, mensajes, {}, anexos).fin, Fin::Completa);

        if (*caso.trampa) desk.db().exec(caso.trampa);
        escribeAnexo(".2da", "x|\r\n" + kPersona + "\r\n" + caso.linea + "\r\ny|\r\n");
        mensajes.expect(std::nullopt);
        const ResultadoImportacion r = importa(desk, mensajes, {}, anexos);
        EXPECT_EQ(r.fin, Fin::Detenida);
        EXPECT_EQ(r.transferidos, 1);
        EXPECT_EQ(r.rechazados, 1);
        EXPECT_EQ(mensajes.shown().size(), 1u);
        EXPECT_EQ(fileText(logPlano()), "x|\r\n");
        EXPECT_EQ(fileText(logErrores()),
                  LegacyText::encodeWindows1252("         1              El tipo de persona no es válido\r\n"));
    }
}

} // namespace
