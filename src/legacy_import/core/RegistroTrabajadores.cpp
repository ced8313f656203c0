/*
 * Keeps the ASEG, DEREHAB and COMP register tables in step with imported worker and dependant
 * rows. primeraFila reads a stored row whole into a FilaTabla, in the column order the database
 * reports for the table, and the row is then edited by column name. guarda stamps it and writes it
 * back, as an UPDATE by rowid when it was read or an INSERT when it is new. The ExistenCambios
 * methods compare an imported FilaImportada with the stored row column by column through difiere,
 * then with its COMP address row. The CargaDatos methods write the person row and then, for some
 * document types, its address through escribeDireccion, inside one Transaction that is committed
 * only after both writes.
 */
#include "RegistroTrabajadores.h"

#include "Fechas.h"
#include "FuncionesComunes.h"
#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

#include <array>
#include <cmath>
#include <optional>

namespace {

// Written into tip_doc_d of every new row; the SQL criteria in this file repeat the same value as
// the literal 6, so the two must change together.
constexpr int kTipoDocDeclarante = 6;
// Compared as exact text with pTipo: only "35" skips the lookup of a stored worker, so a second
// worker with the same document is added rather than updated.
constexpr const char* kTipoSiempreNuevo = "35";
// The eight COMP columns that difiereDireccion compares; escribeDireccion writes exactly these
// eight.
constexpr std::array<const char*, 8> kColumnasDireccion{"Nomvia", "Numer1", "inter1", "NomZon",
                                                        "refer1", "tipVia", "tipZon", "Ubigeo"};

// One row of a register table in its declared column order, read or about to be added.
struct FilaTabla {
    // Points at a column list owned by RegistroTrabajadores, so a FilaTabla must not outlive that
    // object; valores holds one value per entry in the same index order.
    const std::vector<ColumnInfo>* columnas;
    std::vector<DbValue> valores;
    // Set only for rows read from the table; guarda uses its presence to choose between UPDATE and
    // INSERT.
    std::optional<std::int64_t> rowid;

    // Finds the column by upper-casing both names and scanning linearly, so "fec_Act" and
    // "Fec_Act" reach the same value; an unknown name throws LegacyError 3265, which the
    // comparison methods' catch turns into "changed".
    DbValue& operator[](std::string_view nombre)
    {
        const std::string buscado = LegacyText::UCase(nombre);
        for (std::size_t i = 0; i < columnas->size(); ++i)
            if (LegacyText::UCase((*columnas)[i].name) == buscado) return valores[i];
        throw LegacyError(3265, "Item not found in this collection: " + std::string(nombre));
    }
};

// A row with one default-constructed value per column and no rowid, so guarda inserts it.
FilaTabla filaNueva(const std::vector<ColumnInfo>& columnas)
{
    return FilaTabla{&columnas, std::vector<DbValue>(columnas.size()), std::nullopt};
}

// The same list and order are used in SELECT and INSERT, so the result and placeholder positions
// line up with valores.
std::string listaColumnas(const std::vector<ColumnInfo>& columnas)
{
    std::string r;
    for (const auto& c : columnas) r += (r.empty() ? "" : ", ") + c.name;
    return r;
}

// The first row of `tabla` that the condition finds (values bound in order), nullopt when none.
template <typename... Args>
std::optional<FilaTabla> primeraFila(Database& db, const std::vector<ColumnInfo>& columnas, std::string_view tabla,
                                     std::string_view condicion, const Args&... args)
{
    // rowid is selected first, so column i of the table sits at result index i + 1. Only the
    // values go through bind; the table name and condition are spliced into the text. When several
    // rows match, LIMIT 1 leaves the choice of row to the database.
    Statement s = db.prepare("SELECT rowid, " + listaColumnas(columnas) + " FROM " + std::string(tabla) + " WHERE "
                             + std::string(condicion) + " LIMIT 1");
    s.bindAll(args...);
    if (!s.step()) return std::nullopt;
    FilaTabla f = filaNueva(columnas);
    f.rowid = s.getInt(0);
    for (std::size_t i = 0; i < columnas.size(); ++i) f.valores[i] = s.value(static_cast<int>(i + 1));
    return f;
}

// Stamps the row (its last column, cNumero) and adds or rewrites it.
void guarda(Database& db, std::string_view tabla, FilaTabla& fila, const CNumeroStamper& sello)
{
    // The stamp is computed over the current values and then written into the last slot, so the
    // code relies on cNumero being the table's last column; whatever that slot held before is
    // replaced.
    fila.valores.back() = sello.stamp(fila.valores);
    const auto& columnas = *fila.columnas;
    std::string sql;
    if (fila.rowid) {
        sql = "UPDATE " + std::string(tabla) + " SET ";
        for (std::size_t i = 0; i < columnas.size(); ++i)
            sql += (i ? ", " : "") + columnas[i].name + " = ?" + std::to_string(i + 1);
        sql += " WHERE rowid = ?" + std::to_string(columnas.size() + 1);
    } else {
        sql = "INSERT INTO " + std::string(tabla) + " (" + listaColumnas(columnas) + ") VALUES (";
        // With three columns this builds "VALUES (?1, ?2, ?3)", bound by the same loop as the
        // UPDATE.
        for (std::size_t i = 0; i < columnas.size(); ++i) sql += (i ? ", ?" : "?") + std::to_string(i + 1);
        sql += ")";
    }
    Statement s = db.prepare(sql);
    for (std::size_t i = 0; i < columnas.size(); ++i) s.bind(static_cast<int>(i + 1), fila.valores[i]);
    if (fila.rowid) s.bind(static_cast<int>(columnas.size() + 1), *fila.rowid);
    s.run();
}

// A number as a numeric column stores it: whole numbers as integers.
DbValue numero(double v)
{
    // 2.0 is stored as the integer 2 and 2.5 stays a double. The 9e15 bound keeps the cast inside
    // the range where doubles hold whole numbers exactly.
    if (std::floor(v) == v && std::fabs(v) < 9e15) return static_cast<std::int64_t>(v);
    return v;
}

// An absent imported value becomes a default DbValue rather than an empty string.
DbValue texto(const std::optional<std::string>& v) { return v ? DbValue{*v} : DbValue{}; }

// Gives a stored value as text for comparison: integers through to_string, doubles through
// LegacyNumber::CStr, and any other kind as nullopt.
std::optional<std::string> textoGuardado(const DbValue& v)
{
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return LegacyNumber::CStr(*d);
    return std::nullopt;
}

// "yyyy-mm-dd[ hh:mm:ss]" as "dd/mm/yyyy"; a "dd/mm/yyyy" text in its normal form; any
// other text as it stands.
std::string fechaComparable(const std::string& t)
{
    // For example "1998-05-21 00:00:00" becomes "21/05/1998", so an ISO-stored date and an
    // imported day-first date compare equal.
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-')
        return t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + t.substr(0, 4);
    if (const auto f = Fecha::lee(t)) return f->ddmmyyyy();
    return t;
}

enum class Modo { TalCual, Numerico, Fecha };

// Whether the imported column differs from the stored value; an absent value on either
// side is no difference, except that an absent imported value read as a number fails.
bool difiere(const FilaImportada& fila, std::string_view columna, const DbValue& guardado, Modo modo)
{
    // In numeric mode the imported side is read through fila.numero before the stored side is
    // looked at. A stored integer or double is compared directly and stored text goes through Val;
    // a stored null counts as no difference.
    const auto& importado = fila.valor(columna);
    if (modo == Modo::Numerico) {
        const double v = fila.numero(columna);
        if (std::holds_alternative<std::monostate>(guardado)) return false;
        if (const auto* i = std::get_if<std::int64_t>(&guardado)) return static_cast<double>(*i) != v;
        if (const auto* d = std::get_if<double>(&guardado)) return *d != v;
        return LegacyNumber::Val(std::get<std::string>(guardado)) != v;
    }
    const auto g = textoGuardado(guardado);
    // In the text and date modes, an absent value on either side counts as no difference.
    if (!importado || !g) return false;
    if (modo == Modo::Fecha) return fechaComparable(*importado) != fechaComparable(*g);
    return *importado != *g;
}

// Stops at the first of the eight columns that differs as plain text; blanks are significant here.
bool difiereDireccion(const FilaImportada& fila, FilaTabla& direccion)
{
    for (const char* c : kColumnasDireccion)
        if (difiere(fila, c, direccion[c], Modo::TalCual)) return true;
    return false;
}

// The imported row's value trimmed; an absent value stays absent.
DbValue recortadoOAusente(const FilaImportada& fila, std::string_view columna)
{
    // Trimmed text or absent, used for the columns that may stay empty in COMP, ASEG and DEREHAB.
    const auto& v = fila.valor(columna);
    return v ? DbValue{LegacyText::Trim(*v)} : DbValue{};
}

// The imported row's value trimmed, or "" when absent (interior and reference).
std::string recortadoOVacio(const FilaImportada& fila, std::string_view columna)
{
    // Unlike recortadoOAusente, an absent value is stored as "" rather than left unset;
    // escribeDireccion uses it for inter1 and refer1.
    const auto& v = fila.valor(columna);
    return v ? LegacyText::Trim(*v) : std::string();
}

// Reads a correlative whatever kind the database returned: a double is truncated toward zero, text
// goes through Val, and null throws LegacyError 94.
std::int64_t entero(const DbValue& v)
{
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&v)) return static_cast<std::int64_t>(LegacyNumber::Val(*s));
    throw LegacyError(94, "Invalid use of Null");
}

// Criteria on the declarant and a worker; ?1 the RUC, ?2 the document type, ?3 the number.
constexpr const char* kTrabajador = "Estado <> 4 AND tip_doc_d = 6 AND trim(Doc_id_d) = trim(?1) "
                                    "AND Tip_doc_a = ?2 AND trim(Doc_id_a) = trim(?3)";
// The same with the dependant; ?4 its document type, ?5 its number.
constexpr const char* kDerechohabiente = "tip_doc_d = 6 AND trim(Doc_id_d) = trim(?1) AND Tip_doc_a = ?2 "
                                         "AND trim(Doc_id_a) = trim(?3) AND Tip_doc_f = ?4 "
                                         "AND trim(Doc_id_f) = trim(?5)";

// Exact equality of the double with each integer, so 2.5 matches none of them.
bool esUno(double v, std::initializer_list<int> valores)
{
    for (int x : valores)
        if (v == x) return true;
    return false;
}

} // namespace

// The column lists are read once here. The stampers are built from them, so the list members must
// stay declared before the stamper members for the stampers to see filled vectors.
RegistroTrabajadores::RegistroTrabajadores(Database& db, const Clock& reloj)
    : db_(db), reloj_(reloj), columnasAseg_(db.columns("ASEG")), columnasComp_(db.columns("COMP")),
      columnasDerehab_(db.columns("DEREHAB")), sellaAseg_(columnasAseg_, 3), sellaComp_(columnasComp_, 4),
      sellaDerehab_(columnasDerehab_, 4)
{
}

// Checks run in a fixed order and the first difference returns true. Any exception, including a
// failed column lookup or a null correlative, also returns true.
bool RegistroTrabajadores::ExistenCambiosTrabajador(std::string_view psNumRuc, int pnTipoDoc,
                                                    std::string_view psNumDoc, const FilaImportada& nueva)
{
    try {
        // kTrabajador skips rows with Estado 4, so only those rows are ever compared.
        auto guardado = primeraFila(db_, columnasAseg_, "ASEG", kTrabajador, psNumRuc, pnTipoDoc, psNumDoc);
        if (!guardado) return true;
        FilaTabla& g = *guardado;
        // Read before the comparisons because the address lookup below needs it. A null Correl_A
        // throws and so reports a change.
        const std::int64_t correl = entero(g["Correl_A"]);
        if (difiere(nueva, "Apellido_p", g["Apellido_p"], Modo::TalCual)) return true;
        if (difiere(nueva, "Apellido_m", g["Apellido_m"], Modo::TalCual)) return true;
        if (difiere(nueva, "Nombre_1", g["Nombre_1"], Modo::TalCual)) return true;
        // A birth date that is missing or no date is always a change.
        const auto& nacimiento = nueva.valor("Fec_nac");
        if (!nacimiento || !Fecha::lee(*nacimiento)) return true;
        if (difiere(nueva, "Fec_nac", g["Fec_nac"], Modo::Fecha)) return true;
        if (difiere(nueva, "Sexo", g["Sexo"], Modo::Numerico)) return true;
        if (difiere(nueva, "Telefono", g["Telefono"], Modo::TalCual)) return true;
        if (difiere(nueva, "Fec_insc", g["Fec_insc"], Modo::Fecha)) return true;
        if (difiere(nueva, "Situac", g["Situac"], Modo::Numerico)) return true;
        if (difiere(nueva, "Tipo", g["Tipo"], Modo::Numerico)) return true;
        if (difiere(nueva, "Pension", g["Pension"], Modo::Numerico)) return true;
        // Nombre_2 keeps the pension inscription date month first: turned back to
        // day first ("05/21/1998" -> "21/05/1998"); absent it builds "//".
        if (const auto& pension = nueva.valor("Fec_Insc_Pension")) {
            const std::string n2 = LegacyText::Left(textoGuardado(g["Nombre_2"]).value_or(""), 10);
            const std::string armado = LegacyText::Mid(n2, 4, 2) + "/" + LegacyText::Mid(n2, 1, 2) + "/"
                                     + LegacyText::Right(n2, 4);
            // The rebuilt text is compared with the imported value as it stands, untrimmed.
            if (armado != *pension) return true;
        }
        if (difiere(nueva, "SCTR", g["SCTR"], Modo::Numerico)) return true;
        if (difiere(nueva, "ESSALUD_Vida", g["ESSALUD_Vida"], Modo::Numerico)) return true;
        if (difiere(nueva, "Fec_baja", g["Fec_baja"], Modo::Fecha)) return true;
        if (difiere(nueva, "RucEps", g["RucEps"], Modo::TalCual)) return true;

        // Indica 1 selects the worker's address, keyed by the worker's Correl_A.
        auto direccion = primeraFila(db_, columnasComp_, "COMP",
                                     "tip_doc_d = 6 AND trim(Doc_id_d) = trim(?1) AND Correl = ?2 AND Indica = 1",
                                     psNumRuc, correl);
        // A worker without an address row counts as unchanged; ExistenCambiosDerechohabiente
        // treats the same case as a change.
        if (!direccion) return false;
        return difiereDireccion(nueva, *direccion);
    } catch (const std::exception&) {
        return true;
    }
}

void RegistroTrabajadores::CargaDatosTrabajador(std::string_view psRuc, const FilaImportada& imp,
                                                std::string_view pTipo)
{
    // The worker row and its address are written before commit, so a throw from either step skips
    // the commit.
    Transaction cambio(db_);
    // One timestamp serves both fec_Act and Fec_Alta in this load.
    const std::string ahora = reloj_.now().isoDateTime();
    // Passed through numero so that a whole number binds as an integer for the comparison
    // Tip_doc_a = ?2.
    const DbValue tipoDoc = numero(imp.numero("Tip_doc_a"));
    const std::string docId = imp.recortado("Doc_id_a");

    std::optional<FilaTabla> fila;
    if (pTipo != kTipoSiempreNuevo)
        fila = primeraFila(db_, columnasAseg_, "ASEG", kTrabajador, psRuc, tipoDoc, docId);
    // A stored worker keeps its keys and correlative and gets Estado 2 and fec_Act; a new one gets
    // Estado 1 and Fec_Alta but no fec_Act here.
    if (fila) {
        (*fila)["Estado"] = std::int64_t{2};
        (*fila)["fec_Act"] = ahora;
    } else {
        fila = filaNueva(columnasAseg_);
        // The next correlative is the largest over all the declarant's rows, Estado 4 included,
        // plus one: with a largest of 7 the new row gets 8, and with no rows it gets 1.
        const auto mayor = db_.queryInt("SELECT max(Correl_A) FROM ASEG WHERE tip_doc_d = 6 AND trim(Doc_id_d) = trim(?1)",
                                        psRuc);
        (*fila)["tip_doc_d"] = std::int64_t{kTipoDocDeclarante};
        (*fila)["Doc_id_d"] = std::string(psRuc);
        (*fila)["Correl_A"] = mayor.value_or(0) + 1;
        (*fila)["Tip_doc_a"] = tipoDoc;
        (*fila)["Doc_id_a"] = docId;
        (*fila)["Estado"] = std::int64_t{1};
        (*fila)["Fec_Alta"] = ahora;
    }
    FilaTabla& f = *fila;
    // Read after either branch, so the address below uses the same correlative as the row just
    // saved.
    const std::int64_t correl = entero(f["Correl_A"]);
    f["Apellido_p"] = texto(imp.valor("Apellido_p"));
    f["Apellido_m"] = texto(imp.valor("Apellido_m"));
    f["Nombre_1"] = texto(imp.valor("Nombre_1"));
    f["Fec_nac"] = texto(imp.fecha("Fec_nac"));
    f["Sexo"] = numero(imp.numero("Sexo"));
    f["Telefono"] = recortadoOAusente(imp, "Telefono");
    f["Fec_insc"] = texto(imp.fecha("Fec_insc"));
    const double situacion = imp.numero("Situac");
    f["Situac"] = numero(situacion);
    f["SCTR"] = numero(imp.numero("SCTR"));
    // Only 1 is kept for ESSALUD_Vida, anything else becomes 0. Pension keeps 1 and 2 and maps any
    // other value, such as 0 or 5, to 3.
    f["ESSALUD_Vida"] = std::int64_t{imp.numero("ESSALUD_Vida") == 1 ? 1 : 0};
    const double pension = imp.numero("Pension");
    f["Pension"] = std::int64_t{pension == 1 ? 1 : pension == 2 ? 2 : 3};
    f["Nombre_2"] = FuncionesComunes::ConvierteFecha(imp.texto("Fec_Insc_Pension"));
    f["RucEps"] = recortadoOAusente(imp, "RucEps");
    // Situac 12 or 13 stores the trimmed leaving date and sets Estado 3, overriding the 1 or 2 set
    // above; any other situation clears Fec_baja.
    if (situacion == 12 || situacion == 13) {
        const auto& baja = imp.valor("Fec_baja");
        f["Fec_baja"] = baja ? DbValue{fechaAlmacenada(LegacyText::Trim(*baja), "Fec_baja")} : DbValue{};
        f["Estado"] = std::int64_t{3};
    } else {
        f["Fec_baja"] = DbValue{};
    }
    f["Tipo"] = numero(imp.numero("Tipo"));
    // Every load resets Envio to 0, whether the row is new or updated.
    f["Envio"] = std::int64_t{0};
    guarda(db_, "ASEG", f, sellaAseg_);

    // The document type is read again from trimmed text. For type "35" the address is always added
    // as a new COMP row, matching the new ASEG row.
    if (esUno(LegacyNumber::Val(imp.recortado("Tip_doc_a")), {2, 3, 4, 11, 13}))
        escribeDireccion(psRuc, correl, 1, imp, pTipo != kTipoSiempreNuevo);
    cambio.commit();
}

bool RegistroTrabajadores::CambioTipo(std::string_view psNumRuc, int pnTipoDoc, std::string_view psNumDoc)
{
    try {
        const auto guardado = db_.queryInt(std::string("SELECT Tipo FROM ASEG WHERE ") + kTrabajador
                                               + " AND Tipo <> 35 LIMIT 1",
                                           psNumRuc, pnTipoDoc, psNumDoc);
        // (queryInt gives nullopt both for no row and for an absent Tipo: no change.)
        if (!guardado) return false;
        // Only the document numbers are filtered in SQL. The types are stored as text and are
        // compared here after trimming, and the first row whose types match decides the result.
        Statement s = db_.prepare("SELECT tip_doc_d, Tip_doc_a, Tipo FROM IMPTRAB "
                                  "WHERE trim(Doc_id_d) = trim(?1) AND trim(Doc_id_a) = trim(?2)");
        s.bindAll(psNumRuc, psNumDoc);
        while (s.step()) {
            if (s.isNull(0) || s.isNull(1)) continue;
            if (LegacyNumber::Val(LegacyText::Trim(s.text(0))) != kTipoDocDeclarante
                || LegacyNumber::Val(LegacyText::Trim(s.text(1))) != pnTipoDoc)
                continue;
            if (s.isNull(2)) return false;
            // For example, a stored type 21 against an imported "22" is a change, while against
            // "21" it is not.
            return static_cast<double>(*guardado) != LegacyNumber::Val(s.text(2));
        }
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// No catch here, so a database failure reaches the caller.
bool RegistroTrabajadores::ExisteDerechohabienteImp(std::string_view psRuc, int pnTipoDocAseg,
                                                    std::string_view psNumDocAseg, int pnTipoDocdere,
                                                    std::string_view psNumDocdere)
{
    return db_.queryInt(std::string("SELECT 1 FROM DEREHAB WHERE ") + kDerechohabiente + " LIMIT 1", psRuc,
                        pnTipoDocAseg, psNumDocAseg, pnTipoDocdere, psNumDocdere)
        .has_value();
}

bool RegistroTrabajadores::ExistenCambiosDerechohabiente(std::string_view psNumRuc, int pnTipoDocAseg,
                                                         std::string_view psNumDocAseg, int pnTipoDocDer,
                                                         std::string_view psNumDocDer)
{
    try {
        auto guardado = primeraFila(db_, columnasDerehab_, "DEREHAB", kDerechohabiente, psNumRuc, pnTipoDocAseg,
                                    psNumDocAseg, pnTipoDocDer, psNumDocDer);
        if (!guardado) return true;
        FilaTabla& g = *guardado;
        // Correl_f keys the dependant's address row further down; a null value throws and so
        // reports a change.
        const std::int64_t correl = entero(g["Correl_f"]);

        std::optional<FilaImportada> importado;
        // Rows are filtered by the three document numbers only. An absent type reads as -1, so
        // that row never matches.
        Statement s = db_.prepare("SELECT * FROM IMPDER WHERE trim(Doc_id_d) = trim(?1) AND trim(Doc_id_a) = trim(?2) "
                                  "AND trim(Doc_id_f) = trim(?3)");
        s.bindAll(psNumRuc, psNumDocAseg, psNumDocDer);
        while (s.step()) {
            FilaImportada f = FilaImportada::de(s);
            const auto tipo = [&](const char* c) {
                const auto& v = f.valor(c);
                return v ? LegacyNumber::Val(LegacyText::Trim(*v)) : -1.0;
            };
            if (tipo("tip_doc_d") == kTipoDocDeclarante && tipo("Tip_doc_a") == pnTipoDocAseg
                && tipo("Tip_doc_f") == pnTipoDocDer) {
                importado = std::move(f);
                break;
            }
        }
        // A stored dependant without an IMPDER row counts as unchanged, while a missing stored
        // dependant counts as changed.
        if (!importado) return false;
        const FilaImportada& i = *importado;
        // The twelve columns are compared in this order, and the first difference ends the check.
        static constexpr std::pair<const char*, Modo> kComparadas[] = {
            {"Apellido_p", Modo::TalCual}, {"Apellido_m", Modo::TalCual},  {"Nombre_1", Modo::TalCual},
            {"Nombre_2", Modo::TalCual},   {"Fec_nac", Modo::Fecha},        {"Vinculo", Modo::Numerico},
            {"Tip_partida", Modo::Numerico}, {"Partida", Modo::TalCual},    {"Situac", Modo::Numerico},
            {"Motivo_Baja", Modo::Numerico}, {"Doc_Incapacidad", Modo::TalCual}, {"Dom_Propio", Modo::Numerico},
        };
        for (const auto& [columna, modo] : kComparadas)
            if (difiere(i, columna, g[columna], modo)) return true;

        // Other document types are compared on the twelve columns only.
        if (!esUno(pnTipoDocDer, {2, 3, 4, 11})) return false;
        auto direccion = primeraFila(db_, columnasComp_, "COMP",
                                     "tip_doc_d = 6 AND trim(Doc_id_d) = trim(?1) AND Correl = ?2 AND Indica = 2",
                                     psNumRuc, correl);
        // Unlike the worker's case, a missing address row counts as a change.
        if (!direccion) return true;
        return difiereDireccion(i, *direccion);
    } catch (const std::exception&) {
        return true;
    }
}

void RegistroTrabajadores::CargaDatosDerechohabiente(std::string_view psRuc, const FilaImportada& imp)
{
    Transaction cambio(db_);
    const std::string ahora = reloj_.now().isoDateTime();
    const std::string docTrabajador = imp.recortado("Doc_id_a");
    // The worker's type comes from the trimmed text through Val, while the dependant's type comes
    // from imp.numero; both pass through numero so whole numbers bind as integers.
    const DbValue tipoTrabajador = numero(LegacyNumber::Val(imp.recortado("Tip_doc_a")));
    const DbValue tipoDoc = numero(imp.numero("Tip_doc_f"));
    const std::string docId = imp.recortado("Doc_id_f");

    // The worker's correlative, from a row whose Tipo is not 35; it is 0 when no such worker is
    // stored, and is only written into new dependant rows.
    const std::int64_t correlA =
        db_.queryInt("SELECT Correl_A FROM ASEG WHERE tip_doc_d = 6 AND trim(Doc_id_d) = trim(?1) "
                     "AND trim(Doc_id_a) = trim(?2) AND Tip_doc_a = ?3 AND Tipo <> 35 LIMIT 1",
                     psRuc, docTrabajador, tipoTrabajador)
            .value_or(0);

    auto fila = primeraFila(db_, columnasDerehab_, "DEREHAB", kDerechohabiente, psRuc, tipoTrabajador, docTrabajador,
                            tipoDoc, docId);
    if (fila) {
        (*fila)["Estado"] = std::int64_t{2};
    } else {
        fila = filaNueva(columnasDerehab_);
        // For example, when the declarant's dependants already use 1 to 4 across any workers, the
        // new one gets 5.
        const auto mayor =
            db_.queryInt("SELECT max(Correl_f) FROM DEREHAB WHERE tip_doc_d = 6 AND trim(Doc_id_d) = trim(?1)", psRuc);
        FilaTabla& n = *fila;
        n["tip_doc_d"] = std::int64_t{kTipoDocDeclarante};
        n["Doc_id_d"] = std::string(psRuc);
        n["Correl_A"] = correlA;
        n["Tip_doc_a"] = tipoTrabajador;
        n["Doc_id_a"] = docTrabajador;
        n["Correl_f"] = mayor.value_or(0) + 1;
        n["Tip_doc_f"] = tipoDoc;
        n["Doc_id_f"] = docId;
        n["Estado"] = std::int64_t{1};
        n["Fec_Alta"] = ahora;
    }
    FilaTabla& f = *fila;
    // Unlike workers, fec_Act is set on new rows as well as on updated ones.
    f["fec_Act"] = ahora;
    const std::int64_t correl = entero(f["Correl_f"]);
    f["Envio"] = std::int64_t{0};
    for (const char* c : {"Apellido_p", "Apellido_m", "Nombre_1", "Nombre_2"}) f[c] = texto(imp.valor(c));
    f["Fec_nac"] = texto(imp.fecha("Fec_nac"));
    const double vinculo = imp.numero("Vinculo");
    f["Vinculo"] = numero(vinculo);
    f["Tip_partida"] = numero(imp.numero("Tip_partida"));
    // Partida, Motivo_Baja and Doc_Incapacidad are written only under their conditions; otherwise
    // an updated row keeps its stored value and a new row keeps its default.
    if (vinculo == 4) f["Partida"] = recortadoOAusente(imp, "Partida");
    const double situacion = imp.numero("Situac");
    f["Situac"] = numero(situacion);
    f["Sexo"] = numero(imp.numero("Sexo"));
    if (situacion == 11) f["Motivo_Baja"] = numero(imp.numero("Motivo_Baja"));
    if (vinculo == 1) f["Doc_Incapacidad"] = recortadoOAusente(imp, "Doc_Incapacidad");
    const double domicilio = imp.numero("Dom_Propio");
    f["Dom_Propio"] = numero(domicilio);
    guarda(db_, "DEREHAB", f, sellaDerehab_);

    // Only a dependant with its own address (Dom_Propio 1) and a document type other than 1, 8 and
    // 9 gets an address. Any existing row for the dependant's correlative with Indica 2 is edited.
    if (domicilio == 1 && !esUno(LegacyNumber::Val(imp.recortado("Tip_doc_f")), {1, 8, 9}))
        escribeDireccion(psRuc, correl, 2, imp, true);
    cambio.commit();
}

// Without editaExistente, or when no row matches, a new row is built. Its key columns are set only
// in that case, so an edited row keeps its keys.
void RegistroTrabajadores::escribeDireccion(std::string_view ruc, std::int64_t correl, int indica,
                                            const FilaImportada& imp, bool editaExistente)
{
    std::optional<FilaTabla> fila;
    if (editaExistente)
        fila = primeraFila(db_, columnasComp_, "COMP",
                           "tip_doc_d = 6 AND trim(Doc_id_d) = trim(?1) AND Correl = ?2 AND Indica = ?3", ruc, correl,
                           indica);
    if (!fila) {
        fila = filaNueva(columnasComp_);
        (*fila)["tip_doc_d"] = std::int64_t{kTipoDocDeclarante};
        (*fila)["Doc_id_d"] = std::string(ruc);
        (*fila)["Correl"] = correl;
        (*fila)["Indica"] = std::int64_t{indica};
    }
    FilaTabla& f = *fila;
    f["Nomvia"] = recortadoOAusente(imp, "Nomvia");
    f["Numer1"] = recortadoOAusente(imp, "Numer1");
    f["inter1"] = recortadoOVacio(imp, "inter1");
    f["NomZon"] = recortadoOAusente(imp, "NomZon");
    f["refer1"] = recortadoOVacio(imp, "refer1");
    f["tipVia"] = recortadoOAusente(imp, "tipVia");
    f["tipZon"] = recortadoOAusente(imp, "tipZon");
    f["Ubigeo"] = recortadoOAusente(imp, "Ubigeo");
    // The address is stamped with the COMP stamper in the same way as the person rows.
    guarda(db_, "COMP", f, sellaComp_);
}
