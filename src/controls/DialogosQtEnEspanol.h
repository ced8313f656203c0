#pragma once

#include <QLocale>
#include <QObject>
#include <QTranslator>

class QApplication;

// What Qt's own dialogs (the print dialog and its properties, the folder chooser, the
// print-to-file chooser) would still show in English once the distribution's Spanish
// catalogue is loaded, and what they show in Spanish instead while this object lives:
// - the few texts that catalogue lacks, from a translator of our own that holds only them;
// - the file choosers' dates and sizes, which Qt writes in the system's locale whatever the
//   program's: a chooser shows them in Spanish through a model of its own;
// - the file types Qt takes from the desktop's file-type database, which follow the default
//   locale: the default locale is Spanish. (The module's number rules never read a locale:
//   its amounts and codes are written and read by its own routines, so this changes no
//   value it shows or stores.)
class DialogosQtEnEspanol : public QObject {
    Q_OBJECT
public:
    explicit DialogosQtEnEspanol(QApplication& app);
    DialogosQtEnEspanol(const DialogosQtEnEspanol&) = delete;
    DialogosQtEnEspanol& operator=(const DialogosQtEnEspanol&) = delete;
    ~DialogosQtEnEspanol() override;

    // The locale the dialogs speak: the system's when it is Spanish, else Spanish.
    static QLocale espanol();

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    // Qt's texts that its Spanish catalogue lacks, by context and text.
    class Faltantes : public QTranslator {
    public:
        QString translate(const char* contexto, const char* texto, const char* aclaracion, int n) const override;
        bool isEmpty() const override { return false; }
    };

    QApplication& app_;
    Faltantes faltantes_;
    QLocale anterior_;
    bool instalado_ = false;
};
