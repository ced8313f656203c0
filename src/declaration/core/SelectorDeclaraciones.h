#pragma once

#include "Database.h"

#include <string>
#include <string_view>
#include <vector>

// The data of the declaration chooser (frmModFor): the declarations of a form that the
// user may see, saved (CAB) or sent (HCAB), and the deletion of one of them with all its
// rows.
//
// A user whose CLAVES type is "0" sees every taxpayer's declarations; any other user
// only those of the taxpayers whose CONT row carries his name (compared ignoring case).
class SelectorDeclaraciones {
public:
    // Grid columns by index; every row of Lista holds one value per column, in this order.
    enum Columna {
        kRuc = 0,        // doc_id_d
        kNombre = 1,     // CONT's Nombre
        kPeriodo = 2,    // periodo
        kFormulario = 3, // formulario
        kEstado = 4,     // Estado (saved list; the sent list's estado)
        kNorden = 5,     // norden (sent list)
        kFecEnv = 6,     // fec_env as "dd/mm/yyyy" (sent list)
        kControl = 7,    // control (sent list)
        kCorrel = 8,     // correl (sent list)
        kRectifica = 9,  // rectifica (sent list)
        kOrden = 10,     // norden again (sent list)
        kColumnas = 11
    };
    using Fila = std::vector<DbValue>;

    // Saved list (enviadas false): CAB rows of the form joined with CONT on the document
    // number, ordered by number, period descending, form. Sent list (enviadas true): HCAB
    // rows of the form with estado 1 joined with CONT (both document type 6), ordered by
    // number. Columns the list does not read are NULL.
    static std::vector<Fila> Lista(Database& db, std::string_view usuario, std::string_view formulario,
                                   bool enviadas);

    // One declaration as the chooser names it.
    struct Clave {
        std::string ruc;
        std::string periodo;
        std::string formulario;
        std::string correl; // sent declarations only
    };

    // The tables whose rows of a declaration go with it, in the order they are deleted.
    static const std::vector<std::string>& TablasDeclaracion(bool enviadas);

    // Deletes every row of the declaration (document type 6) from the tables above, the
    // rows of one sending only (its correl) for a sent declaration. One transaction: all
    // or nothing. A table the database lacks is skipped. Answers the rows deleted.
    static int Elimina(Database& db, const Clave& clave, bool enviadas);
};
