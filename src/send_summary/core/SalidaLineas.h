#pragma once

#include "OutputFile.h"

#include <filesystem>
#include <string>
#include <string_view>

// The printer behind the line output's printer mode: a new page, the font of the print
// state, one line, the end of the document.
class Impresora {
public:
    virtual ~Impresora() = default;
    virtual void NuevaPagina() = 0;
    virtual void Fuente(const std::string& nombre, int tamano, bool negrita, bool cursiva, bool subrayado) = 0;
    virtual void Imprime(std::string_view linea) = 0;
    virtual void FinDocumento() = 0;
};

// The line output of the batch programs and its print state. In file mode
// (gDestino "ARCHIVO", exactly) each line goes into the open output file in
// Windows-1252 with CR LF; any other destination prints. A pending page break comes
// first: a line holding only the character 15 in a file, a new page on the printer. A
// line that is empty or only blanks is written as one blank (printed as an empty line).
//
// Errors are not trapped here: a write that fails throws LegacyError (57 "Device I/O
// error"; 482 "Printer error" in printer mode without a printer).
class SalidaLineas {
public:
    explicit SalidaLineas(Impresora* impresora = nullptr) : impresora_(impresora) {}

    // Print state, program-wide in each batch program.
    std::string gDestino;
    std::string gFuente = "Courier New";
    int gTamFuente = 8;
    bool gNegrita = false;
    bool gCursiva = false;
    bool gSubrayado = false;
    bool gNuevaPagina = false;

    // Takes a file the caller opened (one written aside) as the output file; after
    // CierraArchivo the caller puts it in place through archivo().
    void AbreArchivo(OutputFile archivo);
    // Closes the output file; throws LegacyError 57 when what was written could not be
    // stored. Nothing happens when no file is open.
    void CierraArchivo();
    bool archivoAbierto() const { return archivo_.isOpen(); }
    OutputFile& archivo() { return archivo_; }

    void EnviaLinea(std::string_view linea);

    Impresora* impresora() const { return impresora_; }

private:
    void escribe(std::string_view linea);
    Impresora& impresoraOError();

    Impresora* impresora_;
    OutputFile archivo_;
};
