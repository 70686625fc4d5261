// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server_http/web_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

// Finds the folder of the web page, turns a request's path into a file of that folder, and gives
// the content type and the caching rule for a file name. fileInFolder checks the spelling of the
// path first and asks the disk only afterwards. The last two functions judge by the name's suffix
// alone and open nothing.
QString webFolder(const QString &given, const QString &programFolder)
{
    if (!given.isEmpty())
        return given;
    const QString installed = programFolder + QStringLiteral("/../share/pelmora/web");
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QDir::cleanPath(programFolder + QStringLiteral("/../web"));
}

QString fileInFolder(const QString &folder, const QByteArray &encodedPath)
{
    QByteArray path = QByteArray::fromPercentEncoding(encodedPath);
    // Compared after decoding, so "%2F" means index.html as well.
    if (path == "/")
        path = "/index.html";
    // Every segment a plain name that does not begin with a dot: no "..", no hidden file, no
    // second round of decoding, no backslash or NUL.
    static const QRegularExpression plain(QStringLiteral("^(/[A-Za-z0-9_-][A-Za-z0-9._-]*)+$"));
    // "/js/app.js" passes; "/js/" and "/js//app.js" do not, since each slash needs a name after
    // it. "%252e" decodes once to "%2e", and its '%' is refused.
    if (!plain.match(QString::fromLatin1(path)).hasMatch())
        return {};
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo file(QFileInfo(folder + QString::fromLatin1(path)).canonicalFilePath());
    // A folder that does not exist has an empty canonical path, and the prefix would then be "/",
    // which every absolute path has. The slash after the root keeps "/srv/web2/a.js" out of
    // "/srv/web".
    if (root.isEmpty() || !file.filePath().startsWith(root + QLatin1Char('/')) || !file.isFile())
        return {};
    return file.filePath();
}

QByteArray contentTypeOf(const QString &fileName)
{
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("html"), "text/html; charset=utf-8"},
        {QStringLiteral("css"), "text/css; charset=utf-8"},
        {QStringLiteral("js"), "text/javascript; charset=utf-8"},
        {QStringLiteral("mjs"), "text/javascript; charset=utf-8"},
        {QStringLiteral("json"), "application/json"},
        {QStringLiteral("wasm"), "application/wasm"},
        {QStringLiteral("bmp"), "image/bmp"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("wav"), "audio/wav"},
    };
    // Only what follows the last dot counts, in lower case: "app.min.JS" is looked up as "js".
    return types.value(QFileInfo(fileName).suffix().toLower(), "application/octet-stream");
}

QByteArray cacheControlOf(const QString &fileName)
{
    if (QFileInfo(fileName).suffix().toLower() == QLatin1String("html"))
        return "no-cache";
    return "max-age=3600";
}
