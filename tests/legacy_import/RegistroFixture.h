/*
 * Shared setup for the registry tests: each test gets a sample database opened for it and a clock
 * fixed at a known moment. fila() builds an imported row from column/value pairs.
 */
#pragma once

#include "Clock.h"
#include "Database.h"
#include "FilaImportada.h"
#include "SampleDatabase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

inline constexpr const char* kRuc = "20501234011";

// An imported row from its columns; later pairs replace earlier ones, nullopt is absent.
using Columnas = std::initializer_list<std::pair<const char*, std::optional<std::string>>>;
inline FilaImportada fila(Columnas base, Columnas cambios = {})
{
    std::vector<FilaImportada::Columna> c;
    for (const auto& [n, v] : base) c.push_back({n, v});
    FilaImportada f(std::move(c));
    for (const auto& [n, v] : cambios) f.fija(n, v);
    return f;
}

class RegistroFixture : public ::testing::Test {
protected:
    SampleDatabase sample;
    Database db = sample.open();
    FixedClock reloj{LocalDateTime{2024, 3, 15, 10, 30, 0}};

    // Gives -1 when the query yields no integer, a value no count can equal.
    std::int64_t cuenta(const std::string& sql) { return db.queryInt(sql).value_or(-1); }
};
