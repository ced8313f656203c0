// 0747CNSINF's command line as the program takes it: the input is its arguments (split at
// each zero byte, as a shell may have split the line), joined and run against an
// integrator folder whose database holds a consistent and an inconsistent declaration.
// The run answers with its exit status and, in TMP/ alone, the report and the marker of
// one declaration.

#include "CarpetaFuzz.h"
#include "Clock.h"
#include "Database.h"
#include "IntegradorFuzz.h"
#include "IniFile.h"
#include "ParametrosEnvio.h"
#include "ProgramaCNSINF.h"
#include "ScriptedMessageService.h"
#include "TablaDetalle.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::set<std::string> nombres(const fs::path& carpeta)
{
    std::set<std::string> todos;
    for (const auto& e : fs::directory_iterator(carpeta)) todos.insert(e.path().filename().string());
    return todos;
}

// The integrator folder, made once: sys/ (RPT/, TMP/, zel.db), win/QV000.INI naming it,
// and run/ for the single-copy lock.
struct Integrador {
    CarpetaFuzz carpeta{"cnsinf"};
    fs::path raiz = carpeta.path();
    fs::path sys;
    fs::path tmp;
    std::set<std::string> enRaiz;
    std::set<std::string> enSys;

    Integrador()
    {
        sys = raiz / "sys";
        tmp = sys / "TMP";
        fs::create_directories(tmp);
        fs::create_directories(sys / "RPT");
        fs::create_directories(raiz / "win");
        fs::create_directories(raiz / "run");
        setenv("XDG_RUNTIME_DIR", (raiz / "run").c_str(), 1);
        std::ofstream(ini().path(), std::ios::binary)
            << "[Options]\r\nSysPath=" << sys.string() << "/\r\nDBPath=" << sys.string()
            << "/\r\nDBName=zel.db\r\nSysUser=JPEREZ\r\n";

        Database db = creaBaseIntegrador(sys / "zel.db");
        db.exec(TablaDetalle::F747ZORBATE2().sqlCreaTabla());
        // 20501234011, 2011: consistent; 20100000001, 2012: box 356 does not match its row.
        for (const auto& [doc, periodo, casilla356] :
             {std::tuple{"20501234011", "2011", "1000"}, std::tuple{"20100000001", "2012", "999"}}) {
            for (const auto& [casilla, valor] :
                 {std::pair{"005", "0"}, {"356", casilla356}, {"359", "300"}, {"360", "50"}, {"592", "0"},
                  {"593", "1"}, {"594", "0"}, {"595", "0"}, {"662", "1"}, {"871", "0"}})
                db.execute("INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor, idcasilla, "
                           "cNumero) VALUES (6, ?1, ?2, '0747', ?3, ?4, '01', '000000')",
                           doc, periodo, casilla, valor);
            db.execute("INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                       "tip_persona, tip_doc_r, num_doc_r, tip_renta, mto_pagado, mto_retencion, mto_retencion_RR, "
                       "cnumero) VALUES (6, ?1, ?2, '0747', 6, '1', 6, '10000001', 0, '1000.00', '300.00', '50.00', "
                       "'000000')",
                       doc, periodo);
        }
        enRaiz = nombres(raiz);
        enSys = nombres(sys);
    }

    IniFile ini() const { return IniFile(raiz / "win" / "QV000.INI"); }
};

const Integrador& integrador()
{
    static const Integrador i;
    return i;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Integrador& carpeta = integrador();
    // The arguments as the program receives them: argv[0], then the input's pieces.
    std::vector<std::string> piezas{"0747CNSINF"};
    std::string pieza;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            piezas.push_back(pieza);
            pieza.clear();
        } else {
            pieza += static_cast<char>(data[i]);
        }
    }
    if (size > 0) piezas.push_back(pieza);
    std::vector<const char*> argv;
    for (const auto& p : piezas) argv.push_back(p.c_str());
    const std::string linea = ParametrosEnvio::LineaComando(static_cast<int>(argv.size()), argv.data());

    ScriptedMessageService mensajes;
    const FixedClock reloj(LocalDateTime{2026, 12, 15, 10, 30, 0});
    const int estado = ProgramaCNSINF(carpeta.ini(), mensajes, reloj).Main(linea);

    // Nothing written outside TMP/; in it, nothing on a failure or a consistent run, the
    // report and its marker of one name on an inconsistent one.
    if (nombres(carpeta.raiz) != carpeta.enRaiz || nombres(carpeta.sys) != carpeta.enSys) std::abort();
    const std::set<std::string> enTmp = nombres(carpeta.tmp);
    switch (estado) {
    case ProgramaCNSINF::kConsistente:
    case ProgramaCNSINF::kFallo:
        if (!enTmp.empty()) std::abort();
        break;
    case ProgramaCNSINF::kInconsistente: {
        if (enTmp.size() != 2) std::abort();
        const std::string reporte = *enTmp.begin();
        const std::string marca = *enTmp.rbegin();
        if (!reporte.ends_with(".ERR") || !marca.ends_with(".TXT")
            || reporte.substr(0, reporte.size() - 4) != marca.substr(0, marca.size() - 4))
            std::abort();
        if (bytesDe(carpeta.tmp / marca) != "0747 ERROR\r\n") std::abort();
        break;
    }
    default:
        std::abort();
    }
    for (const auto& nombre : enTmp) fs::remove(carpeta.tmp / nombre);
    return 0;
}
