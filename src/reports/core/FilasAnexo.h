#pragma once

#include "Database.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DeclaracionImpresa;

// One withholding row of a register as the annex listings print it. The texts are views
// into the rows' source, valid until it moves to the next row.
struct FilaAnexo {
    std::string_view tipPersona;
    std::int64_t tipRetencion = 0;
    std::int64_t tipDocR = 0;
    std::string_view numDocR;
    std::string_view desRazon;
    std::string_view desApellidoP;
    std::string_view desApellidoM;
    std::string_view desNombres;
    // The amount columns in this order: mto_pagado, mto_retencion, then the nine of the
    // other-income listing (mto_ret2da_RE, _RI, _PC, mto_ret3ra_NE, _RE, _RI, _PN,
    // mto_rfe_RN, _IR). nullopt for a Null column.
    std::array<std::optional<std::string_view>, 11> montos;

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

// What the page count and the listing need to know of a register's rows beforehand: how
// many there are, and the first and last rowid among them (a register's rows are stored
// one after the other, so the listing reads only that stretch of the table).
struct SeleccionRegistro {
    long filas = 0;
    std::int64_t primera = 1;
    std::int64_t ultima = 0;
};

// The columns a listing prints: the portrait listings the person's type, names and the
// paid and withheld amounts; the other-income listing its nine amount columns. A column
// the listing does not print stays empty (nullopt for an amount).
enum class ColumnasAnexo { Vertical, OtrasRentas };

// The rows of the declaration's register with the two withholding codes, from
// F747ZORBATE2 (HF747ZORBATE2 with the correl for a sent declaration), in the order they
// were stored. Every value is bound.
class FilasAnexoBase final : public FilasAnexo {
public:
    // The rows of `seleccion`, which `selecciona` gave for the same register within the
    // same read transaction.
    FilasAnexoBase(Database& db, const DeclaracionImpresa& declaracion, int codigo1, int codigo2,
                   const SeleccionRegistro& seleccion, ColumnasAnexo columnas);
    bool siguiente() override;
    const FilaAnexo& fila() const override { return fila_; }

    // The selection of each register whose domiciled code is in `codigos` (the other
    // code is one more), in the same order, from one pass over the table's key.
    static std::vector<SeleccionRegistro> selecciona(Database& db, const DeclaracionImpresa& declaracion,
                                                     const std::vector<int>& codigos);

private:
    Statement consulta_;
    ColumnasAnexo columnas_;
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
