#pragma once

#include <sys/types.h>

#include <filesystem>

// The one way the module opens a file it may create: the file standing at `file` is
// opened with `flags` as it is (O_CREAT left out), and only where nothing stands there is
// one created, as new (O_CREAT | O_EXCL, `mode`). An open never asks to create a file that
// exists: a host with fs.protected_regular at 1 or 2 refuses that (EACCES) for another
// user's file in a sticky folder (world-writable; at 2 also group-writable), whatever the
// file's mode and ACL, and this way such a host refuses nothing the file's owner, group,
// mode and ACL allow. A name taken or freed by another program between the two opens is
// tried again, a bounded number of times (each turn needs another program's change; none
// waits); an open interrupted by a signal is made again.
// Flags that already ask for a new file only (O_CREAT | O_EXCL), or for none (no O_CREAT),
// are opened as they are.
// Answers the descriptor, or -1 with errno set as open(2) sets it (EEXIST when the name
// was taken and freed again at every turn); `created`, when given, says whether this call
// made the file.
//
//   bool made = false;
//   const int fd = openExistingOrNew(lock, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644, &made);
// The turns of the pair of opens that one call makes at most.
constexpr int kOpenExistingOrNewTurns = 100;

int openExistingOrNew(const std::filesystem::path& file, int flags, mode_t mode, bool* created = nullptr);
