#pragma once

// Reading Qt's own dialogs as the program opens them: waiting for a modal one to come up,
// and every text it shows.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Waits for a modal window of type T to come up (other than `salvo`), hands it to `act`,
// and stops looking.
template <typename T>
void whenUp(std::function<void(T*)> act, QWidget* salvo = nullptr)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act, salvo] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || w == salvo) return;
        poll->stop();
        poll->deleteLater();
        act(w);
    });
    poll->start();
}

// Every text a person reads in the visible part of `ventana`, without access-key marks:
// its title, labels, buttons, frame titles, tab names, list and combo items, column
// headers and cells, and tooltips.
inline QStringList textosVisibles(QWidget* ventana)
{
    QStringList textos{ventana->windowTitle()};
    const auto agrega = [&textos](const QString& t) {
        if (!t.isEmpty()) textos << QString(t).remove(QLatin1Char('&'));
    };
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(ventana)) continue;
        agrega(w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w)) agrega(l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) agrega(b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w)) agrega(g->title());
        else if (auto* e = qobject_cast<QLineEdit*>(w)) agrega(e->placeholderText());
        else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i) agrega(t->tabText(i));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) agrega(c->itemText(i));
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model() && (qobject_cast<QTreeView*>(w) || qobject_cast<QListView*>(w))) {
            const QAbstractItemModel* m = v->model();
            const QModelIndex raiz = v->rootIndex();
            const auto* arbol = qobject_cast<QTreeView*>(v);
            const auto seVe = [&](int c) {
                return arbol ? !arbol->isColumnHidden(c) : c == qobject_cast<QListView*>(v)->modelColumn();
            };
            for (int c = 0; c < m->columnCount(raiz); ++c)
                if (arbol && seVe(c)) agrega(m->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < m->rowCount(raiz); ++r)
                for (int c = 0; c < m->columnCount(raiz); ++c)
                    if (seVe(c)) agrega(m->index(r, c, raiz).data().toString());
        }
    }
    return textos;
}

// A file chooser read as its user sees it in its detail view, once Qt has read the `filas`
// entries of its folder (in the background): every text it shows, and each entry's size,
// type and date ("size|type|date") by its name.
struct SelectorLeido {
    QStringList textos;
    std::map<std::string, std::string> filas;
};
inline SelectorLeido leeSelector(QFileDialog* d, int filas)
{
    d->findChild<QToolButton*>(QStringLiteral("detailModeButton"))->click();
    auto* vista = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    const auto celda = [vista](int r, int c) {
        return vista->model()->index(r, c, vista->rootIndex()).data().toString();
    };
    const bool leida = QTest::qWaitFor([&] {
        if (vista->model()->rowCount(vista->rootIndex()) != filas) return false;
        for (int r = 0; r < filas; ++r)
            if (celda(r, 3).isEmpty()) return false;
        return true;
    });
    SelectorLeido leido;
    if (!leida) return leido;
    leido.textos = textosVisibles(d);
    for (int r = 0; r < filas; ++r)
        leido.filas[celda(r, 0).toStdString()] = QStringList{celda(r, 1), celda(r, 2), celda(r, 3)}.join(QLatin1Char('|')).toStdString();
    return leido;
}
