/*
 * Makes a folder with a unique name in the system temporary directory, and removes its whole tree
 * when the object is destroyed.
 */
#include "TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-test-XXXXXX").string();
    // mkdtemp fills in the six X's of pattern in place, so pattern then holds the path of the
    // folder it created.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder: " + pattern);
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}
