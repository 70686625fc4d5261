// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Playing a started drill to its end through key events, as a child does.

#include "drill/drill_state.h"
#include "drill_window/form1.h"
#include "tests/support/shown_answer.h"

#include <QLineEdit>
#include <QList>
#include <QtTest>

// Answers every cell in order: the answer worked out from the window, typed into the cell that holds
// the window's focus, then Enter. A cell in wrongFirst is given a wrong answer before the right one.
// Fails the running test when the focus is not on the cell to answer.
inline void answerEveryCell(TForm1 &form, const QList<int> &wrongFirst = {})
{
    for (int k = 1; k <= drill::CellCount; ++k) {
        QLineEdit *cell = form.edit(cellBox(k));
        QCOMPARE(form.focusWidget(), cell);
        const int right = shownAnswer(form, k);
        for (int answer : wrongFirst.contains(k) ? QList<int>{right + 1, right} : QList<int>{right}) {
            cell->selectAll();
            QTest::keyClicks(cell, QString::number(answer));
            QTest::keyClick(cell, Qt::Key_Return);
        }
    }
}
