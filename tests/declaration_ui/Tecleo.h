#pragma once

#include "ScreensFixture.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

// A person's keys on a screen, for the tests of the declaration form.
namespace Tecleo {

// Gives the control the focus and types the keys; a box is emptied first.
inline void teclea(QWidget* w, const char* texto)
{
    w->setFocus();
    if (auto* caja = qobject_cast<QLineEdit*>(w)) caja->clear();
    QTest::keyClicks(w, QString::fromUtf8(texto));
}

inline void pulsaEspacio(QWidget* w)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Space);
}

// Waits until every box the test expects has been shown; a box it did not expect fails.
inline void esperaCajas(ScreensFixture& f)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.messages.pending() == 0; }));
    for (const std::string& falla : f.messages.failures()) ADD_FAILURE() << falla;
}

} // namespace Tecleo
