#pragma once

#include "ImpLinea.h"

#include <string_view>

// Where the declaration report's layout goes. The report is laid out twice through the
// same code: once into a page counter, so that every page caption and the page-count tag
// announce the pages really written, and once into the report file through the mark-up
// writer.
class SalidaReporte {
public:
    virtual ~SalidaReporte() = default;

    // A header tag line ("<!font!>Courier New<!/font!>"), written as the line writer
    // writes tags: only while the report is on its first page.
    virtual void ImprimeEtiqueta(std::string_view etiqueta) = 0;
    // A line written into the file as it stands, whatever the page (the landscape tag of
    // the other-income listing).
    virtual void EscribeLinea(std::string_view linea) = 0;
    // One positioned text (bold: true for "True").
    virtual void ImprimePos(int x, int y, std::string_view texto, bool negrita, int tamano, int hoja) = 0;
    virtual void ImprimeCuadro(int x1, int y1, int x2, int y2, int hoja) = 0;
    // The page break "pNuevaHoja"; `paginaSiguiente` is the 1-based number of the page
    // that begins after it.
    virtual void NuevaHoja(int paginaSiguiente) = 0;
    // Whether the texts of the rows are wanted (the page counter needs only their places).
    virtual bool conTextos() const { return true; }
};

// Counts the pages a layout writes: the highest page index of its commands, plus one.
// A page break before any command of a page adds no page (the printed side ejects no
// blank sheet for it).
class ContadorHojas final : public SalidaReporte {
public:
    void ImprimeEtiqueta(std::string_view) override {}
    void EscribeLinea(std::string_view) override {}
    void ImprimePos(int, int, std::string_view, bool, int, int hoja) override { marca(hoja); }
    void ImprimeCuadro(int, int, int, int, int hoja) override { marca(hoja); }
    void NuevaHoja(int) override {}
    bool conTextos() const override { return false; }

    // Pages written; at least 1 (a report always has its first page).
    int hojas() const { return ultimaHoja_ + 1; }

private:
    void marca(int hoja)
    {
        if (hoja > ultimaHoja_) ultimaHoja_ = hoja;
    }
    int ultimaHoja_ = 0;
};

// The report file, through the mark-up writer.
class SalidaImpLinea final : public SalidaReporte {
public:
    explicit SalidaImpLinea(ImpLinea& out) : out_(out) {}
    void ImprimeEtiqueta(std::string_view etiqueta) override { out_.ImprimeEtiqueta(etiqueta); }
    void EscribeLinea(std::string_view linea) override { out_.EscribeLinea(linea); }
    void ImprimePos(int x, int y, std::string_view texto, bool negrita, int tamano, int hoja) override
    {
        out_.ImprimePos(x, y, texto, negrita, tamano, hoja);
    }
    void ImprimeCuadro(int x1, int y1, int x2, int y2, int hoja) override { out_.ImprimeCuadro(x1, y1, x2, y2, hoja); }
    void NuevaHoja(int paginaSiguiente) override
    {
        out_.gPagina = paginaSiguiente;
        out_.NuevaHoja();
    }

private:
    ImpLinea& out_;
};
