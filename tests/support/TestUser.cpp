/*
 * Checks and runs code as other users by forking a child for each one, which drops to that user's
 * groups, group id and user id and then reports back to the parent through a pipe. accessOfUsers
 * asks the kernel with access() for read, write and execute and collects three characters per
 * user. runAsUser runs a function and returns its text. A child that cannot become its user still
 * answers, with question marks or an "error:" text, so the failure shows in the result.
 */
#include "TestUser.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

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
            // setgroups and setgid must come before setuid, because once the user id is dropped
            // the process may no longer change its groups. An empty group list or any refused step
            // leaves the three question marks.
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

std::string runAsUser(const TestUser& user, const std::function<std::string()>& work)
{
    int answer[2];
    if (::pipe(answer) != 0) return "error: pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        std::string said;
        if (user.groups.empty() || ::setgroups(user.groups.size(), user.groups.data()) != 0
            || ::setgid(user.groups.front()) != 0 || ::setuid(user.uid) != 0) {
            // The child still writes this text and exits normally, so the parent gets the reason
            // instead of an empty answer.
            said = "error: cannot become user " + std::to_string(user.uid);
        } else {
            ::umask(022);
            try {
                said = work();
            } catch (const std::exception& e) {
                said = std::string("error: ") + e.what();
            }
        }
        const bool whole = ::write(answer[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(whole ? 0 : 1);
    }
    ::close(answer[1]);
    std::string said;
    char buffer[4096];
    // Reads until end of file, which comes when the child exits and its write end closes. The
    // parent closed its own copy of the write end above; without that, read would never see the
    // end.
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(answer[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return said;
}
