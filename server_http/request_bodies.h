// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The bodies a browser sends, read and checked before anything reaches the database: a JSON
// object of exactly the fields expected, each value one that can be. A drill must be one that
// could have been played: its missed facts are cells of the grid its sheet number draws.

#include "class_store/class_store.h"
#include "records/drill_result.h"
#include "class_store/roster_plan.h"
#include "records/store.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// Why a body was refused: 400 for one that is not the JSON object expected, 413 for one too
// large, 422 for a value that cannot be.
struct Refusal {
    int status = 400;
    QString why;
};

struct DrillSubmission {
    QUuid id;
    qint64 childId = 0;
    records::DrillResult result; // all but finishedAt, which the server's clock gives
    qint64 ageMs = 0;            // how long ago the browser finished it
};

constexpr qsizetype LargestBody = 64 * 1024;
constexpr qint64 LongestDrillMs = 3600 * 1000;
constexpr qint64 OldestDrillMs = 366LL * 24 * 3600 * 1000; // the oldest a browser may have kept one

std::optional<Refusal> readDrill(const QByteArray &body, DrillSubmission &drill);
std::optional<Refusal> readChildSettings(const QByteArray &body, records::ChildSettings &settings);
std::optional<Refusal> readModeSetting(const QByteArray &body, records::ModeSetting &setting);
std::optional<Refusal> readPlaying(const QByteArray &body, bool &playing); // {"playing":true}

// The teacher's: a sign-in, {"login":"…","password":"…"}, both strings, the password at most
// 1024 characters; and いっせい スタート, {"operation":0,"level":1,"sheet":"4242"}, the sheet as
// the teacher typed it (checked as the window checks its field).
struct StartRequest {
    int operation = 0;
    int level = 0;
    QString sheet;
};
std::optional<Refusal> readSignIn(const QByteArray &body, records::Login &login);
// A roster file sent whole, {"csv":"BASE64","renames":false}: the file's bytes, and whether
// renames may be made.
// With "renames":true the upload carries the plan the teacher was shown ("plan", as the 409 gave
// it): the import then does that plan or nothing.
std::optional<Refusal> readRosterUpload(const QByteArray &body, QByteArray &file, bool &renames,
                                        std::optional<records::RosterPlan> &shown);
std::optional<Refusal> readStart(const QByteArray &body, StartRequest &start);
