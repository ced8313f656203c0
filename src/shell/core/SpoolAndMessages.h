#pragma once

#include "Clock.h"
#include "Database.h"
#include "OutputFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Registers a new report in the integrator's spool table SPOOL and answers the name of
// its file in the report folder: an 8-digit number common to every report code,
// followed by ".PRN" ("00000124.PRN"). The row: CodRep, Secuencia (the report's number
// within its code, "000001"...), Archivo, Fecha (now), Usuario, tip_doc_d, Doc_id_d.
// Both maxima and the insert run in one immediate transaction, so two programs that
// register at the same moment never draw the same number.
// When the numbers are used up (a file number beyond 99999999, or a Secuencia beyond
// 999999 for the code) nothing is added and LegacyError 6 says so in words.
std::string RegistraSpool(Database& db, const Clock& reloj, std::string_view usuario, std::string_view codRep,
                          const DbValue& tipDoc, std::string_view docId);
inline std::string RegistraSpool(Database& db, const Clock& reloj, std::string_view usuario, std::string_view codRep,
                                 int tipDoc, std::string_view docId)
{
    return RegistraSpool(db, reloj, usuario, codRep, DbValue{static_cast<std::int64_t>(tipDoc)}, docId);
}

// The same for a report already written whole aside (OutputFile::aside in `rptDir`,
// closed): under the same transaction it is put in place under the first free number
// (never over anything standing at a name: a number whose file is already there, names
// compared ignoring case, is passed over for the next one) and its row stored; when the
// row cannot be stored the report is taken away again. A report that a registration
// killed between the two steps left without its row is taken away by the next
// registration of a report written aside under the same name (each code's reports are
// written aside as "<code>.PRN": ZRB002 of 0747REP, QV747's through
// ReporteEscrito::registra), under its transaction: its numbered name (eight digits and
// ".PRN") is removed when it has no row and the file has no other such name in the
// folder; every other name of the file stays. So a report's file shows only whole, and
// stays without its row only under two numbered names, one of them given by someone
// else. When the report cannot be put in place (LegacyError 76 "Path not found" for a
// missing folder, 75 otherwise) no row is added; the other errors are those above.
std::string RegistraSpool(Database& db, const Clock& reloj, std::string_view usuario,
                          const std::filesystem::path& rptDir, OutputFile& reporte, std::string_view codRep,
                          const DbValue& tipDoc, std::string_view docId);

// The message text of ERROR by its code written with 4 digits (9 reads "0009"); ""
// when there is no such row.
std::string DescError(Database& db, int codigo);

// The page count of a report file of the folder `rptDir`: the number on its line
// "<!nHojas!>n<!/nHojas!>"; 0 when no line holds the tag; nullopt when the file cannot
// be read (missing, or a name that is not a plain file name).
std::optional<int> NumeroHojas(const std::filesystem::path& rptDir, std::string_view archivo);
