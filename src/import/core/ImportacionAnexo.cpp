#include "ImportacionAnexo.h"

#include "BitacoraImportacion.h"
#include "CorridaImportacion.h"
#include "EntryChecks.h"
#include "FilaTrabajo.h"
#include "HashTexto.h"
#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "LineaAnexo.h"
#include "NumeradorDocumentos.h"
#include "OfertaEjercicio.h"
#include "ParamLookups.h"
#include "Paths.h"
#include "ProgramState.h"
#include "ReferenciasImportacion.h"
#include "TablaTrabajo.h"
#include "ValidadorAnexo.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <utility>

namespace {

// The rate codes (list 941) a register computes with.
std::vector<std::string> codigosTasa(int tipoImporta)
{
    switch (tipoImporta) {
    case 1: return {"21", "22", "23"};
    case 2: return {"31"};
    case 3: return {"41"};
    default: return {};
    }
}

// A work-table key: register code, document type, document number (case folded),
// composed into `clave`.
// `plegado`: the number is already upper-cased (a field of the file, which is read
// upper-cased).
void claveTrabajo(std::string& clave, std::int64_t tipRetencion, std::int64_t tipDoc, std::string_view numDoc,
                  bool plegado = false)
{
    char numeros[48];
    char* fin = std::to_chars(numeros, numeros + 20, tipRetencion).ptr;
    *fin++ = '|';
    fin = std::to_chars(fin, numeros + 44, tipDoc).ptr;
    *fin++ = '|';
    clave.assign(numeros, fin);
    if (plegado) clave.append(numDoc);
    else clave.append(LegacyText::UCase(numDoc));
}

// The work-table keys a run knows, as one open-addressed table of their hashes over
// one block of their texts: a lookup reads one slot, and the key itself only when the
// hashes match; little memory for many keys.
class ClavesTrabajo {
public:
    std::size_t tamano() const { return cuenta_; }
    // Room for `n` keys in all.
    void reserva(std::size_t n)
    {
        if (n * 2 > ranuras_.size()) redistribuye(n * 2);
        textos_.reserve(n * 20);
    }
    bool contiene(std::string_view clave) const
    {
        if (ranuras_.empty()) return false;
        const std::size_t hash = HashTexto{}(clave);
        for (std::size_t i = hash & mascara_;; i = (i + 1) & mascara_) {
            const Ranura& r = ranuras_[i];
            if (r.posicion == 0) return false;
            if (r.corto == corto(hash) && texto(r.posicion) == clave) return true;
        }
    }
    // A key not yet held.
    void agrega(std::string_view clave)
    {
        if ((cuenta_ + 1) * 2 > ranuras_.size()) redistribuye(std::max<std::size_t>(64, ranuras_.size() * 2));
        const auto largo = static_cast<std::uint32_t>(clave.size());
        textos_.append(reinterpret_cast<const char*>(&largo), sizeof largo).append(clave);
        coloca(HashTexto{}(clave), static_cast<std::uint32_t>(textos_.size() - clave.size()));
        ++cuenta_;
    }

private:
    struct Ranura {
        std::uint32_t corto = 0;    // high half of the key's hash
        std::uint32_t posicion = 0; // where its text starts in textos_; 0: empty
    };
    static std::uint32_t corto(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    std::string_view texto(std::uint32_t posicion) const
    {
        std::uint32_t largo;
        std::memcpy(&largo, textos_.data() + posicion - sizeof largo, sizeof largo);
        return std::string_view(textos_).substr(posicion, largo);
    }
    void coloca(std::size_t hash, std::uint32_t posicion)
    {
        std::size_t i = hash & mascara_;
        while (ranuras_[i].posicion != 0) i = (i + 1) & mascara_;
        ranuras_[i] = {corto(hash), posicion};
    }
    void redistribuye(std::size_t minimo)
    {
        std::size_t tamano = 64;
        while (tamano < minimo) tamano *= 2;
        const std::vector<Ranura> anteriores = std::exchange(ranuras_, std::vector<Ranura>(tamano));
        mascara_ = tamano - 1;
        for (const Ranura& r : anteriores)
            if (r.posicion != 0) coloca(HashTexto{}(texto(r.posicion)), r.posicion);
    }

    std::vector<Ranura> ranuras_;
    std::size_t mascara_ = 0;
    std::string textos_; // each key: its length (4 bytes), then its text
    std::size_t cuenta_ = 0;
};

std::int64_t enteroDe(const DbValue& v)
{
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&v))
        return static_cast<std::int64_t>(LegacyNumber::toDouble(*s).value_or(-1));
    return -1;
}

// The pre-scan's rule, given a line piece by piece: with `separadores` > 0 the line
// holds exactly that many "|"; else, unless it is empty or blank, it ends with "|".
class RevisionLinea {
public:
    explicit RevisionLinea(std::size_t separadores) : separadores_(separadores) {}
    void trozo(std::string_view t)
    {
        if (separadores_ > 0) {
            barras_ += static_cast<std::size_t>(std::count(t.begin(), t.end(), '|'));
        } else if (const std::size_t ultimo = t.find_last_not_of(' '); ultimo != std::string_view::npos) {
            conTexto_ = true;
            ultimo_ = t[ultimo];
        }
    }
    // Whether the line given since the last call passes; the next line starts.
    bool termina()
    {
        const bool pasa = separadores_ > 0 ? barras_ == separadores_ : !conTexto_ || ultimo_ == '|';
        barras_ = 0;
        conTexto_ = false;
        return pasa;
    }

private:
    std::size_t separadores_;
    std::size_t barras_ = 0;
    bool conTexto_ = false;
    char ultimo_ = 0;
};

// Whether bytes given piece by piece are UTF-8 (a sequence may be cut between pieces).
class ValidacionUtf8 {
public:
    void trozo(std::string_view t)
    {
        if (!valido_) return;
        if (!abierta_.empty()) {
            // The sequence left open by the last piece, completed with this one's first bytes.
            const std::size_t falta = largo(abierta_[0]) - abierta_.size();
            const std::size_t toma = std::min(falta, t.size());
            abierta_.append(t.substr(0, toma));
            t.remove_prefix(toma);
            if (toma < falta) return;
            valido_ = LegacyText::isValidUtf8(abierta_);
            abierta_.clear();
            if (!valido_) return;
        }
        const std::size_t abierta = abiertaAlFinal(t);
        valido_ = LegacyText::isValidUtf8(t.substr(0, t.size() - abierta));
        abierta_.assign(t.substr(t.size() - abierta));
    }
    // At the end of the bytes: a sequence still open is not UTF-8.
    bool valido() const { return valido_ && abierta_.empty(); }

private:
    static std::size_t largo(char inicial)
    {
        const auto c = static_cast<unsigned char>(inicial);
        return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    }
    // How many bytes at the end of `t` open a sequence that the bytes after them may complete.
    static std::size_t abiertaAlFinal(std::string_view t)
    {
        for (std::size_t k = 1; k <= std::min<std::size_t>(3, t.size()); ++k) {
            const char c = t[t.size() - k];
            if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue; // a continuation: look further back
            return largo(c) > k ? k : 0;
        }
        return 0;
    }

    bool valido_ = true;
    std::string abierta_;
};

// An annex file read through one buffer, never whole: once to check it and learn its
// encoding and its longest line, once to load it. Its lines are those
// LegacyText::splitLines finds in LegacyText::decodeFileText of its bytes. The lines
// inside a buffer are handed over where they lie; only a line that runs past the end of
// the buffer is gathered, in one string made once as long as the longest line, so the
// reader's memory is the buffer and that one line whatever the file holds.
class LectorAnexo {
public:
    explicit LectorAnexo(const std::filesystem::path& ruta) : in_(ruta, std::ios::binary), bufer_(kBufer, '\0')
    {
        if (!in_) {
            if (!std::filesystem::exists(ruta)) throw LegacyError(53, "File not found");
            throw LegacyError(75, "Path/File access error");
        }
    }

    // First pass: whether every line passes the pre-scan's rule (given the line's bytes,
    // without the byte order mark: the separators and blanks read the same in every
    // encoding), stopping at the first that does not; and the file's length, encoding
    // and longest line. `leidos(bytes)` is called after every buffer read.
    template <typename Leidos>
    bool revisa(std::size_t separadores, Leidos leidos)
    {
        RevisionLinea revision(separadores);
        ValidacionUtf8 utf8;
        bool pasan = true;
        std::size_t largo = 0;
        recorre(
            [&](std::string_view trozo, bool fin) {
                revision.trozo(trozo);
                largo += trozo.size();
                if (!fin) return true;
                ++lineas_;
                largoMaximo_ = std::max(largoMaximo_, largo);
                largo = 0;
                pasan = revision.termina();
                return pasan;
            },
            [&](std::string_view bloque) {
                utf8.trozo(bloque);
                leidos(bytes_);
            });
        utf8_ = utf8.valido();
        return pasan;
    }
    std::int64_t bytes() const { return bytes_; }
    std::size_t lineas() const { return lineas_; }

    // Second pass: every line decoded, in order, until `porLinea` answers false.
    template <typename PorLinea>
    void carga(PorLinea porLinea)
    {
        std::string decodificada;
        const auto entrega = [&](std::string_view linea) {
            if (utf8_) return porLinea(linea);
            decodificada = marca_ ? LegacyText::toUtf8(LegacyText::toUtf32(linea)) : LegacyText::decodeWindows1252(linea);
            return porLinea(std::string_view(decodificada));
        };
        recorre(
            [&](std::string_view trozo, bool fin) {
                if (fin && linea_.empty()) return entrega(trozo);
                if (linea_.capacity() < largoMaximo_) linea_.reserve(largoMaximo_);
                linea_.append(trozo);
                if (!fin) return true;
                const bool sigue = entrega(linea_);
                linea_.clear();
                return sigue;
            },
            [](std::string_view) {});
    }

private:
    static constexpr std::size_t kBufer = 1 << 20;

    // Reads the file from its start through the buffer. For every line, `trozo(t, fin)`
    // is called with its pieces in order (one piece when the line lies in one buffer),
    // `fin` true with its last piece, until it answers false; `bloque(b)` with every
    // buffer's bytes as read. A line ends at CR LF, LF or CR; the last line of the file
    // needs no end.
    template <typename Trozo, typename Bloque>
    void recorre(Trozo trozo, Bloque bloque)
    {
        in_.clear();
        in_.seekg(0);
        bytes_ = 0;
        bool primero = true;
        bool trasCr = false;   // the last buffer ended with a CR: an LF opening this one is its pair
        bool enLinea = false;  // a line's first pieces were given, not yet its end
        for (;;) {
            in_.read(bufer_.data(), static_cast<std::streamsize>(bufer_.size()));
            const std::streamsize n = in_.gcount();
            if (n <= 0) break;
            bytes_ += n;
            std::string_view resto(bufer_.data(), static_cast<std::size_t>(n));
            bloque(resto);
            if (primero) {
                primero = false;
                marca_ = resto.starts_with("\xEF\xBB\xBF");
                if (marca_) resto.remove_prefix(3);
            }
            if (trasCr && resto.starts_with('\n')) resto.remove_prefix(1);
            trasCr = false;
            while (!resto.empty()) {
                const std::size_t lf = resto.find('\n');
                std::string_view tramo = resto.substr(0, lf);
                resto.remove_prefix(lf == std::string_view::npos ? resto.size() : lf + 1);
                // The CRs before the LF end lines of their own, but a CR right before it.
                for (std::size_t cr = tramo.find('\r'); cr != std::string_view::npos; cr = tramo.find('\r')) {
                    const bool ultimo = cr + 1 == tramo.size();
                    if (ultimo && lf != std::string_view::npos) {
                        tramo.remove_suffix(1);
                        break;
                    }
                    enLinea = false;
                    if (!trozo(tramo.substr(0, cr), true)) return;
                    tramo.remove_prefix(cr + 1);
                    trasCr = ultimo;
                }
                if (lf != std::string_view::npos) {
                    enLinea = false;
                    if (!trozo(tramo, true)) return;
                } else if (!tramo.empty()) {
                    enLinea = true;
                    if (!trozo(tramo, false)) return;
                }
            }
        }
        if (in_.bad()) throw LegacyError(57, "Device I/O error");
        if (enLinea) trozo(std::string_view(), true);
    }

    std::ifstream in_;
    std::string bufer_;
    std::string linea_;          // a line that runs past the buffer's end, gathered
    std::int64_t bytes_ = 0;
    std::size_t lineas_ = 0;
    std::size_t largoMaximo_ = 0; // bytes of the longest line
    bool marca_ = false;          // starts with a UTF-8 byte order mark
    bool utf8_ = true;            // every line is UTF-8
};

// A line at least this long (bytes) goes through the stages alone (see LecturaEnEtapas).
constexpr std::size_t kLineaLarga = 1 << 20;
// A step's text longer than this does not keep its memory when its batch is reused.
constexpr std::size_t kTextoRetenible = 1 << 16;

void sueltaSiLargo(std::string& texto)
{
    if (texto.capacity() > kTextoRetenible) std::string().swap(texto);
}

// Steps handed over together, in the file's order; the first `cuenta` are in use. A
// run reuses batches (and the memory of their steps) again and again, but the memory
// of a long text goes back as soon as the batch is done with.
template <typename Paso>
struct Lote {
    std::vector<Paso> pasos;
    std::size_t cuenta = 0;
    std::size_t bytes = 0; // of its lines (the first stage's batches)
    bool largas = false;   // some step in use may hold a long text
    bool turno = false;    // it carries the turn of a long line (LecturaEnEtapas)

    Paso& siguiente()
    {
        if (cuenta == pasos.size()) pasos.emplace_back();
        return pasos[cuenta++];
    }
    std::span<Paso> enUso() { return std::span(pasos).first(cuenta); }
    // Done with: the long texts of its steps give their memory back.
    void sueltaLargas()
    {
        if (!largas) return;
        for (Paso& paso : enUso()) sueltaLargos(paso);
        largas = false;
    }
};

constexpr std::size_t kLineasPorLote = 256;
// A batch is handed over once its lines hold this many bytes, whatever their number.
constexpr std::size_t kBytesPorLote = 1 << 20;
// While it waits for a batch, the run's thread tells its progress this often.
constexpr std::chrono::milliseconds kEsperaAvance{100};

// Batches passed from one thread to the next in order, at most kLotesEnEspera waiting;
// the batches the taker is done with go back to the giver for reuse.
template <typename Paso>
class CanalLotes {
public:
    // Giver: an empty batch to fill (one given back when there is one).
    Lote<Paso> vacio()
    {
        Lote<Paso> lote;
        {
            std::lock_guard bloqueo(mutex_);
            if (!libres_.empty()) {
                lote = std::move(libres_.back());
                libres_.pop_back();
            }
        }
        lote.cuenta = 0;
        lote.bytes = 0;
        lote.turno = false;
        lote.pasos.reserve(kLineasPorLote);
        return lote;
    }
    // Giver: queues a batch, waiting while the taker is behind; false once the taker has
    // stopped (the giver should end).
    bool pon(Lote<Paso>&& lote)
    {
        std::unique_lock bloqueo(mutex_);
        hayLugar_.wait(bloqueo, [&] { return detenido_ || lotes_.size() < kLotesEnEspera; });
        if (detenido_) return false;
        lotes_.push_back(std::move(lote));
        hayLote_.notify_one();
        return true;
    }
    // Giver: no batch follows; `error`: the failure that ended the giving, if any.
    void cierra(std::exception_ptr error)
    {
        std::lock_guard bloqueo(mutex_);
        cerrado_ = true;
        error_ = error;
        hayLote_.notify_one();
    }
    // Taker: the next batch into `lote` (the one it held goes back); false at the end.
    // The giver's failure rises here once the batches given before it are taken. While
    // it waits, `mientras` (when given) is called every kEsperaAvance.
    bool toma(Lote<Paso>& lote, const std::function<void()>& mientras = {})
    {
        lote.sueltaLargas();
        std::unique_lock bloqueo(mutex_);
        if (!lote.pasos.empty()) libres_.push_back(std::move(lote));
        const auto hay = [&] { return cerrado_ || !lotes_.empty(); };
        if (mientras) {
            while (!hayLote_.wait_for(bloqueo, kEsperaAvance, hay)) {
                bloqueo.unlock();
                mientras();
                bloqueo.lock();
            }
        } else {
            hayLote_.wait(bloqueo, hay);
        }
        if (lotes_.empty()) {
            if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
            return false;
        }
        lote = std::move(lotes_.front());
        lotes_.pop_front();
        hayLugar_.notify_one();
        return true;
    }
    // Taker: takes nothing more; the giver's pon answers false from now on.
    void detiene()
    {
        {
            std::lock_guard bloqueo(mutex_);
            detenido_ = true;
        }
        hayLugar_.notify_one();
    }

private:
    static constexpr std::size_t kLotesEnEspera = 16;

    std::mutex mutex_;
    std::condition_variable hayLote_;
    std::condition_variable hayLugar_;
    std::deque<Lote<Paso>> lotes_;
    std::vector<Lote<Paso>> libres_;
    bool cerrado_ = false;
    bool detenido_ = false;
    std::exception_ptr error_;
};

// A line as the first stage leaves it: read and checked (a number to generate taken
// from a stand-in, see LecturaEnEtapas).
struct LineaLeida {
    std::string linea;
    std::int64_t caracteres = 0;
    LineaAnexo examen;
    std::string campoError;
};

void sueltaLargos(LineaLeida& leida)
{
    sueltaSiLargo(leida.linea);
    for (std::string& campo : leida.examen.campos) sueltaSiLargo(campo);
    sueltaSiLargo(leida.examen.codigo);
    sueltaSiLargo(leida.campoError);
}

// A line as the run's thread receives it: the row to save, or the refusal with the
// line's text for the log.
struct PasoLinea {
    bool guarda = false; // `fila` is the row to save
    FilaTrabajo fila;
    std::int64_t caracteres = 0; // of the line, for the progress
    std::string linea;           // refused lines only
    std::string codigo;
    std::string campoError;
};

void sueltaLargos(PasoLinea& paso)
{
    for (DbValue& valor : paso.fila.valores)
        if (auto* texto = std::get_if<std::string>(&valor)) sueltaSiLargo(*texto);
    sueltaSiLargo(paso.fila.numDocR);
    sueltaSiLargo(paso.linea);
    sueltaSiLargo(paso.codigo);
    sueltaSiLargo(paso.campoError);
}

// Makes one checked line into `paso`: when it is accepted and its person is new to the
// register, its row (and counts the person and its generated number as taken); else
// its refusal (the line's text moves into it).
void preparaPaso(PasoLinea& paso, LineaLeida& leida, const RegistroAnexo& registro,
                 const ReferenciasImportacion& referencias, const TasasImportacion& tasas, const std::string& periodo,
                 ClavesTrabajo& personas, NumeradorDocumentos& numerador, std::string& clave)
{
    const LineaAnexo& examen = leida.examen;
    std::string_view codigo = examen.codigo;
    if (examen.aceptada) {
        FilaTrabajo& fila = paso.fila;
        codigo = armaFilaTrabajo(fila, registro, examen.campos, referencias, tasas, periodo);
        if (codigo.empty()) {
            claveTrabajo(clave, fila.tipRetencion, fila.tipDocR, fila.numDocR, true);
            if (personas.contiene(clave)) {
                codigo = "0228";
            } else {
                personas.agrega(clave);
                numerador.registra(fila.tipRetencion, fila.numDocR);
                paso.guarda = true;
                paso.caracteres = leida.caracteres;
                return;
            }
        }
    }
    paso.guarda = false;
    paso.linea.swap(leida.linea);
    paso.codigo.assign(codigo);
    paso.campoError.assign(leida.campoError);
}

// A run's reading side, as two threads in a row while the run's thread saves: the
// first reads the lines and checks them; the second, in the file's order, gives each
// line that has no document its generated number (checking it anew with the numbers
// the lines before it took: the first thread cannot know them), makes the rows, and
// keeps the persons and numbers taken. Each thread has its own check and its own copy
// of the lists (their answers are kept as they are asked); nothing of the database is
// used. However the caller ends, both threads are stopped and waited for on
// destruction; a failure of either comes out of toma(), after the lines before it.
//
// What the stages hold is bounded by the bytes of the lines, not by their number alone:
// a batch is handed over at kLineasPorLote lines or kBytesPorLote bytes, and a line of
// kLineaLarga bytes or more goes alone: the first thread takes it only once the long
// line before it, if any, has been dealt with by the run's thread, so the stages never
// hold two long lines.
class LecturaEnEtapas {
public:
    // `lee(porLinea)` reads the lines in order, calling porLinea(linea) until it
    // answers false; `examina(linea, leida)` checks a line in the first thread;
    // `prepara(leida, paso)` does the second thread's work for one line.
    template <typename Lee, typename Examina, typename Prepara>
    LecturaEnEtapas(Lee lee, Examina examina, Prepara prepara)
        : lectura_([this, lee = std::move(lee), examina = std::move(examina)]() mutable {
              etapa(leidas_, [&] {
                  Lote<LineaLeida> lote = leidas_.vacio();
                  lee([&](std::string_view linea) {
                      const bool larga = linea.size() >= kLineaLarga;
                      if (larga) {
                          // The lines before it go ahead; then it waits for its turn.
                          if (lote.cuenta > 0 && !leidas_.pon(std::exchange(lote, leidas_.vacio()))) return false;
                          if (!esperaTurno()) return false;
                          lote.turno = true;
                      }
                      examina(linea, lote.siguiente());
                      lote.bytes += linea.size();
                      lote.largas = lote.largas || linea.size() > kTextoRetenible;
                      if (!larga && lote.cuenta < kLineasPorLote && lote.bytes < kBytesPorLote) return true;
                      return leidas_.pon(std::exchange(lote, leidas_.vacio()));
                  });
                  if (lote.cuenta > 0) leidas_.pon(std::move(lote));
              });
          }),
          preparacion_([this, prepara = std::move(prepara)]() mutable {
              etapa(pasos_, [&] {
                  Lote<LineaLeida> leidas;
                  while (leidas_.toma(leidas)) {
                      Lote<PasoLinea> lote = pasos_.vacio();
                      for (LineaLeida& leida : leidas.enUso()) prepara(leida, lote.siguiente());
                      lote.largas = leidas.largas;
                      lote.turno = std::exchange(leidas.turno, false);
                      if (!pasos_.pon(std::move(lote))) break;
                  }
              });
              leidas_.detiene();
          })
    {
    }
    LecturaEnEtapas(const LecturaEnEtapas&) = delete;
    LecturaEnEtapas& operator=(const LecturaEnEtapas&) = delete;
    ~LecturaEnEtapas()
    {
        pasos_.detiene();
        preparacion_.join();
        leidas_.detiene();
        {
            std::lock_guard bloqueo(turnoMutex_);
            detenida_ = true;
        }
        turnoLibre_.notify_all();
        lectura_.join();
    }

    // The next batch of lines, in the file's order, into `lote` (the one it held, dealt
    // with, goes back); false at the end of the file. While it waits, `mientras` is
    // called every kEsperaAvance.
    bool toma(Lote<PasoLinea>& lote, const std::function<void()>& mientras)
    {
        if (lote.turno) {
            // The long line's memory goes back before the next long line may come.
            lote.sueltaLargas();
            lote.turno = false;
            {
                std::lock_guard bloqueo(turnoMutex_);
                largaEnCurso_ = false;
            }
            turnoLibre_.notify_all();
        }
        return pasos_.toma(lote, mientras);
    }

private:
    // Runs a stage's work and, however it ends, closes what it gives.
    template <typename Paso, typename F>
    static void etapa(CanalLotes<Paso>& salida, F trabajo)
    {
        std::exception_ptr error;
        try {
            trabajo();
        } catch (...) {
            error = std::current_exception();
        }
        salida.cierra(error);
    }

    // The first thread: the turn of a long line, once no other is in the stages; false
    // when the stages are being stopped.
    bool esperaTurno()
    {
        std::unique_lock bloqueo(turnoMutex_);
        turnoLibre_.wait(bloqueo, [&] { return detenida_ || !largaEnCurso_; });
        if (detenida_) return false;
        largaEnCurso_ = true;
        return true;
    }

    CanalLotes<LineaLeida> leidas_;
    CanalLotes<PasoLinea> pasos_;
    std::mutex turnoMutex_;
    std::condition_variable turnoLibre_;
    bool largaEnCurso_ = false;
    bool detenida_ = false;
    std::thread lectura_;     // last: started once the channels and the turn exist
    std::thread preparacion_;
};

} // namespace

namespace {

// The pre-scan's rule for one line.
bool pasaRevision(std::string_view linea, std::size_t separadores)
{
    RevisionLinea revision(separadores);
    revision.trozo(linea);
    return revision.termina();
}

} // namespace

bool revisionPrevia(const std::vector<std::string>& lineas, std::size_t separadores)
{
    return std::all_of(lineas.begin(), lineas.end(),
                       [&](const std::string& linea) { return pasaRevision(linea, separadores); });
}

std::string SinFilasNuevas(std::string_view periodo, Registro registro)
{
    return "Para el ejercicio " + std::string(periodo) + " no se declara el registro \"" + TituloRegistro(registro)
           + "\": no se importará el archivo.";
}

ImportacionAnexo::ImportacionAnexo(ProgramState& state, MessageService& mensajes, const RegistroAnexo& registro)
    : state_(state), mensajes_(mensajes), registro_(registro)
{
}

std::string ImportacionAnexo::nombreArchivo() const
{
    return state_.gFormulario + state_.gPeriodo + state_.gRuc + registro_.extension;
}

std::filesystem::path ImportacionAnexo::rutaArchivo(const std::filesystem::path& carpeta) const
{
    return Paths::resolve(Paths::joinPlain(carpeta, nombreArchivo()));
}

ResultadoImportacion ImportacionAnexo::ejecuta(const std::filesystem::path& carpeta, const Avance& avance)
{
    ResultadoImportacion r;
    // A register the declaration's exercise closes takes no new rows, whatever road led here.
    const auto registro = static_cast<Registro>(registro_.tipoImporta);
    if (!OfertaEjercicio::AdmiteFilasNuevas(state_.gPeriodo, registro)) {
        mensajes_.show(SinFilasNuevas(state_.gPeriodo, registro), "Importar", MsgIcon::Critical);
        return r;
    }
    Database& db = state_.db();
    // The loader outlives the run's transaction (it restores the engine's settings), and
    // so do the logs (written once it has ended, also after a failure).
    std::optional<CargaTablaTrabajo> carga;
    std::optional<ReferenciasImportacion> referencias;
    std::optional<BitacoraImportacion> bitacora;
    CorridaImportacion corrida(mensajes_, avance, r);
    try {
        const auto faltantes = CargaTasas(db, state_);
        std::vector<TasaFaltante> usadas;
        for (const auto& f : faltantes)
            if (std::ranges::count(codigosTasa(registro_.tipoImporta), f.codigo)) usadas.push_back(f);
        if (!usadas.empty()) {
            mensajes_.show(MensajeTasasFaltantes(usadas), "Importar", MsgIcon::Critical);
            return r;
        }
        r.archivo = Paths::joinPlain(carpeta, nombreArchivo());
        const std::filesystem::path ruta = Paths::resolve(r.archivo);
        r.logErrores = BitacoraImportacion::rutaErrores(state_.gRptDir, state_.gRuc);
        LectorAnexo archivo(ruta);
        const std::size_t separadores = registro_.cuentaSeparadores ? registro_.numeroCampos() : 0;
        // The pre-scan counts nothing; the caller is told it goes on (its window repaints).
        ProgresoImportacion revisando;
        revisando.revision = true;
        if (!archivo.revisa(separadores, [&](std::int64_t) {
                if (avance) avance(revisando);
            })) {
            mensajes_.show(registro_.textoPrevio, registro_.tituloPrevio, MsgIcon::Critical);
            r.fin = ResultadoImportacion::Fin::PrevioFallido;
            return r;
        }

        referencias.emplace(ReferenciasImportacion::carga(db));
        const TasasImportacion tasas = TasasImportacion::de(state_);
        bitacora.emplace(BitacoraImportacion::rutaPlano(state_.gRptDir, state_.gRuc), r.logErrores, *referencias);

        carga.emplace(db, std::vector<std::string>(nombresColumnasTrabajo().begin(), nombresColumnasTrabajo().end()));
        if (!corrida.empieza(db, archivo.bytes(), *bitacora)) return r;
        // What the work table already holds: the persons of this register and the
        // greatest generated number of its non-domiciled half.
        NumeradorDocumentos numerador;
        numerador.fija(registro_.codigoNoDomiciliado,
                       static_cast<std::int64_t>(LegacyNumber::Val(GeneraNumDoc(db, registro_.codigoNoDomiciliado))) - 1);
        ClavesTrabajo personas;
        std::string clave;
        {
            Statement s = db.prepare("SELECT TIP_RETENCION, TIP_DOC_R, NUM_DOC_R FROM x0747_tmp1 "
                                     "WHERE TIP_RETENCION IN (?1, ?2)");
            s.bindAll(registro_.codigoDomiciliado, registro_.codigoNoDomiciliado);
            while (s.step()) {
                claveTrabajo(clave, enteroDe(s.value(0)), enteroDe(s.value(1)), s.text(2));
                if (!personas.contiene(clave)) personas.agrega(clave);
            }
        }
        personas.reserva(personas.tamano() + archivo.lineas());
        // The run's thread saves the rows, logs the refused lines and reports progress
        // while two threads read, check and prepare the lines; the connection, the logs
        // and the counts belong to this thread alone.
        const std::size_t campoTipoDoc = registro_.posicion(CampoAnexo::TipoDocumento);
        NumeradorDocumentos provisional = numerador; // the first stage's stand-in
        ValidadorAnexo validadorLectura(registro_, *referencias, provisional, state_.gRuc, state_.gPeriodo);
        const ReferenciasImportacion referenciasFilas = *referencias;
        ValidadorAnexo validador(registro_, referenciasFilas, numerador, state_.gRuc, state_.gPeriodo);
        LecturaEnEtapas lectura(
            [&](auto porLinea) { archivo.carga(porLinea); },
            [&](std::string_view linea, LineaLeida& leida) {
                leida.linea.assign(linea);
                leida.caracteres = LegacyText::Len(linea);
                leida.examen.examina(linea, validadorLectura);
                leida.campoError.assign(validadorLectura.campoError());
            },
            [&](LineaLeida& leida, PasoLinea& paso) {
                // A line without document (type "0") that got past its type takes the
                // number the lines before it leave: it is checked again here, in order.
                if (campoTipoDoc < leida.examen.campos.size() && leida.examen.campos[campoTipoDoc] == "0") {
                    leida.examen.examina(leida.linea, validador);
                    leida.campoError.assign(validador.campoError());
                }
                preparaPaso(paso, leida, registro_, referenciasFilas, tasas, state_.gPeriodo, personas, numerador,
                            clave);
            });

        // The loader saves rows in groups: a line counts as saved (and the progress
        // moves) once its row is, and the rows given are saved before a refused line is
        // logged and before their batch goes back to the reading side.
        std::deque<std::int64_t> porContar; // characters of the rows given and not yet counted
        std::size_t contadas = 0;
        const auto cuenta = [&] {
            for (; contadas < carga->guardadas(); ++contadas) {
                corrida.guardada(porContar.front());
                porContar.pop_front();
                corrida.avanza();
            }
        };
        const auto guarda = [&](auto&& accion) {
            try {
                accion();
            } catch (const DbError&) {
                cuenta();
                throw;
            }
            cuenta();
        };
        long numeroLinea = 0;
        bool detenida = false;
        Lote<PasoLinea> lote;
        while (!detenida && lectura.toma(lote, [&] { corrida.avanza(); })) {
            for (const PasoLinea& paso : lote.enUso()) {
                ++numeroLinea;
                if (paso.guarda) {
                    porContar.push_back(paso.caracteres);
                    guarda([&] { carga->agrega(paso.fila.valores.data()); });
                    continue;
                }
                guarda([&] { carga->vacia(); });
                if (!corrida.rechazada(paso.linea, paso.codigo, paso.campoError, numeroLinea)) {
                    detenida = true;
                    break;
                }
                corrida.avanza();
            }
            if (!detenida) guarda([&] { carga->vacia(); });
        }
        if (!detenida) corrida.termina();
    } catch (const std::exception& e) {
        corrida.falla(e);
    }
    return r;
}
