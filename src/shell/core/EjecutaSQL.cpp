/*
 * Runs one statement with bound values and reports a failure as a critical message box instead of
 * throwing; the caller only learns from the answer whether it ran.
 */
#include "EjecutaSQL.h"

#include "ConsultaSql.h"
#include "DbErrorText.h"
#include "LegacyError.h"

#include <string>

namespace {

void muestraError(MessageService& mensajes, long numero, const std::string& descripcion)
{
    mensajes.show("Error Número : " + std::to_string(numero) + "\n" + descripcion, "Error al Ejecutar Sentencia SQL",
                  MsgIcon::Critical, MsgButtons::OK, 1);
}

} // namespace

bool EjecutaSQL(Database& db, MessageService& mensajes, std::string_view sql, const std::vector<DbValue>& valores)
{
    // Only DbError and LegacyError are caught; exceptions of any other type still propagate to the
    // caller.
    try {
        ConsultaSql::prepara(db, sql, valores).run();
        return true;
    } catch (const DbError& e) {
        // A database error is shown with the number and text meant for the user, rather than the
        // engine's raw message.
        muestraError(mensajes, shownNumberOf(e), userTextOf(e));
    } catch (const LegacyError& e) {
        muestraError(mensajes, e.number(), e.description());
    }
    return false;
}
