// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The help window reads only regular files in the help file's own folder, each up to its limit;
// web links go to the desktop's browser and every other link leaves the page as it is.

#include "help/help_browser.h"
#include "tests/support/test_files.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString PageText = QStringLiteral("たし算のれんしゅう");

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Takes the URLs that would have gone to the desktop's browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestHelpBrowser : public QObject {
    Q_OBJECT
    // root/help holds the help file with its neighbours; root itself is outside the help folder.
    QTemporaryDir root;
    QString folder;
    BrowserStandIn browserStandIn;

    QString inFolder(const QString &name) const { return folder + QLatin1Char('/') + name; }

private slots:
    void initTestCase()
    {
        folder = root.filePath("help");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(inFolder("PELMORA.HLP"),
                          "<html><body><h1>" + PageText.toUtf8() + "</h1><p><a href=\"page2.html\">つぎ</a></p></body></html>"));
        QVERIFY(writeFile(inFolder("page2.html"), "<html><body><p id=\"two\">ページ2</p></body></html>"));
        QVERIFY(writeFile(inFolder("picture.png"), pngBytes()));
        QVERIFY(writeFile(inFolder("big.png"), QByteArray(HelpBrowser::ResourceLimit + 1, 'x')));
        QVERIFY(writeFile(inFolder("largest.html"), "<p>" + QByteArray(HelpBrowser::PageLimit - 7, 'x') + "</p>"));
        QVERIFY(writeFile(inFolder("huge.html"), "<p>" + QByteArray(HelpBrowser::PageLimit, 'x') + "</p>"));
        QVERIFY(writeFile(root.filePath("outside.html"), "<p>outside</p>"));
        QVERIFY(::mkfifo(QFile::encodeName(inFolder("fifo")).constData(), 0600) == 0);
        QVERIFY(QFile::link("/dev/zero", inFolder("to-zero")));
        QVERIFY(QFile::link("/dev/zero", inFolder("zero.hlp")));
        QVERIFY(QFile::link(root.filePath("outside.html"), inFolder("to-outside.html")));
        QVERIFY(QDir().mkpath(inFolder("folder")));
        QFile::copy(QFINDTESTDATA("data/help/dev-zero.hlp"), inFolder("dev-zero.hlp"));
        QDesktopServices::setUrlHandler("http", &browserStandIn, "open");
        QDesktopServices::setUrlHandler("https", &browserStandIn, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }
    void init() { browserStandIn.opened.clear(); }

    // What a page, a picture or a style sheet may load.
    void resources_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("loaded");
        const int page = QTextDocument::HtmlResource, image = QTextDocument::ImageResource;
        QTest::newRow("picture beside the page") << image << "picture.png" << true;
        QTest::newRow("not a picture") << image << "page2.html" << false;
        QTest::newRow("picture by its full path") << image << inFolder("picture.png") << true;
        QTest::newRow("page beside the page") << page << "page2.html" << true;
        QTest::newRow("page at the page limit") << page << "largest.html" << true;
        QTest::newRow("page over the page limit") << page << "huge.html" << false;
        QTest::newRow("picture over the resource limit") << image << "big.png" << false;
        QTest::newRow("a page's size is too much for a picture") << image << "largest.html" << false;
        QTest::newRow("/dev/zero") << image << "/dev/zero" << false;
        QTest::newRow("file:///dev/zero") << image << "file:///dev/zero" << false;
        QTest::newRow("FIFO in the folder") << image << "fifo" << false;
        QTest::newRow("symbolic link to /dev/zero") << image << "to-zero" << false;
        QTest::newRow("symbolic link out of the folder") << page << "to-outside.html" << false;
        QTest::newRow("file above the folder") << page << "../outside.html" << false;
        QTest::newRow("directory") << page << "folder" << false;
        QTest::newRow("missing") << image << "nothing.png" << false;
        QTest::newRow("web picture") << image << "https://example.org/picture.png" << false;
        QTest::newRow("Qt resource") << image << "qrc:/pelmora/rabbit.bmp" << false;
    }
    void resources()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(bool, loaded);
        HelpBrowser browser;
        browser.showContents(inFolder("PELMORA.HLP"));
        const QVariant resource = browser.loadResource(type, QUrl(name));
        if (type == QTextDocument::ImageResource)
            QCOMPARE(resource.value<QImage>().size(), loaded ? QSize(4, 4) : QSize(1, 1)); // else a blank
        else
            QCOMPARE(resource.toByteArray().isEmpty(), !loaded);
        QVERIFY(resource.isValid()); // never nothing: Qt would read the file itself
    }

    // The page itself, given by the program: only a regular file of at most the page limit.
    void helpFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("help file") << inFolder("PELMORA.HLP") << PageText;
        QTest::newRow("page with hostile pictures and links") << inFolder("dev-zero.hlp") << "zero fifo link to zero";
        QTest::newRow("missing, bare name") << "PELMORA.HLP" << "ヘルプファイル PELMORA.HLP がみつかりません。";
        QTest::newRow("missing, full path") << inFolder("NONE.HLP") << "ヘルプファイル NONE.HLP がみつかりません。";
        QTest::newRow("FIFO") << inFolder("fifo") << "ヘルプファイル fifo をひらけません。";
        QTest::newRow("symbolic link to /dev/zero") << inFolder("zero.hlp") << "ヘルプファイル zero.hlp をひらけません。";
        QTest::newRow("over the page limit") << inFolder("huge.html") << "ヘルプファイル huge.html をひらけません。";
        QTest::newRow("directory") << inFolder("folder") << "ヘルプファイル folder をひらけません。";
    }
    void helpFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        HelpBrowser browser;
        browser.showContents(path);
        QVERIFY2(browser.toPlainText().contains(shown), qPrintable(browser.toPlainText().left(200)));
        // Shown and drawn, its pictures loaded, from the help folder as the current folder, where
        // a picture's bare name, opened by Qt itself, would find the FIFO.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        QVERIFY(!browser.grab().isNull());
        QDir::setCurrent(previous);
    }

    // Links that lead nowhere allowed: nothing is read, opened or handed on; the page stays.
    void ignoredLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("/dev/zero") << "/dev/zero";
        QTest::newRow("file:///dev/zero") << "file:///dev/zero";
        QTest::newRow("FIFO in the folder") << "fifo";
        QTest::newRow("symbolic link to /dev/zero") << "to-zero";
        QTest::newRow("file above the folder") << "../outside.html";
        QTest::newRow("page over the limit") << "huge.html";
        QTest::newRow("directory") << "folder";
        QTest::newRow("missing page") << "nothing.html";
        QTest::newRow("mail") << "mailto:someone@example.org";
        QTest::newRow("ftp") << "ftp://example.org/file";
        QTest::newRow("script") << "javascript:alert(1)";
        QTest::newRow("Qt resource") << "qrc:/pelmora/rabbit.bmp";
    }
    void ignoredLinks()
    {
        QFETCH(QString, link);
        HelpBrowser browser;
        browser.showContents(inFolder("PELMORA.HLP"));
        const QUrl source = browser.source();
        emit browser.anchorClicked(QUrl(link));
        QCOMPARE(browser.source(), source);
        QVERIFY(browser.toPlainText().contains(PageText));
        QVERIFY(browserStandIn.opened.isEmpty());
    }

    void webLinksGoToTheBrowser_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("http") << "http://example.org/";
        QTest::newRow("https") << "https://example.org/ja/help?x=1#top";
    }
    void webLinksGoToTheBrowser()
    {
        QFETCH(QString, link);
        HelpBrowser browser;
        browser.showContents(inFolder("PELMORA.HLP"));
        emit browser.anchorClicked(QUrl(link));
        QCOMPARE(browserStandIn.opened, QList<QUrl>{QUrl(link)});
        QVERIFY(browser.toPlainText().contains(PageText));
    }

    // A click on a link to a page beside it shows that page; Alt+Left comes back; the help
    // button's next request shows the contents again.
    void followAndBack()
    {
        HelpBrowser browser;
        browser.showContents(inFolder("PELMORA.HLP"));
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        QTextCursor link = browser.document()->find("つぎ");
        QVERIFY(!link.isNull());
        link.setPosition(link.selectionStart() + 1); // between the link's two letters
        QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, browser.cursorRect(link).center());
        QVERIFY(browser.toPlainText().contains("ページ2"));
        QTest::keyClick(&browser, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(browser.toPlainText().contains(PageText));
        emit browser.anchorClicked(QUrl("page2.html#two"));
        QVERIFY(browser.toPlainText().contains("ページ2"));
        browser.showContents(inFolder("PELMORA.HLP"));
        QVERIFY(browser.toPlainText().contains(PageText));
    }
};

QTEST_MAIN(TestHelpBrowser)
#include "test_help_browser.moc"
