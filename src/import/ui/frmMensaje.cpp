/*
 * Builds a fixed-size modal dialog with a wrapped message label and three buttons, and fills the
 * label from the tag each time the dialog is shown. The constructor lays out every widget in twips
 * converted to pixels. showEvent calls activa, which picks the texts matching the tag, so setTag
 * must be called before the dialog is shown. A click passes the button's 1-based number to elige,
 * which records it and closes the dialog with that number as its result.
 */
#include "frmMensaje.h"

#include "Twips.h"
#include "EntryKeys.h"

#include <QLabel>
#include <QPushButton>

namespace {

// One row of message texts per import kind: the tag it answers to, the window title, and the first
// two lines of the message.
struct TextosResultado {
    const char* tag;
    const char* caption;
    const char* primera;
    const char* segunda;
};
constexpr TextosResultado kTextos[] = {
    {"2DA", "Resultado de la importación de segunda categoría",
     "La importación de datos de retenciones de segunda categoría ha terminado con errores.",
     "Se ha generado el reporte ZRB005."},
    {"3RA", "Resultado de la importación de tercera categoría",
     "La importación de datos de terecera categoría ha terminado con errores.", "Se ha generado el reporte ZRB006."},
    {"DIV", "Resultado de la importación de dividendos ",
     "La importación de datos de retenciones de dividendos  ha terminado con errores.",
     "Se ha generado el reporte ZRB007."},
    {"IFC", "Resultado de la importación de Otras Rentas y/o Pérdidas Atribuidas ",
     "La importación de datos de retenciones de Otras Rentas y/o Pérdidas Atribuidas ha terminado con errores.",
     "Se ha generado el reporte ZRB008."},
};
// Third line, shared by every kind and appended after the two lines of the matching row.
constexpr const char* kTercera = "Si no desea imprimir el reporte de resultado de inconsistencias en este momento "
                                 "presione Salir e imprímalo luego desde la opción Utilitarios / Administración de "
                                 "reportes";

} // namespace

frmMensaje::frmMensaje(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("frmMensaje"));
    setModal(true);
    // Generic title until activa finds a matching tag; an unknown tag leaves this title in place.
    setWindowTitle(QString::fromUtf8(kCaption));
    // Taller than the original's 2340 twips: the message's four lines need the room in
    // the fonts we draw with.
    setFixedSize(Twips::toPixelsX(6150, this), Twips::toPixelsY(2790, this));

    lblMensaje_ = new QLabel(this);
    lblMensaje_->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje_->setWordWrap(true);
    // Plain text, so the message is shown literally and no character is read as markup.
    lblMensaje_->setTextFormat(Qt::PlainText);
    lblMensaje_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = lblMensaje_->font();
    font.setPointSizeF(9.75);
    lblMensaje_->setFont(font);
    lblMensaje_->setGeometry(Twips::toPixelsX(120, this), Twips::toPixelsY(120, this), Twips::toPixelsX(5775, this),
                             Twips::toPixelsY(2025, this));

    const char* textos[] = {"&Preliminar", "&Imprimir", "&Salir"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(textos[i]), this);
        b->setObjectName(QStringLiteral("cmdAccion_%1").arg(i));
        // Buttons start at 1080 twips and sit 1680 apart: for i = 2 (Salir) the left edge is 1080
        // + 3360 = 4440, and with the 1455 width the right edge is 5895, inside the 6150-twip
        // dialog.
        b->setGeometry(Twips::toPixelsX(1080 + 1680 * i, this), Twips::toPixelsY(2250, this),
                       Twips::toPixelsX(1455, this), Twips::toPixelsY(375, this));
        // i is captured by value, so each button reports its own number, i + 1 (1 to 3), the
        // values opcion() returns.
        connect(b, &QPushButton::clicked, this, [this, i] { elige(i + 1); });
        cmdAccion_[static_cast<std::size_t>(i)] = b;
    }
    // Preliminar is the default button, so Enter chooses 1.
    cmdAccion_[0]->setDefault(true);
}

void frmMensaje::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The texts are chosen on every show, so a tag changed between two shows is picked up.
    activa();
}

void frmMensaje::activa()
{
    // Only the first three characters count, compared case-sensitively: "3RA-x" matches "3RA" but
    // "3ra" does not, and a tag shorter than three characters matches no row.
    const QString palabra = tag_.left(3);
    for (const auto& t : kTextos) {
        if (palabra == QLatin1String(t.tag)) {
            setWindowTitle(QString::fromUtf8(t.caption));
            lblMensaje_->setText(QString::fromUtf8(t.primera) + QLatin1Char('\n') + QString::fromUtf8(t.segunda)
                                 + QLatin1Char('\n') + QString::fromUtf8(kTercera));
            return;
        }
    }
    // With no match the label is emptied, while the title keeps whatever was last set.
    lblMensaje_->clear();
}

void frmMensaje::elige(int opcion)
{
    // The choice is stored before done(); done ends exec() with the same number as its result, and
    // opcion() can read it afterwards.
    opcion_ = opcion;
    done(opcion);
}
