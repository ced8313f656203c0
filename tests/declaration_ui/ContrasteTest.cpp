// Every text a person reads on every screen of QV747 stands at least 4.5:1 from what is
// drawn behind it, measured on the pixels the screens draw, under the default palette
// and under a dark desktop palette: labels, frame captions, buttons' and tabs' captions,
// boxes, list and grid cells and their headers, the menu bar, and the message boxes.
#include "TodasLasPantallas.h"

#include "../controls/PixelContrast.h"
#include "../shell_ui/WindowActivation.h"

#include "ArranqueQt.h"
#include "DialogoRetencion.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes a colour as QColor::name gives it, #rrggbb.
std::string hex(QRgb c) { return QColor(c).name().toStdString(); }

// One text measured: where it is, what it says and its contrast.
struct Measure {
    std::string where;
    std::string text;
    // The contrast ratio drawn() measured between the text's colour and its background in the
    // grabbed pixels.
    double contrast;
    std::string colours; // text on background, as drawn
};

// Grabs the window once, at construction, and measures every text against that one image. Anything
// changed in the window afterwards is not seen.
class Measurer {
public:
    explicit Measurer(QWidget* window)
        : window_(window), image_(window->grab().toImage().convertToFormat(QImage::Format_RGB32))
    {
    }

    // Every text-bearing widget of the window that shows.
    std::vector<Measure> measureAll()
    {
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            // Widgets hidden within the window, or wholly covered, are skipped.
            if (!w->isVisibleTo(window_) || w->visibleRegion().isEmpty()) continue;
            measure(w);
        }
        return std::move(measures_);
    }

    const QImage& image() const { return image_; }

private:
    // Skips blank texts and empty rectangles, then clips the rectangle to what shows of the
    // widget. It maps the result into window coordinates and scales it to the image's pixels. The
    // measure is labelled objectName(className) plus the part, with the text's whitespace
    // collapsed and cut to 40 characters.
    void add(QWidget* w, QRect local, const QString& text, const char* part = "")
    {
        if (text.trimmed().isEmpty() || local.isEmpty()) return;
        local &= w->visibleRegion().boundingRect();
        if (local.isEmpty()) return;
        // The image holds the screen's pixels: on a scaled screen more than the window's.
        const double escala = image_.devicePixelRatio();
        const QRectF ventana(QPointF(w->mapTo(window_, local.topLeft())), QSizeF(local.size()));
        const QRect area(QRectF(ventana.topLeft() * escala, ventana.size() * escala).toAlignedRect());
        const Drawn d = drawn(image_, area);
        measures_.push_back({w->objectName().toStdString() + "(" + w->metaObject()->className() + ")" + part,
                             text.simplified().left(40).toStdString(), d.contrast,
                             hex(d.text) + " on " + hex(d.background)});
    }

    void measure(QWidget* w)
    {
        QStyle* style = w->style();
        // Headers are tried before item views because QHeaderView is itself an item view. Section
        // positions are in viewport coordinates, so each 3-pixel-inset rectangle is shifted by the
        // viewport's place.
        if (auto* header = qobject_cast<QHeaderView*>(w)) {
            QAbstractItemModel* model = header->model();
            if (!model) return;
            for (int s = 0; s < header->count(); ++s) {
                if (header->isSectionHidden(s) || header->sectionSize(s) == 0) continue;
                const int at = header->sectionViewportPosition(s);
                QRect r = header->orientation() == Qt::Horizontal
                              ? QRect(at, 0, header->sectionSize(s), header->height())
                              : QRect(0, at, header->width(), header->sectionSize(s));
                r = r.adjusted(3, 3, -3, -3).translated(header->viewport()->pos());
                add(w, r, model->headerData(s, header->orientation()).toString(), " header");
            }
            return;
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            QAbstractItemModel* model = view->model();
            if (!model) return;
            // Only cells lying wholly inside the viewport are measured. Cells scrolled out of view
            // are left out.
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                for (int col = 0; col < model->columnCount(view->rootIndex()); ++col) {
                    const QModelIndex i = model->index(row, col, view->rootIndex());
                    const QRect r = view->visualRect(i).adjusted(3, 2, -3, -2);
                    if (!view->viewport()->rect().contains(r)) continue;
                    add(w, r.translated(view->viewport()->pos()), i.data().toString(), " cell");
                }
            return;
        }
        // Text edits are measured over their viewport, inset by 2 pixels, against their whole
        // plain text.
        if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
            add(w, text->viewport()->geometry().adjusted(2, 2, -2, -2), text->toPlainText());
            return;
        }
        if (auto* text = qobject_cast<QTextEdit*>(w)) {
            add(w, text->viewport()->geometry().adjusted(2, 2, -2, -2), text->toPlainText());
            return;
        }
        if (auto* box = qobject_cast<QLineEdit*>(w)) {
            // A combo box's or a spin box's own edit is measured as that box.
            const int margin = 3;
            add(w, box->rect().adjusted(margin, margin, -margin, -margin), box->text());
            return;
        }
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            // An editable combo box's text lives in its own line edit, which is measured as that
            // box.
            if (list->isEditable()) return;
            QStyleOptionComboBox option;
            option.initFrom(list);
            add(w, style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list),
                list->currentText());
            return;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label showing a picture has no text to measure.
            if (!label->pixmap().isNull()) return;
            add(w, label->contentsRect(), label->text());
            return;
        }
        if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            // Builds the group box's style option by hand so the style can answer where it draws
            // the caption.
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.text = frame->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            option.lineWidth = 1;
            option.textAlignment = frame->alignment();
            add(w, style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame), frame->title(),
                " caption");
            return;
        }
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    add(w, tabs->tabRect(i).adjusted(4, 4, -4, -3), tabs->tabText(i), " tab");
            return;
        }
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                if (a->isVisible()) add(w, bar->actionGeometry(a).adjusted(2, 2, -2, -2), a->text(), " menu");
            return;
        }
        // Check and radio buttons come before the general button case, since both are buttons too.
        // Their contents rectangle leaves out the indicator.
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const auto element = qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
            add(w, style->subElementRect(element, &option, button), button->text());
            return;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A tool button that shows only its picture has no caption to read.
            auto* tool = qobject_cast<QToolButton*>(w);
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return;
            // Other buttons are measured over their whole rectangle inset by 4 pixels.
            add(w, button->rect().adjusted(4, 4, -4, -4), button->text());
            return;
        }
    }

    QWidget* window_;
    QImage image_;
    std::vector<Measure> measures_;
};

struct Palette {
    const char* name;
    bool dark;
};

// One line of the table: a screen under a palette, its weakest text and what failed.
struct Line {
    std::string screen;
    std::string palette;
    std::size_t texts = 0;
    // The weakest measure starts at contrast 21, so any lower measure replaces it.
    Measure weakest{"", "", 21.0, ""};
    std::vector<Measure> illegible;
};

class Contrast : public ::testing::Test {
protected:
    // Restores the palette saved when the fixture was built, whatever palette the test left in
    // force.
    ~Contrast() override { QApplication::setPalette(saved_); }

    // The dark palette, or else the palette saved at construction.
    void use(const Palette& p) { QApplication::setPalette(p.dark ? darkPalette() : saved_); }

    // Measures the window as it shows now under the palette in use.
    void measure(QWidget* window, const std::string& screen, const Palette& p)
    {
        window->show();
        activate(window);
        Line line;
        line.screen = screen;
        line.palette = p.name;
        // With CONTRASTE_DETALLE set, every measure is printed, not only the failing ones.
        const bool all = std::getenv("CONTRASTE_DETALLE") != nullptr;
        Measurer measurer(window);
        // CONTRASTE_CAPTURAS=folder keeps the image of each screen measured.
        if (const char* folder = std::getenv("CONTRASTE_CAPTURAS")) {
            QString file = QString::fromStdString(screen + "-" + p.name + ".png");
            file.replace(QLatin1Char(' '), QLatin1Char('_'));
            measurer.image().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + file);
        }
        for (const Measure& m : measurer.measureAll()) {
            ++line.texts;
            // Ties keep the first weakest measure met.
            if (m.contrast < line.weakest.contrast) line.weakest = m;
            if (m.contrast < CajasLegibles::kContrasteMinimo) line.illegible.push_back(m);
            if (all)
                std::printf("    %-22s %-6s %-40s \"%s\" %.2f:1 %s\n", screen.c_str(), p.name, m.where.c_str(),
                            m.text.c_str(), m.contrast, m.colours.c_str());
        }
        lines_.push_back(std::move(line));
    }

    // Prints the table of every screen before any expectation fails, so a failure still shows the
    // whole picture. The failure message, with its front(), is built only when the expectation
    // fails, that is when illegible is not empty.
    void report()
    {
        std::printf("\n  %-34s %-8s %6s  %-8s %s\n", "screen", "palette", "texts", "weakest", "illegible texts");
        for (const Line& l : lines_) {
            std::printf("  %-34s %-8s %6zu  %5.2f:1  %zu\n", l.screen.c_str(), l.palette.c_str(), l.texts,
                        l.weakest.contrast, l.illegible.size());
            for (const Measure& m : l.illegible)
                std::printf("      %-44s \"%s\" %.2f:1 %s\n", m.where.c_str(), m.text.c_str(), m.contrast,
                            m.colours.c_str());
        }
        for (const Line& l : lines_) {
            EXPECT_GT(l.texts, 0u) << l.screen << " " << l.palette;
            EXPECT_TRUE(l.illegible.empty()) << l.screen << " under the " << l.palette << " palette: "
                                             << l.illegible.front().where << " \"" << l.illegible.front().text
                                             << "\" " << l.illegible.front().contrast << ":1";
        }
    }

    // Declared before arranque_, so the palette is captured before ArranqueQt is built.
    const QPalette saved_ = QApplication::palette();
    ArranqueQt arranque_{*qApp};
    std::vector<Line> lines_;
};

const Palette kPalettes[] = {{"default", false}, {"dark", true}};

TEST_F(Contrast, EveryTextOfEveryScreenStandsOutUnderEachPalette)
{
    // Each screen is opened in a fresh TodasLasPantallas under each palette and hidden after
    // measuring.
    for (const Palette& p : kPalettes) {
        use(p);
        for (Pantalla s : {Pantalla::Principal, Pantalla::ModificarGuardadas, Pantalla::EliminarGuardadas,
                           Pantalla::EliminarEnviadas, Pantalla::RegistrarOrden, Pantalla::ImprimirAnexos,
                           Pantalla::ImprimirEnviadas, Pantalla::Inconsistencias, Pantalla::Bancos, Pantalla::Acercade,
                           Pantalla::Preliminar, Pantalla::Resultado, Pantalla::Importar, Pantalla::RangoPaginas}) {
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = f.abre(s);
            measure(w.get(), nombre(s), p);
            w->hide();
        }
        // The declaration form: every tab of a new, a saved and a sent declaration.
        for (Pantalla s : {Pantalla::Nueva, Pantalla::Formulario, Pantalla::VistaEnviada}) {
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = f.abre(s);
            auto* form = static_cast<frm746*>(w.get());
            if (s == Pantalla::Nueva) TodasLasPantallas::identificaNueva(form);
            w->show();
            // Only enabled tabs are visited. Each is made current and measured as its own line of
            // the table.
            for (int i = 0; i < form->SSTab1()->count(); ++i) {
                if (!form->SSTab1()->isTabEnabled(i)) continue;
                form->SSTab1()->setCurrentIndex(i);
                EXPECT_EQ(form->SSTab1()->currentIndex(), i) << nombre(s);
                measure(w.get(), std::string(nombre(s)) + " tab " + std::to_string(i), p);
            }
            // front() is reached only when failures is not empty, since the message is built only
            // on failure.
            EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
            w->hide();
        }
        // The withholding dialogs, new and to modify, as the form opens them.
        {
            TodasLasPantallas f;
            // Each withholding dialog is measured while the form shows it, under the palette in
            // use.
            f.recorreDialogosRetencion([&](QDialog& dialogo, const std::string& nombre) { measure(&dialogo, nombre, p); });
            EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
        }
    }
    report();
}

TEST_F(Contrast, EveryMessageBoxStandsOutUnderEachPalette)
{
    for (const Palette& p : kPalettes) {
        use(p);
        // Every message box is measured under both palettes before a single report checks them
        // all.
        TodasLasPantallas::recorreCajasDeMensaje([&](QWidget& caja, const std::string& nombre) { measure(&caja, nombre, p); });
    }
    report();
}

} // namespace
