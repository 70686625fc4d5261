// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A read-only edit box as a screen reader should find it: text it can read, and no more. Qt's own
// accessible for a line edit calls every box editable and offers editing even when it is
// read-only, so a reader would announce the grid's headers as entries to type into.

class QAccessibleInterface;
class QLineEdit;

QAccessibleInterface *readOnlyBoxAccessible(QLineEdit *box);
