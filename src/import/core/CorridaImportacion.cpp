#include "CorridaImportacion.h"

#include "BitacoraImportacion.h"
#include "ErrorTransferencia.h"
#include "LegacyText.h"
#include "OutputFile.h"

#include <algorithm>

CorridaImportacion::CorridaImportacion(MessageService& mensajes, const AvanceImportacion& avance,
                                       ResultadoImportacion& resultado)
    : mensajes_(mensajes), avance_(avance), resultado_(resultado)
{
}

bool CorridaImportacion::empieza(Database& db, std::int64_t bytes, BitacoraImportacion& bitacora)
{
    try {
        bitacora.prepara();
    } catch (const OutputFile::Error&) {
        mensajes_.show(bitacora.fallo(), "Error", MsgIcon::Critical);
        return false;
    }
    bitacora_ = &bitacora;
    // Deferred: the rows go to the connection's own TEMP work table, so the transaction
    // takes no lock on the shared database, and other desks save and register their
    // reports while a long run goes on. What the run reads of the shared database it has
    // read before this point.
    tx_.emplace(db, Transaction::Mode::Deferred);
    progreso_.maximo = bytes;
    return true;
}

void CorridaImportacion::guardada(std::string_view linea)
{
    guardada(static_cast<std::int64_t>(LegacyText::Len(linea)));
}

void CorridaImportacion::guardada(std::int64_t caracteres)
{
    guardadas_ = true;
    ++progreso_.transferidos;
    progreso_.valor = std::min(progreso_.maximo, progreso_.valor + caracteres);
}

bool CorridaImportacion::rechazada(std::string_view linea, std::string_view codigo, std::string_view campoError,
                                   long numeroLinea)
{
    ++progreso_.rechazados;
    if (bitacora_->graba(linea, codigo, campoError, numeroLinea)) return true;
    cuenta();
    conservaGuardadas();
    // The lines refused before it go to the logs; the message says what they hold.
    const bool escritos = bitacora_->publica();
    mensajes_.show(bitacora_->detencion(progreso_.transferidos, escritos), "Error", MsgIcon::Critical);
    if (!escritos) mensajes_.show(bitacora_->fallo(), "Error", MsgIcon::Critical);
    avanza();
    return false;
}

void CorridaImportacion::avanza()
{
    if (avance_) avance_(progreso_);
}

void CorridaImportacion::termina()
{
    tx_->commit();
    tx_.reset();
    resultado_.errores = bitacora_->textoErrores();
    progreso_.valor = progreso_.maximo;
    avanza();
    cuenta();
    // The end was reached: the error report holds every reason, whatever became of the logs.
    publica();
    resultado_.fin = ResultadoImportacion::Fin::Completa;
}

void CorridaImportacion::falla(const std::exception& e)
{
    cuenta();
    try {
        conservaGuardadas();
    } catch (const DbError&) {
        tx_.reset();
    }
    const auto error = ErrorTransferencia::de(e);
    if (auto caja = cajaErrorTransferencia(error.numero, error.descripcion)) mensajes_.show(*caja);
    publica();
}

void CorridaImportacion::cuenta()
{
    resultado_.transferidos = progreso_.transferidos;
    resultado_.rechazados = progreso_.rechazados;
}

void CorridaImportacion::conservaGuardadas()
{
    if (tx_ && guardadas_) tx_->commit();
    tx_.reset();
}

bool CorridaImportacion::publica()
{
    if (!bitacora_ || bitacora_->publica()) return true;
    mensajes_.show(bitacora_->fallo(), "Error", MsgIcon::Critical);
    return false;
}

std::optional<MessageBoxRequest> cajaErrorTransferencia(long numero, const std::string& descripcion)
{
    switch (numero) {
    case 0: return std::nullopt;
    case 5:
        return MessageBoxRequest{"Seleccionar directorio donde se encuentran\nlos archivos a transferir", "Mensaje",
                                 MsgIcon::Information};
    case 53:
    case 3011:
    case 3024:
        return MessageBoxRequest{"En la ruta indicada, no se encuentra el archivo a transferir, verifique la ruta",
                                 "Error", MsgIcon::Critical};
    case 3051:
        return MessageBoxRequest{"El archivo se encuentra abierto!!\nIntente nuevamente por favor.", "Error",
                                 MsgIcon::Critical};
    default:
        return MessageBoxRequest{"Error Tecnico: " + std::to_string(numero) + " " + descripcion, "Error",
                                 MsgIcon::Critical};
    }
}
