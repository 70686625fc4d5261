// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The school's first page, "/": its classes, each with a link to its pupils' page and its
// teacher's page. The names are written as text, never as markup; the page has no script. It
// wears the teacher's page's stylesheet, with its icon served beside it (SchoolPageFiles).

#include <QByteArray>
#include <QStringList>

inline constexpr const char *SchoolPagePolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

inline constexpr const char *SchoolPageFiles[] = {"/teacher.css", "/icon.svg"};

QByteArray schoolPage(const QStringList &classNames);
