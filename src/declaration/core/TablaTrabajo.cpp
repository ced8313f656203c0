/*
 * Builds and serves the TEMP work table x0747_tmp1, which holds the rows of four registers told
 * apart by their TIP_RETENCION codes. CreaTablas recreates the table from kColumnas, with CHECK
 * rules and an index. CargaTablaTrabajo loads rows in bulk: it buffers row pointers and groups
 * rows that write the same columns into multi-row prepared inserts, cached by column mask and row
 * count. While it loads, the engine's CHECK rules are off and its own cabe() test stands in for
 * them, and a row that fails cabe() is run alone with the checks back on. The remaining functions
 * map registers to codes, columns and queries, and read, count, look up and delete rows by rowid.
 */
#include "TablaTrabajo.h"

#include "CarneFuerzas.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

#include <algorithm>
#include <span>
#include <stdexcept>

namespace {

// One column of the work table: ancho 0 makes it a Byte column, and any other value makes it a
// Text column of that many characters.
struct ColumnaTrabajo {
    const char* nombre;
    int ancho; // 0: Byte
};

// Gives the table's column order and the order ColumnasTablaTrabajo returns. sqlCreaTabla and
// anchoColumna both read these widths, so the engine's CHECK rules and the loader's cabe() test
// come from the same numbers.
const ColumnaTrabajo kColumnas[] = {
    {"TIP_RETENCION", 0},    {"TIP_PERSONA", 0},     {"DES_PERSONA", 20},    {"TIP_DOC_R", 0},
    {"DES_DOC_R", 30},       {"NUM_DOC_R", 15},      {"TIP_RENTA", 0},       {"DES_RENTA", 15},
    {"NOMBRE_RS", 64},       {"DES_RAZON", 40},      {"DES_APELLIDO_P", 20}, {"DES_APELLIDO_M", 20},
    {"DES_NOMBRES", 20},     {"MTO_PAGADO", 15},     {"MTO_RETENCION", 15},  {"MTO_PAGADO_RR", 15},
    {"MTO_RETENCION_RR", 15}, {"mto_ret2da_RE", 15}, {"mto_ret2da_RI", 15},  {"mto_ret2da_PC", 15},
    {"mto_ret3ra_NE", 15},   {"mto_ret3ra_RE", 15},  {"mto_ret3ra_RI", 15},  {"mto_ret3ra_PN", 15},
    {"mto_rfe_RN", 15},      {"mto_rfe_IR", 15},
};

// A Byte column accepts only NULL or an integer-typed value from 0 to 255, so the text "5" fails
// its typeof test. A Text(n) column gets a length rule: NUM_DOC_R becomes "NUM_DOC_R TEXT(15)
// CHECK (length(NUM_DOC_R) <= 15)". A NULL passes, because a CHECK whose result is NULL does not
// fail.
std::string sqlCreaTabla()
{
    std::string sql = "CREATE TEMP TABLE x0747_tmp1 (";
    // primera keeps the ", " separator off the first column only.
    bool primera = true;
    for (const auto& c : kColumnas) {
        if (!primera) sql += ", ";
        primera = false;
        const std::string n = c.nombre;
        if (c.ancho == 0)
            sql += n + " BYTE CHECK (" + n + " IS NULL OR (typeof(" + n + ") = 'integer' AND " + n
                   + " BETWEEN 0 AND 255))";
        else
            sql += n + " TEXT(" + std::to_string(c.ancho) + ") CHECK (length(" + n + ") <= "
                   + std::to_string(c.ancho) + ")";
    }
    return sql + ")";
}

// Width of a column as its CHECK rule reads it: 0 for a Byte, else the Text width.
int anchoColumna(std::string_view nombre)
{
    // Names are compared in upper case, so "MTO_RET2DA_RE" finds "mto_ret2da_RE". An unknown name
    // throws, and in the loader's constructor that happens before any connection setting is
    // changed.
    for (const auto& c : kColumnas)
        if (LegacyText::UCase(c.nombre) == LegacyText::UCase(nombre)) return c.ancho;
    throw std::invalid_argument("unknown work table column " + std::string(nombre));
}

// Cache of the TEMP schema from a load on, in KiB (the engine reads a negative size as
// KiB): large enough that a work table of 100,000 rows stays in memory.
constexpr std::int64_t kCacheCarga = -64 * 1024;

// Widens the TEMP schema's cache to kCacheCarga unless it is wider already. The larger
// cache stays with the connection: narrowing it after a load would write the whole table
// out to the temporary file at once. The size reads as pages when positive and as KiB
// when negative; a TEMP schema first opened inside a transaction (as CreaTablas opens it)
// reads 0 and then holds almost nothing, so that every new page of a load would go out
// to the temporary file.
void AmpliaCacheTemporal(Database& db)
{
    const std::int64_t cache = db.queryInt("PRAGMA temp.cache_size").value_or(0);
    // A negative cache is already in KiB; a positive one is pages times the page size. For
    // example, 2000 pages of 4096 bytes give 8000 KiB, which is below 65536, so the cache is
    // widened.
    const std::int64_t kib = cache < 0 ? -cache : cache * db.queryInt("PRAGMA temp.page_size").value_or(0) / 1024;
    // The comparison is against 65536 KiB, so the cache is only ever widened and never narrowed.
    if (kib < -kCacheCarga) db.exec("PRAGMA temp.cache_size = " + std::to_string(kCacheCarga));
}

// Joins the names with ", "; an empty vector gives "".
std::string lista(const std::vector<std::string>& columnas)
{
    std::string s;
    for (const auto& c : columnas) {
        if (!s.empty()) s += ", ";
        s += c;
    }
    return s;
}

// Maps registers 1-4 to array indexes 0-3 and throws for any other value. CodigosRegistro and
// CamposRegistro index their tables through it, so both tables follow the enum's numbering.
std::size_t posicion(Registro registro)
{
    const int n = static_cast<int>(registro);
    if (n < 1 || n > 4) throw std::invalid_argument("unknown register " + std::to_string(n));
    return static_cast<std::size_t>(n - 1);
}

} // namespace

std::array<int, 2> CodigosRegistro(Registro registro)
{
    static const std::array<std::array<int, 2>, 4> codigos = {{{1, 2}, {6, 7}, {4, 5}, {8, 9}}};
    return codigos[posicion(registro)];
}

std::optional<Registro> RegistroDeCodigo(int tipRetencion)
{
    // Each of the eight codes belongs to one pair only, so the first match is the only one. Code 7
    // gives Tercera, and code 3 gives nullopt.
    for (Registro r : kRegistros) {
        const auto c = CodigosRegistro(r);
        if (tipRetencion == c[0] || tipRetencion == c[1]) return r;
    }
    return std::nullopt;
}

const char* TituloRegistro(Registro registro)
{
    // NoDomiciliados breaks out of the switch, and so does any value outside the four enumerators;
    // both get the last title.
    switch (registro) {
    case Registro::Segunda: return "Ret. 2da. Categoria";
    case Registro::Tercera: return "Ret. 3ra. Categoria";
    case Registro::Dividendos: return "Ret. Dividen. y  distrib. utilidades";
    case Registro::NoDomiciliados: break;
    }
    return "Otras Rentas y/o Pérdidas Atribuidas";
}

const std::vector<std::string>& ColumnasTablaTrabajo()
{
    // Built once from kColumnas on the first call and shared afterwards.
    static const std::vector<std::string> columnas = [] {
        std::vector<std::string> v;
        for (const auto& c : kColumnas) v.emplace_back(c.nombre);
        return v;
    }();
    return columnas;
}

void CreaTablas(Database& db)
{
    // The drop, the create, the index and the cache change all run in one transaction that commits
    // only at the end.
    Transaction tx(db);
    // The temp. qualifier limits the drop to this connection's TEMP table.
    db.exec("DROP TABLE IF EXISTS temp.x0747_tmp1");
    db.exec(sqlCreaTabla());
    db.exec("CREATE INDEX temp.x0747_tmp1_doc ON x0747_tmp1 (TIP_RETENCION, NUM_DOC_R, TIP_DOC_R)");
    // The TEMP schema is first opened inside this transaction, so its cache reads 0 and must be
    // widened here.
    AmpliaCacheTemporal(db);
    tx.commit();
}

CargaTablaTrabajo::CargaTablaTrabajo(Database& db, std::vector<std::string> columnas)
    : db_(db), columnas_(std::move(columnas))
{
    // The written columns are tracked as a 64-bit mask with one bit per value index, which caps a
    // loader at 64 values.
    if (columnas_.size() > 64) throw std::invalid_argument("too many work table columns");
    // anchos_ runs parallel to columnas_, and an unknown name throws here.
    for (const auto& c : columnas_) anchos_.push_back(anchoColumna(c));
    AmpliaCacheTemporal(db_);
    // The previous setting is kept, to be restored in the destructor and around each single-row
    // insert made with the checks on.
    sinControlesOriginal_ = db_.queryInt("PRAGMA ignore_check_constraints").value_or(0);
    // With the checks off, the batched inserts rely on cabe() alone to keep the column rules.
    db_.exec("PRAGMA ignore_check_constraints = ON");
    diarioOriginal_ = db_.queryText("PRAGMA temp.journal_mode").value_or("delete");
    // The TEMP table reuses the pages a former one left: their rollback copies stay in
    // memory instead of a temporary file.
    if (diarioOriginal_ != "memory" && diarioOriginal_ != "off") db_.queryText("PRAGMA temp.journal_mode = MEMORY");
}

// The destructor does not call vacia(), so rows still pending must be flushed by the caller
// beforehand.
CargaTablaTrabajo::~CargaTablaTrabajo()
{
    // The cached statements are dropped before any setting is restored.
    inserciones_.clear();
    try {
        // A DbError is caught, so the destructor never lets it escape.
        db_.exec("PRAGMA ignore_check_constraints = " + std::to_string(sinControlesOriginal_));
        if (diarioOriginal_ != "memory" && diarioOriginal_ != "off")
            db_.queryText("PRAGMA temp.journal_mode = " + diarioOriginal_);
    } catch (const DbError&) {
        // Nothing to restore on a connection that no longer answers.
    }
}

// Builds an insert for the bits set in the mask, with the value group repeated filas times. With
// columns A, B, C, mask 0b101 and 2 rows it gives "INSERT INTO x0747_tmp1 (A, C) VALUES (?, ?),
// (?, ?)".
Statement CargaTablaTrabajo::prepara(std::uint64_t columnas, std::size_t filas)
{
    std::string nombres, fila;
    int n = 0;
    for (std::size_t i = 0; i < columnas_.size(); ++i) {
        if (!(columnas >> i & 1)) continue;
        nombres += (n ? ", " : "") + columnas_[i];
        // The first column opens the group with "(?", and each later column adds ", ?".
        fila += n ? ", ?" : "(?";
        ++n;
    }
    // When no value is written, the row takes every column's default.
    if (n == 0) return db_.prepare("INSERT INTO x0747_tmp1 DEFAULT VALUES");
    fila += ")";
    std::string valores = fila;
    for (std::size_t f = 1; f < filas; ++f) valores += ", " + fila;
    return db_.prepare("INSERT INTO x0747_tmp1 (" + nombres + ") VALUES " + valores);
}

// Looks up a cached statement by mask and row count, preparing it only once. The returned
// reference lasts only until the next push_back, which may move the elements, so callers use it at
// once.
Statement& CargaTablaTrabajo::sentencia(std::uint64_t columnas, std::size_t filas)
{
    auto it = std::find_if(inserciones_.begin(), inserciones_.end(),
                           [&](const Insercion& i) { return i.columnas == columnas && i.filas == filas; });
    if (it == inserciones_.end()) {
        inserciones_.push_back({columnas, filas, prepara(columnas, filas)});
        it = std::prev(inserciones_.end());
    }
    return it->sentencia;
}

// Applies the same rules as the CHECK clauses, value by value. A NULL passes. A Byte column needs
// an integer from 0 to 255. An integer in a Text column is measured by its decimal text:
// 1234567890123456 has 16 digits, which is over 15. Any other type, such as a double, returns
// false and is left for the engine to judge.
bool CargaTablaTrabajo::cabe(const DbValue* valores) const
{
    for (std::size_t i = 0; i < columnas_.size(); ++i) {
        const DbValue& v = valores[i];
        if (std::holds_alternative<std::monostate>(v)) continue;
        const auto* entero = std::get_if<std::int64_t>(&v);
        if (anchos_[i] == 0) {
            if (!entero || *entero < 0 || *entero > 255) return false;
        } else if (const auto* texto = std::get_if<std::string>(&v)) {
            // Never fewer characters than the engine counts, so a pass here is a pass there.
            if (texto->size() > static_cast<std::size_t>(anchos_[i]) && LegacyText::Len(*texto) > anchos_[i])
                return false;
        } else if (!entero || static_cast<int>(std::to_string(*entero).size()) > anchos_[i]) {
            return false;
        }
    }
    return true;
}

// Sets bit i for each value i that is not NULL. The values {1, NULL, "x"} give 0b101, which is 5.
std::uint64_t CargaTablaTrabajo::columnasDe(const DbValue* valores) const
{
    std::uint64_t columnas = 0;
    for (std::size_t i = 0; i < columnas_.size(); ++i)
        if (!std::holds_alternative<std::monostate>(valores[i])) columnas |= std::uint64_t{1} << i;
    return columnas;
}

// parametro carries on from row to row, so in a three-column statement the second row binds
// parameters 4 to 6.
void CargaTablaTrabajo::enlaza(Statement& s, int& parametro, const DbValue* valores, std::uint64_t columnas) const
{
    for (std::size_t i = 0; i < columnas_.size(); ++i)
        if (columnas >> i & 1) {
            // The values outlive the run: no copy of their texts.
            if (const auto* texto = std::get_if<std::string>(&valores[i])) s.bindView(++parametro, *texto);
            else s.bind(++parametro, valores[i]);
        }
}

// Whatever is decided, rows are saved in the order they arrive.
void CargaTablaTrabajo::agrega(const DbValue* valores)
{
    const std::uint64_t columnas = columnasDe(valores);
    if (!cabe(valores)) {
        // The engine's own verdict, with its checks on, after the rows before it.
        vacia();
        db_.exec("PRAGMA ignore_check_constraints = " + std::to_string(sinControlesOriginal_));
        try {
            // The statement is prepared fresh and never cached, since this path is rare.
            Statement s = prepara(columnas, 1);
            int parametro = 0;
            enlaza(s, parametro, valores, columnas);
            s.run();
        } catch (const DbError&) {
            // The checks are switched off again before the engine's refusal is rethrown, so the
            // loader keeps working in its usual state.
            db_.exec("PRAGMA ignore_check_constraints = ON");
            throw;
        }
        db_.exec("PRAGMA ignore_check_constraints = ON");
        // The row counts as saved when the engine accepted it.
        ++guardadas_;
        return;
    }
    // One statement covers one mask, so a change in the set of written columns flushes what is
    // buffered.
    if (!pendientes_.empty() && columnas != columnasPendientes_) vacia();
    columnasPendientes_ = columnas;
    pendientes_.push_back(valores);
    // A full group of kFilasPorSentencia rows is written at once.
    if (pendientes_.size() == kFilasPorSentencia) vacia();
}

void CargaTablaTrabajo::vacia()
{
    if (pendientes_.empty()) return;
    // Binds each row into one statement and adds the rows to the saved count.
    const auto inserta = [&](std::span<const DbValue* const> filas) {
        Statement& s = sentencia(columnasPendientes_, filas.size());
        int parametro = 0;
        for (const DbValue* fila : filas) enlaza(s, parametro, fila, columnasPendientes_);
        s.run();
        guardadas_ += filas.size();
    };
    std::size_t hechas = 0;
    try {
        // Only a full group uses a multi-row statement, and shorter remainders go one row at a
        // time. Each mask therefore needs at most two cached statements: one for 16 rows and one
        // for a single row.
        if (pendientes_.size() == kFilasPorSentencia) {
            // One statement for the whole group; a failure there left none of them
            // saved, and the group is run again row by row below.
            try {
                inserta(pendientes_);
                hechas = pendientes_.size();
            } catch (const DbError&) {
                // Once the engine has ended the transaction, a row-by-row retry would run outside
                // it, so the error is rethrown instead.
                if (!db_.inTransaction()) throw; // the engine ended the transaction itself
            }
        }
        // hechas advances only past rows that were inserted, so on a failure every earlier row
        // stays saved.
        for (; hechas < pendientes_.size(); ++hechas) inserta(std::span(pendientes_).subspan(hechas, 1));
    } catch (const DbError&) {
        // The failing row and the rows after it are dropped before the error rises.
        pendientes_.clear();
        throw;
    }
    pendientes_.clear();
}

const std::vector<std::string>& CamposRegistro(Registro registro)
{
    static const std::array<std::vector<std::string>, 4> campos = {{
        {"TIP_DOC_R", "DES_DOC_R", "NUM_DOC_R", "NOMBRE_RS", "MTO_PAGADO", "MTO_RETENCION", "DES_APELLIDO_P",
         "DES_APELLIDO_M", "DES_NOMBRES", "DES_PERSONA", "TIP_PERSONA", "TIP_RETENCION", "TIP_RENTA", "DES_RENTA"},
        {"TIP_DOC_R", "DES_DOC_R", "NUM_DOC_R", "NOMBRE_RS", "MTO_PAGADO", "MTO_RETENCION", "MTO_PAGADO_RR",
         "MTO_RETENCION_RR", "DES_APELLIDO_P", "DES_APELLIDO_M", "DES_NOMBRES", "DES_PERSONA", "TIP_PERSONA",
         "TIP_RETENCION"},
        {"TIP_DOC_R", "DES_DOC_R", "NUM_DOC_R", "NOMBRE_RS", "MTO_PAGADO", "MTO_RETENCION", "DES_APELLIDO_P",
         "DES_APELLIDO_M", "DES_NOMBRES", "DES_PERSONA", "TIP_PERSONA", "TIP_RETENCION"},
        {"TIP_DOC_R", "DES_DOC_R", "NUM_DOC_R", "NOMBRE_RS", "mto_ret2da_RE", "mto_ret2da_RI", "DES_APELLIDO_P",
         "DES_APELLIDO_M", "DES_NOMBRES", "mto_ret2da_PC", "mto_ret3ra_NE", "mto_ret3ra_RE", "mto_ret3ra_RI",
         "mto_ret3ra_PN", "mto_rfe_RN", "mto_rfe_IR", "TIP_RETENCION"},
    }};
    // The entries are in posicion order: Segunda, Tercera, Dividendos, NoDomiciliados.
    return campos[posicion(registro)];
}

// For Tercera this gives "... WHERE TIP_RETENCION = 6 OR TIP_RETENCION = 7 ORDER BY rowid". rowid
// comes last, so identidad reads it with back().
std::string ConsultaRegistro(Registro registro)
{
    const auto c = CodigosRegistro(registro);
    return "SELECT " + lista(CamposRegistro(registro)) + ", rowid FROM x0747_tmp1 WHERE TIP_RETENCION = "
           + std::to_string(c[0]) + " OR TIP_RETENCION = " + std::to_string(c[1]) + " ORDER BY rowid";
}

// at() throws std::out_of_range for a bad index, and std::get throws std::bad_variant_access if
// the last value is not an integer.
std::int64_t VistaRegistro::identidad(std::size_t fila) const
{
    const auto& valores = filas.at(fila);
    return std::get<std::int64_t>(valores.back());
}

// Copies every column value of each stepped row, then builds the label from the number of rows
// read.
VistaRegistro Get_Fields(Database& db, Registro registro)
{
    VistaRegistro vista;
    Statement s = db.prepare(ConsultaRegistro(registro));
    const int n = s.columnCount();
    while (s.step()) {
        std::vector<DbValue> fila;
        fila.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) fila.push_back(s.value(i));
        vista.filas.push_back(std::move(fila));
    }
    vista.etiquetaConteo = EtiquetaConteo(static_cast<std::int64_t>(vista.filas.size()));
    return vista;
}

int CuentaRegistro(Database& db, Registro registro)
{
    const auto c = CodigosRegistro(registro);
    return static_cast<int>(
        db.queryInt("SELECT count(*) FROM x0747_tmp1 WHERE TIP_RETENCION IN (?1, ?2)", c[0], c[1]).value_or(0));
}

// Makes one grouped scan of the table. Rows whose code reads as no integer, or as a code of no
// register, are skipped. Each count lands at the register's number minus one.
std::array<int, 4> CuentaRegistros(Database& db)
{
    std::array<int, 4> cuentas{};
    Statement s = db.prepare("SELECT TIP_RETENCION, count(*) FROM x0747_tmp1 GROUP BY TIP_RETENCION");
    while (s.step()) {
        const auto codigo = s.getInt(0);
        if (!codigo) continue;
        if (auto r = RegistroDeCodigo(static_cast<int>(*codigo)))
            cuentas[static_cast<std::size_t>(static_cast<int>(*r) - 1)] += static_cast<int>(s.getInt(1).value_or(0));
    }
    return cuentas;
}

// Groups by code and document type, reads TIP_DOC_R as text, and keeps only the types
// CarneFuerzas::esCarne accepts.
std::array<int, 4> CuentaCarnes(Database& db)
{
    std::array<int, 4> cuentas{};
    Statement s = db.prepare("SELECT TIP_RETENCION, TIP_DOC_R, count(*) FROM x0747_tmp1 "
                             "GROUP BY TIP_RETENCION, TIP_DOC_R");
    while (s.step()) {
        const auto codigo = s.getInt(0);
        const auto tipo = s.getText(1);
        if (!codigo || !tipo || !CarneFuerzas::esCarne(*tipo)) continue;
        if (auto r = RegistroDeCodigo(static_cast<int>(*codigo)))
            cuentas[static_cast<std::size_t>(static_cast<int>(*r) - 1)] += static_cast<int>(s.getInt(2).value_or(0));
    }
    return cuentas;
}

std::string EtiquetaConteo(std::int64_t filas)
{
    return LegacyNumber::Format(static_cast<double>(filas), "###,##0") + " registro(s)";
}

// IS NOT, unlike <>, is true when compared with NULL. So when excepto binds as NULL, no row is
// left out.
bool ExisteDocumento(Database& db, Registro registro, int tipDocR, std::string_view numDocR,
                     std::optional<std::int64_t> excepto)
{
    const auto c = CodigosRegistro(registro);
    Statement s = db.prepare("SELECT 1 FROM x0747_tmp1 WHERE TIP_RETENCION IN (?1, ?2) AND NUM_DOC_R = ?3 "
                             "AND TIP_DOC_R = ?4 AND rowid IS NOT ?5 LIMIT 1");
    // The bind order matches the parameter numbers: the codes go to ?1 and ?2, the number to ?3,
    // the type to ?4 and excepto to ?5.
    s.bindAll(c[0], c[1], numDocR, tipDocR, excepto);
    return s.step();
}

bool EliminaFilaRegistro(Database& db, std::int64_t identidad)
{
    // The row counts as deleted when the statement reports more than zero changed rows.
    return db.execute("DELETE FROM x0747_tmp1 WHERE rowid = ?1", identidad) > 0;
}
