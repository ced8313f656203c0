/*
 * Builds byte keys from everything a style is told to draw and keeps one store of measures per
 * style. An option's key is made of four parts in order: its common fields as raw bytes, its
 * palette's key, what its kind of option adds, and the caller's extra bytes. A palette's key is a
 * fixed block with one entry per group and role, followed by the streamed brushes that are neither
 * solid nor empty.
 */
#include "PintadoDelEstilo.h"

#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QPalette>
#include <QSize>
#include <QStyle>
#include <QStyleOption>

#include <cstring>

QByteArray PintadoDelEstilo::clave(const QStyleOption& opcion, const QByteArray& mas)
{
    QByteArray bytes;
    bytes.reserve(1024);
    const auto pon = [&bytes](const auto& valor) {
        // Appends the value's bytes as they lie in memory, with no length or separator; the fixed
        // order of the calls below keeps keys apart.
        bytes.append(reinterpret_cast<const char*>(&valor), sizeof valor);
    };
    pon(opcion.type);
    pon(opcion.version);
    pon(opcion.state.toInt());
    pon(opcion.direction);
    pon(opcion.rect);
    pon(opcion.fontMetrics.fontDpi());
    pon(opcion.fontMetrics.height());
    pon(opcion.fontMetrics.averageCharWidth());
    bytes += clave(opcion.palette);
    // Append mode writes after the bytes already gathered instead of over them.
    QDataStream out(&bytes, QIODevice::Append);
    // What each kind of option adds.
    if (const auto* o = qstyleoption_cast<const QStyleOptionComplex*>(&opcion))
        out << static_cast<int>(o->subControls) << static_cast<int>(o->activeSubControls);
    // The checks are independent rather than else-if: a combo box's option is also a complex one,
    // so it gets both lists.
    if (const auto* o = qstyleoption_cast<const QStyleOptionComboBox*>(&opcion))
        out << o->editable << o->frame << o->currentText << o->popupRect << static_cast<int>(o->textAlignment)
            << o->iconSize << !o->currentIcon.isNull();
    if (const auto* o = qstyleoption_cast<const QStyleOptionButton*>(&opcion))
        out << static_cast<int>(o->features) << o->text << o->iconSize << !o->icon.isNull();
    if (const auto* o = qstyleoption_cast<const QStyleOptionTab*>(&opcion))
        out << static_cast<int>(o->shape) << o->text << static_cast<int>(o->position)
            << static_cast<int>(o->selectedPosition) << static_cast<int>(o->cornerWidgets)
            << static_cast<int>(o->features) << o->documentMode << o->iconSize << !o->icon.isNull()
            << o->leftButtonSize << o->rightButtonSize << o->tabIndex;
    if (const auto* o = qstyleoption_cast<const QStyleOptionFrame*>(&opcion))
        out << o->lineWidth << o->midLineWidth << static_cast<int>(o->features) << static_cast<int>(o->frameShape);
    if (const auto* o = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(&opcion))
        out << o->lineWidth << o->midLineWidth << static_cast<int>(o->shape) << o->tabBarSize
            << o->rightCornerWidgetSize << o->leftCornerWidgetSize << o->tabBarRect << o->selectedTabRect;
    out << mas;
    return bytes;
}

QByteArray PintadoDelEstilo::clave(const QPalette& paleta)
{
    // Asked for many times a pass: written straight into its bytes.
    struct Pincel {
        Qt::BrushStyle estilo;
        quint64 color;
    };
    struct Cabecera {
        QPalette::ColorGroup grupo;
        QPalette::ResolveMask propios;
    };
    constexpr qsizetype kPinceles = qsizetype(QPalette::NColorGroups) * QPalette::NColorRoles;
    // Sized exactly for the header and one entry per group and role; every byte is then written by
    // pon, so it may start uninitialised.
    QByteArray bytes(qsizetype(sizeof(Cabecera)) + kPinceles * qsizetype(sizeof(Pincel)), Qt::Uninitialized);
    char* escrito = bytes.data();
    const auto pon = [&escrito](const auto& valor) {
        std::memcpy(escrito, &valor, sizeof valor);
        escrito += sizeof valor;
    };
    Cabecera cabecera{};
    // Zeroed so that the padding between members is zero as well, and equal palettes give equal
    // bytes.
    std::memset(&cabecera, 0, sizeof cabecera);
    cabecera.grupo = paleta.currentColorGroup();
    cabecera.propios = paleta.resolveMask();
    pon(cabecera);
    QByteArray dibujos;
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const QBrush& pincel = paleta.brush(static_cast<QPalette::ColorGroup>(g), static_cast<QPalette::ColorRole>(r));
            Pincel este{};
            std::memset(&este, 0, sizeof este);
            este.estilo = pincel.style();
            este.color = pincel.color().rgba64();
            pon(este);
            // A gradient's or a picture's brush paints more than its colour: told apart by
            // what it is.
            if (pincel.style() != Qt::SolidPattern && pincel.style() != Qt::NoBrush) {
                // Such brushes go after the fixed block, each tagged with its group and role, so
                // the same brush in another slot gives another key.
                QDataStream out(&dibujos, QIODevice::Append);
                out << g << r << pincel;
            }
        }
    return bytes + dibujos;
}

QByteArray PintadoDelEstilo::clave(const QColor& color, const QSize& tamano, double escala)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << static_cast<quint64>(color.rgba64()) << tamano << escala;
    return bytes;
}

PintadoDelEstilo& PintadoDelEstilo::de(const QStyle* estilo)
{
    // Parenting a new store needs a non-const style; the style itself only gains a child.
    auto* propio = const_cast<QStyle*>(estilo);
    if (auto* memoria = propio->findChild<PintadoDelEstilo*>(QString(), Qt::FindDirectChildrenOnly)) return *memoria;
    // Parented to the style, the store is deleted with it, and the search above finds it on every
    // later call.
    return *new PintadoDelEstilo(propio);
}
