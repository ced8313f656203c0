/*
 * Fingerprints the bytes written to a report in fixed blocks of kBloque bytes, using OpenSSL's
 * SHA256. Only the digest of each whole block is kept, plus the raw bytes of the unfinished last
 * one, so checking a block read back costs one digest and little memory.
 */
#include "HuellaReporte.h"

#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>

HuellaReporte::Digesto HuellaReporte::digiere(std::string_view bytes)
{
    Digesto digesto;
    static_assert(digesto.size() == SHA256_DIGEST_LENGTH);
    // SHA256 returns null when it fails; throwing keeps an unfilled digest from ever being stored
    // or compared.
    if (!::SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digesto.data()))
        throw std::runtime_error("no SHA-256 digest could be made");
    return digesto;
}

void HuellaReporte::agrega(std::string_view bytes)
{
    tamano_ += bytes.size();
    while (!bytes.empty()) {
        // A whole block passed in one piece is digested where it stands.
        if (ultimo_.empty() && bytes.size() >= kBloque) {
            digestos_.push_back(digiere(bytes.substr(0, kBloque)));
            bytes.remove_prefix(kBloque);
            continue;
        }
        const std::size_t cabe = std::min(kBloque - ultimo_.size(), bytes.size());
        ultimo_.append(bytes.substr(0, cabe));
        bytes.remove_prefix(cabe);
        if (ultimo_.size() == kBloque) {
            digestos_.push_back(digiere(ultimo_));
            ultimo_.clear();
        }
    }
}

bool HuellaReporte::coincide(std::size_t indice, std::string_view bytes) const
{
    if (indice < digestos_.size()) return bytes.size() == kBloque && digiere(bytes) == digestos_[indice];
    // The block after the whole ones is compared byte for byte with the tail, and any later index
    // never matches. After 150000 bytes, blocks 0 and 1 are checked by digest and block 2 is the
    // 18928-byte tail.
    return indice == digestos_.size() && bytes == ultimo_;
}
