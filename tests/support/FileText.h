#pragma once

#include <filesystem>
#include <string>

// The whole content of a file, byte for byte; throws std::runtime_error when it cannot be read.
std::string fileText(const std::filesystem::path& file);
