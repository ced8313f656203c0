#pragma once

// Colour schemes people use, written from the colours their makers publish: a page, its
// text and its disabled text; the buttons' faces and their captions; the boxes, their
// text and their disabled back; the highlight. Each role of every colour group is set, as
// a desktop's colour-scheme tool sets them; the inactive group is the active one.
//
//   for (const TemaPopular& t : temasPopulares()) { QApplication::setPalette(t.paleta()); ... }
#include <QColor>
#include <QPalette>

#include <string>
#include <vector>

struct TemaPopular {
    std::string nombre;
    QRgb pagina, textoPagina;
    QRgb boton, textoBoton;
    QRgb caja, textoCaja, cajaInhabilitada;
    QRgb resaltado, textoResaltado;
    QRgb textoInhabilitado;
    // The disabled group the active one (a scheme that never made its own).
    bool inhabilitadoComoActivo = false;

    QPalette paleta() const
    {
        QPalette p;
        const bool oscura = qGray(pagina) < 128;
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const bool cerrado = g == QPalette::Disabled && !inhabilitadoComoActivo;
            const auto pon = [&](QPalette::ColorRole rol, QRgb c) { p.setColor(g, rol, QColor(c)); };
            const QColor cara(boton);
            pon(QPalette::Window, pagina);
            pon(QPalette::WindowText, cerrado ? textoInhabilitado : textoPagina);
            pon(QPalette::Button, boton);
            pon(QPalette::ButtonText, cerrado ? textoInhabilitado : textoBoton);
            pon(QPalette::Light, cara.lighter(150).rgb());
            pon(QPalette::Midlight, cara.lighter(125).rgb());
            pon(QPalette::Dark, cara.darker(200).rgb());
            pon(QPalette::Mid, cara.darker(150).rgb());
            pon(QPalette::Shadow, 0xff000000);
            pon(QPalette::Base, cerrado ? cajaInhabilitada : caja);
            pon(QPalette::AlternateBase, cerrado ? cajaInhabilitada : caja);
            pon(QPalette::Text, cerrado ? textoInhabilitado : textoCaja);
            pon(QPalette::BrightText, oscura ? 0xffffffff : 0xff000000);
            pon(QPalette::Highlight, resaltado);
            pon(QPalette::HighlightedText, textoResaltado);
            pon(QPalette::Link, oscura ? 0xff4ca8ff : 0xff0000ff);
            pon(QPalette::LinkVisited, oscura ? 0xffb48ead : 0xff800080);
            pon(QPalette::ToolTipBase, caja);
            pon(QPalette::ToolTipText, textoCaja);
            pon(QPalette::PlaceholderText, textoInhabilitado);
        }
        return p;
    }
};

// The table: thirteen schemes of light and dark desktops, of editors' dark and light themes,
// of the classic grey desktop and of its high-contrast pair.
inline const std::vector<TemaPopular>& temasPopulares()
{
    static const std::vector<TemaPopular> temas{
        // name                  page        its text    button      caption     box         box text    disabled box
        //                       highlight   its text    disabled text
        {"kde_like_dark", 0xff31363b, 0xffeff0f1, 0xff31363b, 0xffeff0f1, 0xff232629, 0xffeff0f1, 0xff232629,
         0xff3daee9, 0xffeff0f1, 0xff6e7175},
        {"gnome_like_dark", 0xff353535, 0xffeeeeec, 0xff3a3a3a, 0xffeeeeec, 0xff2d2d2d, 0xffeeeeec, 0xff323232,
         0xff15539e, 0xffffffff, 0xff919190},
        {"purple_night_dark", 0xff282a36, 0xfff8f8f2, 0xff44475a, 0xfff8f8f2, 0xff21222c, 0xfff8f8f2, 0xff282a36,
         0xff44475a, 0xfff8f8f2, 0xff6272a4},
        {"retro_warm_dark", 0xff282828, 0xffebdbb2, 0xff3c3836, 0xffebdbb2, 0xff1d2021, 0xffebdbb2, 0xff282828,
         0xff458588, 0xffebdbb2, 0xff928374},
        {"retro_warm_light", 0xfffbf1c7, 0xff3c3836, 0xffebdbb2, 0xff3c3836, 0xfff9f5d7, 0xff3c3836, 0xfffbf1c7,
         0xff458588, 0xfffbf1c7, 0xff928374},
        {"olive_editor_dark", 0xff272822, 0xfff8f8f2, 0xff3e3d32, 0xfff8f8f2, 0xff272822, 0xfff8f8f2, 0xff272822,
         0xff49483e, 0xfff8f8f2, 0xff75715e},
        {"classic_grey", 0xffd4d0c8, 0xff000000, 0xffd4d0c8, 0xff000000, 0xffffffff, 0xff000000, 0xffd4d0c8,
         0xff0a246a, 0xffffffff, 0xff808080},
        {"high_contrast_black", 0xff000000, 0xffffff00, 0xff000000, 0xffffffff, 0xffffffff, 0xff000000, 0xffffffff,
         0xff1aebff, 0xff000000, 0xff3ff23f},
        {"high_contrast_white", 0xffffffff, 0xff000000, 0xffffffff, 0xff000000, 0xffffffff, 0xff000000, 0xffffffff,
         0xff37006e, 0xffffffff, 0xff600000},
        // A cold blue-grey dark theme's page, text, boxes and frost highlight, its disabled box the
        // enabled one's colour.
        {"nord_like_dark", 0xff2e3440, 0xffd8dee9, 0xff3b4252, 0xffd8dee9, 0xff3b4252, 0xffeceff4, 0xff3b4252,
         0xff5e81ac, 0xffeceff4, 0xff616e88},
        // A low-contrast teal theme's dark and light sides: its base tones and its blue accent.
        {"solarized_like_dark", 0xff002b36, 0xff839496, 0xff073642, 0xff93a1a1, 0xff073642, 0xff93a1a1, 0xff073642,
         0xff268bd2, 0xfffdf6e3, 0xff586e75},
        {"solarized_like_light", 0xffeee8d5, 0xff586e75, 0xffeee8d5, 0xff586e75, 0xfffdf6e3, 0xff586e75, 0xfffdf6e3,
         0xff268bd2, 0xfffdf6e3, 0xff93a1a1},
        {"disabled_like_active", 0xffefefef, 0xff000000, 0xffefefef, 0xff000000, 0xffffffff, 0xff000000, 0xffffffff,
         0xff308cc6, 0xffffffff, 0xff000000, true},
    };
    return temas;
}

// One scheme of the table by its name (an empty scheme where none is so named).
inline TemaPopular temaPopular(const std::string& nombre)
{
    for (const TemaPopular& t : temasPopulares())
        if (t.nombre == nombre) return t;
    return {};
}
