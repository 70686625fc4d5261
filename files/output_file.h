// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A file written for the user, whole or not at all, which only ever takes the place of a regular
// file or of nothing. A FIFO, a device, a socket or a folder under the name is refused and left
// as it is: it is never opened, written through or renamed over. A symbolic link to a regular
// file stays a link, and the file it points to is written whole; a link to anything else, or to
// nothing, is refused.
//
// The content goes first into an unnamed file in the target's folder (a killed program leaves
// nothing behind); at commit the name is looked at again and the new file put in place
// atomically: linked in where there is still nothing, or exchanged with the regular file, so that
// something that took the name meanwhile is put back rather than replaced. An existing file's
// permissions are kept; a new file gets the usual ones (0666 less the umask).

#include <QFile>
#include <QString>

#include <optional>

namespace files {

// What is under the path when it is not a regular file, as a reason to leave it alone (a FIFO, a
// device, a socket, a folder, a link to one of those or to nothing); nothing when a regular file
// or nothing is there.
std::optional<QString> notAFile(const QString &path);

class OutputFile {
public:
    explicit OutputFile(QString path);
    ~OutputFile(); // a file not committed leaves nothing behind
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Looks at the path and opens the unnamed file. Returns why it cannot be written.
    std::optional<QString> open();
    // Where the content goes, once open.
    QIODevice &device() { return m_file; }
    // Puts the content in place of the path, after the disk has it. Returns why not.
    std::optional<QString> commit();

private:
    int linkUnder(const QString &name);
    int replaceRegularFile(std::optional<QString> &refusal);
    void removeTemporaryName();

    QString m_path;
    QString m_target; // the path, or the file its link points to
    int m_descriptor = -1;
    bool m_unnamed = false;     // O_TMPFILE: no name until commit
    QString m_temporaryName;    // the name it has in the folder, while it has one
    QFile m_file;
};

// Writes the bytes as an OutputFile. Returns why they could not be written.
std::optional<QString> writeWholeFile(const QString &path, const QByteArray &bytes);

} // namespace files
