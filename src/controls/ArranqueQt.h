#pragma once

#include "CabeEnPantalla.h"
#include "CajasLegibles.h"
#include "DialogosQtEnEspanol.h"
#include "LetraPantallas.h"
#include "MarcaDeFoco.h"

#include <QTranslator>

#include <memory>

class QApplication;

// What every program of the module does right after it creates its QApplication, and
// undoes when it goes: Qt's own dialogs and texts (the print dialog, the file chooser,
// the context menus of the boxes) speak Spanish; every text a person reads stands
// legibly from its background (CajasLegibles); the box that has the focus shows it
// (MarcaDeFoco); every window stays within its screen's free area (CabeEnPantalla);
// every screen keeps the font it is laid out for, whatever the desktop's
// (LetraPantallas). Keep it alive as long as the application:
//
//   QApplication app(argc, argv);
//   ArranqueQt arranque(app);
class ArranqueQt {
public:
    explicit ArranqueQt(QApplication& app);
    ArranqueQt(const ArranqueQt&) = delete;
    ArranqueQt& operator=(const ArranqueQt&) = delete;
    ~ArranqueQt();

    // False when Qt's Spanish translations are not installed: its dialogs then speak English.
    bool traducido() const { return traducido_; }

private:
    QApplication& app_;
    LetraPantallas letra_;
    QTranslator traduccion_;
    CajasLegibles cajas_;
    CabeEnPantalla cabe_;
    MarcaDeFoco marca_;
    bool traducido_ = false;
    // What Qt's catalogue leaves in English, put in Spanish after it.
    std::unique_ptr<DialogosQtEnEspanol> dialogos_;
};
