#pragma once

#include <string>
#include <vector>

// One column of a module detail table as the module defines it.
struct ColumnaDetalle {
    enum class Tipo { Byte, Texto };

    std::string nombre;
    Tipo tipo = Tipo::Texto;
    int ancho = 0;      // Text(n): at most n characters; unused for Byte
    bool clave = false; // part of the primary key

    // Declared type as written in CREATE TABLE: "BYTE" or "TEXT(n)".
    std::string tipoDeclarado() const;
    // Column definition inside CREATE TABLE, with the limits the original engine
    // enforced: a Byte holds a whole number 0-255, a Text(n) at most n characters;
    // key columns are required.
    std::string definicion() const;
    // "Byte" or "Text(n)", for messages.
    std::string descripcionTipo() const;
};

// A module detail table (F747ZORBATE2, HF747ZORBATE2): its columns in their fixed order
// (the control number depends on it), its named primary key and the previous-generation
// table its rows are migrated from.
struct TablaDetalle {
    std::string nombre;
    std::string tablaAnterior;
    std::string nombreClave; // PK_<table>
    std::vector<ColumnaDetalle> columnas;

    // How many leading columns make the key part of the control number.
    static constexpr int kColumnasClaveCNumero = 9;

    // The 27 columns of F747ZORBATE2 (key of 9 columns, migrated from F747ZORBATEM).
    static TablaDetalle F747ZORBATE2();
    // The same with `correl` after `formulario`: 28 columns, key of 10 columns,
    // migrated from HF747ZORBATEM.
    static TablaDetalle HF747ZORBATE2();
    // The 17 name and amount columns that accept the empty text.
    static const std::vector<std::string>& columnasVacias();

    // CREATE TABLE with every column, its limits and the named primary key.
    std::string sqlCreaTabla() const;
    const ColumnaDetalle* columna(const std::string& nombreColumna) const;
};
