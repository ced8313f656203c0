// The whole chain of a declaration: saved through the form's save, judged by the form's
// check (Estado) and by the pre-send check on what was stored, and handed to
// `zelvanto send`. Walks every exercise the rules tell apart, every way of rectifying
// and every register empty or holding one row: a declaration the form saves as
// consistent must be sendable, except where the user is told what to mend.

#include "CargaRegistros.h"
#include "ChildProcess.h"
#include "Clock.h"
#include "DatosFormulario.h"
#include "Database.h"
#include "GrabarForm.h"
#include "HuellaDeclaracion.h"
#include "MessageService.h"
#include "ProgramState.h"
#include "SalidaLineas.h"
#include "TablaTrabajo.h"
#include "TempDir.h"
#include "VerificaInformacion.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kBin = fs::path(ZEL_BINARY_DIR) / "bin";
constexpr const char* kRuc = "20501234011";

// The finding of the pre-send check that a declaration the form saved as consistent may
// still get; the user mends it on the screens (see the walk below).
constexpr const char* kCarnes = ") Para este periodo no debe tener información de registros declarados con Carné de "
                                "Fuerzas Armadas y  Carné de fuerzas Policiales ";

// Answers every box with its default, but agrees to save without the rows a save does not
// store, and keeps nothing: the walk judges what was stored.
class AceptaTodo final : public MessageService {
public:
    using MessageService::show;
    int show(const MessageBoxRequest& request) override
    {
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : request.defaultAnswer();
    }
};

// One case of the walk.
struct Caso {
    std::string periodo;
    bool rectifica = false;
    std::array<bool, 4> conceptos{}; // 2nd, 3rd category, dividends, other income
    std::array<bool, 4> filas{};     // the register holds one row (same order)
    int tipDocTercera = 6;           // document type of the third-category row

    std::string nombre() const
    {
        std::string n = periodo + (rectifica ? " Si " : " No ");
        if (rectifica)
            for (bool c : conceptos) n += c ? '1' : '0';
        n += " filas ";
        for (bool f : filas) n += f ? '1' : '0';
        if (tipDocTercera != 6) n += " tipo doc " + std::to_string(tipDocTercera);
        return n;
    }
};

class SendChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto init = corre("zelvanto", {"init", folder.string(), "--force"});
        ASSERT_EQ(init.exitCode, 0) << init.output;
        const auto act = corre("act747", {});
        ASSERT_EQ(act.exitCode, 0) << act.output;
        base.emplace(Database::open(folder / "zel.db"));
        CreaTablas(*base);
    }

    ChildProcess::Environment entorno() const
    {
        return {{"WINDIR", (temp / "windows").string()},
                {"DISPLAY", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"XDG_RUNTIME_DIR", temp.path().string()}};
    }

    ChildProcess::Result corre(const std::string& programa, const std::vector<std::string>& argumentos)
    {
        return ChildProcess::run(kBin / programa, argumentos, entorno());
    }

    // The rows the registers' dialogs would have added: one per register asked for.
    void llenaRegistros(const Caso& c)
    {
        base->exec("DELETE FROM x0747_tmp1");
        const char* sql = "INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, "
                          "NOMBRE_RS, DES_APELLIDO_P, MTO_PAGADO, MTO_RETENCION, MTO_RETENCION_RR, mto_ret2da_RE) "
                          "VALUES (?, ?, ?, ?, 0, ?, ' ', ?, ?, ?, ?)";
        const auto no = std::nullopt;
        if (c.filas[0])
            base->execute(sql, 1, 2, 6, "20603451288", "FIDUCIARIA DEL PACIFICO", "800.00", "64.00", no, no);
        if (c.filas[1])
            base->execute(sql, 6, 2, c.tipDocTercera, c.tipDocTercera == 6 ? "20102998767" : "12345678",
                          "NANDU INVERSIONES", "1234.50", "370.35", "50.00", no);
        if (c.filas[2]) base->execute(sql, 5, 2, 0, "00000001", "DIVIDEND HOLDINGS LTD", "500.00", "20.00", no, no);
        if (c.filas[3]) base->execute(sql, 8, 0, 6, "20100070970", "LIMA SERVICIOS", no, no, no, "900.00");
    }

    // The form as the user leaves it: identification, the debt boxes the third-category
    // register fills (emptied when it has no rows, 524 typed again), complementary data
    // and cash payment.
    DatosFormulario formulario(const Caso& c)
    {
        DatosFormulario d;
        d.cmbruc = std::string(kRuc) + "  ADMINISTRADORA DE FONDOS ZORBA S.A.";
        d.txtNumRuc = kRuc;
        d.TxtRazon = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
        d.mkeperiodo = c.periodo;
        d.txtTelefono = "4567890";
        d.rectifica = c.rectifica;
        d.ChkRectifica = c.conceptos;
        d.cboTipDocRepLegal = "01  -  DOC. NACIONAL DE IDENTIDAD";
        d.txtvalor = {{225, "01"}, {226, "12345678"}, {209, "26"}, {524, "300"}};
        if (c.filas[1]) {
            d.txtvalor[359] = CasillaDeTotal(Suma_Retencion(*base, 2));
            d.txtvalor[356] = CasillaDeTotal(Suma_Pagado_Tercera(*base));
            d.txtvalor[360] = CasillaDeTotal(Suma_Retencion_RR(*base));
        }
        d.formapago = "E";
        d.banco = "XX";
        d.importe = "300";
        return d;
    }

    // Saves the case as a new declaration; answers its Estado.
    int graba(const Caso& c)
    {
        base->execute("DELETE FROM CAB WHERE Doc_id_d = ?1", kRuc);
        base->execute("DELETE FROM DET WHERE Doc_id_d = ?1", kRuc);
        base->execute("DELETE FROM F747ZORBATE2 WHERE Doc_id_d = ?1", kRuc);
        llenaRegistros(c);
        ProgramState estado;
        estado.gFormulario = "0747";
        estado.gSysPath = folder.string() + "/";
        estado.gOperacion = 1;
        HuellaDeclaracion conocida;
        const auto r = GrabarForm({*base, mensajes, estado, reloj, conocida}, formulario(c));
        EXPECT_TRUE(r.completado);
        const auto estadoCab =
            base->queryInt("SELECT Estado FROM CAB WHERE Doc_id_d = ?1 AND Periodo = ?2", kRuc, c.periodo);
        return static_cast<int>(estadoCab.value_or(-1));
    }

    // The pre-send check on what was stored: its findings without their numbers.
    std::vector<std::string> verifica(const Caso& c)
    {
        SalidaLineas salida;
        std::string ruc = kRuc;
        ruc.resize(15, ' ');
        const auto r = VerificaInformacion(*base, reloj, salida, "06", ruc, "0747", c.periodo + "00", temp / "r.ERR");
        std::vector<std::string> hallazgos;
        for (const auto& m : r.mensajes) hallazgos.push_back(m.substr(3));
        return hallazgos;
    }

    std::int64_t enviadas(const std::string& periodo)
    {
        return base->queryInt("SELECT count(*) FROM HCAB WHERE Doc_id_d = ?1 AND Periodo = ?2", kRuc, periodo)
            .value_or(0);
    }

    TempDir temp;
    fs::path folder = temp / "integrador";
    std::optional<Database> base; // opened once the folder exists
    FixedClock reloj{LocalDateTime{2013, 6, 3, 10, 0, 0}};
    AceptaTodo mensajes;
};

} // namespace

// Every case is saved, judged by both checks and, where the walk says so, sent.
//
// What must hold on every case: the save completes; the count boxes 592-595 and 662 and
// the third-category boxes 356 and 359 agree with the rows stored (the pre-send check
// finds no count or base/retention difference); and a declaration saved with Estado 0
// has no pre-send finding and is sent, except for one finding the user mends on the
// screens, named by the message the check gives:
//   - for the exercise 2006 the withholding dialogs still offer the armed forces' and
//     the police's identity cards, which the check refuses from 2006 on (the message on
//     those cards): enter the person with another document.
TEST_F(SendChain, EveryDeclarationSavedAsConsistentCanBeSent)
{
    // Exercises where a rule changes: the cards (2006), the second category and the
    // dividends (2011), the boxes 592 and 594 (after 2011).
    const std::vector<std::string> ejercicios = {"2005", "2006", "2010", "2011", "2012", "2013"};
    // Not rectifying; rectifying each concept alone; rectifying all four.
    std::vector<std::pair<bool, std::array<bool, 4>>> rectificaciones = {{false, {}}};
    for (std::size_t k = 0; k < 4; ++k) {
        std::array<bool, 4> uno{};
        uno[k] = true;
        rectificaciones.emplace_back(true, uno);
    }
    rectificaciones.emplace_back(true, std::array<bool, 4>{true, true, true, true});

    std::vector<Caso> casos;
    for (const auto& periodo : ejercicios) {
        // From 2011 on the second-category and dividend tabs take no rows.
        const bool admiteTodos = periodo < "2011";
        for (const auto& [rectifica, conceptos] : rectificaciones)
            for (int mascara = 0; mascara < 16; ++mascara) {
                const std::array<bool, 4> filas{(mascara & 1) != 0, (mascara & 2) != 0, (mascara & 4) != 0,
                                                (mascara & 8) != 0};
                if (!admiteTodos && (filas[0] || filas[2])) continue;
                for (int tipo : {6, 2}) {
                    // The cards are offered up to 2006 only.
                    if (tipo == 2 && (periodo > "2006" || !filas[1])) continue;
                    casos.push_back({periodo, rectifica, conceptos, filas, tipo});
                }
            }
    }

    // What the pre-send check may find in a declaration saved as consistent.
    const auto pendientes = [](const Caso& c) {
        std::vector<std::string> p;
        const bool terceraGrabada = !c.rectifica || c.conceptos[1];
        if (c.filas[1] && terceraGrabada && c.tipDocTercera == 2 && c.periodo >= "2006") p.emplace_back(kCarnes);
        return p;
    };
    const auto todoAdmitido = [](const Caso& c) {
        return c.filas[1] && c.filas[3] && (c.periodo >= "2011" || (c.filas[0] && c.filas[2]));
    };

    int consistentes = 0, inconsistentes = 0;
    std::set<std::string> enviosRechazados;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre());
        const int estadoCab = graba(c);
        ASSERT_TRUE(estadoCab == 0 || estadoCab == 9) << estadoCab;
        const auto hallazgos = verifica(c);
        for (const auto& h : hallazgos) {
            EXPECT_EQ(h.find(") El número de comprobantes de "), std::string::npos) << h;
            EXPECT_EQ(h.find("no coincide con la base imponible"), std::string::npos) << h;
            EXPECT_EQ(h.find("no coincide con la retención"), std::string::npos) << h;
        }
        if (estadoCab == 9) {
            ++inconsistentes;
            continue;
        }
        ++consistentes;
        const auto esperados = pendientes(c);
        EXPECT_EQ(hallazgos, esperados);

        // Sent through the stand-in: every sendable declaration with no rows or with a row
        // in every register its exercise admits, and one of each finding the user mends.
        const bool enviable = esperados.empty();
        if (enviable ? (todoAdmitido(c) || c.filas == std::array<bool, 4>{})
                     : enviosRechazados.insert(esperados.front()).second) {
            const auto antes = enviadas(c.periodo);
            const auto envio = corre("zelvanto", {"send", kRuc, c.periodo});
            EXPECT_EQ(envio.exitCode, enviable ? 0 : 1) << envio.output;
            EXPECT_EQ(enviadas(c.periodo), antes + (enviable ? 1 : 0));
        }
    }
    // The walk saw both outcomes of the form's check, and the finding left to the user.
    EXPECT_GT(consistentes, 0);
    EXPECT_GT(inconsistentes, 0);
    EXPECT_EQ(enviosRechazados, (std::set<std::string>{kCarnes}));

    // A rectifying declaration of 2012 with only the third category ticked stands sent,
    // as rectifying, in the history.
    EXPECT_EQ(base->queryInt("SELECT count(*) FROM HCAB h JOIN HDET d ON d.Doc_id_d = h.Doc_id_d "
                             "AND d.Periodo = h.Periodo AND d.Formulario = h.Formulario AND d.correl = h.correl "
                             "WHERE h.Doc_id_d = ?1 AND h.Periodo = '2012' AND h.rectifica = '1' "
                             "AND d.CASILLA = '871' AND d.i_valor = '0100'",
                             kRuc),
              1);
}
