/*
 * Builds annex files for the tests and runs their import in a child process as one of the folder's
 * users. annexOf writes the annex text and records, alongside it, the exact plain and error log
 * bytes its refused lines must leave. shareDatabase opens the sample database to every user and
 * must come before any importAs, so that each child can write it and its journal. importAs forks a
 * child that runs importHere and reads its account through a pipe within a deadline; notComplete
 * compares that parsed account with the annex.
 */
#include "ImportAsUser.h"

#include "ImportFixture.h"
#include "ImportacionAnexo.h"
#include "ImportacionFixture.h"
#include "RegistroAnexo.h"
#include "ScriptedMessageService.h"
#include "TablaTrabajo.h"
#include "WithoutLinks.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

Annex annexOf(const fs::path& root, const std::string& mark, long good, long refused, std::size_t padding)
{
    // The count of refused lines becomes a vector of equal paddings, so both overloads build
    // through the one below.
    return annexOf(root, mark, good, std::vector<std::size_t>(static_cast<std::size_t>(refused), padding));
}

Annex annexOf(const fs::path& root, const std::string& mark, long good, const std::vector<std::size_t>& paddings)
{
    Annex a;
    a.folder = root / ("annex-" + mark);
    a.good = good;
    a.refused = static_cast<long>(paddings.size());
    const long refused = a.refused;
    std::string text;
    long lines = 0;
    for (long k = 0; k < std::max(good, refused); ++k) {
        if (k < good) {
            char document[24];
            // Documents count up from 41000000, padded to 8 digits, so k = 1 gives "41000001".
            std::snprintf(document, sizeof document, "%08ld", 41000000L + k);
            a.documents.push_back(document);
            text += "1|1|1|" + std::string(document) + "|1|PEREZ||JUAN||1|10|\r\n";
            ++lines;
        }
        if (k < refused) {
            const std::string line
                = "\xD1" + mark + std::to_string(k + 1) + std::string(paddings[static_cast<std::size_t>(k)], 'p') + "|";
            text += line + "\r\n";
            a.plainLines.push_back(line + "\r\n");
            a.plain += a.plainLines.back();
            char number[24];
            std::snprintf(number, sizeof number, "%10ld", ++lines);
            a.errorLines.push_back(number + std::string(14, ' ') + "El tipo de persona no es v\xE1lido\r\n");
            a.errors += a.errorLines.back();
        }
    }
    fs::create_directories(a.folder);
    std::ofstream(a.folder / ("07472008" + std::string(kRucDeclarante) + registroAnexo(1)->extension), std::ios::binary)
        << text;
    // Mode 0755 lets the other users' child processes enter the folder and read the annex.
    if (::chmod(a.folder.c_str(), 0755) != 0) throw std::runtime_error("chmod " + a.folder.string());
    return a;
}

void shareDatabase(const SampleDatabase& sample)
{
    {
        Database db = sample.open();
        instalaFilasModulo(db);
    }
    if (::chmod(sample.folder().c_str(), 0777) != 0 || ::chmod(sample.path().c_str(), 0666) != 0)
        throw std::runtime_error("cannot share " + sample.path().string());
}

int importHere(
    const FolderUser& user, const SampleDatabase& sample, const fs::path& sysPath, const Annex& annex, int toldTo)
{
    if (!becomeUser(user)) return 2;
    ProgramState desk = estadoDelDeclarante(sample, sysPath);
    CreaTablas(desk.db());
    ScriptedMessageService boxes;
    boxes.expect(std::nullopt);
    ImportacionAnexo run(desk, boxes, *registroAnexo(1));
    const std::string told = cuentaCorrida(run.ejecuta(annex.folder), desk.db(), boxes);
    return ::write(toldTo, told.data(), told.size()) == static_cast<ssize_t>(told.size()) ? 0 : 3;
}

ImportRun importAs(const FolderUser& user, const SampleDatabase& sample, const fs::path& sysPath, const Annex& annex,
    std::chrono::seconds limit, bool linkless)
{
    ImportRun r;
    int pipe[2];
    if (::pipe(pipe) != 0) {
        r.failure = "no pipe";
        return r;
    }
    const pid_t child = ::fork();
    // The child closes its read end and leaves through _exit, which skips the parent's atexit
    // handlers. It exits with status 4 when `linkless` is set and withoutLinks() returns a
    // nonempty string.
    if (child == 0) {
        ::close(pipe[0]);
        if (linkless && !withoutLinks().empty()) ::_exit(4);
        ::_exit(importHere(user, sample, sysPath, annex, pipe[1]));
    }
    ::close(pipe[1]);
    // What the run tells, until it ends (its end of the pipe closes) or the limit passes.
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string told;
    bool ended = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{pipe[0], POLLIN, 0};
        // The remaining time is recomputed on every pass, so the whole wait stays within `limit`;
        // poll returning 0 is the timeout.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) break;
        char buffer[4096];
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        // A read of 0 comes only once every write end is closed, which needs the parent's own copy
        // closed above; the run is then taken as ended.
        if (n <= 0) {
            ended = true;
            break;
        }
        told.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    // Only a run still open at the deadline is killed, but waitpid reaps the child in both cases.
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended) {
        r.failure = "the run had not ended after " + std::to_string(limit.count()) + " s, and was killed";
        return r;
    }
    // An account with fewer than two newlines is treated as not told whole.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::count(told.begin(), told.end(), '\n') < 2) {
        r.failure = "the run's process ended with status " + std::to_string(status) + " without telling its end";
        return r;
    }
    // Only the Corrida part is assigned, so `failure` stays empty on success.
    static_cast<Corrida&>(r) = leeCorrida(told);
    return r;
}

std::string notComplete(const ImportRun& run, const Annex& annex)
{
    if (!run.failure.empty()) return run.failure;
    std::string said;
    if (run.fin != ResultadoImportacion::Fin::Completa)
        said += "it did not end complete (end " + std::to_string(static_cast<int>(run.fin)) + ")";
    // Saved rows must match in count and in the documents' order.
    if (run.transferidos != annex.good || run.filas != annex.documents)
        said += (said.empty() ? "" : "; ") + std::to_string(run.transferidos) + " rows saved of "
            + std::to_string(annex.good);
    if (run.rechazados != annex.refused)
        said += (said.empty() ? "" : "; ") + std::to_string(run.rechazados) + " lines refused of "
            + std::to_string(annex.refused);
    // Each mismatch is joined with "; ", so an empty result means the run ended as if alone.
    for (const std::string& m : run.mensajes) said += (said.empty() ? "" : "; ") + std::string("it said: ") + m;
    return said;
}
