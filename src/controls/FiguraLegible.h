#pragma once

#include <QStyledItemDelegate>

#include <utility>
#include <vector>

class QColor;
class QIcon;
class QImage;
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
// that does not stand kContrasteMinimo from every face the style draws behind it in the state
// it is drawn for (the bar at rest; the hovered and the pressed button's faces, which are not
// the bar's colour) is outlined in the bar's text colour where that stands out from all of
// them, else in black or white.
class FiguraLegible : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The least contrast between a picture's outline and the highlight it is drawn on (3:1).
    static constexpr double kContrasteMinimo = 3.0;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour of the outline of a picture drawn on `resaltado`, given the colour of the
    // text drawn there.
    static QColor colorDelContorno(const QColor& resaltado, const QColor& textoResaltado);
    // The same for a picture drawn on any of `fondos`: the text's colour where it stands out
    // from each, else black or white, whichever stands further from the nearest of them.
    static QColor colorDelContorno(const std::vector<QColor>& fondos, const QColor& texto);
    // `figura` with an outline of `color`, `grueso` pixels wide, around its opaque part, all
    // within its own size (a picture that reaches its edge is drawn smaller to leave room).
    static QPixmap conContorno(const QPixmap& figura, const QColor& color, int grueso);
    // The width of the outline of a picture: one pixel for the usual 16, more for a larger one.
    static int gruesoDelContorno(const QPixmap& figura);
    // The lightest and the darkest colour of a face (its shading included).
    static std::pair<QColor, QColor> extremos(const QImage& cara);
    // Whether a picture laid on `cara` (what is drawn under it, pixel for pixel) is seen on it:
    // at least as many of its pixels as it is high, each as laid on the face, stand
    // kContrasteMinimo (with a little room) from the face's lightest and darkest colour alike.
    static bool destaca(const QPixmap& figura, const QImage& cara);
    // `figura` as drawn on a button of `barra`, following the bar's palette as it changes.
    static QIcon enBarra(const QIcon& figura, QWidget* barra);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
