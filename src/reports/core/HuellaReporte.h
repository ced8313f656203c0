#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a report's writer wrote into its file, block by block: the number of bytes, the
// SHA-256 digest of each whole block of kBloque bytes, and the bytes of the last block,
// not yet whole. A reader of the file checks each block it reads against it, so that the
// report is shown only with the bytes it was written with, whatever another program does
// to the file meanwhile (a rewrite with its times put back, a second name, a chmod). The
// digest is a cryptographic one: whoever may rewrite the file cannot make other bytes
// match a block's digest.
//
//   HuellaReporte huella;
//   huella.agrega(bytesEscritos);      // as the writer writes, in any pieces
//   huella.coincide(3, bloqueLeido);   // block 3 of the file, as read now
class HuellaReporte {
public:
    static constexpr std::size_t kBloque = 64 * 1024;
    // A SHA-256 digest, compared whole.
    using Digesto = std::array<unsigned char, 32>;
    // The digest of `bytes` (std::runtime_error when the library cannot make one).
    static Digesto digiere(std::string_view bytes);

    // The next bytes written into the file.
    void agrega(std::string_view bytes);
    // Bytes written so far.
    std::size_t tamano() const { return tamano_; }
    // Whether `bytes` are block `indice` as written, whole (the last block holds what
    // remains after the whole ones).
    bool coincide(std::size_t indice, std::string_view bytes) const;

private:
    std::vector<Digesto> digestos_; // of each whole block, in order
    std::string ultimo_;                  // the bytes after the whole blocks
    std::size_t tamano_ = 0;
};
