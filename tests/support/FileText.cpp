/*
 * Reads a whole file in binary mode, so no line ending is changed, and throws when it cannot be
 * opened.
 */
#include "FileText.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
