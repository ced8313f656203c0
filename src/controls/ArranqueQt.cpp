#include "ArranqueQt.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QWidget>

ArranqueQt::ArranqueQt(QApplication& app) : app_(app)
{
    // Qt's catalogue of its own texts, as the distribution installs it beside Qt.
    traducido_ = traduccion_.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                 QCoreApplication::installTranslator(&traduccion_);
    dialogos_ = std::make_unique<DialogosQtEnEspanol>(app_);
    app_.installEventFilter(&cajas_);
    app_.installEventFilter(&cabe_);
    app_.installEventFilter(&marca_);
    // Boxes made before the start-up was in place.
    for (QWidget* widget : QApplication::allWidgets()) cajas_.ajusta(widget);
}

ArranqueQt::~ArranqueQt()
{
    app_.removeEventFilter(&marca_);
    app_.removeEventFilter(&cabe_);
    app_.removeEventFilter(&cajas_);
    if (traducido_) QCoreApplication::removeTranslator(&traduccion_);
}
