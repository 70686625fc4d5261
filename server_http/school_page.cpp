// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server_http/school_page.h"

#include <QUrl>

// Builds the page as UTF-8 HTML, one row for each class in the order given; no classes make an
// empty list.
QByteArray schoolPage(const QStringList &classNames)
{
    QString rows;
    for (const QString &name : classNames) {
        const QString text = name.toHtmlEscaped();
        // Percent-encoding keeps a name one path segment: a/b becomes a%2Fb.
        const QString folder = QString::fromLatin1(QUrl::toPercentEncoding(name)).toHtmlEscaped();
        // Both values go into one arg() call, which replaces in a single pass, so a "%2" inside a
        // name stays as it is.
        rows += QStringLiteral("<li><a class=\"class-name\" href=\"%1/\">%2</a>"
                               " <a class=\"button\" href=\"%1/teacher.html\">せんせいの ページ</a></li>\n")
                    .arg(folder, text);
    }
    return QStringLiteral("<!doctype html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<title>がっこうの クラス</title>\n<link rel=\"icon\" href=\"icon.svg\">\n"
                          "<link rel=\"stylesheet\" href=\"teacher.css\">\n</head>\n<body>\n<main>\n"
                          "<h1>クラスを えらんでください</h1>\n<ul class=\"classes\">\n%1</ul>\n</main>\n</body>\n</html>\n")
        .arg(rows)
        .toUtf8();
}
