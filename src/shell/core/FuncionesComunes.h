#pragma once

#include "Clock.h"
#include "MessageService.h"

#include <optional>
#include <string>
#include <string_view>

// The suite's utility object: text filling, key filters, taxpayer-number, name, number,
// amount and date checks, file existence and the message box. One instance is created
// at start-up and handed to every screen (ProgramState::gFunciones).
//
// Key filters take and answer a character code (Windows-1252, as the key press carries
// it): the code to keep, or 0 to refuse the key. Control codes (Backspace 8, Enter 13
// and the rest below 32) always pass.
class FuncionesComunes {
public:
    explicit FuncionesComunes(MessageService& mensajes) : mensajes_(mensajes), reloj_(&relojSistema_) {}
    FuncionesComunes(MessageService& mensajes, const Clock& reloj) : mensajes_(mensajes), reloj_(&reloj) {}
    FuncionesComunes(const FuncionesComunes&) = delete;
    FuncionesComunes& operator=(const FuncionesComunes&) = delete;

    // --- Filling to a width (widths in characters) ---
    // texto then blanks, exactly `ancho` characters (a longer text is cut).
    static std::string RellenaDerecha(std::string_view texto, long ancho);
    // texto right-aligned in `ancho` characters, blanks on the left. A text as long as
    // `ancho` or longer comes back whole: the report callers cut it themselves and must
    // keep its beginning (the first 17 characters of a bank name, not its last ones).
    static std::string RellenaIzquierda(std::string_view texto, long ancho);
    // The same with the first character of `relleno` as filler (a blank when empty);
    // RellenaDerechaCon cuts a longer text to `ancho` as RellenaDerecha does.
    static std::string RellenaDerechaCon(std::string_view texto, long ancho, std::string_view relleno);
    static std::string RellenaIzquierdaCon(std::string_view texto, long ancho, std::string_view relleno);

    // --- Taxpayer number (RUC) ---
    // 11 digits (blanks around ignored), a known prefix (10, 15, 16, 17, 20) and the
    // modulus-11 check digit over the first ten digits (weights 5 4 3 2 7 6 5 4 3 2;
    // digit = 11 - sum mod 11, 10 -> 0, 11 -> 1).
    static bool ValidaRuc(std::string_view ruc);
    // The kind of taxpayer by prefix: 1 natural person (10), 2 other natural persons
    // (15, 16, 17), 3 juridical person (20); 5 refused (not 11 digits or another prefix).
    static int TipoRuc(std::string_view numero);
    static constexpr int kRucRechazado = 5;

    // --- Texts ---
    // Every character a digit (the empty text is not a number).
    static bool EsNumerico(std::string_view texto);
    // Letters (A-Z, a-z, Ñ, ñ) and digits only, not empty: a document number of a
    // non-numeric type.
    static bool EsAlfanumerico(std::string_view texto);
    // A person's or business name: not blank, at least one letter, made of letters
    // (Latin-1 letters included), digits, blanks and . , - ' & /
    static bool ValidaNombre(std::string_view nombre);
    // "Ñ" -> "N", "ñ" -> "n".
    static std::string ReemplazaEnie(std::string_view texto);
    // Amount shape: 0 valid; 1 more than `enteros` digits before the point; 2 more than
    // `decimales` after it; 3 more than one decimal point; 4 a character other than a
    // digit or the point (blanks around the amount are ignored).
    static int ValidaFormatoMonto(std::string_view monto, int enteros, int decimales);

    // --- Key filters (pure functions of a character code) ---
    // Digits and control codes; "." only when permitePunto.
    static int FiltraTeclaNumero(int codigo, bool permitePunto = false);
    // Blank, A-Z, a-z, 0-9 and control codes.
    static int FiltraTeclaNombre(int codigo);
    // Letters A-Z, a-z, Ñ, ñ, digits and control codes.
    static int FiltraTeclaAlfanumerico(int codigo);
    // What a name box admits: letters (Latin-1 letters included), digits, blank,
    // . , - ' & / and control codes.
    static int FiltraTeclaTexto(int codigo);

    // --- Files ---
    // The file or folder exists (names matched case-insensitively as the system's
    // file system did).
    static bool ExisteArchivo(std::string_view ruta);

    // --- Dates ("dd/mm/yyyy"; a day or month of one digit is accepted) ---
    // desde <= fecha <= hasta; False when any of the three is not a valid date.
    static bool FechaEnRango(std::string_view fecha, std::string_view desde, std::string_view hasta);
    // Age in whole years today; nullopt when the text is not a valid date.
    std::optional<int> CalculaEdad(std::string_view fechaNacimiento) const;
    // "dd/mm/yyyy" -> "mm/dd/yyyy"; any other text comes back unchanged.
    static std::string ConvierteFecha(std::string_view texto);

    // --- Message box ---
    // tipo: 1 error (critical icon), 2 question, 3 warning and 4 notice (both the
    // exclamation icon: "saved" notices carry it), other no icon. botones: 1 OK, 2 OK/Cancel, 3 Abort/Retry/Ignore,
    // 4 Yes/No/Cancel, 5 Yes/No, 6 Retry/Cancel (other: OK). porDefecto: 1-based
    // default button (1 when out of range). Answers the legacy code of the button
    // (1 OK, 2 Cancel, 6 Yes, 7 No...).
    int MuestraMensaje(const std::string& mensaje, const std::string& titulo, int tipo = 1, int botones = 1,
                       int porDefecto = 1);

    MessageService& mensajes() { return mensajes_; }

private:
    MessageService& mensajes_;
    SystemClock relojSistema_;
    const Clock* reloj_;
};
