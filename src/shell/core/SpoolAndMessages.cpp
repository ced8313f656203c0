#include "SpoolAndMessages.h"

#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "OutputFile.h"
#include "Paths.h"

#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace {

constexpr std::int64_t kUltimoArchivo = 99999999;
constexpr std::int64_t kUltimaSecuencia = 999999;

// The numbering has no number left for the report: one message for every program that
// registers reports, instead of the column's length limit breaking on every later try.
[[noreturn]] void numeracionAgotada(std::string_view codRep, std::string_view que)
{
    throw LegacyError(6,
                      "No se registró el reporte " + std::string(codRep) + " en el SPOOL: " + std::string(que)
                          + ". Un administrador del Integrador del ZEL debe depurar la tabla SPOOL y la carpeta de "
                            "reportes.",
                      "RegistraSpool");
}

std::string ceros(std::int64_t valor, int digitos)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", digitos, static_cast<long long>(valor));
    return buffer;
}

// The error names the file and says what happened to it (a missing folder, or the
// report's temporary removed by another program before it was put in place).
[[noreturn]] void fallaArchivo(const OutputFile::Error& e)
{
    if (e.legacyNumber() == 76) throw LegacyError(76, std::string("Path not found: ") + e.what(), "RegistraSpool");
    throw LegacyError(75, std::string("Path/File access error: ") + e.what(), "RegistraSpool");
}

// Puts the report written aside in place under the name, when nothing stands at it (in
// any case of the name); its path, or nullopt when something does.
std::optional<std::filesystem::path> colocaReporte(OutputFile& reporte, const std::filesystem::path& ruta)
{
    std::filesystem::path resuelta = Paths::resolve(ruta);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(resuelta, ec))) return std::nullopt;
    try {
        if (!reporte.commitNew(resuelta)) return std::nullopt;
    } catch (const OutputFile::Error& e) {
        fallaArchivo(e);
    }
    return resuelta;
}

// Whether `nombre` is a name the registration puts a report in place under: eight
// digits and ".PRN", nothing before or after them.
bool esReporteNumerado(std::string_view nombre)
{
    return nombre.size() == 12 && nombre.ends_with(".PRN") && LegacyText::allDigits(nombre.substr(0, 8));
}

// Whether the file at `colocado` has no other numbered name in its folder (the folder
// read whole). A registration places its report under one numbered name: when the file
// has two, one was given by someone else, and which one cannot be told.
bool unicoNombreNumerado(const std::filesystem::path& colocado)
{
    struct stat archivo {};
    if (::lstat(colocado.c_str(), &archivo) != 0) return false;
    // Its name and the registration's temporary: no other name anywhere.
    if (archivo.st_nlink <= 2) return true;
    std::error_code ec;
    std::filesystem::directory_iterator it(colocado.parent_path(), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& otro = it->path();
        struct stat st {};
        if (otro.filename() != colocado.filename() && esReporteNumerado(otro.filename().string())
            && ::lstat(otro.c_str(), &st) == 0 && st.st_dev == archivo.st_dev && st.st_ino == archivo.st_ino)
            return false;
    }
    return !ec;
}

// A report of a registration killed between putting its file in place and storing its
// row is taken away, so that a numbered report stays only with its row: its numbered
// name is removed when it has no row and is the file's only numbered name in the folder.
// Any other name stays (one a person gave it, numbered or not), and so does a numbered
// name beside another one, as which of the two was placed cannot be told. Run under the
// registration's transaction: no live registration is between the two steps then.
void quitaReportesSinFila(Database& db, const std::filesystem::path& aparte)
{
    OutputFile::settleAbandoned(aparte, [&db](const std::filesystem::path& colocado) {
        const std::string nombre = colocado.filename().string();
        return esReporteNumerado(nombre) && unicoNombreNumerado(colocado)
               && db.queryInt("SELECT count(*) FROM SPOOL WHERE Archivo = ?1 COLLATE NOCASE", nombre).value_or(0) == 0;
    });
}

// Registers a report; with `reporte` (written aside), puts it in place in `rptDir` too.
std::string registra(Database& db, const Clock& reloj, std::string_view usuario, std::string_view codRep,
                     const DbValue& tipDoc, std::string_view docId, const std::filesystem::path* rptDir = nullptr,
                     OutputFile* reporte = nullptr)
{
    Transaction tx(db, Transaction::Mode::Immediate);
    if (reporte) quitaReportesSinFila(db, reporte->file());

    // The maxima are taken over the numeric values, so a hand-written or foreign name
    // (not zero-filled, or not a number) cannot send the numbering back.
    const std::int64_t secuencia
        = db.queryInt("SELECT max(CAST(Secuencia AS INTEGER)) FROM SPOOL WHERE CodRep = ?1", codRep).value_or(0);
    std::int64_t archivo = db.queryInt("SELECT max(CAST(substr(Archivo, 1, 8) AS INTEGER)) FROM SPOOL").value_or(0) + 1;
    if (secuencia >= kUltimaSecuencia)
        numeracionAgotada(codRep, "su secuencia llegó a " + ceros(kUltimaSecuencia, 6) + ", la última de seis cifras");
    const auto sinNumeros = [&] {
        numeracionAgotada(codRep, "los nombres de archivo llegaron a " + ceros(kUltimoArchivo, 8)
                                      + ".PRN, el último de ocho cifras");
    };
    if (archivo > kUltimoArchivo) sinNumeros();

    std::string nombre = ceros(archivo, 8) + ".PRN";
    std::optional<std::filesystem::path> creado;
    if (reporte) {
        while (!(creado = colocaReporte(*reporte, *rptDir / nombre))) {
            if (++archivo > kUltimoArchivo) sinNumeros();
            nombre = ceros(archivo, 8) + ".PRN";
        }
    }
    try {
        Statement insert = db.prepare("INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Fecha, Usuario, tip_doc_d, "
                                      "Doc_id_d) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insert.bindAll(codRep, ceros(secuencia + 1, 6), nombre, reloj.now().isoDateTime(), usuario);
        insert.bind(6, tipDoc);
        insert.bind(7, docId);
        insert.run();
        tx.commit();
        if (reporte) reporte->settle();
    } catch (const std::exception&) {
        // No row, no file: the file of a registration that failed is not left behind.
        if (creado) {
            std::error_code ec;
            std::filesystem::remove(*creado, ec);
        }
        throw;
    }
    return nombre;
}

} // namespace

std::string RegistraSpool(Database& db, const Clock& reloj, std::string_view usuario, std::string_view codRep,
                          const DbValue& tipDoc, std::string_view docId)
{
    return registra(db, reloj, usuario, codRep, tipDoc, docId);
}

std::string RegistraSpool(Database& db, const Clock& reloj, std::string_view usuario,
                          const std::filesystem::path& rptDir, OutputFile& reporte, std::string_view codRep,
                          const DbValue& tipDoc, std::string_view docId)
{
    return registra(db, reloj, usuario, codRep, tipDoc, docId, &rptDir, &reporte);
}

std::string DescError(Database& db, int codigo)
{
    const std::string clave = LegacyNumber::Format(static_cast<double>(codigo), "0000");
    Statement s = db.prepare("SELECT DescError FROM ERROR WHERE CodError = ?1 LIMIT 1");
    s.bindAll(clave);
    if (!s.step()) return {};
    return s.text(0);
}

std::optional<int> NumeroHojas(const std::filesystem::path& rptDir, std::string_view archivo)
{
    if (!Paths::isPlainFileName(archivo)) return std::nullopt;
    std::vector<std::string> lineas;
    try {
        lineas = LegacyText::readTextLines(Paths::resolve(rptDir / std::string(archivo)));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    static constexpr std::string_view abre = "<!nHojas!>";
    static constexpr std::string_view cierra = "<!/nHojas!>";
    for (const auto& linea : lineas) {
        const long inicio = LegacyText::InStr(linea, abre);
        if (inicio == 0) continue;
        // The number stands between the opening tag and the closing one (or the end of
        // the line when the closing tag is missing).
        const long desde = inicio + static_cast<long>(abre.size());
        const long hasta = LegacyText::InStr(linea, cierra, desde);
        const std::string numero = hasta == 0 ? LegacyText::Mid(linea, desde)
                                              : LegacyText::Mid(linea, desde, hasta - desde);
        return LegacyNumber::CInt(LegacyNumber::Val(LegacyText::Trim(numero)));
    }
    return 0;
}
