#include "UserAccess.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

std::string accessOfUsers(const std::filesystem::path& file, const std::vector<TestUser>& users)
{
    std::string said;
    for (const TestUser& u : users) {
        int pipe[2];
        if (::pipe(pipe) != 0) return "pipe refused";
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            char may[3] = {'?', '?', '?'};
            // Groups come before the user id, because after setuid the process may no longer
            // change them.
            if (!u.groups.empty() && ::setgroups(u.groups.size(), u.groups.data()) == 0 && ::setgid(u.groups.front()) == 0
                && ::setuid(u.uid) == 0) {
                may[0] = ::access(file.c_str(), R_OK) == 0 ? 'r' : '-';
                may[1] = ::access(file.c_str(), W_OK) == 0 ? 'w' : '-';
                may[2] = ::access(file.c_str(), X_OK) == 0 ? 'x' : '-';
            }
            ::_exit(::write(pipe[1], may, sizeof may) == static_cast<ssize_t>(sizeof may) ? 0 : 1);
        }
        ::close(pipe[1]);
        char may[3] = {'?', '?', '?'};
        const bool read = child > 0 && ::read(pipe[0], may, sizeof may) == static_cast<ssize_t>(sizeof may);
        ::close(pipe[0]);
        if (child > 0) ::waitpid(child, nullptr, 0);
        said += (said.empty() ? "" : " ") + u.name + " " + (read ? std::string(may, sizeof may) : "???");
    }
    return said;
}
