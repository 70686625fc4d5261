// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The page's own folder and the files in it that a browser may have: a path names a file of the
// folder only with plain names (letters, digits, '-', '_', and dots inside a name), decoded once,
// and only when the file it leads to, symbolic links followed, is inside the folder. Nothing
// else is ever read, however the path is spelled or encoded.

#include <QByteArray>
#include <QString>

// The folder given; else share/pelmora/web beside the program's folder (installed), else web/
// beside it (the build tree, where the page is built into build/web/).
QString webFolder(const QString &given, const QString &programFolder);

// The file that the request's path (as sent, percent-encoded) names in the folder; empty for
// none. "/" names index.html.
QString fileInFolder(const QString &folder, const QByteArray &encodedPath);

QByteArray contentTypeOf(const QString &fileName);

// How long a browser may keep the file without asking again: index.html is asked for at every
// load, so that a new page brings its new engine.
QByteArray cacheControlOf(const QString &fileName);
