/*
 * Checks one imported dependant row and writes one ERRIMPTD row for each check that fails, using
 * local helpers built over the row. Each check is a paso: its condition runs inside seCumple, so
 * any exception counts as a failure, and registra inserts the error row and increments errores_.
 * The checks run in a fixed order and never stop at the first failure. Some of them change the row
 * (ponCero with guarda) or set flags (marcaTipo, the zero-type flags) that later error rows and
 * the address section read. The result is true only when errores_ stays 0.
 */
#include "ValidaDerechohabiente.h"

#include "EjecutaSQL.h"
#include "EntryChecks.h"
#include "Fechas.h"
#include "FuncionesComunes.h"
#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "ParamLookups.h"

#include <cmath>
#include <optional>

namespace {

constexpr const char* kInsertaError = "INSERT INTO ERRIMPTD (tip_doc_ruc, NumRuc, tip_doc_a, doc_id_a, tip_doc_d, "
                                      "doc_id_d, Indica, CodError) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

// A condition that cannot be worked out holds.
template <typename F>
bool seCumple(F&& condicion)
{
    // Any std::exception becomes true, such as a LegacyError thrown by the date and lookup helpers
    // below, so the step records its code.
    try {
        return condicion();
    } catch (const std::exception&) {
        return true;
    }
}

// An absent value binds the default DbValue instead of a text.
DbValue comoValor(const std::optional<std::string>& v) { return v ? DbValue{*v} : DbValue{}; }

} // namespace

ValidaDerechohabiente::ValidaDerechohabiente(Database& db, MessageService& mensajes, const FuncionesComunes& funciones,
                                             const Clock& reloj)
    : db_(db), mensajes_(mensajes), funciones_(funciones), reloj_(reloj)
{
}

bool ValidaDerechohabiente::ValidaDatosDerechohabiente(std::string_view psRuc, FilaImportada& fila,
                                                       std::string_view pTipo, const GuardaFila& guarda)
{
    // Reset on each call, so the result and errores() reflect only this row.
    errores_ = 0;
    bool tipoTrabajadorCero = false, tipoDerechohabienteCero = false;
    // A read that throws, such as one on a column the row lacks, becomes nullopt here, so registra
    // can still build its error row.
    const auto valor = [&](const char* c) -> std::optional<std::string> {
        try {
            return fila.valor(c);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const auto registra = [&](const char* codigo) {
        // While the flag is set, the type column is bound as integer 0 instead of the row's value.
        const auto tipo = [&](const char* c, bool cero) { return cero ? DbValue{std::int64_t{0}} : comoValor(valor(c)); };
        EjecutaSQL(db_, mensajes_, kInsertaError,
                   {std::int64_t{6}, std::string(psRuc), tipo("Tip_doc_a", tipoTrabajadorCero),
                    comoValor(valor("Doc_id_a")), tipo("Tip_doc_f", tipoDerechohabienteCero),
                    comoValor(valor("Doc_id_f")), std::int64_t{2}, std::string(codigo)});
        // Counted once EjecutaSQL returns; the result is decided by this count, not by reading the
        // table.
        ++errores_;
    };
    // A step: records its code when its condition holds (or cannot be worked out).
    const auto paso = [&](const char* codigo, auto&& condicion) {
        const bool cumple = seCumple(condicion);
        if (cumple) registra(codigo);
        return cumple;
    };
    // Blank: trimmed text empty (an absent value is not blank; a missing column is).
    const auto blanco = [&](const char* c) {
        // fila.valor can throw on a column the row lacks; inside a paso, that exception makes the
        // step hold.
        const auto& v = fila.valor(c);
        return v && LegacyText::Trim(*v).empty();
    };
    const auto recortado = [&](const char* c) { return fila.recortado(c); };
    // The trimmed text compared with texts: an absent value equals none and differs from none.
    const auto es = [&](const char* c, std::initializer_list<std::string_view> textos) {
        const auto& v = fila.valor(c);
        if (!v) return false;
        const std::string t = LegacyText::Trim(*v);
        for (auto x : textos)
            if (t == x) return true;
        return false;
    };
    const auto noEs = [&](const char* c, std::initializer_list<std::string_view> textos) {
        // A null value is neither equal nor different, so noEs is false for it, and a null Sexo or
        // Dom_Propio passes the list checks.
        return fila.valor(c) && !es(c, textos);
    };
    const auto numero = [&](const char* c) { return fila.numero(c); };
    // The untrimmed text compared with a text: a Null equals none and differs from none.
    const auto igual = [&](const char* c, std::string_view t) {
        const auto& v = fila.valor(c);
        return v && *v == t;
    };
    const auto difiere = [&](const char* c, std::string_view t) {
        const auto& v = fila.valor(c);
        return v && *v != t;
    };
    // A Null among a lookup's criteria matches no row (a column the row lacks still fails).
    const auto algunNulo = [&](std::initializer_list<const char*> columnas) {
        for (const char* c : columnas)
            if (!fila.valor(c)) return true;
        return false;
    };
    const auto ponCero = [&](const char* c) {
        try {
            // Writes the text "0" into the row and saves it through guarda when one was given. A
            // failure is swallowed so that the caller's registra still runs.
            fila.fija(c, "0");
            if (guarda) guarda(fila);
        } catch (const std::exception&) {
            // The row could not be saved: the error row is recorded all the same.
        }
    };

    // Lookup A: the worker (Sexo, Fec_nac); nullopt when not found. Fails when it cannot run.
    struct Trabajador {
        std::optional<std::int64_t> sexo;
        std::optional<std::string> nacimiento;
    };
    const auto trabajador = [&]() -> std::optional<Trabajador> {
        if (algunNulo({"Doc_id_a", "Tip_doc_a"})) return std::nullopt;
        Statement s = db_.prepare("SELECT Sexo, Fec_nac FROM ASEG WHERE Estado <> 4 AND tip_doc_d = 6 "
                                  "AND trim(Doc_id_d) = trim(?1) AND trim(Doc_id_a) = ?2 AND tip_doc_a = ?3 LIMIT 1");
        // Tip_doc_a is bound as a number (CDbl of the trimmed text) and Doc_id_a trimmed, to match
        // the trim applied to the stored side.
        s.bindAll(psRuc, recortado("Doc_id_a"), LegacyNumber::CDbl(recortado("Tip_doc_a")));
        if (!s.step()) return std::nullopt;
        return Trabajador{s.getInt(0), s.getText(1)};
    };
    // Lookup B: the worker's partners (kinship 2 or 3).
    const auto parejas = [&]() -> std::int64_t {
        if (algunNulo({"Tip_doc_a", "Doc_id_a"})) return 0;
        return db_
            .queryInt("SELECT count(*) FROM DEREHAB WHERE Estado <> 3 AND tip_doc_d = 6 AND trim(Doc_id_d) = trim(?1) "
                      "AND Tip_doc_a = ?2 AND trim(Doc_id_a) = trim(?3) AND Vinculo IN (2, 3)",
                      psRuc, numero("Tip_doc_a"), fila.texto("Doc_id_a"))
            .value_or(0);
    };
    // Lookup C: the stored kinship of this same dependant, 0 when not stored.
    const auto vinculoGuardado = [&]() -> std::int64_t {
        if (algunNulo({"Tip_doc_a", "Doc_id_a", "Tip_doc_f", "Doc_id_f"})) return 0;
        Statement s = db_.prepare("SELECT Vinculo FROM DEREHAB WHERE Estado <> 3 AND tip_doc_d = 6 "
                                  "AND trim(Doc_id_d) = trim(?1) AND Tip_doc_a = ?2 AND trim(Doc_id_a) = trim(?3) "
                                  "AND Tip_doc_f = ?4 AND trim(Doc_id_f) = trim(?5) LIMIT 1");
        s.bindAll(psRuc, numero("Tip_doc_a"), fila.texto("Doc_id_a"), numero("Tip_doc_f"), fila.texto("Doc_id_f"));
        if (!s.step()) return 0;
        // A stored row whose Vinculo is Null throws. For type "A" this makes every 0036 check
        // hold; for type "N" the third 0031 step holds.
        if (s.isNull(0)) throw LegacyError(94, "Invalid use of Null");
        return *s.getInt(0);
    };
    const auto fechaNacimiento = [&]() {
        const auto f = Fecha::lee(fila.texto("Fec_nac"));
        if (!f) throw LegacyError(13, "Type mismatch");
        return *f;
    };
    const auto edad = [&]() {
        const auto e = funciones_.CalculaEdad(fila.texto("Fec_nac"));
        if (!e) throw LegacyError(13, "Type mismatch");
        return *e;
    };

    // Section A: names and documents.
    paso("0008", [&] { return blanco("Apellido_p") || blanco("Nombre_1"); });
    if (!paso("0009", [&] { return blanco("Tip_doc_a"); })) {
        // A non-blank type missing from the list with flag 50 is overwritten with 0 and saved. The
        // flag makes only this one error row carry 0 and is cleared right after.
        if (seCumple([&] { return !ExisteTipoDoc(db_, recortado("Tip_doc_a"), 50); })) {
            ponCero("Tip_doc_a");
            tipoTrabajadorCero = true;
            registra("0009");
            tipoTrabajadorCero = false;
        }
    }
    paso("0010", [&] { return blanco("Doc_id_a"); });
    // Runs even when the blank check above already recorded 0010, so one row can get 0010 twice.
    paso("0010", [&] {
        return !ValidaNumDoc(db_, LegacyNumber::CStr(numero("Tip_doc_a")), recortado("Doc_id_a"));
    });
    // marcaTipo notes that the dependant's document type was blank or refused; later it keeps the
    // address checks off.
    bool marcaTipo = false;
    if (paso("0009", [&] { return blanco("Tip_doc_f"); })) {
        marcaTipo = true;
    } else if (seCumple([&] { return !ExisteTipoDoc(db_, recortado("Tip_doc_f"), 50); })) {
        ponCero("Tip_doc_f");
        tipoDerechohabienteCero = true;
        registra("0009");
        tipoDerechohabienteCero = false;
        marcaTipo = true;
    } else {
        // Doc_id_f is checked only when its document type passed.
        paso("0010", [&] {
            return !ValidaNumDoc(db_, LegacyNumber::CStr(numero("Tip_doc_f")), recortado("Doc_id_f"));
        });
    }

    // Section B: birth date.
    if (!paso("0128", [&] { return !FuncionesComunes::FechaEnRango(fila.texto("Fec_nac"), "01/01/1850", "01/01/2500"); })) {
        // Reached only when the date lies in the 1850 to 2500 range. fechaNacimiento throws on a
        // date it cannot read, and that records 0040.
        paso("0040", [&] { return fechaNacimiento() < Fecha{1850, 1, 1}; });
        paso("0040", [&] { return fechaNacimiento() > Fecha::de(reloj_.now()); });
        // Compares the untrimmed text: "11" with an age of 20 records 0128, but " 11" does not.
        paso("0128", [&] { return igual("Tip_doc_f", "11") && edad() >= 18; });
    }

    // Section C: kinship, partida, sex and status. V is the number of Vinculo.
    const auto V = [&] { return numero("Vinculo"); };
    if (!paso("0132", [&] { return blanco("Vinculo"); }))
        paso("0013", [&] { return !ExisteParam(db_, "991", recortado("Vinculo")); });
    paso("0131", [&] { return V() == 4 && blanco("Partida"); });
    paso("0053", [&] { return V() == 4 && numero("Tip_partida") != 1; });
    paso("0009", [&] { return V() != 4 && numero("Tip_partida") == 1; });
    // Holds for a present, non-blank Partida when the kinship is not 4. Step 0133 below uses the
    // same condition, so such a row gets both codes.
    paso("0010", [&] { return V() != 4 && !blanco("Partida") && fila.valor("Partida"); });
    paso("0024", [&] { return blanco("Situac"); });
    if (!paso("0054", [&] { return blanco("Sexo"); }))
        paso("0054", [&] { return noEs("Sexo", {"1", "2"}); });
    // Applies only to kinship 2, 3 or 4 and holds when the stored worker has the same sex as the
    // dependant. No worker found means no error; a Null stored sex records the code.
    paso("0060", [&] {
        const double v = V();
        if (v != 2 && v != 3 && v != 4) return false;
        const auto t = trabajador();
        if (!t) return false;
        if (!t->sexo) throw LegacyError(94, "Invalid use of Null");
        return static_cast<double>(*t->sexo) == numero("Sexo");
    });
    paso("0071", [&] { return V() == 4 && difiere("Sexo", "2"); });
    paso("0133", [&] { return V() != 4 && !blanco("Partida") && fila.valor("Partida"); });
    paso("0074", [&] { return V() != 1 && !blanco("Doc_Incapacidad") && fila.valor("Doc_Incapacidad"); });
    paso("0037", [&] {
        return V() == 1 && edad() >= 18 && noEs("Situac", {"11"}) && blanco("Doc_Incapacidad");
    });
    paso("0073", [&] { return numero("Situac") == 10 && !blanco("Motivo_Baja") && fila.valor("Motivo_Baja"); });
    paso("0050", [&] {
        const double m = numero("Motivo_Baja");
        return numero("Situac") != 10 && es("Situac", {"11"}) && m != 2 && m != 3;
    });
    paso("0024", [&] { return numero("Situac") != 10 && numero("Situac") != 11; });
    paso("0041", [&] {
        if (V() != 1) return false;
        const auto t = trabajador();
        if (!t || blanco("Fec_nac")) return false;
        if (!t->nacimiento) throw LegacyError(94, "Invalid use of Null");
        const std::string& g = *t->nacimiento; // stored "yyyy-mm-dd"
        // Parses the stored "yyyy-mm-dd" at fixed offsets: "1980-07-15" gives 1980, 7, 15. Bad
        // text makes std::stoi throw, which records 0041.
        const Fecha delTrabajador{std::stoi(g.substr(0, 4)), std::stoi(g.substr(5, 2)), std::stoi(g.substr(8, 2))};
        // A child born on or before the worker's birth date records 0041.
        return fechaNacimiento() <= delTrabajador;
    });

    // Sections D and E: kinship history.
    if (pTipo == "A") {
        paso("0031", [&] { return V() == 2 && parejas() > 1; });
        paso("0031", [&] { return V() == 3 && parejas() > 1; });
        // S is the kinship already stored for this dependant, 0 when none is stored, so for a new
        // dependant every conS check fails.
        std::int64_t S = 0;
        bool leido = true;
        try {
            S = vinculoGuardado();
        } catch (const std::exception&) {
            leido = false;
        }
        const auto v = [&](std::initializer_list<int> valores) {
            const double x = V();
            for (int y : valores)
                if (x == y) return true;
            return false;
        };
        // An S that cannot be read makes every one of its checks hold.
        const auto conS = [&](int s, auto&& condicion) { return !leido || (S == s && condicion()); };
        // For example, S = 2 with V = 1 records 0036 twice (the second and third checks). S = 1
        // with V = 3 records it once. S = 3 with V = 2 records nothing.
        paso("0036", [&] { return conS(1, [&] { return v({2, 3, 4}); }); });
        paso("0036", [&] { return conS(2, [&] { return v({1}); }); });
        paso("0036", [&] { return conS(2, [&] { return !v({2}); }); });
        paso("0036", [&] { return conS(3, [&] { return v({1}); }); });
        paso("0036", [&] { return conS(3, [&] { return !v({3, 2}); }); });
        paso("0036", [&] { return conS(4, [&] { return v({1}); }); });
    } else if (pTipo == "N") {
        // Type "N" refuses a partner kinship when any partner is already stored; type "A" above
        // refuses it only when more than one is.
        paso("0031", [&] { return V() == 3 && parejas() >= 1; });
        paso("0031", [&] { return V() == 2 && parejas() >= 1; });
        // If vinculoGuardado throws, seCumple makes this 0031 step hold.
        paso("0031", [&] {
            const std::int64_t s = vinculoGuardado();
            const double x = V();
            return (s == 2 || s == 3 || s == 4) && (x == 2 || x == 3 || x == 4);
        });
    }

    // Section F: own address.
    paso("0063", [&] { return blanco("Dom_Propio"); });
    paso("0063", [&] { return noEs("Dom_Propio", {"0", "1"}); });
    // Computed through seCumple, so a Tip_doc_f whose numero throws turns the address checks on.
    // Types 1, 8 and 9 and a refused type keep them off.
    const bool direccion = seCumple([&] {
        const double t = numero("Tip_doc_f");
        return !marcaTipo && es("Dom_Propio", {"1"}) && t != 1 && t != 8 && t != 9;
    });
    if (direccion) {
        paso("0058", [&] { return blanco("tipVia") && blanco("tipZon"); });
        paso("0014", [&] { return !blanco("tipVia") && !ExisteParam(db_, "059", recortado("tipVia")); });
        paso("0015", [&] { return !blanco("tipVia") && blanco("Nomvia"); });
        paso("0016", [&] { return blanco("Numer1"); });
        paso("0017", [&] { return !blanco("tipZon") && !ExisteParam(db_, "058", recortado("tipZon")); });
        paso("0018", [&] { return !blanco("tipZon") && blanco("NomZon"); });
        paso("0066", [&] { return blanco("tipZon") && !blanco("NomZon") && fila.valor("NomZon"); });
        paso("0065", [&] { return blanco("tipVia") && !blanco("Nomvia") && fila.valor("Nomvia"); });
        paso("0064", [&] { return blanco("Nomvia") && blanco("NomZon"); });
        // A blank Ubigeo, one not exactly 6 characters long, one that is not numeric or one
        // missing from list 001 records 0019. For example, "15010" fails on its length.
        paso("0019", [&] {
            if (blanco("Ubigeo")) return true;
            const std::string u = recortado("Ubigeo");
            return LegacyText::Len(u) != 6 || !FuncionesComunes::EsNumerico(u) || !ExisteParam(db_, "001", u);
        });
    }
    // True only when no error row was counted, including the rows recorded in the ponCero
    // branches.
    return errores_ == 0;
}
