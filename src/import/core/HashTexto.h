#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Hash of the short texts an import run looks up on every line (list keys, person
// keys): FNV-1a over the bytes, then mixed so that the low bits a table masks with
// depend on every byte. Cheaper than the library's hash for texts of a few bytes.
struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view texto) const noexcept
    {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : texto) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        h ^= h >> 32;
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        return static_cast<std::size_t>(h);
    }
};
