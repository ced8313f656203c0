// The whole chain of a declaration: saved through the form's save, judged by the form's
// check (Estado) and by the pre-send check on what was stored, and handed to
// `zelvanto send`. Walks every exercise the rules tell apart, every way of rectifying,
// every register empty or holding one row, cards of the armed forces entered in the
// dialog or imported (also under another exercise than the one saved), forms left
// incomplete and rectifying forms whose exercise was retyped after their rows were
// entered (and annex files imported under another exercise than the one saved, their
// withholdings computed again at its rates): the three judgements always agree.

#include "CargaRegistros.h"
#include "ChildProcess.h"
#include "DescripcionRegistro.h"
#include "FuncionesComunes.h"
#include "GrabaRetencion.h"
#include "ImportacionAnexo.h"
#include "LegacyText.h"
#include "ParamLookups.h"
#include "Clock.h"
#include "DatosFormulario.h"
#include "Database.h"
#include "GrabarForm.h"
#include "HuellaDeclaracion.h"
#include "MessageService.h"
#include "Money.h"
#include "OfertaEjercicio.h"
#include "ProgramState.h"
#include "RecalculoRetenciones.h"
#include "SalidaLineas.h"
#include "TablaTrabajo.h"
#include "TempDir.h"
#include "VerificaInformacion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The annex file of a retyped case's register: natural persons of the second category
// (income types 1 and 2), a third-category company whose withholding the program computes
// and one whose withholding the file gives, and a dividend.
std::string anexoDe(int tipoImporta)
{
    switch (tipoImporta) {
    case 1:
        return "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|12500.00|\r\n"
               "1|1|1|40112233|1|TORRES|VEGA|CARLOS||2|8300.50|\r\n";
    case 2:
        return "2|1|6|20100000009|2||||TRANSPORTES ANDINOS SAC|10000|500|||\r\n"
               "2|1|6|20437819026|2||||SOCIEDAD TITULIZADORA DEL SUR S.A.|5000|0|1000||\r\n";
    default: return "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||15000|\r\n";
    }
}

const fs::path kBin = fs::path(ZEL_BINARY_DIR) / "bin";
constexpr const char* kRuc = "20501234011";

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

// How the card row of a case came into the third-category register.
enum class Carne { Ninguno, Dialogo, Importacion };

// One case of the walk.
struct Caso {
    std::string periodo;
    bool rectifica = false;
    std::array<bool, 4> conceptos{}; // 2nd, 3rd category, dividends, other income
    std::array<bool, 4> filas{};     // the register holds one row (same order)
    std::string rescatada = "50.00"; // rescued retention of the third-category row
    bool completa = true;            // payment form and legal representative given
    Carne carne = Carne::Ninguno;    // a third-category row with an armed forces' card
    std::string periodoCarne;        // the exercise the form had when the card row was entered
    std::string pagado = "1234.50";  // base of the third-category row, as the work table holds it
    std::string retipeado;           // the exercise the form had when the concepts were ticked and the
                                     // rows entered, then retyped as `periodo` ("": typed once)
    int importa = 0;                 // the register (gTipoImporta) whose annex file was imported under
                                     // `retipeado`, its withholdings computed at that exercise's rates

    std::string nombre() const
    {
        std::string n = periodo + (rectifica ? " Si " : " No ");
        if (rectifica)
            for (bool c : conceptos) n += c ? '1' : '0';
        n += " filas ";
        for (bool f : filas) n += f ? '1' : '0';
        if (filas[1] && rescatada != "50.00") n += " rescatada " + rescatada;
        if (filas[1] && pagado != "1234.50") n += " base " + pagado;
        if (carne != Carne::Ninguno)
            n += std::string(carne == Carne::Dialogo ? " carne por dialogo" : " carne importado") + " en "
                 + periodoCarne;
        if (!completa) n += " incompleta";
        if (!retipeado.empty()) n += " retipeado de " + retipeado;
        if (importa != 0) n += " anexo " + std::to_string(importa) + " importado";
        return n;
    }

    // The concepts the form holds: those ticked, less those the exercise closed when it was
    // retyped.
    std::array<bool, 4> conceptosEnFormulario() const
    {
        if (retipeado.empty()) return conceptos;
        return OfertaEjercicio::AlCambiarEjercicio(periodo, Rectificacion{rectifica, conceptos}).conceptos;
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
        programa.gDB.emplace(Database::open(folder / "zel.db"));
        programa.gRuc = kRuc;
        programa.gNombre = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
        programa.gFormulario = "0747";
        programa.gSysPath = folder.string() + "/";
        programa.gRptDir = programa.gSysPath + "RPT";
        programa.gUsuario = "JPEREZ";
        CreaTablas(db());
    }

    Database& db() { return programa.db(); }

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

    // The rows the registers' dialogs would have added: one per register asked for, and
    // the card row as the third-category dialog or the import stores it under the
    // exercise the form had then.
    void llenaRegistros(const Caso& c)
    {
        db().exec("DELETE FROM x0747_tmp1");
        const char* sql = "INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, "
                          "NOMBRE_RS, DES_APELLIDO_P, MTO_PAGADO, MTO_RETENCION, MTO_RETENCION_RR, mto_ret2da_RE) "
                          "VALUES (?, ?, ?, ?, 0, ?, ' ', ?, ?, ?, ?)";
        const auto no = std::nullopt;
        if (c.filas[0]) db().execute(sql, 1, 2, 6, "20603451288", "FIDUCIARIA DEL PACIFICO", "800.00", "64.00", no, no);
        if (c.filas[1])
            db().execute(sql, 6, 2, 6, "20102998767", "NANDU INVERSIONES", c.pagado, "370.35", c.rescatada, no);
        if (c.filas[2]) db().execute(sql, 5, 2, 0, "00000001", "DIVIDEND HOLDINGS LTD", "500.00", "20.00", no, no);
        if (c.filas[3]) db().execute(sql, 8, 0, 6, "20100070970", "LIMA SERVICIOS", no, no, no, "900.00");
        programa.gPeriodo = c.periodoCarne;
        if (c.carne == Carne::Dialogo) carnePorDialogo();
        if (c.carne == Carne::Importacion) carneImportado();
        if (c.importa != 0) {
            programa.gPeriodo = c.retipeado;
            importaAnexo(c.importa, anexoDe(c.importa));
        }
        // The form computes its withholdings again when the exercise is retyped.
        if (!c.retipeado.empty()) (void)RecalculaRetenciones(db(), c.retipeado, c.periodo);
    }

    // The person typed into the third-category dialog with an armed forces' card, when
    // its list of document types offers it.
    void carnePorDialogo()
    {
        const auto tipos = CargaTiposDocumento(db(), programa.gPeriodo, kTipoDocRetenido, false);
        if (std::none_of(tipos.begin(), tipos.end(), [](const std::string& t) { return t.starts_with("02"); })) return;
        const DescripcionRegistro& tercera = Descripcion(Registro::Tercera);
        EntradaDialogo e;
        e.ruc = false;
        e.tipoDoc = "02  -  CARNET DE LAS FUERZAS ARMADAS";
        e.numDoc = "1234567";
        e.razonSocial = false;
        e.apePat = "SOTO";
        e.apeMat = "RIOS";
        e.nombres = "MARIO";
        e.montos = {"2,000.00", "0.00", "0.00", "0.00"};
        FuncionesComunes funciones(mensajes, reloj);
        ContextoValidacion validacion{db(), funciones, mensajes, kRuc, tercera.titulo};
        if (ValidaDatos(tercera, e, validacion)) return; // the dialog keeps it
        ContextoGrabacion grabacion{db(), funciones, mensajes, programa};
        Graba(tercera, e, std::nullopt, grabacion, [] {});
    }

    // The same person in the third-category annex file, imported.
    void carneImportado() { importaAnexo(2, "1|1|2|1234567|1|SOTO|RIOS|MARIO||2000|0|||\r\n"); }

    // The register's annex file with these lines, imported under the exercise the program
    // state holds.
    void importaAnexo(int tipoImporta, const std::string& lineas)
    {
        const fs::path carpeta = temp / "anexos";
        fs::create_directories(carpeta);
        ImportacionAnexo importacion(programa, mensajes, *registroAnexo(tipoImporta));
        std::ofstream(carpeta / importacion.nombreArchivo(), std::ios::binary) << lineas;
        importacion.ejecuta(carpeta);
    }

    // The withholdings (MTO_RETENCION, MTO_RETENCION_RR) of the work table's rows, as
    // amounts, in the rows' order.
    std::vector<std::string> retencionesTrabajo()
    {
        return retenciones(db().prepare("SELECT MTO_RETENCION, MTO_RETENCION_RR FROM x0747_tmp1 "
                                        "WHERE TIP_RETENCION NOT IN (8, 9) ORDER BY rowid"));
    }

    // Those the save stored for the case's declaration.
    std::vector<std::string> retencionesGrabadas(const Caso& c)
    {
        Statement s = db().prepare("SELECT mto_retencion, mto_retencion_RR FROM F747ZORBATE2 WHERE Doc_id_d = ?1 "
                                   "AND Periodo = ?2 AND tip_retencion NOT IN (8, 9) ORDER BY rowid");
        s.bindAll(kRuc, c.periodo);
        return retenciones(std::move(s));
    }

    static std::vector<std::string> retenciones(Statement s)
    {
        std::vector<std::string> r;
        while (s.step())
            for (int i = 0; i < 2; ++i) {
                const auto v = s.getText(i);
                r.push_back(v ? Money::parseOrZero(*v).plain() : "NULL");
            }
        return r;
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
        d.ChkRectifica = c.conceptosEnFormulario();
        d.cboTipDocRepLegal = c.completa ? "01  -  DOC. NACIONAL DE IDENTIDAD" : "";
        d.txtvalor = {{209, "26"}, {524, "300"}};
        if (c.completa) {
            d.txtvalor[225] = "01";
            d.txtvalor[226] = "12345678";
        }
        if (CuentaRegistro(db(), Registro::Tercera) > 0) {
            d.txtvalor[359] = CasillaDeTotal(Suma_Retencion(db(), 2));
            // A base that is not an amount leaves the box as the register found it.
            try {
                d.txtvalor[356] = CasillaDeTotal(Suma_Pagado_Tercera(db()));
            } catch (const std::exception&) {
                d.txtvalor[356] = "1,235";
            }
            d.txtvalor[360] = CasillaDeTotal(Suma_Retencion_RR(db()));
        }
        d.formapago = c.completa ? "E" : "";
        d.banco = "XX";
        d.importe = "300";
        return d;
    }

    // Saves the case as a new declaration; answers its Estado.
    int graba(const Caso& c)
    {
        db().execute("DELETE FROM CAB WHERE Doc_id_d = ?1", kRuc);
        db().execute("DELETE FROM DET WHERE Doc_id_d = ?1", kRuc);
        db().execute("DELETE FROM F747ZORBATE2 WHERE Doc_id_d = ?1", kRuc);
        llenaRegistros(c);
        ProgramState estado;
        estado.gFormulario = "0747";
        estado.gSysPath = folder.string() + "/";
        estado.gOperacion = 1;
        HuellaDeclaracion conocida;
        const auto r = GrabarForm({db(), mensajes, estado, reloj, conocida}, formulario(c));
        EXPECT_TRUE(r.completado);
        const auto estadoCab =
            db().queryInt("SELECT Estado FROM CAB WHERE Doc_id_d = ?1 AND Periodo = ?2", kRuc, c.periodo);
        return static_cast<int>(estadoCab.value_or(-1));
    }

    // The pre-send check on what was stored: its findings without their numbers ("R1 - ..."
    // without "1) "), or what kept it from judging the declaration.
    std::vector<std::string> verifica(const Caso& c)
    {
        SalidaLineas salida;
        std::string ruc = kRuc;
        ruc.resize(15, ' ');
        std::vector<std::string> hallazgos;
        try {
            const auto r =
                VerificaInformacion(db(), reloj, salida, "06", ruc, "0747", c.periodo + "00", temp / "r.ERR");
            for (const auto& m : r.mensajes) hallazgos.push_back(m.substr(3));
        } catch (const VerificacionFallida& e) {
            hallazgos.push_back(std::string("  ") + e.what());
        }
        return hallazgos;
    }

    // The lines "&Validar" lists for the declaration saved, as the form reopened shows it.
    std::vector<std::string> validar(const Caso& c)
    {
        ProgramState estado;
        estado.gFormulario = "0747";
        estado.gSysPath = folder.string() + "/";
        estado.gOperacion = 2;
        estado.gRuc = kRuc;
        estado.gPeriodo = c.periodo;
        ValidaTodo(db(), mensajes, estado, formulario(c), "0", reloj);
        return estado.gLineasReporte;
    }

    std::int64_t enviadas(const std::string& periodo)
    {
        return db().queryInt("SELECT count(*) FROM HCAB WHERE Doc_id_d = ?1 AND Periodo = ?2", kRuc, periodo)
            .value_or(0);
    }

    TempDir temp;
    fs::path folder = temp / "integrador";
    ProgramState programa; // the program's database, opened once the folder exists
    FixedClock reloj{LocalDateTime{2013, 6, 3, 10, 0, 0}};
    AceptaTodo mensajes;
};

} // namespace

// Every case is saved, judged by the form's check (its Estado and what "&Validar" lists)
// and by the pre-send check on what was stored, and sent through the stand-in. On every
// case they agree: Estado 0, nothing listed, no finding of the pre-send check and the
// send exiting 0 with a new sending in the history go together; otherwise Estado is 9,
// "&Validar" lists every finding of the pre-send check with its text, and the send exits
// 1 with nothing sent. And the save's count boxes and the third-category boxes 356 and
// 359 always agree with the rows it stored.
TEST_F(SendChain, EstadoZeroIsExactlyWhatTheSendAccepts)
{
    // Not rectifying; rectifying each concept alone; rectifying all four.
    std::vector<std::pair<bool, std::array<bool, 4>>> rectificaciones = {{false, {}}};
    for (std::size_t k = 0; k < 4; ++k) {
        std::array<bool, 4> uno{};
        uno[k] = true;
        rectificaciones.emplace_back(true, uno);
    }
    rectificaciones.emplace_back(true, std::array<bool, 4>{true, true, true, true});

    std::vector<Caso> casos;
    // Every way of rectifying, with every register empty or holding a row, in the
    // exercises where the registers' rules change: the second category and the dividends
    // (2011), the boxes 592 and 594 (after 2011).
    for (const std::string periodo : {"2010", "2011", "2012"}) {
        // From 2011 on the second-category and dividend tabs take no rows.
        const bool admiteTodos = periodo < "2011";
        for (const auto& [rectifica, conceptos] : rectificaciones)
            for (int mascara = 0; mascara < 16; ++mascara) {
                const std::array<bool, 4> filas{(mascara & 1) != 0, (mascara & 2) != 0, (mascara & 4) != 0,
                                                (mascara & 8) != 0};
                if (!admiteTodos && (filas[0] || filas[2])) continue;
                casos.push_back({periodo, rectifica, conceptos, filas});
                // Third-category rows a rectification does not tick, without rescued income.
                if (rectifica && filas[1] && !conceptos[1]) casos.push_back({periodo, rectifica, conceptos, filas, "0.00"});
            }
    }
    // Left without payment form and legal representative: saved with Estado 9.
    for (const std::string periodo : {"2005", "2006", "2010", "2011", "2012", "2013"}) {
        casos.push_back({periodo, false, {}, {}, "50.00", false});
        casos.push_back({periodo, false, {}, {false, true, false, true}, "50.00", false});
    }
    // An armed forces' card, alone in the third category, entered in the dialog or
    // imported under the exercise saved, or under 2005 and kept when the exercise was
    // retyped.
    for (int ejercicio = 2005; ejercicio <= 2013; ++ejercicio) {
        const std::string periodo = std::to_string(ejercicio);
        for (Carne carne : {Carne::Dialogo, Carne::Importacion}) {
            casos.push_back({periodo, false, {}, {}, "50.00", true, carne, periodo});
            if (periodo != "2005") casos.push_back({periodo, false, {}, {}, "50.00", true, carne, "2005"});
        }
    }
    casos.push_back({"2009", false, {}, {}, "50.00", false, Carne::Dialogo, "2005"});
    // A third-category base the work table holds but the pre-send check cannot read.
    casos.push_back({"2010", false, {}, {false, true, false, false}, "50.00", true, Carne::Ninguno, "", "12x"});
    // Typed as 2010 with rows in the second category and the third (and in all four), the
    // concepts ticked, then the exercise retyped: the form unticks the concepts the new
    // exercise closes, and the save leaves their rows out.
    for (const std::string periodo : {"2011", "2012"})
        for (const auto& [rectifica, conceptos] : rectificaciones)
            for (const std::array<bool, 4> filas : {std::array<bool, 4>{true, true, false, false},
                                                    std::array<bool, 4>{true, true, true, true}}) {
                Caso c{periodo, rectifica, conceptos, filas};
                c.retipeado = "2010";
                // With no concept left the form saves nothing ("Debe indicar que conceptos va a
                // rectificar.").
                const auto quedan = c.conceptosEnFormulario();
                if (rectifica && std::none_of(quedan.begin(), quedan.end(), [](bool k) { return k; })) continue;
                casos.push_back(c);
            }
    // A register's annex imported under one exercise, the exercise then retyped across a
    // change of that register's rates; not rectifying, and rectifying that register.
    const struct {
        int importa;
        const char* antes;
        const char* despues;
    } retasados[] = {{1, "2008", "2009"}, {2, "2011", "2012"}, {2, "2012", "2011"}, {3, "2009", "2010"}};
    for (const auto& r : retasados)
        for (bool rectifica : {false, true}) {
            Caso c{r.despues, rectifica};
            c.conceptos[static_cast<std::size_t>(r.importa - 1)] = rectifica;
            c.retipeado = r.antes;
            c.importa = r.importa;
            casos.push_back(c);
        }

    int consistentes = 0, inconsistentes = 0, conHallazgos = 0, carnes = 0, retipeados = 0, retipeadosEnviados = 0,
        importadosRetipeados = 0, importadosEnviados = 0;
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
        ++(estadoCab == 0 ? consistentes : inconsistentes);
        if (!hallazgos.empty()) ++conHallazgos;
        if (c.carne != Carne::Ninguno && CuentaRegistro(db(), Registro::Tercera) > 0) ++carnes;

        // The form's check lists what the pre-send check finds, and more only when the
        // form's own rules fail.
        const auto lineas = validar(c);
        EXPECT_EQ(estadoCab == 0, lineas.empty()) << (lineas.empty() ? "" : lineas.front());
        for (const auto& h : hallazgos)
            EXPECT_NE(std::find(lineas.begin(), lineas.end(), h.substr(2)), lineas.end()) << h;
        if (estadoCab == 0) {
            EXPECT_EQ(hallazgos, std::vector<std::string>{});
        }

        // A retyped declaration stores what one typed for its exercise can: no row of a
        // register its exercise closes, and the withholdings the same file imported under
        // its exercise computes.
        if (!c.retipeado.empty()) {
            for (Registro r : {Registro::Segunda, Registro::Dividendos}) {
                if (OfertaEjercicio::Abre(c.periodo, r)) continue;
                const auto codigos = CodigosRegistro(r);
                EXPECT_EQ(db().queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE Doc_id_d = ?1 AND Periodo = ?2 AND "
                                        "tip_retencion IN (?3, ?4)",
                                        kRuc, c.periodo, codigos[0], codigos[1]),
                          0);
            }
            ++retipeados;
        }
        if (c.importa != 0) {
            const auto grabadas = retencionesGrabadas(c);
            EXPECT_FALSE(grabadas.empty());
            db().exec("DELETE FROM x0747_tmp1");
            programa.gPeriodo = c.periodo;
            importaAnexo(c.importa, anexoDe(c.importa));
            EXPECT_EQ(grabadas, retencionesTrabajo());
            ++importadosRetipeados;
        }

        const auto antes = enviadas(c.periodo);
        const auto envio = corre("zelvanto", {"send", kRuc, c.periodo});
        EXPECT_EQ(envio.exitCode, estadoCab == 0 ? 0 : 1) << envio.output;
        EXPECT_EQ(enviadas(c.periodo), antes + (estadoCab == 0 ? 1 : 0));
        if (!c.retipeado.empty() && envio.exitCode == 0) ++retipeadosEnviados;
        if (c.importa != 0 && envio.exitCode == 0) ++importadosEnviados;
    }
    // The walk saw both outcomes, findings of the pre-send check and stored cards.
    EXPECT_GT(consistentes, 0);
    EXPECT_GT(inconsistentes, 0);
    EXPECT_GT(conHallazgos, 0);
    EXPECT_GT(carnes, 0);
    EXPECT_GT(retipeados, 0);
    EXPECT_GT(retipeadosEnviados, 0);
    EXPECT_EQ(importadosRetipeados, 8);
    EXPECT_EQ(importadosEnviados, importadosRetipeados);

    // A rectifying declaration of 2012 with only the third category ticked stands sent,
    // as rectifying, in the history.
    EXPECT_GE(db().queryInt("SELECT count(*) FROM HCAB h JOIN HDET d ON d.Doc_id_d = h.Doc_id_d "
                            "AND d.Periodo = h.Periodo AND d.Formulario = h.Formulario AND d.correl = h.correl "
                            "WHERE h.Doc_id_d = ?1 AND h.Periodo = '2012' AND h.rectifica = '1' "
                            "AND d.CASILLA = '871' AND d.i_valor = '0100'",
                            kRuc),
              1);
}
