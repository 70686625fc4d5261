// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/window_label.h"

#include <QLabel>

// Builds a label with an object name and its own copy of the font, set in weight and, if asked, in
// size.
QLabel *windowLabel(QWidget *parent, const char *name, double pointSize, bool bold)
{
    auto *result = new QLabel(parent);
    result->setObjectName(QLatin1String(name));
    QFont font = result->font();
    // Zero or less keeps the size the label already has.
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setBold(bold);
    result->setFont(font);
    return result;
}
