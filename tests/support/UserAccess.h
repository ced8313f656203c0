#pragma once

#include <sys/types.h>

#include <filesystem>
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
