#include "ColoresPropios.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void ColoresPropios::pon(QWidget* parte, Cambio cambio)
{
    if (parte && cambio) new ColoresPropios(parte, std::move(cambio));
}

bool ColoresPropios::clara(const QPalette& paleta)
{
    return paleta.color(QPalette::Active, QPalette::Window).lightnessF() >
           paleta.color(QPalette::Active, QPalette::WindowText).lightnessF();
}

ColoresPropios::ColoresPropios(QWidget* parte, Cambio cambio) : QObject(parte), parte_(parte), cambio_(std::move(cambio))
{
    QPalette marcas;
    marcas.setResolveMask(0);
    cambio_(marcas);
    propios_ = marcas.resolveMask();
    parte_->installEventFilter(this);
    aplica();
}

void ColoresPropios::aplica()
{
    QPalette paleta = parte_->palette();
    if (clara(QApplication::palette(parte_))) {
        cambio_(paleta);
    } else {
        // Unset: the part takes again what it would have but for them.
        paleta.setResolveMask(paleta.resolveMask() & ~propios_);
    }
    aplicando_ = true;
    parte_->setPalette(paleta);
    aplicando_ = false;
}

bool ColoresPropios::eventFilter(QObject* watched, QEvent* event)
{
    // The desktop's palette reaches a part within a window as the change of its window's.
    if (watched == parte_ && !aplicando_ &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange))
        aplica();
    return QObject::eventFilter(watched, event);
}
