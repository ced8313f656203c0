#include "ModifiedFlag.h"

#include <QLineEdit>

void ModifiedFlag::mark()
{
    if (reformando_ == 0) value_ = true;
}

void ModifiedFlag::follow(QLineEdit* box)
{
    if (!box) return;
    // textEdited answers every edit of a person (undo and redo included) and never a text
    // set by code; it also answers an edit that changed nothing (a masked box emits it for
    // a refused character), so the text is compared with the one the box held before.
    // textChanged comes right after textEdited and after every write by code: it keeps
    // the text held.
    struct Held : QObject {
        using QObject::QObject;
        QString text;
    };
    auto* held = new Held(box);
    held->text = box->text();
    QObject::connect(box, &QLineEdit::textEdited, held, [this, held](const QString& now) {
        if (now != held->text) mark();
        held->text = now;
    });
    QObject::connect(box, &QLineEdit::textChanged, held, [held](const QString& now) { held->text = now; });
}

void ModifiedFlag::reforma(QLineEdit* box, const QString& text)
{
    struct Reformando {
        int& contador;
        explicit Reformando(int& c) : contador(c) { ++contador; }
        ~Reformando() { --contador; }
        Reformando(const Reformando&) = delete;
        Reformando& operator=(const Reformando&) = delete;
    } reformando(reformando_);
    if (box->text() != text) box->setText(text);
}
