#include "LetraPantallas.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>

QFont LetraPantallas::fuente()
{
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    return fuente(pantalla ? pantalla->devicePixelRatio() : 1.0);
}

QFont LetraPantallas::fuente(double escala)
{
    // The dialog font the screens were made for is drawn with Liberation Sans, whose
    // letters are as wide as the dialog font's within a few hundredths.
    QFont letra(QStringLiteral("Liberation Sans"));
    letra.setPointSizeF(kPuntos);
    letra.setWeight(QFont::Normal);
    letra.setStyle(QFont::StyleNormal);
    // Drawn on whole pixels, as the dialog font is: at this size a smoothed stroke spread
    // over two pixels reaches neither in the text's own colour, and the text reads fainter
    // than its colour.
    letra.setStyleStrategy(QFont::NoAntialias);
    // Fitted to the pixels where a pixel of the window is a pixel of the screen. On a
    // scaled screen the text is laid out in the window's pixels and drawn in the screen's:
    // a letter fitted to the screen's pixels is narrower or wider than the room the layout
    // gave it, so letters crowd and word gaps close ("SALDOA PAGAR"); there each letter is
    // drawn at its own width.
    letra.setHintingPreference(escala == 1.0 ? QFont::PreferFullHinting : QFont::PreferNoHinting);
    return letra;
}

LetraPantallas::LetraPantallas(QObject* parent) : QObject(parent), anterior_(QApplication::font())
{
    aplica();
    // A change of the application's font reaches the application as an event when it goes
    // through QApplication and only as a signal when it goes through QGuiApplication.
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::fontChanged, this, [this](const QFont& letra) {
        if (!aplicando_ && letra != fuente()) aplica();
    });
}

LetraPantallas::~LetraPantallas()
{
    qApp->removeEventFilter(this);
    aplicando_ = true;
    QApplication::setFont(anterior_);
}

void LetraPantallas::aplica()
{
    aplicando_ = true;
    // Without a class name this also forgets the fonts the desktop gave classes of widgets
    // (menus, headers, buttons...).
    QApplication::setFont(fuente());
    aplicando_ = false;
}

bool LetraPantallas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationFontChange && !aplicando_) aplica();
    return QObject::eventFilter(watched, event);
}
