#include "Instalador.h"

#include "ConexionBase.h"
#include "DbErrorText.h"
#include "EnvioModulo.h"
#include "ErrorInstalacion.h"
#include "LegacyError.h"
#include "LegacyText.h"
#include "ParametrosModulo.h"
#include "Paths.h"
#include "TablaDetalle.h"
#include "TablasDetalle.h"

#include <system_error>

namespace {

// Number shown for a database error: the legacy number where the system knows one,
// else the engine's own code.
long numeroDe(const DbError& e) { return e.legacyNumber() != 0 ? e.legacyNumber() : e.sqliteCode(); }

// Number of the original engine for a database file that is not there.
constexpr long kArchivoNoEncontrado = 3024;

} // namespace

Instalador::Instalador(IniFile ini, MessageService& mensajes, int busyTimeoutMs, Observador observador)
    : ini_(std::move(ini)), mensajes_(mensajes), busyTimeoutMs_(busyTimeoutMs), observador_(std::move(observador))
{
}

std::string Instalador::LeeSysPath(const IniFile& ini)
{
    std::string ruta = Paths::toSlashes(LegacyText::Trim(ini.read("Options", "SysPath")));
    if (ruta.empty()) return ruta;
    if (ruta.size() >= 2 && ruta.ends_with("//")) ruta.pop_back();
    // The folder's files are named by appending to it, so it must end with its separator.
    if (!ruta.ends_with('/')) ruta += '/';
    return ruta;
}

int Instalador::Main()
{
    fallidos_.clear();
    if (const std::string problema = ini_.unreadable(); !problema.empty()) {
        mensajes_.show("No se puede leer la configuración del ZEL: " + problema, kTituloMensaje, MsgIcon::Critical);
        return kSinConfiguracion;
    }
    gSysPath = LeeSysPath(ini_);
    if (gSysPath.empty()) {
        mensajes_.show("Debe instalar primero el ZEL ", kTituloMensaje, MsgIcon::Information);
        return kSinConfiguracion;
    }

    if (!AbreBase(gSysPath)) return kSinConexion;
    CargaParametros();
    const bool conectado = InstalaTablas(gSysPath);
    gDB.reset();
    if (!conectado) return kSinConexion;

    if (fallidos_.empty()) return kExito;
    std::string texto = "La instalación no se completó. Estos pasos no se grabaron (sus cambios se deshicieron):";
    for (const auto& paso : fallidos_) texto += "\n- " + paso;
    texto += "\nCorrija los errores indicados y vuelva a ejecutar la instalación.";
    mensajes_.show(texto, kTituloMensaje, MsgIcon::Critical);
    return kPasoFallido;
}

bool Instalador::AbreBase(const std::string& sysPath)
{
    gDB.reset();
    const std::string dbName = Paths::toSlashes(LegacyText::Trim(ini_.read("Options", "DBName")));
    const std::filesystem::path archivo = Paths::resolve(std::filesystem::path(sysPath + dbName));

    std::error_code ec;
    if (dbName.empty() || !std::filesystem::is_regular_file(archivo, ec)) {
        mensajes_.show("No se encontró la base de datos " + archivo.string() + "\n "
                           + std::to_string(kArchivoNoEncontrado),
                       kTituloConexion);
        return false;
    }
    try {
        gDB.emplace(ConexionBase::Abre(archivo, kTablasIntegrador, busyTimeoutMs_));
        return true;
    } catch (const DbError& e) {
        if (e.legacyNumber() == DbError::kLockedOrCannotOpen)
            mensajes_.show(ConexionBase::Texto3051(e, "- Base de datos esta bloqueda"), kTituloConexion);
        else
            mensajes_.show(userTextOf(e) + "\n " + std::to_string(numeroDe(e)), kTituloConexion);
    }
    return false;
}

void Instalador::CargaParametros()
{
    EjecutaSQL("los parámetros del módulo (PARAM)", [](Database& db) { ParametrosModulo(db).CargaParam(); });
    EjecutaSQL("los títulos de los reportes (REPORTES)", [](Database& db) { ParametrosModulo(db).CargaReportes(); });
    EjecutaSQL("los mensajes de la importación (ERROR)", [](Database& db) { ParametrosModulo(db).CargaErrores(); });
    // The purge and the load go together: when the file cannot be loaded, the form keeps
    // the rows of the previous run.
    EjecutaSQL("el formato de envío (ENVIO_T)", [this](Database& db) {
        const auto lineas = EnvioModulo::LeeArchivo(EnvioModulo::archivo(gSysPath));
        EnvioModulo envio(db);
        envio.Purga();
        envio.Carga(lineas);
    });
}

bool Instalador::InstalaTablas(const std::string& sysPath)
{
    if (!AbreBase(sysPath)) return false;
    for (const TablaDetalle& tabla : {TablaDetalle::F747ZORBATE2(), TablaDetalle::HF747ZORBATE2()}) {
        // The table, its key and its old rows are committed together. The old rows go only
        // into a table created here or into one whose copy was refused by an earlier run;
        // otherwise an existing table is left as it is.
        const std::string copia = "las filas de " + tabla.tablaAnterior + " en " + tabla.nombre;
        std::exception_ptr falloCopia;
        const bool hecho = EjecutaSQL("la tabla " + tabla.nombre, [&](Database& db) {
            TablasDetalle tablas(db);
            falloCopia = nullptr;
            if (!tablas.CreaTabla(tabla) && !tablas.CopiaPendiente(tabla)) return;
            Avisa("antes de copiar " + copia);
            falloCopia = tablas.CopiaFilasViejas(tabla);
        });
        if (hecho && falloCopia) {
            MuestraFallo(falloCopia);
            fallidos_.push_back(copia + " (la tabla " + tabla.nombre + " está creada, pero sin ellas: corrija "
                                + tabla.tablaAnterior + " y vuelva a ejecutar la instalación para copiarlas)");
        }
    }
    TablasDetalle tablas(*gDB);
    tablas.PermiteVacios("F747ZORBATE2");
    tablas.PermiteVacios("HF747ZORBATE2");
    return true;
}

bool Instalador::EjecutaSQL(const std::string& paso, const std::function<void(Database&)>& cuerpo)
{
    // The transaction is rolled back (by its destructor) before any box is shown, so no
    // lock is held while the user reads the message.
    std::exception_ptr fallo;
    try {
        Transaction transaccion(*gDB, Transaction::Mode::Immediate);
        cuerpo(*gDB);
        transaccion.commit();
    } catch (const std::exception&) {
        fallo = std::current_exception();
    }
    if (fallo) {
        MuestraFallo(fallo);
        fallidos_.push_back(paso);
    }
    Avisa("después de " + paso);
    return !fallo;
}

void Instalador::MuestraFallo(const std::exception_ptr& fallo)
{
    try {
        std::rethrow_exception(fallo);
    } catch (const DbError& e) {
        MuestraErrorSQL(e);
    } catch (const LegacyError& e) {
        mensajes_.show("Error Número : " + std::to_string(e.number()) + "\n" + e.description(), kTituloErrorSQL,
                       MsgIcon::Critical);
    } catch (const std::exception& e) {
        mensajes_.show(e.what(), kTituloMensaje, MsgIcon::Critical);
    }
}

void Instalador::Avisa(const std::string& momento) const
{
    if (observador_) observador_(momento);
}

void Instalador::MuestraErrorSQL(const DbError& error)
{
    if (error.legacyNumber() == DbError::kTableExists) {
        // The answer changes nothing: the statement is not repeated.
        mensajes_.show("\nSe  detectado que ya existen las tablas del ZEL Desea Sobreescribirlas?", kTituloMensaje,
                       MsgIcon::Question, MsgButtons::YesNo, 2);
        return;
    }
    // A refused value is named by its column, for whoever must mend the old rows.
    DbError nombrado = error;
    if (const std::string columna = error.refusedColumn(); !columna.empty())
        nombrado.nameSubject("el valor de la columna " + columna);
    mensajes_.show("Error Número : " + std::to_string(numeroDe(error)) + "\n" + userTextOf(nombrado), kTituloErrorSQL,
                   MsgIcon::Critical);
}
