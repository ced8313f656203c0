#pragma once

#include "Database.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The work table x0747_tmp1: the withholding rows of the four registers of the open
// declaration, told apart by TIP_RETENCION. It is a TEMP table of the program's own
// connection (two users of one database never see each other's rows), created empty by
// CreaTablas each time the declaration form loads. Every other screen works on it with
// the same connection (ProgramState::db()).
//
// Columns, in this order (types as declared; a Byte holds 0-255, a Text(n) at most n
// characters, every text accepts ""):
//   TIP_RETENCION Byte, TIP_PERSONA Byte, DES_PERSONA Text(20), TIP_DOC_R Byte,
//   DES_DOC_R Text(30), NUM_DOC_R Text(15), TIP_RENTA Byte, DES_RENTA Text(15),
//   NOMBRE_RS Text(64), DES_RAZON Text(40), DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES
//   Text(20), MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR, MTO_RETENCION_RR, mto_ret2da_RE,
//   mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, mto_ret3ra_RI,
//   mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR Text(15) (plain numbers, "." decimal point).
//
// Index x0747_tmp1_doc (TIP_RETENCION, NUM_DOC_R, TIP_DOC_R): the duplicate check of the
// dialogs and the import ("TIP_RETENCION IN (a, b) AND NUM_DOC_R = ? AND TIP_DOC_R = ?",
// or ExisteDocumento below) and the generated document numbers (GeneraNumDoc, by
// TIP_RETENCION) read the index instead of scanning the table.

// The four registers, numbered as gTipoImporta numbers them.
enum class Registro { Segunda = 1, Tercera = 2, Dividendos = 3, NoDomiciliados = 4 };

inline constexpr std::array<Registro, 4> kRegistros = {Registro::Segunda, Registro::Tercera, Registro::Dividendos,
                                                       Registro::NoDomiciliados};

// The register's two TIP_RETENCION codes: domiciled first, then non-domiciled
// (1/2, 6/7, 4/5, 8/9).
std::array<int, 2> CodigosRegistro(Registro registro);
// The register of a TIP_RETENCION code; nullopt for any other code.
std::optional<Registro> RegistroDeCodigo(int tipRetencion);
// The register as its tab on the declaration form names it ("Ret. 2da. Categoria"), in
// the messages about its rows and totals.
const char* TituloRegistro(Registro registro);

// The 26 columns of the work table in order.
const std::vector<std::string>& ColumnasTablaTrabajo();

// Drops this connection's work table when it exists and creates it empty, with its
// index. Never touches a table of that name in the shared database itself. The cache of
// the connection's TEMP schema is widened to 64 MiB (never narrowed), so that a work
// table of 100,000 rows is built and read in memory.
void CreaTablas(Database& db);

// Rows added in bulk to the work table (an import run), inside the caller's transaction,
// in groups of up to kFilasPorSentencia rows per statement, through prepared inserts per
// set of written columns (a NULL value is left to the column's default, which is NULL).
// It widens the engine's cache of the TEMP schema for the connection as CreaTablas does
// and, while it lives, keeps the TEMP schema's rollback journal in memory (create the
// loader before the transaction opens and end it after it closes, so that setting
// applies and is restored), and the engine leaves the table's CHECK rules to this
// object: each row is checked here against the same rules (a Byte holds an integer
// 0-255, a Text(n) at most n characters), and a row that does not pass is run alone
// with the engine's checks on, so it is refused (or saved) exactly as any other
// writer's row would be. Rows are saved in the order they are given. The table, its
// rules and its index stay as they are; the journal and checks settings are restored on
// destruction.
class CargaTablaTrabajo {
public:
    static constexpr std::size_t kFilasPorSentencia = 16;

    // `columnas`: the names of the values agrega() receives, in that order.
    CargaTablaTrabajo(Database& db, std::vector<std::string> columnas);
    CargaTablaTrabajo(const CargaTablaTrabajo&) = delete;
    CargaTablaTrabajo& operator=(const CargaTablaTrabajo&) = delete;
    ~CargaTablaTrabajo();

    // Gives one row to save. Its values are not copied: they must stay as they are until
    // the row is saved, at the latest by the next vacia(). A row the table's rules may
    // refuse is saved at once, after the rows given before it.
    void agrega(const DbValue* valores);
    // Saves every row given and not yet saved. A failure of the engine rises as DbError
    // with every row given before the failing one saved and the rest dropped.
    void vacia();
    // Rows saved so far.
    std::size_t guardadas() const { return guardadas_; }

private:
    struct Insercion {
        std::uint64_t columnas; // bit i: value i is written
        std::size_t filas;
        Statement sentencia;
    };
    Statement prepara(std::uint64_t columnas, std::size_t filas);
    Statement& sentencia(std::uint64_t columnas, std::size_t filas);
    std::uint64_t columnasDe(const DbValue* valores) const;
    void enlaza(Statement& s, int& parametro, const DbValue* valores, std::uint64_t columnas) const;
    bool cabe(const DbValue* valores) const;

    Database& db_;
    std::vector<std::string> columnas_;
    std::vector<int> anchos_; // per value: 0 Byte, else the Text width
    std::vector<Insercion> inserciones_;
    std::vector<const DbValue*> pendientes_; // given, not yet saved; all of columnasPendientes_
    std::uint64_t columnasPendientes_ = 0;
    std::size_t guardadas_ = 0;
    std::int64_t sinControlesOriginal_ = 0;
    std::string diarioOriginal_;
};

// The columns each register's grid source selects, in this order (the grids bind by
// name; Part of the interface with the dialogs and the import):
//   Get_Fields_Segunda: TIP_DOC_R, DES_DOC_R, NUM_DOC_R, NOMBRE_RS, MTO_PAGADO,
//     MTO_RETENCION, DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, DES_PERSONA,
//     TIP_PERSONA, TIP_RETENCION, TIP_RENTA, DES_RENTA
//   Get_Fields_Tercera: TIP_DOC_R, DES_DOC_R, NUM_DOC_R, NOMBRE_RS, MTO_PAGADO,
//     MTO_RETENCION, MTO_PAGADO_RR, MTO_RETENCION_RR, DES_APELLIDO_P, DES_APELLIDO_M,
//     DES_NOMBRES, DES_PERSONA, TIP_PERSONA, TIP_RETENCION
//   Get_fields_DIV: TIP_DOC_R, DES_DOC_R, NUM_DOC_R, NOMBRE_RS, MTO_PAGADO,
//     MTO_RETENCION, DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, DES_PERSONA,
//     TIP_PERSONA, TIP_RETENCION
//   Get_fields_NoDom: TIP_DOC_R, DES_DOC_R, NUM_DOC_R, NOMBRE_RS, mto_ret2da_RE,
//     mto_ret2da_RI, DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, mto_ret2da_PC,
//     mto_ret3ra_NE, mto_ret3ra_RE, mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN,
//     mto_rfe_IR, TIP_RETENCION
const std::vector<std::string>& CamposRegistro(Registro registro);

// The register's query: its columns in the order above, then the row's identity
// (`rowid`) as one more column, from x0747_tmp1, rows of the register's two codes, in the
// order they were added.
std::string ConsultaRegistro(Registro registro);

// One register as its grid shows it: the rows of ConsultaRegistro (each row holds the
// columns of CamposRegistro, then the row identity) and the count label's text.
struct VistaRegistro {
    std::vector<std::vector<DbValue>> filas;
    std::string etiquetaConteo; // "1,250 registro(s)"

    // Identity of row i (the value ConsultaRegistro adds last).
    std::int64_t identidad(std::size_t fila) const;
};
VistaRegistro Get_Fields(Database& db, Registro registro);
inline VistaRegistro Get_Fields_Segunda(Database& db) { return Get_Fields(db, Registro::Segunda); }
inline VistaRegistro Get_Fields_Tercera(Database& db) { return Get_Fields(db, Registro::Tercera); }
inline VistaRegistro Get_fields_DIV(Database& db) { return Get_Fields(db, Registro::Dividendos); }
inline VistaRegistro Get_fields_NoDom(Database& db) { return Get_Fields(db, Registro::NoDomiciliados); }

// Number of rows of one register in the work table.
int CuentaRegistro(Database& db, Registro registro);
// Rows per register, all four in one pass (index: static_cast<int>(registro) - 1).
std::array<int, 4> CuentaRegistros(Database& db);
// Rows per register declared with the armed forces' or the police card (CarneFuerzas).
std::array<int, 4> CuentaCarnes(Database& db);

// The count label: the count in "###,##0" followed by " registro(s)" ("0 registro(s)").
std::string EtiquetaConteo(std::int64_t filas);

// A row of the register with that document type and number exists (the duplicate check
// of the dialogs and the import). `excepto`: the identity of a row to leave out (the row
// being modified).
bool ExisteDocumento(Database& db, Registro registro, int tipDocR, std::string_view numDocR,
                     std::optional<std::int64_t> excepto = std::nullopt);

// Deletes the row with that identity (the grid's selected row); answers whether a row
// was deleted.
bool EliminaFilaRegistro(Database& db, std::int64_t identidad);
