/*
 * Holds the module's fixed PARAM, REPORTES and ERROR rows as function-local static tables and
 * writes them to the database. Each row list is built on its first call and returned by reference
 * afterwards. PARAM rows are written one at a time, updated when their Numero and Argumento
 * already exist and inserted otherwise. REPORTES and ERROR rows are replaced: each code's rows are
 * deleted and one row is inserted again, reusing two prepared statements. Running any writer again
 * leaves the same rows.
 */
#include "ParametrosModulo.h"

#include "ParamLookups.h"

// Built on the first call; later calls return the same vector, so the reference stays valid for
// the rest of the program.
const std::vector<ParametrosModulo::Param>& ParametrosModulo::filasParam()
{
    // Funcion records are fixed-width: every blank is part of the record.
    static const std::vector<Param> filas{
        {"044", "1", "DOC. NACIONAL DE IDENTIDAD     DNI         2 08 111110 03 111111111111111111111111110111110111111111011                      1 5 1", "002"},
        {"940", "12004", "literal a) Intereses Créditos Externos                                         0.0499", "001"},
        {"940", "22004", "literal b) Intereses Bancarios Abonados al exterior                            0.01", "002"},
        {"940", "32004", "literal c) Alquiler de Naves o aeronaves                                       0.10", "003"},
        {"940", "42004", "literal d) Regalías                                                            0.30", "004"},
        {"940", "52004", "literal f) Otras rentas                                                        0.30", "005"},
        {"941", "212004", "0 0.15    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PN_D   1", "001"},
        {"941", "222004", "0 0.30    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PN_D   2", "002"},
        {"941", "232004", "0 0.30    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PN_ND", "003"},
        {"941", "242004", "0 0.00    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PJ_D", "004"},
        {"941", "312004", "0 0.30    ZORBATEMILOS RENTA-3RA. CATEG.-RETENCIONES", "005"},
        {"941", "412004", "0 0.041   ZORBATEMILOS CATEG.-DIVIDENDOS", "006"},
        {"996", "336", "F747ZORBATE2   R 1000   9", ""},
        {"996", "337", "HF747ZORBATE2  R 1000  10", ""},
        {"981", "0747", "940 941", "001"},
        {"992", "0747", "1", ""},
        {"880", "0747", "1 20060201 20991231", "000"},
        {"856", "0747", "1.2 28/03/2012     790", "000"},
    };
    return filas;
}

const std::vector<ParametrosModulo::Reporte>& ParametrosModulo::filasReportes()
{
    // ZRB005 to ZRB008 are the reports the import result dialog names for the 2DA, 3RA, DIV and
    // IFC imports.
    static const std::vector<Reporte> filas{
        {"ZRB001", "Reporte de formularios - 0747"},
        {"ZRB002", "Resumen de Envío de Información - Formulario 0747"},
        {"ZRB003", "Zoduza y Zorbatemilos - anexos"},
        {"ZRB004", "Zoduza y Zorbatemilos - declaración y anexos"},
        {"ZRB005", "Inconsistencias en la importación de Ret. de 2da."},
        {"ZRB006", "Inconsistencias en la importación de Ret. de 3ra."},
        {"ZRB007", "Inconsistencias en la importación de Ret. de Div."},
        {"ZRB008", "Inconsistencias en la import. de Otras Rentas y/o Pérdidas Atribuídas."},
    };
    return filas;
}

const std::vector<ParametrosModulo::Mensaje>& ParametrosModulo::filasErrores()
{
    // Rows are written in this order; the codes are not sorted.
    static const std::vector<Mensaje> filas{
        {"0853", "El Apellido paterno no es válido"},
        {"0854", "El Apellido materno no es válido"},
        {"0855", "El Primer nombre no es válido"},
        {"0856", "El Segundo nombre no es válido"},
        {"0323", "Tipo de descripción Inválido"},
        {"0302", "El tipo de descripción debe ser: [1]-Nombre o [2]Razón social"},
    };
    return filas;
}

void ParametrosModulo::CargaParam()
{
    // Rows go one at a time through GrabaParam, each one an existence query followed by a single
    // write.
    for (const auto& fila : filasParam()) GrabaParam(fila);
}

void ParametrosModulo::GrabaParam(const Param& fila)
{
    // The existence test chooses update or insert, so a second run updates in place instead of
    // adding a duplicate. The UPDATE changes every row with that Numero and Argumento.
    if (::ExisteParam(db_, fila.numero, fila.argumento))
        db_.execute("UPDATE PARAM SET Funcion = ?, Correl_param = ? WHERE Numero = ? AND Argumento = ?", fila.funcion,
                    fila.correlParam, fila.numero, fila.argumento);
    else
        db_.execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES (?, ?, ?, ?)", fila.numero,
                    fila.argumento, fila.funcion, fila.correlParam);
}

void ParametrosModulo::CargaReportes()
{
    // The table is written by position: code, title, 1.
    Statement borra = db_.prepare("DELETE FROM REPORTES WHERE CodRep = ?");
    // With no column list, the values fill the REPORTES columns by position and the third column
    // gets 1; the table must have exactly three columns for the insert to succeed.
    Statement inserta = db_.prepare("INSERT INTO REPORTES VALUES (?, ?, 1)");
    for (const auto& r : filasReportes()) {
        // Deleting first keeps exactly one row per code, even when earlier runs left several rows
        // with that code.
        borra.bindAll(r.codRep).run();
        // reset lets the same prepared statement be bound again for the next code.
        borra.reset();
        inserta.bindAll(r.codRep, r.titulo).run();
        inserta.reset();
    }
}

void ParametrosModulo::CargaErrores()
{
    // The same delete-then-insert pattern as CargaReportes, but the columns are named here, so any
    // other ERROR columns take their defaults.
    Statement borra = db_.prepare("DELETE FROM ERROR WHERE CodError = ?");
    Statement inserta = db_.prepare("INSERT INTO ERROR (CodError, DescError) VALUES (?, ?)");
    for (const auto& m : filasErrores()) {
        borra.bindAll(m.codError).run();
        borra.reset();
        inserta.bindAll(m.codError, m.descError).run();
        inserta.reset();
    }
}
