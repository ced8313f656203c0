/*
 * Works out, without writing anything, the boxes and register summary the save would store, so the
 * checks judge the same declaration the save writes. CasillasQueSeGraban lists every box in write
 * order, with its value and refusal caption. DeclaracionQueSeGraba passes each box through
 * GrabadorCasillas, so a later value for the same box replaces the earlier one. It then adds the
 * summary read from the work table.
 */
#include "DeclaracionQueSeGraba.h"

#include "ClaveDeclaracion.h"
#include "GrabaRegistros.h"
#include "GrabadorCasillas.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "ModeloCasillas.h"
#include "ParamLookups.h"
#include "ReglasEnvio.h"
#include "SinGrabar.h"
#include "TablaTrabajo.h"

using LegacyText::Left;
using LegacyText::Right;
using LegacyText::Trim;

std::string RucQueSeGraba(const ProgramState& estado, const DatosFormulario& datos)
{
    // A new declaration takes the first 11 characters of the combo item, trimmed. An existing one
    // uses the shown RUC as it stands.
    return estado.gOperacion == 1 ? Trim(Left(datos.cmbruc, 11)) : datos.txtNumRuc;
}

std::vector<CasillaQueSeGraba> CasillasQueSeGraban(Database& db, const DatosFormulario& datos, const std::string& ruc,
                                                   const std::string& periodo, const std::string& formulario,
                                                   const std::array<int, 4>& cuentas)
{
    std::vector<CasillaQueSeGraba> casillas;
    const auto agrega = [&](std::string casilla, std::string valor, std::string rotulo = {}) {
        casillas.push_back({std::move(casilla), std::move(valor), std::move(rotulo)});
    };
    // Form boxes are stored trimmed, while the telephone and payment values below are kept as
    // typed.
    for (int casilla : ListaCasillas()) agrega(TextoCasilla(casilla), Trim(datos.casilla(casilla)));
    agrega("028", datos.txtTelefono, "Teléfono");
    if (datos.formapago == "C") {
        // Only the last two characters of the bank item are stored.
        agrega("015", Right(datos.banco, 2), "Banco");
        agrega("012", datos.numcheque, "Nº cheque");
    }
    agrega("599", datos.formapago);

    const Rectificacion rectificacion = datos.rectificacion();
    const auto graban = RegistrosQueSeGraban(periodo, rectificacion);
    // Box 662 counts only the rows of registers that will be copied. For example, cuentas
    // {3,5,0,2} with graban {true,false,true,true} gives 3+0+2 = 5.
    int aCopiar = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (graban[i]) aCopiar += cuentas[i];
    agrega("662", std::to_string(aCopiar));

    agrega("002", ruc);
    agrega("005", datos.rectifica ? "1" : "0");
    agrega("007", periodo);
    agrega("721", "1.2");
    agrega("722", LegacyNumber::CStr(CalculaVersionParam(db, formulario)));
    agrega("815", Left(datos.TxtNombreA, 15), "Apellidos del contador");
    agrega("814", Left(datos.TxtNombreN, 15), "Nombres del contador");
    agrega("817", Left(datos.txtApellidoRL, 15), "Apellidos del representante legal");
    agrega("818", Left(datos.txtNombreRL, 15), "Nombres del representante legal");
    agrega("871", rectificacion.casilla871());

    const char* cajasConteo[4] = {"592", "593", "594", "595"};
    const auto conteos = CasillasConteoQueSeGraban(periodo, rectificacion);
    for (std::size_t i = 0; i < 4; ++i) {
        if (!conteos[i]) continue;
        // A count box that is written for a register not copied holds "0" rather than its row
        // count.
        agrega(cajasConteo[i], graban[i] ? std::to_string(cuentas[i]) : "0");
    }
    // Box 524 is written again from the payment control. Because of insert_or_assign, this value
    // replaces the one from ListaCasillas.
    agrega("524", datos.importe, "Importe");
    return casillas;
}

DeclaracionAlmacenada DeclaracionQueSeGraba(Database& db, const ProgramState& estado, const DatosFormulario& datos)
{
    const std::string periodo = Trim(datos.mkeperiodo);
    DeclaracionAlmacenada d;
    d.ejercicio = periodo;
    for (const auto& c : CasillasQueSeGraban(db, ComoSeGraba(datos), RucQueSeGraba(estado, datos), periodo,
                                             estado.gFormulario, CuentaRegistros(db))) {
        // A box for which ValorAlmacenado gives no value is not stored at all.
        if (auto valor = GrabadorCasillas::ValorAlmacenado(c.casilla, c.valor))
            d.casillas.insert_or_assign(c.casilla, std::move(*valor));
    }
    d.registros = ResumenQueSeGraba(db, periodo, datos.rectificacion());
    return d;
}

std::string NombreDeclaracionQueSeGraba(const ProgramState& estado, const DatosFormulario& datos)
{
    // The document type is formatted as two digits, and the exercise gets "00" appended as its
    // period.
    return NombreDeclaracion(LegacyNumber::Format(ClaveDeclaracion::kTipDocD, "00"), Trim(RucQueSeGraba(estado, datos)),
                             estado.gFormulario, Trim(datos.mkeperiodo) + "00");
}
