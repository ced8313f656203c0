#pragma once

#include <QObject>

class QWidget;

// Keeps pasted text out of an entry box by every route: the paste shortcuts
// (Ctrl+V, Shift+Insert), the context menu and its key, the middle-button paste of the
// X11 selection and drag and drop. The user's clipboard is never touched.
class BloqueoPegado : public QObject {
    Q_OBJECT
public:
    // Installs the blocking on the box (the object becomes the box's child).
    static void instala(QWidget* caja);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BloqueoPegado(QObject* parent) : QObject(parent) {}
};
