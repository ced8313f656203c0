#pragma once

#include "../declaration_form_core/ChoosersFixture.h"

#include "BarradeEstadoZEL.h"
#include "FuncionesComunes.h"
#include "GridModel.h"
#include "ProgramState.h"
#include "SampleDatabase.h"
#include "ScreenFactory.h"
#include "ScriptedMessageService.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMainWindow>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A screen factory that records what it was asked, with the program state at that
// moment, and lets a test play the screen (`onShow`).
class RecordingScreens final : public ScreenFactory {
public:
    struct Request {
        std::string screen;
        bool fresh;
        ProgramState state; // without the database
    };

    explicit RecordingScreens(ProgramState& state) : state_(state) {}

    std::optional<int> show(const std::string& screen, bool fresh, QWidget* owner) override
    {
        Request r{screen, fresh, {}};
        r.state.gRuc = state_.gRuc;
        r.state.gNombre = state_.gNombre;
        r.state.gPeriodo = state_.gPeriodo;
        r.state.gCorrel = state_.gCorrel;
        r.state.gControl = state_.gControl;
        r.state.gNorden = state_.gNorden;
        r.state.gOperacion = state_.gOperacion;
        r.state.gRegistraOrden = state_.gRegistraOrden;
        r.state.gFormCargado = state_.gFormCargado;
        r.state.gTipoImporta = state_.gTipoImporta;
        r.state.gModoDetalle = state_.gModoDetalle;
        requests.push_back(std::move(r));
        if (onShow) return onShow(screen, owner);
        return std::nullopt;
    }

    std::vector<Request> requests;
    std::function<std::optional<int>(const std::string&, QWidget*)> onShow;

private:
    ProgramState& state_;
};

// The program state of QV747 on the sample database with its declarations, the main
// window's status bar, scripted message boxes and a recording screen factory.
struct ScreensFixture {
    SampleDatabase sample;
    ProgramState state;
    ScriptedMessageService messages;
    RecordingScreens screens{state};
    QMainWindow mainWindow;
    BarradeEstadoZEL* barra = new BarradeEstadoZEL(&mainWindow);

    explicit ScreensFixture(const std::string& usuario = "JPEREZ")
    {
        state.gDB.emplace(sample.open());
        installSampleDeclarations(*state.gDB);
        state.gUsuario = usuario;
        state.gFormulario = "0747";
        state.gSysPath = sample.folder().string() + "/";
        state.gFunciones = std::make_shared<FuncionesComunes>(messages);
        barra->setObjectName("BarradeEstadoZEL1");
        mainWindow.setStatusBar(barra);
    }

    // The state in which the declaration form opens the sample's saved declaration of
    // 20501234011 for 2010 to modify it.
    void modificaDeclaracion2010()
    {
        state.gOperacion = 2;
        state.gRuc = "20501234011";
        state.gPeriodo = "2010";
        state.gNombre = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
    }
};

// A grid's caption shows whole in every column on show: the section holds the caption
// in the bold face the header takes while a row is selected, inside the style's margins.
inline void everyHeaderShowsWhole(QTableView* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(c), fm.horizontalAdvance(caption) + margins)
            << grid->objectName().toStdString() << ": " << caption.toStdString();
    }
}

// Every cell of a column that shows its values translated (a picture, a word) shows whole
// on one line: the view's own delegate asks no more room than the cell has.
inline void everyTranslatedCellShowsWhole(QTableView* grid)
{
    auto* model = qobject_cast<GridModel*>(grid->model());
    ASSERT_NE(model, nullptr);
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.rect = QRect();
    option.widget = grid;
    option.font = grid->font();
    option.fontMetrics = grid->fontMetrics();
    const int extent = grid->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, grid);
    option.decorationSize = grid->iconSize().isValid() ? grid->iconSize() : QSize(extent, extent);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || model->layout()[static_cast<std::size_t>(c)].valueItems.empty()) continue;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, c);
            EXPECT_LE(grid->itemDelegate()->sizeHint(option, index).width(), grid->visualRect(index).width())
                << grid->objectName().toStdString() << ": " << model->text(r, c).toStdString();
        }
    }
}
