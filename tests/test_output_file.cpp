// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Files written for the user (sheets, CSV): they take the place of a regular file or of nothing,
// whole, and leave a FIFO, a device, a socket or a folder under the name exactly as it was, even
// when it appears there while the file is being written.

#include "files/output_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray NewBytes = "new bytes\n";
const QByteArray OldBytes = "yesterday's file\n";

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

struct stat statusOf(const QString &path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Puts the named kind of thing at `path`, in a scratch folder only; false when this machine does
// not allow it (a device needs root).
bool makeNode(const QString &kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (kind == "nothing")
        return true;
    if (kind == "regular file")
        return writeBytes(path, OldBytes)
               && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    if (kind == "FIFO")
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == "folder")
        return QDir().mkdir(path);
    if (kind == "socket") {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
        const bool bound = ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(socket);
        return bound;
    }
    if (kind == "character device") // a null device of our own, never one in /dev
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (kind.startsWith("link to ")) {
        const QString target = folder + "/target";
        return makeNode(kind.mid(8), target) && QFile::link(target, path);
    }
    return false;
}

} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT
private slots:
    void onlyRegularFilesAreReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing there") << "nothing" << true << "";
        QTest::newRow("a regular file") << "regular file" << true << "";
        QTest::newRow("a link to a regular file: the file, whole") << "link to regular file" << true << "";
        QTest::newRow("a FIFO") << "FIFO" << false << "it is a FIFO (named pipe), not a regular file";
        QTest::newRow("a folder") << "folder" << false << "it is a folder, not a regular file";
        QTest::newRow("a socket") << "socket" << false << "it is a socket, not a regular file";
        QTest::newRow("a character device") << "character device" << false << "it is a character device";
        QTest::newRow("a link to a FIFO") << "link to FIFO" << false << "it is a symbolic link to a FIFO";
        QTest::newRow("a link to a device") << "link to character device" << false << "link to a character device";
        QTest::newRow("a link to a folder") << "link to folder" << false << "link to a folder";
        QTest::newRow("a link to nothing") << "link to nothing" << false << "a symbolic link to nothing";
    }
    void onlyRegularFilesAreReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath("out.csv");
        if (!makeNode(kind, path))
            QSKIP("this machine does not let the test make it (a device needs root)");
        const struct stat before = statusOf(path);
        const QStringList entries = entriesOf(folder.path());

        const std::optional<QString> failure = files::writeWholeFile(path, NewBytes);

        if (!written) {
            QVERIFY(failure);
            QVERIFY2(failure->contains(reason), qPrintable(*failure));
            const struct stat after = statusOf(path);
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_rdev, before.st_rdev);
            QCOMPARE(entriesOf(folder.path()), entries); // nothing left beside it
            return;
        }
        QVERIFY2(!failure, qPrintable(failure.value_or("")));
        QCOMPARE(bytesOf(path), NewBytes);
        const QStringList expected = kind == "nothing" ? QStringList{"out.csv"} : entries;
        QCOMPARE(entriesOf(folder.path()), expected);
        if (kind == "link to regular file") {
            QVERIFY(QFileInfo(path).isSymLink()); // the link stays, its file is new
            QCOMPARE(bytesOf(folder.filePath("target")), NewBytes);
        }
        const mode_t permissions = statusOf(QFileInfo(path).canonicalFilePath()).st_mode & 07777;
        if (kind == "nothing") {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            QCOMPARE(permissions, mode_t(0666 & ~mask));
        } else {
            QCOMPARE(permissions, mode_t(0640)); // the old file's
        }
    }

    // Only looked at, never written: the real /dev/null through a link in a scratch folder.
    void linkToDevNullIsNotAFile()
    {
        QTemporaryDir folder;
        const QString link = folder.filePath("null.pdf");
        QVERIFY(QFile::link("/dev/null", link));
        QCOMPARE(files::notAFile(link), std::optional<QString>(
                                            "it is a symbolic link to a character device, not a regular file; "
                                            "it was left as it is"));
        QCOMPARE(files::notAFile(folder.filePath("none.pdf")), std::nullopt);
    }

    // Something takes the name while the file is written: it is found at commit and put back.
    void nameTakenWhileWritingIsLeftAlone_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("a file, then a FIFO") << "regular file" << "FIFO";
        QTest::newRow("nothing, then a FIFO") << "nothing" << "FIFO";
        QTest::newRow("a file, then a folder") << "regular file" << "folder";
        QTest::newRow("nothing, then a socket") << "nothing" << "socket";
    }
    void nameTakenWhileWritingIsLeftAlone()
    {
        QFETCH(QString, before);
        QFETCH(QString, meanwhile);
        QTemporaryDir folder;
        const QString path = folder.filePath("out.pdf");
        QVERIFY(makeNode(before, path));

        files::OutputFile file(path);
        QCOMPARE(file.open(), std::nullopt);
        QCOMPARE(file.device().write(NewBytes), NewBytes.size());
        QFile::remove(path);
        QVERIFY(makeNode(meanwhile, path));
        const struct stat taken = statusOf(path);
        const std::optional<QString> failure = file.commit();

        QVERIFY(failure);
        QVERIFY2(failure->contains("not a regular file; it was left as it is"), qPrintable(*failure));
        const struct stat after = statusOf(path);
        QCOMPARE(after.st_mode, taken.st_mode);
        QCOMPARE(after.st_ino, taken.st_ino);
        QCOMPARE(entriesOf(folder.path()), QStringList{"out.pdf"}); // the new file went, too
    }

    // As before: a file that may not be written is not replaced either.
    void readOnlyFileIsKept()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("out.pdf");
        QVERIFY(writeBytes(path, OldBytes));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        if (QFileInfo(path).isWritable())
            QSKIP("root may write any file");
        QVERIFY(files::writeWholeFile(path, NewBytes));
        QCOMPARE(bytesOf(path), OldBytes);
    }

    // Not committed: the old file as it was and nothing beside it.
    void unfinishedFileLeavesNothing()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("out.pdf");
        QVERIFY(makeNode("regular file", path));
        {
            files::OutputFile file(path);
            QCOMPARE(file.open(), std::nullopt);
            file.device().write(NewBytes);
        }
        QCOMPARE(bytesOf(path), OldBytes);
        QCOMPARE(entriesOf(folder.path()), QStringList{"out.pdf"});
        QVERIFY(files::writeWholeFile(folder.filePath("no/such/out.pdf"), NewBytes));
    }
};

QTEST_GUILESS_MAIN(TestOutputFile)
#include "test_output_file.moc"
