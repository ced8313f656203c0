/*
 * Sends a saved form-0747 declaration: `envia` reads QV000.INI and opens the database, then takes
 * the send lock beside it. It then checks CAB `Estado`, takes a fingerprint with `huella` and
 * reserves the next control number. Next it runs 0747CNSINF and then 0747REP with one command
 * line, and last calls `copiaHistoria`. The fingerprint taken before the programs run is compared
 * again inside `copiaHistoria`'s immediate transaction, so a declaration saved again in between is
 * refused rather than copied. The helpers above the class methods turn values into text, pad
 * numbers, run a program and copy rows by column name.
 */
#include "EnvioSimulado.h"

#include "CalculaCNumero.h"
#include "FileLock.h"
#include "IniFile.h"
#include "LegacyText.h"
#include "ProgramState.h"
#include "ShellSettings.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The declaration's rows in CAB, DET and F747ZORBATE2: ?1 type, ?2 number, ?3 exercise,
// ?4 form.
constexpr const char* kDondeDeclaracion = "tip_doc_d = ?1 AND Doc_id_d = ?2 AND Periodo = ?3 AND Formulario = ?4";
// Control numbers have 8 digits.
constexpr long long kUltimoControl = 99999999;

// Adds a column value to a row's text so that different values never give equal texts.
void anota(std::string& fila, const DbValue& valor)
{
    // Each kind of value gets its own prefix letter, so the integer 5 ("i5") and the text "5"
    // ("t1:5") never give the same text.
    if (const auto* numero = std::get_if<std::int64_t>(&valor)) {
        fila += 'i' + std::to_string(*numero);
    } else if (const auto* real = std::get_if<double>(&valor)) {
        char texto[40];
        // %a prints the double's exact binary value, so two different doubles never print alike,
        // as they can with rounding formats such as %g.
        std::snprintf(texto, sizeof texto, "r%a", *real);
        fila += texto;
    } else if (const auto* texto = std::get_if<std::string>(&valor)) {
        // The length prefix keeps text that itself holds '|' or newlines from running into the
        // next column: "ab" becomes "t2:ab".
        fila += 't' + std::to_string(texto->size()) + ':' + *texto;
    } else {
        // Any other alternative adds only the letter 'n'.
        fila += 'n';
    }
    fila += '|';
}

// Zero-pads to `digitos` without cutting: ceros(42, 8) gives "00000042", and ceros(1000, 3) gives
// "1000".
std::string ceros(long long valor, int digitos)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%0*lld", digitos, valor);
    return texto;
}

// Runs a program in `carpeta` with one argument; its exit status (-1 when it could not
// run or ended by a signal).
int ejecuta(const std::filesystem::path& programa, const std::string& argumento, const std::filesystem::path& carpeta)
{
    const pid_t hijo = fork();
    if (hijo < 0) return -1;
    if (hijo == 0) {
        // The child leaves only through _exit, so the parent's stdio buffers and exit handlers are
        // not run twice; a failed chdir or exec shows up as status 127.
        if (chdir(carpeta.c_str()) != 0) _exit(127);
        execl(programa.c_str(), programa.c_str(), argumento.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int estado = 0;
    // Blocks until the child ends; a child killed by a signal answers -1, as a failed fork does.
    if (waitpid(hijo, &estado, 0) != hijo) return -1;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// Copies the rows of `origen` that `donde` selects into `destino`, column by column by
// name; the columns only the history has take the values of `propios`, and cNumero is
// stamped over the history row with a key part of `n` columns. Answers the rows copied.
int copia(Database& db, const std::string& origen, const std::string& donde, const std::vector<DbValue>& clave,
          const std::string& destino, const std::vector<std::pair<std::string, DbValue>>& propios, int n)
{
    // The destination's columns drive both the INSERT and the source mapping, and the stamper is
    // built from them with `n` key columns.
    const std::vector<ColumnInfo> columnas = db.columns(destino);
    const CNumeroStamper sello(columnas, n);
    Statement lee = db.prepare("SELECT * FROM " + origen + " WHERE " + donde);
    // `clave` binds ?1, ?2, … in the order of the placeholders in `donde`.
    for (std::size_t i = 0; i < clave.size(); ++i) lee.bind(static_cast<int>(i + 1), clave[i]);

    std::string lista;
    std::string marcas;
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        lista += (i ? ", " : "") + columnas[i].name;
        marcas += i ? ", ?" : "?";
    }
    Statement escribe = db.prepare("INSERT INTO " + destino + " (" + lista + ") VALUES (" + marcas + ")");

    // Where each history column comes from: its own value, or the source column of the
    // same name (names compared ignoring case).
    std::vector<int> desde(columnas.size(), -1);
    std::vector<std::optional<DbValue>> fijo(columnas.size());
    // A fixed value wins over a source column of the same name: HCAB's estado gets 1 even though
    // CAB has its own Estado.
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        const std::string nombre = LegacyText::UCase(columnas[i].name);
        for (const auto& [propia, valor] : propios)
            if (LegacyText::UCase(propia) == nombre) fijo[i] = valor;
        if (fijo[i]) continue;
        for (int c = 0; c < lee.columnCount(); ++c)
            if (LegacyText::UCase(lee.columnName(c)) == nombre) desde[i] = c;
    }

    int filas = 0;
    std::vector<DbValue> valores(columnas.size());
    while (lee.step()) {
        for (std::size_t i = 0; i < columnas.size(); ++i)
            valores[i] = fijo[i] ? *fijo[i] : desde[i] >= 0 ? lee.value(desde[i]) : DbValue{};
        // The stamp replaces whatever the mapping put in the table's last column, and it is
        // computed from the row after every other column is filled.
        valores.back() = sello.stamp(valores);
        for (std::size_t i = 0; i < valores.size(); ++i) escribe.bind(static_cast<int>(i + 1), valores[i]);
        // The same statement serves every row; each bind replaces the previous row's value.
        escribe.run();
        ++filas;
    }
    return filas;
}

} // namespace

std::optional<std::optional<std::int64_t>> EnvioSimulado::estadoCab(Database& db, const std::string& ruc,
                                                                     const std::string& periodo)
{
    Statement lee = db.prepare(std::string("SELECT Estado FROM CAB WHERE ") + kDondeDeclaracion);
    lee.bindAll(std::int64_t{6}, ruc, periodo, "0747");
    // The outer optional tells a missing declaration (no CAB row) apart from one whose Estado is
    // NULL (empty inner value).
    if (!lee.step()) return std::nullopt;
    return lee.getInt(0);
}

std::string EnvioSimulado::mensajeNoEnviable(const std::string& ruc, const std::string& periodo)
{
    return "la declaración de " + ruc + " del periodo " + periodo
           + " se grabó con inconsistencias y no puede enviarse: ábrala en QV747, corríjala y grábela de nuevo; "
             "la declaración no se envió";
}

std::string EnvioSimulado::lineaComando(const std::string& ruc, const std::string& periodo, const std::string& control)
{
    // The number is trimmed, then padded with spaces or cut to exactly 15 characters. Example:
    // "20100000001" with period "2008" and control "00000001" gives "06" + "20100000001    " +
    // "0747" + "200800" + "1" + "00000001", which is 36 characters.
    std::string numero = LegacyText::Trim(ruc);
    numero.resize(15, ' ');
    std::string periodo6 = periodo.size() == 4 ? periodo + "00" : periodo;
    return "06" + numero + "0747" + periodo6 + "1" + control;
}

std::optional<std::string> EnvioSimulado::siguienteControl(Database& db)
{
    // Cast so controls compare as numbers; an empty HCAB gives NULL, then 0, and the first control
    // is "00000001".
    const auto mayor = db.queryInt("SELECT max(CAST(control AS INTEGER)) FROM HCAB").value_or(0);
    // At 99999999 the next number would need 9 digits, so none is answered.
    if (mayor >= kUltimoControl) return std::nullopt;
    return ceros(mayor + 1, 8);
}

std::string EnvioSimulado::huella(Database& db, const std::string& ruc, const std::string& periodo)
{
    std::string huella;
    // Each table's name precedes its rows, so the same row under another table changes the text.
    for (const char* tabla : {"CAB", "DET", "F747ZORBATE2"}) {
        Statement lee = db.prepare(std::string("SELECT * FROM ") + tabla + " WHERE " + kDondeDeclaracion);
        lee.bindAll(std::int64_t{6}, ruc, periodo, "0747");
        std::vector<std::string> filas;
        while (lee.step()) {
            std::string fila;
            for (int c = 0; c < lee.columnCount(); ++c) anota(fila, lee.value(c));
            filas.push_back(std::move(fila));
        }
        // Sorting makes the text independent of the order in which rows are returned.
        std::sort(filas.begin(), filas.end());
        huella += tabla;
        huella += '\n';
        for (const std::string& fila : filas) huella += fila + '\n';
    }
    return huella;
}

EnvioSimulado::Historia EnvioSimulado::copiaHistoria(Database& db, const std::string& ruc, const std::string& periodo,
                                                     const std::string& control, const std::string& huellaEnviada,
                                                     const Clock& reloj)
{
    // The write lock is taken at the start, so no other writer can change the rows between the
    // fingerprint comparison and the copies. An exception before commit leaves nothing committed.
    Transaction tx(db, Transaction::Mode::Immediate);
    const std::vector<DbValue> clave{std::int64_t{6}, ruc, periodo, std::string("0747")};
    const std::string dondeCab = kDondeDeclaracion;
    // Checked first so that a missing declaration gets its own message rather than a fingerprint
    // mismatch.
    if (!db.queryInt("SELECT count(*) FROM CAB WHERE " + dondeCab, std::int64_t{6}, ruc, periodo, "0747").value_or(0))
        throw std::runtime_error("no hay declaración grabada de " + ruc + " para el periodo " + periodo);
    // What is copied must be what was checked and summarised; no one writes while this
    // transaction holds the database.
    if (huella(db, ruc, periodo) != huellaEnviada)
        throw std::runtime_error("la declaración cambió mientras se enviaba (se grabó de nuevo después de la "
                                 "verificación); envíela otra vez");
    // A control already present in HCAB means another writer used it since it was chosen.
    if (db.queryInt("SELECT count(*) FROM HCAB WHERE control = ?1", control).value_or(0))
        throw std::runtime_error("otro envío ya tomó el número de control " + control + "; envíela otra vez");

    const auto mayor = db.queryInt("SELECT max(CAST(correl AS INTEGER)) FROM HCAB WHERE " + dondeCab, std::int64_t{6},
                                   ruc, periodo, "0747")
                           .value_or(0);
    Historia h;
    // The correl counts per declaration: with "001" and "002" already in HCAB the new one is
    // "003"; the first send gets "001".
    h.correl = ceros(mayor + 1, 3);
    // Key parts of the stamps: the key and the column after it.
    copia(db, "CAB", dondeCab, clave, "HCAB",
          {{"correl", h.correl}, {"estado", std::int64_t{1}}, {"fec_env", reloj.now().isoDateTime()},
           {"norden", DbValue{}}, {"control", control}},
          6);
    // The number of DET rows copied is reported as casillas.
    h.casillas = copia(db, "DET", dondeCab, clave, "HDET", {{"correl", h.correl}}, 7);
    h.filas = copia(db, "F747ZORBATE2", dondeCab, clave, "HF747ZORBATE2", {{"correl", h.correl}}, 10);
    // Committed only after all three tables are copied, so the history never holds part of a send.
    tx.commit();
    return h;
}

int EnvioSimulado::envia(const std::string& ruc, const std::string& periodo, const std::filesystem::path& programas,
                         std::ostream& salida, std::ostream& errores, const Clock& reloj)
{
    ProgramState estado;
    // Each of VerificaCarpeta and AbreBase answers a message box request on failure, printed here
    // as text instead of shown.
    const ShellSettings settings(IniFile::qv000());
    settings.LeeIni(estado);
    if (auto caja = settings.VerificaCarpeta(estado)) {
        errores << "zelvanto send: " << caja->text << "\n";
        return kFallo;
    }
    if (auto caja = settings.AbreBase(estado, false)) {
        errores << "zelvanto send: " << caja->title << ": " << caja->text << "\n";
        return kFallo;
    }
    Database& db = estado.db();
    // "200800" becomes "2008", and "2008" stays; the CAB queries use the exercise, while the
    // command line gets `periodo` as given.
    const std::string exercise = periodo.size() == 6 && periodo.ends_with("00") ? periodo.substr(0, 4) : periodo;

    // One sending at a time into this database, from the control number to the copy.
    std::optional<FileLock> turno;
    try {
        // The lock file sits beside the database, so every sending into the same file shares it.
        const std::filesystem::path archivoTurno = db.file().string() + ".send.lock";
        // Trying first shows the waiting message only when another sending holds the lock; `turno`
        // lives until return, so the lock is held through the copy.
        turno = FileLock::tryAcquire(archivoTurno);
        if (!turno) {
            salida << "Esperando a que termine otro envío...\n" << std::flush;
            turno = FileLock::acquire(archivoTurno);
        }
    } catch (const std::system_error& e) {
        errores << "zelvanto send: " << e.what() << "; la declaración no se envió\n";
        return kFallo;
    }

    std::optional<std::optional<std::int64_t>> estadoGrabado;
    try {
        // Read under the lock, so the state seen here and the later copy belong to the same turn.
        estadoGrabado = estadoCab(db, ruc, exercise);
    } catch (const DbError& e) {
        errores << "zelvanto send: no se pudo leer la declaración: " << e.what() << "; la declaración no se envió\n";
        return kFallo;
    }
    if (!estadoGrabado) {
        errores << "zelvanto send: no hay declaración grabada del formulario 0747 de " << ruc << " para el periodo "
                << exercise << "\n";
        return kFallo;
    }
    // Only a declaration the form's save judged consistent goes out: nothing is checked,
    // handed over or copied for any other.
    if (*estadoGrabado != std::int64_t{0}) {
        // An empty inner value (NULL Estado) also differs from 0, so it is refused like any
        // nonzero one.
        errores << "zelvanto send: " << mensajeNoEnviable(ruc, exercise) << "\n";
        return kNoEnviable;
    }
    // The declaration as it goes to the check: the copy must find it so.
    std::string enviada;
    try {
        // Taken before the check runs, so the copy can confirm that it writes what the programs
        // saw.
        enviada = huella(db, ruc, exercise);
    } catch (const DbError& e) {
        errores << "zelvanto send: no se pudo leer la declaración: " << e.what() << "; la declaración no se envió\n";
        return kFallo;
    }
    // Reserved while holding the lock, so no other sending of this tool can pick the same number.
    const std::optional<std::string> control = siguienteControl(db);
    if (!control) {
        errores << "zelvanto send: no quedan números de control (el último es " << ceros(kUltimoControl, 8)
                << "); la declaración no se envió\n";
        return kFallo;
    }
    const std::string linea = lineaComando(ruc, periodo, *control);
    salida << "Línea de comandos: \"" << linea << "\"\n";

    // Status 1 means the check found inconsistencies; 127 (not run), -1 (signal) and any other
    // nonzero value count as failures.
    const int verificacion = ejecuta(programas / "0747CNSINF", linea, estado.gSysPath);
    if (verificacion == 1) {
        errores << "zelvanto send: 0747CNSINF encontró inconsistencias (ver TMP/ en " << estado.gSysPath
                << "); la declaración no se envió\n";
        return kInconsistente;
    }
    if (verificacion != 0) {
        errores << "zelvanto send: 0747CNSINF terminó con el estado " << verificacion << "; la declaración no se envió\n";
        return kFallo;
    }
    salida << "0747CNSINF: declaración consistente\n";

    // Run only after a consistent check.
    const int resumen = ejecuta(programas / "0747REP", linea, estado.gSysPath);
    if (resumen != 0) {
        errores << "zelvanto send: 0747REP terminó con el estado " << resumen << "; la declaración no se envió\n";
        return kFallo;
    }
    salida << "0747REP: resumen de envío en TMP/ de " << estado.gSysPath << "\n";

    try {
        // Any exception from the copy, whether a refusal or a database error, ends in kFallo with
        // its message.
        const Historia h = copiaHistoria(db, ruc, exercise, *control, enviada, reloj);
        salida << "Enviada: " << ruc << " periodo " << exercise << ", correlativo " << h.correl << ", control "
               << *control << ", " << h.casillas << " casillas, " << h.filas << " filas de retenciones\n";
    } catch (const std::exception& e) {
        errores << "zelvanto send: no se copió la declaración a las tablas de envíos: " << e.what() << "\n";
        return kFallo;
    }
    return kEnviada;
}
