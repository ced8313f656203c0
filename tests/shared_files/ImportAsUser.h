#pragma once

#include "CorridaContada.h"
#include "SampleDatabase.h"
#include "SharedFolderUsers.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// The import of register 1's annex file as a desk of one of the folder's users runs it: a
// process of its own, as that user, with its own connection to the shared database and
// its own work table, the integrator's folder (where the logs go) given.

// An annex file and what its run must leave: `good` rows saved and `refused` lines refused,
// a saved row first, then the two alternating. Each refused line is "Ñ<mark><n>|" (no
// person's type) lengthened by `padding` bytes, so that each run's lines are its own; the
// two logs of that run as the import writes them (Windows-1252, CR LF): the plain log each
// refused line as read, the error log its number in 10 columns, 14 blanks and the reason.
struct Annex {
    std::filesystem::path folder;
    long good = 0;
    long refused = 0;
    std::vector<std::string> documents; // of the rows saved, in order
    std::string plain;
    std::string errors;
    // Each refused line's part of the plain and the error log.
    std::vector<std::string> plainLines;
    std::vector<std::string> errorLines;
};
// Written in `root`/annex-<mark>, readable by every user.
Annex annexOf(
    const std::filesystem::path& root, const std::string& mark, long good, long refused, std::size_t padding = 0);
// The same with each refused line lengthened by its own padding.
Annex annexOf(
    const std::filesystem::path& root, const std::string& mark, long good, const std::vector<std::size_t>& paddings);

// The database of a shared folder: the sample one with the module's rows, in `folder`,
// which every user of the folder may write (SQLite keeps its journal beside it).
void shareDatabase(const SampleDatabase& sample);

// In this (child) process: runs `annex`'s import as `user` over the integrator's folder
// `sysPath` and tells how it ended (cuentaCorrida) to `toldTo`. Its exit status: 0 told,
// 2 the user could not be become, 3 not told whole.
int importHere(const FolderUser& user, const SampleDatabase& sample, const std::filesystem::path& sysPath,
    const Annex& annex, int toldTo);

// How a run in a process of its own ended, as it told it; `failure` says what kept it
// from telling (its exit status, or that it had not ended by the limit and was killed).
struct ImportRun : Corrida {
    std::string failure;
};
// A run ends within seconds (any wait of its for a shared file within 5 s of the file's
// bound); one still running after `limit` waits without end, and is killed. `linkless`: the
// run's process as on a file system without hard links (see WithoutLinks.h).
ImportRun importAs(const FolderUser& user, const SampleDatabase& sample, const std::filesystem::path& sysPath,
    const Annex& annex, std::chrono::seconds limit = std::chrono::seconds(30), bool linkless = false);

// Whether the run ended as if alone: complete with all its rows and refused lines and no
// message; else what it did.
std::string notComplete(const ImportRun& run, const Annex& annex);
