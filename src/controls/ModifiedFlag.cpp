#include "ModifiedFlag.h"

#include <QLineEdit>

void ModifiedFlag::mark()
{
    if (reformando_ == 0) value_ = true;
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
