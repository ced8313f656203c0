/*
 * Puts Qt's own dialogs into Spanish while a DialogosQtEnEspanol lives. Its constructor installs a
 * translator that answers only the pairs in kFaltantes, sets the process-wide default locale to
 * espanol() and filters every application event; the destructor undoes all three. The filter gives
 * each file chooser, when it shows, an identity proxy that rewrites the size and date columns in
 * Spanish.
 */
#include "DialogosQtEnEspanol.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

#include <cstring>

namespace {

// One missing translation: the context and English source text, both compared byte for byte, and
// the UTF-8 Spanish text returned for them.
struct Texto {
    const char* contexto;
    const char* ingles;
    const char* espanol;
};

// Only texts the distribution's catalogue (qtbase_es) leaves in English.
constexpr Texto kFaltantes[] = {
    // The print dialog, its options open.
    {"QPrintSettingsOutput", "Pages", "Páginas"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Indique páginas o intervalos separados por comas; un intervalo son dos números separados por un guion. "
     "Por ejemplo, 3,5-7,9 imprime las páginas 3, 5, 6, 7 y 9."},
    {"QPrintSettingsOutput", "Double Sided Printing", "Impresión a doble cara"},
    {"QPrintSettingsOutput", "Off", "Desactivada"},
    {"QPrintSettingsOutput", "Long side binding", "Encuadernación por el lado largo"},
    {"QPrintSettingsOutput", "Short side binding", "Encuadernación por el lado corto"},
    {"QPrintDialog", "Invalid Pages Definition", "Páginas no válidas"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges and "
     "make sure ranges do not intersect with each other.",
     "%1 no está bien escrito. Separe las páginas y los intervalos con «,», escriba cada intervalo con «-» y cuide "
     "que los intervalos no se crucen."},
    {"QPrintDialog", "Duplex Settings Conflicts", "Conflicto en la impresión a doble cara"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "Las opciones de impresión a doble cara están en conflicto. ¿Desea corregirlas?"},
    // The printer's properties.
    {"QPrintPropertiesWidget", "Advanced", "Avanzado"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Algunas opciones están en conflicto. Corríjalas, por favor."},
    {"QPrintPropertiesDialog", "Page Setup Conflicts", "Conflicto en la configuración de página"},
    {"QPrintPropertiesDialog", "There are conflicts in page setup options. Do you want to fix them?",
     "Las opciones de la configuración de página están en conflicto. ¿Desea corregirlas?"},
    {"QPrintPropertiesDialog", "Advanced Option Conflicts", "Conflicto en las opciones avanzadas"},
    {"QPrintPropertiesDialog", "There are conflicts in some advanced options. Do you want to fix them?",
     "Algunas opciones avanzadas están en conflicto. ¿Desea corregirlas?"},
    // The file choosers' type column.
    {"QAbstractFileIconProvider", "Folder", "Carpeta"},
    {"QAbstractFileIconProvider", "Drive", "Unidad"},
};

// A file chooser's entries with their dates and sizes written in Spanish; every other
// column and role as Qt's file model gives it.
class ArchivosEnEspanol : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Rewrites only the display text of valid cells when the source is a QFileSystemModel; other
    // roles, invalid indexes and other sources pass through, so icons and edit values stay Qt's.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* archivos = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !archivos || !index.isValid()) return QIdentityProxyModel::data(index, role);
        const QModelIndex origen = mapToSource(index);
        switch (index.column()) {
        // Column 1 holds sizes: folders keep the source's own text, and files get their byte count
        // formatted by the Spanish locale, e.g. 1536 bytes as 1,50 KiB.
        case 1:
            return archivos->isDir(origen) ? QIdentityProxyModel::data(index, role)
                                           : QVariant(espanol_.formattedDataSize(archivos->size(origen)));
        case 3:
            // Column 3 holds the modification time, in the Spanish short format.
            return espanol_.toString(archivos->lastModified(origen), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    // Taken once, not for every cell the view paints.
    const QLocale espanol_ = DialogosQtEnEspanol::espanol();
};

} // namespace

// Answers only an exact match of both context and text; the disambiguation and plural count are
// ignored, and the empty result leaves the text to other translators or the English source.
QString DialogosQtEnEspanol::Faltantes::translate(const char* contexto, const char* texto, const char*, int) const
{
    if (!contexto || !texto) return {};
    for (const Texto& t : kFaltantes)
        if (std::strcmp(t.contexto, contexto) == 0 && std::strcmp(t.ingles, texto) == 0)
            return QString::fromUtf8(t.espanol);
    return {};
}

// anterior_ is initialised before the body runs, so it holds the default locale from before this
// object changes it.
DialogosQtEnEspanol::DialogosQtEnEspanol(QApplication& app) : app_(app), anterior_(QLocale())
{
    // Remembered so the destructor removes only a translator that was installed.
    instalado_ = QCoreApplication::installTranslator(&faltantes_);
    QLocale::setDefault(espanol());
    app_.installEventFilter(this);
}

DialogosQtEnEspanol::~DialogosQtEnEspanol()
{
    app_.removeEventFilter(this);
    QLocale::setDefault(anterior_);
    if (instalado_) QCoreApplication::removeTranslator(&faltantes_);
}

QLocale DialogosQtEnEspanol::espanol()
{
    const QLocale sistema = QLocale::system();
    // A Spanish system locale is kept whole, with its own territory's formats; any other language
    // gets QLocale's default territory for Spanish.
    return sistema.language() == QLocale::Spanish ? sistema : QLocale(QLocale::Spanish);
}

bool DialogosQtEnEspanol::eventFilter(QObject* objeto, QEvent* event)
{
    // A chooser's views exist once it shows (a chooser the desktop draws has none).
    if (event->type() == QEvent::Show) {
        // A chooser that already has a proxy, ours from an earlier show or its caller's, is left
        // alone; the new proxy is a child of the dialog and is destroyed with it.
        if (auto* dialogo = qobject_cast<QFileDialog*>(objeto); dialogo && !dialogo->proxyModel())
            dialogo->setProxyModel(new ArchivosEnEspanol(dialogo));
    }
    return QObject::eventFilter(objeto, event);
}
