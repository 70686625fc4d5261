// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a screen reader reads of a widget, through Qt's accessibility interfaces.

#include <QAccessible>

inline QAccessibleInterface *accessible(QObject *object) { return QAccessible::queryAccessibleInterface(object); }
inline QString nameOf(QObject *object) { return accessible(object)->text(QAccessible::Name); }
inline QString descriptionOf(QObject *object) { return accessible(object)->text(QAccessible::Description); }
