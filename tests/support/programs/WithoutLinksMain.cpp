// without_links PROGRAM [ARGUMENT...]: runs PROGRAM as on a file system without hard links
// nor a rename that does not replace (see WithoutLinks.h).
#include "WithoutLinks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: without_links PROGRAM [ARGUMENT...]\n");
        return 127;
    }
    if (const std::string why = withoutLinks(); !why.empty()) {
        std::fprintf(stderr, "without_links: %s\n", why.c_str());
        return 127;
    }
    ::execv(argv[1], argv + 1);
    std::fprintf(stderr, "without_links: %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
