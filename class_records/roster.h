// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A class's roster from a CSV file: one child a row, 出席番号 then なまえ, with a header row allowed
// (出席番号,なまえ or 番号,名前). The file may be UTF-8, with or without a byte order mark, or
// Shift_JIS (CP932), which is what Excel on a Japanese Windows writes: bytes that are valid UTF-8
// are read as UTF-8, any others as CP932. Fields may be quoted as RFC 4180 says; lines may end in
// CRLF or LF; rows with nothing in them are passed over.
// A roster is taken whole or not at all: the first bad row is reported with its line, and no
// child is read.

#include "records/child_name.h"

#include <QList>
#include <QString>

#include <optional>

namespace class_records {

// The longest name, as the record window takes it, in characters (records::nameLength). Names are
// read in their composed form (records::normalName), as the stores keep them.
inline constexpr int MaxNameLength = records::MaxNameLength;
inline constexpr int LargestNumber = 999;
// A class's roster is a few kilobytes; anything far larger is not one.
inline constexpr qint64 LargestRosterBytes = 1024 * 1024;

struct Pupil {
    int number = 0; // 出席番号
    QString name;
    bool operator==(const Pupil &) const = default;
};

struct RosterError {
    int line = 0; // the file's line the bad row starts on; 0 for the file as a whole
    QString reason;
    QString text() const; // "3 行め: …", or the reason alone for the whole file
};

struct Roster {
    QList<Pupil> pupils; // in the file's order; empty when there is an error
    std::optional<RosterError> error;
};

Roster readRoster(const QByteArray &bytes);

// The file, opened only if it is a regular file (a FIFO or a device is refused without waiting on it).
Roster readRosterFile(const QString &path);

} // namespace class_records
