#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a report's writer wrote into its file, block by block: the number of bytes, a
// 64-bit digest of each whole block of kBloque bytes, and the bytes of the last block,
// not yet whole. A reader of the file checks each block it reads against it, so that the
// report is shown only with the bytes it was written with, whatever another program does
// to the file meanwhile (a rewrite with its times put back, a second name, a chmod).
//
//   HuellaReporte huella;
//   huella.agrega(bytesEscritos);      // as the writer writes, in any pieces
//   huella.coincide(3, bloqueLeido);   // block 3 of the file, as read now
class HuellaReporte {
public:
    static constexpr std::size_t kBloque = 64 * 1024;

    // The next bytes written into the file.
    void agrega(std::string_view bytes);
    // Bytes written so far.
    std::size_t tamano() const { return tamano_; }
    // Whether `bytes` are block `indice` as written, whole (the last block holds what
    // remains after the whole ones).
    bool coincide(std::size_t indice, std::string_view bytes) const;

private:
    static std::uint64_t digiere(std::string_view bytes);

    std::vector<std::uint64_t> digestos_; // of each whole block, in order
    std::string ultimo_;                  // the bytes after the whole blocks
    std::size_t tamano_ = 0;
};
