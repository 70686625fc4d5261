// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/pending_drills.h"

#include "files/output_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace records {

// Turns drills into JSON and back, and keeps a list of them in one file beside the store. toJson
// and fromJson must agree on keys and value types, and the outbox's files depend on them too. save
// writes one object a line and load reads line by line, so the list keeps its order. Reading is
// strict on the child id and the times, where a bad value drops the drill, and lenient on the
// other fields, which fall back to defaults.
QJsonObject toJson(const PendingDrill &pending)
{
    const DrillResult &drill = pending.drill;
    QJsonArray missed;
    for (const Fact &fact : drill.missed)
        missed.append(QJsonArray{fact.left, fact.top, fact.result});
    // The instant and the duration go as text, as the child id does: a JSON number may be read as
    // a double, exact only up to 2^53.
    QJsonObject object{{"finishedAtMs", QString::number(drill.finishedAt.toMSecsSinceEpoch())},
                       {"offsetSeconds", drill.finishedAt.offsetFromUtc()},
                       {"operation", drill.operation},
                       {"level", drill.level},
                       {"durationMs", QString::number(drill.durationMs)},
                       {"score", drill.score},
                       {"missed", missed},
                       {"paper", drill.paper}};
    // Left out for a drill that is nobody's; fromJson tells the two apart by the key alone.
    if (pending.childId)
        object.insert("child", QString::number(*pending.childId));
    if (drill.seed)
        object.insert("seed", qint64(*drill.seed));
    return object;
}

std::optional<PendingDrill> fromJson(const QJsonObject &object)
{
    // childOk starts true because a missing child is valid. The two times must be there: an absent
    // key gives an empty text, which does not parse.
    bool childOk = true, whenOk = false, durationOk = false;
    PendingDrill pending;
    if (object.contains("child"))
        pending.childId = object.value("child").toString().toLongLong(&childOk);
    const qint64 finishedAtMs = object.value("finishedAtMs").toString().toLongLong(&whenOk);
    pending.drill.durationMs = object.value("durationMs").toString().toLongLong(&durationOk);
    if (!childOk || !whenOk || !durationOk)
        return std::nullopt;
    pending.drill.finishedAt = QDateTime::fromMSecsSinceEpoch(finishedAtMs, Qt::OffsetFromUTC,
                                                              object.value("offsetSeconds").toInt());
    pending.drill.operation = object.value("operation").toInt();
    pending.drill.level = object.value("level").toInt();
    pending.drill.score = object.value("score").toInt();
    for (const QJsonValue &value : object.value("missed").toArray()) {
        const QJsonArray fact = value.toArray();
        pending.drill.missed.append({fact.at(0).toInt(), fact.at(1).toInt(), fact.at(2).toInt()});
    }
    // A missing seed reads as -1 and fails the range check, so sheet 0 stays a valid one.
    const qint64 seed = object.value("seed").toInteger(-1);
    if (seed >= 0 && seed <= qint64(UINT32_MAX))
        pending.drill.seed = std::uint32_t(seed);
    pending.drill.paper = object.value("paper").toBool();
    return pending;
}

PendingDrills::PendingDrills(const QString &storePath) : m_path(storePath + QStringLiteral(".pending")) {}

QList<PendingDrill> PendingDrills::load() const
{
    QList<PendingDrill> drills;
    QFile file(m_path);
    if (files::notAFile(m_path) || !file.open(QIODevice::ReadOnly))
        return drills;
    while (!file.atEnd()) {
        const QJsonDocument line = QJsonDocument::fromJson(file.readLine());
        if (const std::optional<PendingDrill> pending = line.isObject() ? fromJson(line.object()) : std::nullopt)
            drills.append(*pending);
    }
    return drills;
}

QString PendingDrills::save(const QList<PendingDrill> &drills) const
{
    // No file stands for no drills, and one already gone counts as success.
    if (drills.isEmpty()) {
        if (!QFile::exists(m_path) || QFile::remove(m_path))
            return {};
        return QStringLiteral("%1: cannot be removed").arg(m_path);
    }
    QByteArray lines;
    // Compact output has no line breaks, which load needs to find one object a line.
    for (const PendingDrill &pending : drills)
        lines += QJsonDocument(toJson(pending)).toJson(QJsonDocument::Compact) + '\n';
    return files::writeWholeFile(m_path, lines).value_or(QString());
}

} // namespace records
