#include "PintadoDelEstilo.h"

#include <QApplication>
#include <QComboBox>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A measure that counts how often it is taken.
struct Medida {
    int veces = 0;
    double toma(const QStyle* estilo, const QByteArray& clave)
    {
        return PintadoDelEstilo::recordado<double>(estilo, clave, [this] { return ++veces; });
    }
};

QStyleOptionComboBox opcionDe(const QComboBox& lista)
{
    QStyleOptionComboBox opcion;
    opcion.initFrom(&lista);
    opcion.rect = QRect(0, 0, 120, 20);
    return opcion;
}

} // namespace

// A measure is taken once for what a style is told to draw, and again for anything that
// may draw otherwise: a colour of any group, the size, the state, the kind of option's own
// fields, what the caller adds; and again on another style, even one made where a gone
// one stood.
TEST(PintadoDelEstilo, MeasuresOnceWhatTheStyleDrawsAlikeAndAgainWhatMayDrawOtherwise)
{
    QComboBox lista;
    auto estilo = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
    Medida m;
    const QStyleOptionComboBox base = opcionDe(lista);
    EXPECT_EQ(m.toma(estilo.get(), PintadoDelEstilo::clave(base)), 1);
    EXPECT_EQ(m.toma(estilo.get(), PintadoDelEstilo::clave(opcionDe(lista))), 1);

    const auto otra = [&](auto cambia) {
        QStyleOptionComboBox opcion = base;
        cambia(opcion);
        return PintadoDelEstilo::clave(opcion);
    };
    int esperadas = 1;
    for (const QByteArray& clave : {
             otra([](QStyleOptionComboBox& o) { o.palette.setColor(QPalette::Disabled, QPalette::Base, QColor(1, 2, 3)); }),
             otra([](QStyleOptionComboBox& o) { o.palette.setColor(QPalette::Inactive, QPalette::Button, QColor(9, 9, 9)); }),
             otra([](QStyleOptionComboBox& o) {
                 o.palette.setBrush(QPalette::Active, QPalette::Button,
                                    QBrush(o.palette.color(QPalette::Active, QPalette::Button), Qt::Dense4Pattern));
             }),
             otra([](QStyleOptionComboBox& o) { o.rect = QRect(0, 0, 121, 20); }),
             otra([](QStyleOptionComboBox& o) { o.state ^= QStyle::State_Enabled; }),
             otra([](QStyleOptionComboBox& o) { o.editable = !o.editable; }),
             otra([](QStyleOptionComboBox& o) { o.palette.setCurrentColorGroup(QPalette::Disabled); }),
             PintadoDelEstilo::clave(base, PintadoDelEstilo::clave(QColor(Qt::red))),
             PintadoDelEstilo::clave(base, PintadoDelEstilo::clave(QColor(Qt::red), {}, 1.5)),
         }) {
        ++esperadas;
        EXPECT_EQ(m.toma(estilo.get(), clave), esperadas);
        EXPECT_EQ(m.toma(estilo.get(), clave), esperadas);
    }

    // Another style, and a new one in place of a gone one, measure anew.
    auto otro = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
    EXPECT_EQ(m.toma(otro.get(), PintadoDelEstilo::clave(base)), ++esperadas);
    estilo.reset();
    estilo.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    EXPECT_EQ(m.toma(estilo.get(), PintadoDelEstilo::clave(base)), ++esperadas);
}
