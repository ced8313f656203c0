#pragma once

#include <QStyledItemDelegate>

class QColor;
class QIcon;
class QPixmap;
class QWidget;

// Draws the cells of a grid as the style does, but for a picture on a chosen row: there the
// picture keeps its own colours and gets an outline in a colour that stands at least
// kContrasteMinimo from the row's highlight (the highlighted text's colour where that does,
// else black or white), so its shape is seen on the highlight as on any other row; the style
// would draw it as it is, or tinted toward the highlight. Set on every grid by GridModel.
//
// The pictures of a bar's buttons (enBarra) follow the same rule on a dark bar: the style's
// pictures were drawn for a light one, where they stay as they are; on a dark bar a picture
// none of whose pixels stands kContrasteMinimo from the bar (a black cross) is outlined in the
// bar's text colour where that stands out, else in black or white.
class FiguraLegible : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The least contrast between a picture's outline and the highlight it is drawn on (3:1).
    static constexpr double kContrasteMinimo = 3.0;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour of the outline of a picture drawn on `resaltado`, given the colour of the
    // text drawn there.
    static QColor colorDelContorno(const QColor& resaltado, const QColor& textoResaltado);
    // `figura` with an outline of `color`, `grueso` pixels wide, around its opaque part, all
    // within its own size (a picture that reaches its edge is drawn smaller to leave room).
    static QPixmap conContorno(const QPixmap& figura, const QColor& color, int grueso);
    // The width of the outline of a picture: one pixel for the usual 16, more for a larger one.
    static int gruesoDelContorno(const QPixmap& figura);
    // Whether a picture laid on `fondo` shows a pixel that stands kContrasteMinimo from it.
    static bool destaca(const QPixmap& figura, const QColor& fondo);
    // `figura` as drawn on a button of `barra`, following the bar's palette as it changes.
    static QIcon enBarra(const QIcon& figura, const QWidget* barra);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
