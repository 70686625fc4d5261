// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An answer cell of the grid: a line edit that takes the keys themselves, never the desktop's
// input method. A Japanese desktop usually leaves its input method on in hiragana: in an ordinary
// line edit "12" then becomes the pre-edit "１２", the first Enter only commits it and the second
// finds a text that is no integer, so a child could not answer a cell. Input method hints and
// Qt::WA_InputMethodEnabled do not stop ibus or fcitx; a widget that says it takes no input method
// does. Everything else is QLineEdit's own: no Q_OBJECT, so the cell keeps QLineEdit's class name
// for styles and screen readers. Text put in by other ways (pasted, say) still goes through the
// integer rule at Enter.

#include <QLineEdit>

class AnswerCell : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    using QLineEdit::inputMethodQuery;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
};
