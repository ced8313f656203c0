#pragma once

#include "Database.h"
#include "CorridaImportacion.h"
#include "ScriptedMessageService.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// An import run in a process of its own (a desk beside the test's) tells the test how it
// ended through a pipe: cuentaCorrida() in the run's process, leeCorrida() in the test's.

// How a run of an import ended, told by the process it ran in.
struct Corrida {
    ResultadoImportacion::Fin fin = ResultadoImportacion::Fin::Detenida;
    long transferidos = -1;
    long rechazados = -1;
    std::vector<std::string> filas;    // the work table's document numbers after it
    std::vector<std::string> mensajes; // the texts of the boxes shown
};

// The document numbers in the work table of `db`, in the order stored.
inline std::vector<std::string> documentos(Database& db)
{
    std::vector<std::string> numeros;
    Statement s = db.prepare("SELECT NUM_DOC_R FROM x0747_tmp1 ORDER BY rowid");
    while (s.step()) numeros.push_back(s.text(0));
    return numeros;
}

// How a run ended, as a process of its own tells it: "<fin> <transferidos> <rechazados>\n",
// the work table's document numbers each followed by ",", "\n", then the text of each box
// shown, each followed by '\0'.
inline std::string cuentaCorrida(const ResultadoImportacion& r, Database& db, const ScriptedMessageService& mensajes)
{
    std::string dicho = std::to_string(static_cast<int>(r.fin)) + " " + std::to_string(r.transferidos) + " "
                        + std::to_string(r.rechazados) + "\n";
    for (const std::string& numero : documentos(db)) dicho += numero + ",";
    dicho += "\n";
    for (const auto& m : mensajes.shown()) dicho += m.text + '\0';
    return dicho;
}

// The run cuentaCorrida() told (what was not told stays as Corrida has it).
inline Corrida leeCorrida(const std::string& leido)
{
    Corrida c;
    const std::size_t fin = leido.find('\n');
    const std::size_t finFilas = leido.find('\n', fin + 1);
    if (finFilas == std::string::npos) return c;
    int numero = 0;
    std::sscanf(leido.c_str(), "%d %ld %ld", &numero, &c.transferidos, &c.rechazados);
    c.fin = static_cast<ResultadoImportacion::Fin>(numero);
    for (std::size_t at = fin + 1; at < finFilas;) {
        const std::size_t coma = leido.find(',', at);
        c.filas.push_back(leido.substr(at, coma - at));
        at = coma + 1;
    }
    for (std::size_t at = finFilas + 1; at < leido.size();) {
        const std::size_t cero = leido.find('\0', at);
        c.mensajes.push_back(leido.substr(at, cero - at));
        at = cero == std::string::npos ? leido.size() : cero + 1;
    }
    return c;
}

// All that can be read from `fd` until its writers close it; then it is closed.
inline std::string leeHastaElFin(int fd)
{
    std::string leido;
    char bufer[4096];
    for (ssize_t n; (n = ::read(fd, bufer, sizeof bufer)) > 0;) leido.append(bufer, static_cast<std::size_t>(n));
    ::close(fd);
    return leido;
}
