// The print dialog speaks Spanish and carries one title from every road that prints:
// the inconsistency window of "&Validar", a report printed without the preview (the
// import's "&Imprimir") and the preview's "Imprimir" (the print dialog's road and the
// import's "&Preliminar"). Each dialog is read once it is up, then cancelled.
#include "../reports_ui/ReportFixture.h"
#include "ArranqueQt.h"
#include "DialogoImpresora.h"
#include "FrmConsist.h"
#include "LegacyText.h"
#include "Reportes.h"
#include "frmPreview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Seen {
    QString title;
    QStringList texts; // every visible button's and label's text, without access-key marks
};

// Waits for a modal window of type T to come up, hands it to `act`, and stops looking.
template <typename T>
void whenUp(std::function<void(T*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w) return;
        poll->stop();
        poll->deleteLater();
        act(w);
    });
    poll->start();
}

// Reads the print dialog that comes up next and cancels it.
void readAndCancel(std::vector<Seen>& seen)
{
    whenUp<QPrintDialog>([&seen](QPrintDialog* d) {
        Seen s{d->windowTitle(), {}};
        for (auto* b : d->findChildren<QAbstractButton*>())
            if (b->isVisible()) s.texts << b->text().remove(QLatin1Char('&'));
        for (auto* l : d->findChildren<QLabel*>())
            if (l->isVisible()) s.texts << l->text().remove(QLatin1Char('&'));
        seen.push_back(s);
        d->reject();
    });
}

TEST(DialogoImpresora, SpanishAndOneTitleFromEveryRoad)
{
    ArranqueQt arranque(*qApp);
    ASSERT_TRUE(arranque.traducido());
    ReportFixture f;
    const std::string informe = f.tresPaginas();
    std::vector<Seen> seen;

    // "&Validar": the inconsistency window's "&Imprimir".
    f.state.gRutaReporte = (f.dir / "Mens.txt").string();
    LegacyText::writeTextLines(f.state.gRutaReporte, {"Ingrese la Forma de pago"});
    {
        FrmConsist consist(f.state, f.mensajes);
        consist.show();
        readAndCancel(seen);
        consist.cmdImprimir()->click();
    }
    // The import's "&Imprimir": the report printed without the preview.
    Reportes reportes(f.state, f.mensajes, nullptr);
    readAndCancel(seen);
    reportes.MuestraReporte(informe, "xx");
    // The preview's "Imprimir", then "Salir".
    whenUp<frmPreview>([&seen](frmPreview* preview) {
        readAndCancel(seen);
        preview->boton(4)->trigger();
        preview->boton(5)->trigger();
    });
    reportes.MuestraReporte(informe, "Vprevia");

    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.title.toStdString(), DialogoImpresora::kTitulo);
        const std::string texts = s.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(s.texts.contains(QStringLiteral("Imprimir"))) << texts;
        EXPECT_TRUE(s.texts.contains(QStringLiteral("Cancelar"))) << texts;
        for (const char* english : {"Print", "Cancel", "Output file:", "Options >>", "Properties"})
            EXPECT_FALSE(s.texts.contains(QString::fromLatin1(english))) << english << " in " << texts;
        std::printf("  %s: %s\n", s.title.toUtf8().constData(), texts.c_str());
    }
    EXPECT_TRUE(f.mensajes.failures().empty());
}

} // namespace
