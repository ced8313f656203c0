#pragma once

#include "PintorReporte.h"
#include "RangoPaginas.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <memory>
#include <optional>
#include <string>

class ImpresoraReporte;
class MessageService;
class PaginasReporte;
class QAction;
class QScrollBar;
class QToolBar;
struct ProgramState;

// The page on view in the preview: the page drawn once into an image when it comes on
// view; painting only copies the image.
class PaginaVista : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void muestra(QImage imagen);
    const QImage& imagen() const { return imagen_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage imagen_;
};

// "Presentación Preliminar": the report's pages one at a time, in the order of the file or
// of the range asked for, with page turning, scrolling, printing and leaving, each button
// reached by Tab as well as by the mouse. Pages are read from the file when they come on
// view, so a long report opens at once. Printing draws the whole report (or its range) on
// the chosen printer and leaves the view as it was. Lines of the report that cannot be read
// are named in a box when they are met.
class frmPreview : public QDialog {
    Q_OBJECT
public:
    // Creating the window is its load: the first page of the range is put on view.
    frmPreview(std::unique_ptr<PaginasReporte> paginas, std::optional<RangoPaginas> rango, ProgramState& state,
               MessageService& mensajes, ImpresoraReporte& impresora, QWidget* parent = nullptr);
    ~frmPreview() override;

    // 0 the first page box, -2 the previous one, -1 the next one; the vertical bars go
    // back to 0 in every case.
    void pMostrar(int Nrohoja);
    // Toolbar buttons by index: 2 "Pag Anterior", 3 "Pag Sgt", 4 "Imprimir", 5 "Salir".
    void tlbPrevia_ButtonClick(int index);
    void vsbPic_Change(int index);
    void HScroll1_Change();

    // Report file name, page box on view (0 = the first page of the range), drawing mode
    // ("PresPrevia", "IMPRIMIR" once printed from the window).
    std::string sRut;
    int iNroHoja = 0;
    std::string sObject;

    // The 0-based report page on view.
    int paginaEnVista() const;

    QWidget* picFondo() const { return picFondo_; }
    PaginaVista* picPrevia() const { return picPrevia_; }
    QScrollBar* vsbPic(int index) const { return vsbPic_.at(static_cast<std::size_t>(index)); }
    QScrollBar* HScroll1() const { return HScroll1_; }
    QToolBar* tlbPrevia() const { return tlbPrevia_; }
    QAction* boton(int index) const { return botones_.at(static_cast<std::size_t>(index)); }

    static constexpr const char* kCaption = "Presentación Preliminar";

public slots:
    // Escape leaves as "Salir" does.
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The page on view moves by twips through its bars, as far as their ends.
    void desplaza(QScrollBar* barra, int twips);
    void lineaAbajo();
    void lineaArriba();
    void lineaDerecha();
    void lineaIzquierda();
    void pantallaAbajo();
    void pantallaArriba();
    void inicioPagina();
    void finPagina();

    void Form_Load(ProgramState& state);
    bool existeCaja(int caja);
    // Reads the page of box `caja` and puts it on view.
    void muestraCaja(int caja);
    void colocaPagina();
    // The part of the page area that shows, in twips: less than its own where the screen
    // gives the window less room than it asks for.
    int anchoVisible() const;
    int altoVisible() const;

    std::unique_ptr<PaginasReporte> paginas_;
    std::optional<RangoPaginas> rango_;
    MessageService& mensajes_;
    ImpresoraReporte& impresora_;
    PintorReporte pintor_;
    std::size_t informadas_ = 0;

    QWidget* picFondo_ = nullptr;
    PaginaVista* picPrevia_ = nullptr;
    std::array<QScrollBar*, 2> vsbPic_{};
    QScrollBar* HScroll1_ = nullptr;
    QToolBar* tlbPrevia_ = nullptr;
    std::array<QAction*, 6> botones_{}; // index 0 unused
    // The window's own size and its bars' and toolbar's places in it, in pixels.
    QSize propio_;
    QRect fondo_;
    QRect vertical_;
    QRect horizontal_;
    QRect barra_;
};
