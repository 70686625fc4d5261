// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A scratch folder with copies of our pictures and sound, the current folder while it lives: the
// window reads its media files by bare name from there, and a test may break or remove them.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class MediaFolder {
public:
    MediaFolder() : m_previousFolder(QDir::currentPath())
    {
        m_complete = restore();
        QDir::setCurrent(m_folder.path());
    }
    ~MediaFolder() { QDir::setCurrent(m_previousFolder); }
    MediaFolder(const MediaFolder &) = delete;
    MediaFolder &operator=(const MediaFolder &) = delete;

    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    // Whether every file was copied when the folder was made.
    bool complete() const { return m_complete; }

    // Puts fresh copies of our files in place of whatever is there now; false when one could not
    // be copied.
    bool restore()
    {
        bool copied = true;
        for (const char *name : {"mascot.bmp", "maru1.bmp", "maru1.wav"}) {
            const QString target = filePath(QLatin1String(name));
            QFile::remove(target);
            copied = QFile::copy(QStringLiteral(PELMORA_ASSETS_DIR "/") + QLatin1String(name), target) && copied;
        }
        return copied;
    }

private:
    QTemporaryDir m_folder;
    QString m_previousFolder;
    bool m_complete = false;
};
