#pragma once

#include <QLabel>
#include <QString>

// A white label in a box of a single line, as a dialog shows a value it fills in itself
// (an income type's description or rate); on a dark desktop, where white would stand out as
// no box does, its back is a disabled box's and its line as quiet as a disabled text, so
// that it does not look like a box that takes input. Its line is drawn on the last whole pixel within
// each edge: Qt's own box line falls on a pixel the label only partly covers on a screen
// scaled by a fraction (125 %), and is lost there at some widths. Given the widest text it
// will hold, it keeps the room for it empty or filled, so that filling it moves nothing
// beside it.
class EtiquetaConBorde : public QLabel {
    Q_OBJECT
public:
    explicit EtiquetaConBorde(QWidget* parent = nullptr);

    // The widest text the label will hold; the empty text for no more than its text needs.
    void setMuestra(const QString& muestra);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fijaSangria();
    void fijaFondo();
    QSize conMuestra(QSize tamano) const;

    QString muestra_;
    bool comoCajaInerte_ = false;
};
