#pragma once

#include <filesystem>
#include <string>

// A file system that has neither hard links nor a rename that does not replace (a FUSE
// mount: exFAT or FAT, a desktop's mount of a Windows share), as a process sees it
// wherever its files are: from the call on, this process and every program it starts
// are answered EPERM by link() and linkat(), and EINVAL by renameat2() with
// RENAME_NOREPLACE (a seccomp filter, kept across exec). Every other call goes through.
// "" when the filter is in place; else why this machine refuses it.
std::string withoutLinks();

// A program of the tests' own that runs its arguments (a program and its own arguments)
// so: `without_links setpriv ... 0747REP ...`. It exits 127 saying why when it cannot.
std::filesystem::path withoutLinksProgram();
