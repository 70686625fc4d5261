// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/help_browser.h"

#include "media/regular_file.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>

namespace {

QString unreadablePage(const QString &path)
{
    const QString name = QFileInfo(path).fileName().toHtmlEscaped();
    if (!QFileInfo::exists(path))
        return QStringLiteral("<h2>ﾍﾙﾌﾟ</h2><p>ヘルプファイル %1 がみつかりません。</p>").arg(name);
    return QStringLiteral("<h2>ﾍﾙﾌﾟ</h2><p>ヘルプファイル %1 をひらけません。</p>").arg(name);
}

// What stands for a picture that is not shown: one transparent pixel.
QImage missingPicture()
{
    QImage picture(1, 1, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    return picture;
}

// Whether path can be shown as a page: a regular file within the page limit. Nothing is read
// here; setSource reads the page once, through loadResource.
bool isShowablePage(const QString &path)
{
    const std::optional<media::RegularFile> file = media::RegularFile::open(path);
    return file && file->size() <= HelpBrowser::PageLimit;
}

qint64 limitOf(int type) { return type == QTextDocument::HtmlResource ? HelpBrowser::PageLimit : HelpBrowser::ResourceLimit; }

} // namespace

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setWindowTitle(QStringLiteral("Pelmora ﾍﾙﾌﾟ"));
    setOpenLinks(false); // every link goes through followLink
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

void HelpBrowser::showContents(const QString &path)
{
    // Pictures and links are looked for beside the file itself, where a symbolic link leads.
    const QString file = QFileInfo(path).isAbsolute() ? QFileInfo(path).canonicalFilePath() : QString();
    if (file.isEmpty() || !isShowablePage(file)) {
        m_folder.clear();
        clearHistory();
        setHtml(unreadablePage(path));
        return;
    }
    m_folder = QFileInfo(file).path();
    const QUrl page = QUrl::fromLocalFile(file);
    if (source() == page)
        reload(); // the contents again, read anew
    else
        setSource(page, QTextDocument::HtmlResource);
    verticalScrollBar()->setValue(0);
}

QString HelpBrowser::pathInHelpFolder(const QUrl &url) const
{
    const QUrl resolved = url.isRelative() ? source().resolved(url) : url;
    if (m_folder.isEmpty() || !resolved.isLocalFile())
        return {};
    const QFileInfo file(resolved.toLocalFile());
    const QString canonical = file.canonicalFilePath(); // a link that leads out of the folder is out
    if (canonical.isEmpty() || QFileInfo(canonical).path() != m_folder)
        return {};
    return canonical;
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    // Everything gets an answer, a refusal too: given none, Qt would open the file by its name
    // itself, read it whole, and for a FIFO wait for ever.
    const QString path = pathInHelpFolder(name);
    const std::optional<QByteArray> bytes = path.isEmpty() ? std::nullopt : media::readRegularFile(path, limitOf(type));
    if (type == QTextDocument::ImageResource) {
        const QImage picture = bytes ? QImage::fromData(*bytes) : QImage();
        return picture.isNull() ? missingPicture() : picture;
    }
    return bytes.value_or(QByteArray());
}

void HelpBrowser::followLink(const QUrl &link)
{
    if (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https")) {
        QDesktopServices::openUrl(link);
        return;
    }
    const QString path = pathInHelpFolder(link);
    if (path.isEmpty() || !isShowablePage(path))
        return; // anything else keeps the page as it is
    QUrl target = QUrl::fromLocalFile(path);
    target.setFragment(source().resolved(link).fragment());
    setSource(target, QTextDocument::HtmlResource);
}
