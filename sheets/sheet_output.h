// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where one PDF of the sheet command goes: a file, written whole or not at all and only in place
// of a regular file or of nothing (files::OutputFile: a FIFO, a device or a folder under the name
// is left as it is), or standard output for "-", which gets the PDF only once it is drawn whole.

#include "files/output_file.h"

#include <QBuffer>
#include <QString>

#include <memory>
#include <optional>

namespace sheets {

class SheetOutput {
public:
    explicit SheetOutput(QString name);

    // The name that stands for standard output.
    static bool isStandardOutput(const QString &name) { return name == QLatin1String("-"); }
    // Whether two names are one file: the same path however written, or one file under two names
    // (links). Standard output is no file.
    static bool sameFile(const QString &first, const QString &second);

    // Looks at the name and gets ready to take the PDF. Returns why it cannot.
    std::optional<QString> open();
    // Where the PDF goes, once open.
    QIODevice &device();
    // Puts the PDF in place of the file, or sends it to standard output. Returns why not.
    std::optional<QString> commit();

    // "'sheets.pdf'" or "to standard output", for a message after "cannot write".
    QString described() const;

private:
    QString m_name;
    std::unique_ptr<files::OutputFile> m_file; // none for standard output
    QBuffer m_buffer;
};

} // namespace sheets
