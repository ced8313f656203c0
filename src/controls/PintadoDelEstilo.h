#pragma once

#include <QByteArray>
#include <QObject>
#include <QSize>

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

class QColor;
class QPalette;
class QStyle;
class QStyleOption;

// What a style paints, measured once: a measure taken from a picture the style draws (the
// colours of a face, the shade a frame gives its page, how far a square stands from it) is
// a function of the style and of what it is told to draw, so it is kept on the style under
// a key of all of that and given again, unchanged, while the style lives. A window's
// controls of one kind and size under one palette are measured once, not once each and
// again at each change of a palette that reaches them.
class PintadoDelEstilo : public QObject {
    Q_OBJECT
public:
    // The key of what a style is told to draw: the option's kind, state, direction, size,
    // every colour of every group of its palette, and the font and resolution its sizes
    // follow; `mas`, anything else the drawing depends on.
    static QByteArray clave(const QStyleOption& opcion, const QByteArray& mas = {});
    // The key of a palette: every colour of every group, which of them it sets itself, and
    // its current group.
    static QByteArray clave(const QPalette& paleta);
    // The same key made of a colour, a size and a scale (for `mas`).
    static QByteArray clave(const QColor& color, const QSize& tamano = {}, double escala = 1.0);

    // The measure `mide` answers for `clave` on `estilo`, taken the first time it is asked.
    template <class T>
    static T recordado(const QStyle* estilo, const QByteArray& clave, const std::function<T()>& mide)
    {
        if (std::optional<T> valor = hallado<T>(estilo, clave)) return *valor;
        T valor = mide();
        guarda(estilo, clave, valor);
        return valor;
    }

    // The measure kept for `clave` on `estilo`, where one was taken.
    template <class T>
    static std::optional<T> hallado(const QStyle* estilo, const QByteArray& clave)
    {
        PintadoDelEstilo& memoria = de(estilo);
        if (const auto hallado = memoria.medidas_.find(clave.toStdString()); hallado != memoria.medidas_.end())
            if (const T* valor = std::any_cast<T>(&hallado->second)) return *valor;
        return std::nullopt;
    }
    // Keeps `valor` as the measure for `clave` on `estilo`.
    template <class T>
    static void guarda(const QStyle* estilo, const QByteArray& clave, const T& valor)
    {
        de(estilo).medidas_[clave.toStdString()] = valor;
    }

private:
    using QObject::QObject;
    // The measures kept on `estilo`, made with it the first time.
    static PintadoDelEstilo& de(const QStyle* estilo);

    std::unordered_map<std::string, std::any> medidas_;
};
