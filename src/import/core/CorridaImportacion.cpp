#include "CorridaImportacion.h"

#include "BitacoraImportacion.h"
#include "ErrorTransferencia.h"
#include "LegacyText.h"

#include <algorithm>

CorridaImportacion::CorridaImportacion(MessageService& mensajes, const ImportacionAnexo::Avance& avance,
                                       ResultadoImportacion& resultado)
    : mensajes_(mensajes), avance_(avance), resultado_(resultado)
{
}

void CorridaImportacion::empieza(Database& db, std::int64_t bytes)
{
    tx_.emplace(db, Transaction::Mode::Immediate);
    progreso_.maximo = bytes;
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

bool CorridaImportacion::rechazada(BitacoraImportacion& bitacora, std::string_view linea, std::string_view codigo,
                                   std::string_view campoError, long numeroLinea)
{
    ++progreso_.rechazados;
    if (bitacora.graba(linea, codigo, campoError, numeroLinea)) return true;
    mensajes_.show(bitacora.fallo(), "Error", MsgIcon::Critical);
    cuenta();
    conservaGuardadas();
    avanza();
    return false;
}

void CorridaImportacion::avanza()
{
    if (avance_) avance_(progreso_);
}

void CorridaImportacion::termina(BitacoraImportacion& bitacora)
{
    bitacora.cierra();
    resultado_.errores = bitacora.textoErrores();
    tx_->commit();
    tx_.reset();
    progreso_.valor = progreso_.maximo;
    avanza();
    cuenta();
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
