#pragma once

#include "WrappingTabBar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <string>
#include <vector>

// Every text a window shows, measured with its widget's own font against the room its
// control gives it: labels, buttons, check and option boxes, tool buttons, group box
// titles, tabs, boxes and lists, menu bar items, grid captions and cells. Answers one line
// per text that does not show whole ("what: text (needs WxH, has WxH)"); empty when all
// do. Only what is on show counts: hidden controls and the pages of tabs not chosen are
// left to the caller (choose each tab and measure again).
namespace TextosEnteros {

namespace detalle {

inline QString nombre(const QWidget* w)
{
    const QString n = w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + (n.isEmpty() ? QString() : QLatin1Char(' ') + n);
}

inline void corta(std::vector<std::string>& cortes, const QWidget* w, const QString& texto, QSize necesita,
                  QSize tiene)
{
    QString linea = texto;
    linea.replace(QLatin1Char('\n'), QLatin1Char('|'));
    cortes.push_back(QStringLiteral("%1: \"%2\" (needs %3x%4, has %5x%6)")
                         .arg(nombre(w), linea)
                         .arg(necesita.width())
                         .arg(necesita.height())
                         .arg(tiene.width())
                         .arg(tiene.height())
                         .toStdString());
}

inline bool cabe(QSize necesita, QSize tiene)
{
    return necesita.width() <= tiene.width() && necesita.height() <= tiene.height();
}

// The room inside a label where its text is laid out, and the text's flags there.
inline QRect espacioEtiqueta(const QLabel* l, int* flags)
{
    const QFontMetrics fm(l->font());
    QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int sangria = l->indent();
    if (sangria < 0) sangria = l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const Qt::Alignment a = l->alignment();
    if (a & Qt::AlignLeft) r.setLeft(r.left() + sangria);
    if (a & Qt::AlignRight) r.setRight(r.right() - sangria);
    if (a & Qt::AlignTop) r.setTop(r.top() + sangria);
    if (a & Qt::AlignBottom) r.setBottom(r.bottom() - sangria);
    *flags = static_cast<int>(a) | (l->wordWrap() ? Qt::TextWordWrap : 0) | (l->buddy() ? Qt::TextShowMnemonic : 0);
    return r;
}

// Where a label draws its text, in its parent's coordinates.
inline QRect textoEtiqueta(const QLabel* l)
{
    int flags = 0;
    const QRect r = espacioEtiqueta(l, &flags);
    return QFontMetrics(l->font()).boundingRect(r, flags, l->text()).translated(l->pos());
}

inline void etiqueta(std::vector<std::string>& cortes, const QLabel* l)
{
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText) return;
    int flags = 0;
    const QRect r = espacioEtiqueta(l, &flags);
    const QRect necesita = QFontMetrics(l->font()).boundingRect(r, flags, l->text());
    if (!cabe(necesita.size(), r.size())) {
        corta(cortes, l, l->text(), necesita.size(), r.size());
        return;
    }
    // A control beside it that covers part of its text (a box over a caption's end).
    const QRect texto = textoEtiqueta(l);
    for (const QObject* o : l->parentWidget()->children()) {
        auto* otro = qobject_cast<const QWidget*>(o);
        if (!otro || otro == l || !otro->isVisible() || otro->isWindow()) continue;
        QRect ocupa;
        if (auto* e = qobject_cast<const QLabel*>(otro); e && !e->text().isEmpty()) ocupa = textoEtiqueta(e);
        else if (qobject_cast<const QLineEdit*>(otro) || qobject_cast<const QComboBox*>(otro) ||
                 qobject_cast<const QAbstractButton*>(otro))
            ocupa = otro->geometry();
        if (ocupa.intersects(texto))
            corta(cortes, l, l->text() + QStringLiteral(" under ") + nombre(otro), texto.size(), texto.intersected(ocupa).size());
    }
}

inline void boton(std::vector<std::string>& cortes, const QAbstractButton* b)
{
    if (b->text().isEmpty()) return;
    const QFontMetrics fm(b->font());
    const QSize texto = fm.size(Qt::TextShowMnemonic, b->text());
    if (auto* t = qobject_cast<const QToolButton*>(b)) {
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull()) return; // its text is a tip
        // A tool button draws its caption inside its frame.
        const int marco = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        const QRect r = b->rect().adjusted(marco, marco, -marco, -marco);
        if (!cabe(texto, r.size())) corta(cortes, b, b->text(), texto, r.size());
        return;
    }
    QStyleOptionButton opcion;
    opcion.initFrom(b);
    opcion.text = b->text();
    QStyle::SubElement contenido = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(b)) contenido = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(b)) contenido = QStyle::SE_RadioButtonContents;
    else if (auto* p = qobject_cast<const QPushButton*>(b)) {
        if (p->autoDefault()) opcion.features |= QStyleOptionButton::AutoDefaultButton;
        if (p->isDefault()) opcion.features |= QStyleOptionButton::DefaultButton;
        if (p->isFlat()) opcion.features |= QStyleOptionButton::Flat;
    }
    const QRect r = b->style()->subElementRect(contenido, &opcion, b);
    if (!cabe(texto, r.size())) corta(cortes, b, b->text(), texto, r.size());
}

inline void grupo(std::vector<std::string>& cortes, const QGroupBox* g)
{
    if (g->title().isEmpty()) return;
    QStyleOptionGroupBox opcion;
    opcion.initFrom(g);
    opcion.text = g->title();
    opcion.lineWidth = 1;
    opcion.midLineWidth = 0;
    opcion.textAlignment = g->alignment();
    opcion.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) opcion.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat()) opcion.features |= QStyleOptionFrame::Flat;
    const QRect titulo = g->style()->subControlRect(QStyle::CC_GroupBox, &opcion, QStyle::SC_GroupBoxLabel, g);
    const QSize texto = QFontMetrics(g->font()).size(Qt::TextShowMnemonic, g->title());
    if (!g->rect().contains(titulo) || !cabe(texto, titulo.size()))
        corta(cortes, g, g->title(), texto, g->rect().intersected(titulo).size());
}

inline void pestanas(std::vector<std::string>& cortes, const QTabBar* t)
{
    const QFontMetrics fm(t->font());
    const auto* envuelve = qobject_cast<const WrappingTabBar*>(t);
    const int hueco = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
    for (int i = 0; i < t->count(); ++i) {
        if (!t->isTabVisible(i)) continue;
        const QString texto = envuelve ? envuelve->shownText(i) : t->tabText(i);
        const QSize necesita = fm.size(Qt::TextShowMnemonic, texto) + QSize(hueco, 0);
        const QRect r = t->tabRect(i);
        if (!cabe(necesita, r.size()) || !t->rect().contains(r)) corta(cortes, t, texto, necesita, t->rect().intersected(r).size());
    }
}

inline void caja(std::vector<std::string>& cortes, const QLineEdit* e)
{
    QStyleOptionFrame opcion;
    opcion.initFrom(e);
    opcion.rect = e->contentsRect();
    opcion.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcion, e) : 0;
    opcion.midLineWidth = 0;
    opcion.state |= QStyle::State_Sunken;
    opcion.features = QStyleOptionFrame::None;
    const QMargins m = e->textMargins();
    // Inside the frame Qt keeps 2 pixels each side and 1 above and below.
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opcion, e)
                        .adjusted(m.left() + 2, m.top() + 1, -m.right() - 2, -m.bottom() - 1);
    const QFontMetrics fm(e->font());
    const QString texto = e->displayText();
    const QSize necesita(texto.isEmpty() ? 0 : fm.horizontalAdvance(texto) + 1, fm.height());
    if (!cabe(necesita, r.size())) corta(cortes, e, texto, necesita, r.size());
}

inline void lista(std::vector<std::string>& cortes, const QComboBox* c)
{
    QStyleOptionComboBox opcion;
    opcion.initFrom(c);
    opcion.editable = c->isEditable();
    opcion.frame = c->hasFrame();
    opcion.currentText = c->currentText();
    opcion.subControls = QStyle::SC_All;
    const QRect r = c->style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, c);
    const QFontMetrics fm(c->font());
    // An item made of a code and, two blanks after it, the code's name shows its code
    // whole: the name is repeated in a box of its own (the taxpayer's RUC and name).
    const QString texto = c->currentText().section(QStringLiteral("  "), 0, 0);
    const QSize necesita(texto.isEmpty() ? 0 : fm.horizontalAdvance(texto) + 2, fm.height());
    if (!cabe(necesita, r.size())) corta(cortes, c, texto, necesita, r.size());
}

// The size a view's delegate asks for an item, laid out in the item's own place (a
// grid that breaks lines breaks them at its column's width).
inline QSize tamanoItem(const QAbstractItemView* v, const QModelIndex& index)
{
    QStyleOptionViewItem opcion;
    opcion.initFrom(v);
    opcion.widget = v;
    opcion.font = v->font();
    opcion.fontMetrics = v->fontMetrics();
    opcion.rect = v->visualRect(index);
    auto* tabla = qobject_cast<const QTableView*>(v);
    auto* enLista = qobject_cast<const QListView*>(v);
    if ((tabla && tabla->wordWrap()) || (enLista && enLista->wordWrap())) opcion.features |= QStyleOptionViewItem::WrapText;
    const int extent = v->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, v);
    opcion.decorationSize = v->iconSize().isValid() ? v->iconSize() : QSize(extent, extent);
    return v->itemDelegate()->sizeHint(opcion, index);
}

inline void cabeceras(std::vector<std::string>& cortes, const QTableView* g)
{
    const QHeaderView* h = g->horizontalHeader();
    if (!h->isVisible()) return;
    // The header shows its captions bold while a row is chosen.
    QFont negrita = h->font();
    negrita.setBold(true);
    const QFontMetrics fm(negrita);
    const int margen = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
        const QString texto = g->model()->headerData(c, Qt::Horizontal).toString();
        const QSize necesita = fm.size(0, texto) + QSize(margen, margen);
        const QSize tiene(h->sectionSize(c), h->height());
        if (!cabe(necesita, tiene)) corta(cortes, h, texto, necesita, tiene);
    }
}

inline void celdas(std::vector<std::string>& cortes, const QAbstractItemView* v)
{
    const QAbstractItemModel* m = v->model();
    if (!m) return;
    auto* tabla = qobject_cast<const QTableView*>(v);
    for (int r = 0; r < m->rowCount(); ++r) {
        if (tabla && tabla->isRowHidden(r)) continue;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (tabla && tabla->isColumnHidden(c)) continue;
            const QModelIndex index = m->index(r, c);
            const QString texto = index.data().toString();
            if (texto.isEmpty()) continue;
            const QRect lugar = v->visualRect(index);
            if (lugar.width() <= 0) continue;
            const QSize necesita = tamanoItem(v, index);
            QSize tiene = lugar.size();
            // A list's item is as wide as its text: what counts is the room the list has.
            if (!tabla) tiene.setWidth(v->viewport()->width() - std::max(0, lugar.left()));
            if (!cabe(necesita, tiene)) corta(cortes, v, texto, necesita, tiene);
        }
    }
}

inline void menu(std::vector<std::string>& cortes, const QMenuBar* b)
{
    for (QAction* a : b->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        const QRect r = b->actionGeometry(a);
        if (r.isEmpty() || !b->rect().contains(r)) corta(cortes, b, a->text(), r.size(), b->rect().intersected(r).size());
    }
}

// The part of a widget that shows: inside each of its ancestors up to the window.
inline bool muestraEntero(const QWidget* w, const QWidget* ventana)
{
    QRect r = w->rect();
    const QWidget* hijo = w;
    for (const QWidget* p = w->parentWidget(); p && hijo != ventana; hijo = p, p = p->parentWidget()) {
        const QRect enPadre = r.translated(hijo->pos());
        if (!p->rect().contains(enPadre)) return false;
        r = enPadre;
    }
    return true;
}

} // namespace detalle

inline std::vector<std::string> cortados(const QWidget* ventana)
{
    using namespace detalle;
    std::vector<std::string> cortes;
    QList<const QWidget*> widgets{ventana};
    for (const QWidget* w : ventana->findChildren<const QWidget*>()) widgets.push_back(w);
    for (const QWidget* w : widgets) {
        if (w != ventana && (!w->isVisibleTo(ventana) || w->isWindow())) continue;
        if (w->width() <= 0 || w->height() <= 0) continue;
        const std::size_t antes = cortes.size();
        if (auto* l = qobject_cast<const QLabel*>(w)) etiqueta(cortes, l);
        else if (auto* b = qobject_cast<const QAbstractButton*>(w)) boton(cortes, b);
        else if (auto* g = qobject_cast<const QGroupBox*>(w)) grupo(cortes, g);
        else if (auto* t = qobject_cast<const QTabBar*>(w)) pestanas(cortes, t);
        else if (auto* e = qobject_cast<const QLineEdit*>(w)) caja(cortes, e);
        else if (auto* c = qobject_cast<const QComboBox*>(w)) lista(cortes, c);
        else if (auto* m = qobject_cast<const QMenuBar*>(w)) menu(cortes, m);
        else if (auto* tabla = qobject_cast<const QTableView*>(w)) {
            cabeceras(cortes, tabla);
            celdas(cortes, tabla);
        } else if (auto* v = qobject_cast<const QListView*>(w)) celdas(cortes, v);
        // A control that shows text but lies partly outside the window (or outside a frame
        // it stands in) is cut there.
        const bool muestraTexto = qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                                  qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
                                  qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QGroupBox*>(w);
        if (cortes.size() == antes && muestraTexto && w != ventana && !muestraEntero(w, ventana))
            cortes.push_back(QStringLiteral("%1: outside its window or frame").arg(nombre(w)).toStdString());
    }
    return cortes;
}

} // namespace TextosEnteros
