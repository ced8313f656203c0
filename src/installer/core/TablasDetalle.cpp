#include "TablasDetalle.h"

#include "CalculaCNumero.h"
#include "ErrorInstalacion.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

#include <cmath>
#include <optional>

namespace {

std::string muestraValor(const DbValue& valor)
{
    if (const auto* s = std::get_if<std::string>(&valor)) return "\"" + *s + "\"";
    if (const auto* i = std::get_if<std::int64_t>(&valor)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&valor)) return LegacyNumber::CStr(*d);
    return "Null";
}

// A whole number 0-255 from what the old table holds, nullopt when it is none.
std::optional<std::int64_t> comoByte(const DbValue& valor)
{
    std::optional<double> numero;
    if (const auto* i = std::get_if<std::int64_t>(&valor)) numero = static_cast<double>(*i);
    else if (const auto* d = std::get_if<double>(&valor)) numero = *d;
    else if (const auto* s = std::get_if<std::string>(&valor)) {
        const std::string t = LegacyText::Trim(*s);
        if (LegacyText::allDigits(t) && t.size() <= 3) numero = std::stod(t);
    }
    if (!numero || *numero != std::floor(*numero) || *numero < 0 || *numero > 255) return std::nullopt;
    return static_cast<std::int64_t>(*numero);
}

// The old value as the new column stores it: a Byte as an integer, a Text as text.
// What the column cannot hold is refused, as the original engine refused it: throws
// ErrorInstalacion saying what does not fit.
DbValue valorNuevo(const ColumnaDetalle& columna, const DbValue& viejo)
{
    if (std::holds_alternative<std::monostate>(viejo)) {
        if (columna.clave)
            throw ErrorInstalacion("la columna " + columna.nombre + " no tiene valor y forma parte de la clave.");
        return viejo;
    }
    if (columna.tipo == ColumnaDetalle::Tipo::Byte) {
        if (auto b = comoByte(viejo)) return *b;
        throw ErrorInstalacion("el valor " + muestraValor(viejo) + " de la columna "
                               + columna.nombre + " no es un número entero de 0 a 255 (Byte).");
    }
    std::string texto;
    if (const auto* s = std::get_if<std::string>(&viejo)) texto = *s;
    else if (const auto* i = std::get_if<std::int64_t>(&viejo)) texto = std::to_string(*i);
    else texto = LegacyNumber::CStr(std::get<double>(viejo));
    const long largo = LegacyText::Len(texto);
    if (largo > columna.ancho)
        throw ErrorInstalacion("el valor " + muestraValor(viejo) + " de la columna "
                               + columna.nombre + " tiene " + std::to_string(largo) + " caracteres y la columna admite "
                               + std::to_string(columna.ancho) + " (" + columna.descripcionTipo() + ").");
    return texto;
}

bool esColumna(const ColumnaDetalle& c, const char* nombre)
{
    return LegacyText::UCase(c.nombre) == LegacyText::UCase(nombre);
}

// Marks of the tables whose old rows wait to be copied (the table's name, one row each).
constexpr const char* kCopiasPendientes = "x0747_copia_pendiente";

} // namespace

bool TablasDetalle::ExisteTabla(const std::string& nombre) { return db_.tableExists(nombre); }

bool TablasDetalle::CreaTabla(const TablaDetalle& tabla)
{
    if (ExisteTabla(tabla.nombre)) return false;
    db_.exec(tabla.sqlCreaTabla());
    return true;
}

bool TablasDetalle::CopiaPendiente(const TablaDetalle& tabla)
{
    return ExisteTabla(kCopiasPendientes)
           && db_.queryInt(std::string("SELECT count(*) FROM ") + kCopiasPendientes + " WHERE tabla = ?", tabla.nombre)
                  > 0;
}

void TablasDetalle::MarcaCopiaPendiente(const TablaDetalle& tabla)
{
    db_.exec(std::string("CREATE TABLE IF NOT EXISTS ") + kCopiasPendientes + " (tabla TEXT(20) PRIMARY KEY)");
    db_.execute(std::string("INSERT OR IGNORE INTO ") + kCopiasPendientes + " (tabla) VALUES (?)", tabla.nombre);
}

void TablasDetalle::QuitaCopiaPendiente(const TablaDetalle& tabla)
{
    if (!ExisteTabla(kCopiasPendientes)) return;
    db_.execute(std::string("DELETE FROM ") + kCopiasPendientes + " WHERE tabla = ?", tabla.nombre);
    if (db_.queryInt(std::string("SELECT count(*) FROM ") + kCopiasPendientes) == 0)
        db_.exec(std::string("DROP TABLE ") + kCopiasPendientes);
}

std::exception_ptr TablasDetalle::CopiaFilasViejas(const TablaDetalle& tabla)
{
    std::exception_ptr fallo;
    try {
        // A savepoint inside the caller's transaction: on failure its destructor undoes
        // the copied rows only.
        Transaction copia(db_);
        MigraTabla(tabla);
        QuitaCopiaPendiente(tabla);
        copia.commit();
        return nullptr;
    } catch (const std::exception&) {
        fallo = std::current_exception();
    }
    // When the engine ended the whole transaction on its own (a full disk), nothing of
    // the step is left to keep: the failure is the step's.
    if (!db_.inTransaction()) std::rethrow_exception(fallo);
    MarcaCopiaPendiente(tabla);
    return fallo;
}

bool TablasDetalle::CreaTablaDetalle(const TablaDetalle& tabla)
{
    if (!CreaTabla(tabla)) return false;
    MigraTabla(tabla);
    return true;
}

int TablasDetalle::MigraTabla(const TablaDetalle& tabla)
{
    if (!ExisteTabla(tabla.tablaAnterior)) return 0;

    // The new table's columns as declared: the control number reads them in this order.
    const std::vector<ColumnInfo> columnas = db_.columns(tabla.nombre);
    std::vector<const ColumnaDetalle*> definicion;
    for (const auto& c : columnas) {
        const ColumnaDetalle* d = tabla.columna(c.name);
        if (!d)
            throw ErrorInstalacion("La tabla " + tabla.nombre + " tiene la columna " + c.name
                                   + ", que no es de su definición; no se copian las filas de " + tabla.tablaAnterior
                                   + ".");
        definicion.push_back(d);
    }
    if (definicion.size() != tabla.columnas.size() || !esColumna(*definicion.back(), "cnumero"))
        throw ErrorInstalacion("La tabla " + tabla.nombre
                               + " no tiene las columnas de su definición; no se copian las filas de "
                               + tabla.tablaAnterior + ".");

    // Every column of the new table is read by name from the old one, except the new
    // third-category column and the control number, which are set here.
    std::string lista;
    std::string insertCols;
    std::string marcas;
    std::vector<int> posicionLeida(definicion.size(), -1);
    int leidas = 0;
    for (std::size_t i = 0; i < definicion.size(); ++i) {
        const ColumnaDetalle& c = *definicion[i];
        insertCols += (i ? ", " : "") + c.nombre;
        marcas += i ? ", ?" : "?";
        if (esColumna(c, "mto_ret3ra_NE") || esColumna(c, "cnumero")) continue;
        lista += (leidas ? ", " : "") + c.nombre;
        posicionLeida[i] = leidas++;
    }

    Statement viejas = db_.prepare("SELECT " + lista + " FROM " + tabla.tablaAnterior);
    Statement inserta
        = db_.prepare("INSERT INTO " + tabla.nombre + " (" + insertCols + ") VALUES (" + marcas + ")");

    // Columns that identify an old row in the messages.
    std::vector<std::pair<std::string, int>> identifican;
    for (std::size_t i = 0; i < definicion.size(); ++i)
        for (const char* nombre : {"doc_id_d", "periodo", "correl", "tip_retencion", "num_doc_r"})
            if (esColumna(*definicion[i], nombre)) identifican.emplace_back(nombre, posicionLeida[i]);

    const CNumeroStamper cNumero(columnas, TablaDetalle::kColumnasClaveCNumero);
    int fila = 0;
    // "La fila N de <old table> (<identifying values>) no se puede copiar a <new table>: "
    auto filaNoSeCopia = [&]() {
        std::string origen = "La fila " + std::to_string(fila) + " de " + tabla.tablaAnterior + " (";
        for (std::size_t k = 0; k < identifican.size(); ++k)
            origen += (k ? ", " : "") + identifican[k].first + " " + muestraValor(viejas.value(identifican[k].second));
        return origen + ") no se puede copiar a " + tabla.nombre + ": ";
    };
    std::vector<DbValue> valores(definicion.size());
    while (viejas.step()) {
        ++fila;
        try {
            for (std::size_t i = 0; i < definicion.size(); ++i) {
                if (posicionLeida[i] >= 0)
                    valores[i] = valorNuevo(*definicion[i], viejas.value(posicionLeida[i]));
                else if (esColumna(*definicion[i], "mto_ret3ra_NE"))
                    valores[i] = std::string();
                else
                    valores[i] = std::monostate{};
            }
        } catch (const ErrorInstalacion& e) {
            throw ErrorInstalacion(filaNoSeCopia() + e.what());
        }
        valores.back() = cNumero.stamp(valores);
        for (std::size_t i = 0; i < valores.size(); ++i) inserta.bind(static_cast<int>(i + 1), valores[i]);
        try {
            inserta.run();
        } catch (const DbError& e) {
            if (e.legacyNumber() != DbError::kDuplicateKey) throw;
            throw ErrorInstalacion(filaNoSeCopia() + "la tabla ya tiene una fila con la misma clave ("
                                   + tabla.nombreClave + ").");
        }
        inserta.reset();
    }
    return fila;
}

bool TablasDetalle::PermiteVacios(const std::string& nombre)
{
    const std::string n = LegacyText::UCase(nombre);
    return n == "F747ZORBATE2" || n == "HF747ZORBATE2";
}
