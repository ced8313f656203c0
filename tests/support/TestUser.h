#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A login of the machine, as the shared-folder tests run processes as it: a name for the
// messages, its user id and its groups (its own first).
struct TestUser {
    std::string name;
    uid_t uid;
    std::vector<gid_t> groups;
};

// What each of `users` may do with `file` (read, write, execute), as the kernel answers a
// process of theirs: "A rw- B r-- C ---" (a user the machine refuses to run as: "???").
// Needs the super-user.
std::string accessOfUsers(const std::filesystem::path& file, const std::vector<TestUser>& users);

// Runs `work` as `user` (umask 022) in a process of its own: what it answered, or "error: "
// and what it threw (or why the process could not become the user). Needs the super-user.
std::string runAsUser(const TestUser& user, const std::function<std::string()>& work);
