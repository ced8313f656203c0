#pragma once

#include "Database.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct DeclaracionImpresa;

// One withholding row of a register as the annex listings print it.
struct FilaAnexo {
    std::string tipPersona;
    std::int64_t tipRetencion = 0;
    std::int64_t tipDocR = 0;
    std::string numDocR;
    std::string desRazon;
    std::string desApellidoP;
    std::string desApellidoM;
    std::string desNombres;
    // The amount columns in this order: mto_pagado, mto_retencion, then the nine of the
    // other-income listing (mto_ret2da_RE, _RI, _PC, mto_ret3ra_NE, _RE, _RI, _PN,
    // mto_rfe_RN, _IR). nullopt for a Null column.
    std::array<std::optional<std::string>, 11> montos;

    static constexpr int kPagado = 0;
    static constexpr int kRetencion = 1;
    static constexpr int kPrimeroOtrasRentas = 2;
};

// The rows of one register, read one after the other.
class FilasAnexo {
public:
    virtual ~FilasAnexo() = default;
    // Moves to the next row; false when there is none left.
    virtual bool siguiente() = 0;
    virtual const FilaAnexo& fila() const = 0;
};

// The rows of the declaration's register with the two withholding codes, from
// F747ZORBATE2 (HF747ZORBATE2 with the correl for a sent declaration), in the order they
// were stored. Every value is bound.
class FilasAnexoBase final : public FilasAnexo {
public:
    FilasAnexoBase(Database& db, const DeclaracionImpresa& declaracion, int codigo1, int codigo2);
    bool siguiente() override;
    const FilaAnexo& fila() const override { return fila_; }

    // How many rows the same selection holds.
    static long cuenta(Database& db, const DeclaracionImpresa& declaracion, int codigo1, int codigo2);

private:
    Statement consulta_;
    FilaAnexo fila_;
};

// `n` rows with no content but amounts of 0: what the page count needs of a register.
class FilasSinContenido final : public FilasAnexo {
public:
    explicit FilasSinContenido(long n);
    bool siguiente() override { return quedan_-- > 0; }
    const FilaAnexo& fila() const override { return fila_; }

private:
    long quedan_;
    FilaAnexo fila_;
};
