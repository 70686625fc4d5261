// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server_http/request_bodies.h"

#include "drill/problem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// Turns request bodies into typed values, or into a Refusal that says why not. Each reader starts
// with readObject, which bounds the size, parses, and demands the expected field names; the values
// are then checked and copied to the out-parameter. An empty optional means the body was accepted,
// so a caller must look at it first: a refused body can leave the out-parameter partly written. A
// drill goes furthest, as readMissed draws its grid again and looks up the missed facts in it.
Refusal impossible(const QString &why) { return {422, why}; }

// The body as a JSON object with exactly these fields.
std::optional<Refusal> readObject(const QByteArray &body, const QStringList &fields, QJsonObject &object)
{
    // Tested before parsing, so that an oversized body costs no parse. The limit is 64 * 1024 =
    // 65536 bytes, and a body of exactly that size still passes.
    if (body.size() > LargestBody)
        return Refusal{413, QStringLiteral("too large")};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Both tests are needed: a body such as [1] parses without error but is no object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Refusal{400, QStringLiteral("not a JSON object")};
    object = document.object();
    const QStringList keys = object.keys();
    // Compared as sets, so the order of the fields does not matter, but one missing or one extra
    // refuses the body.
    if (QSet<QString>(keys.begin(), keys.end()) != QSet<QString>(fields.begin(), fields.end()))
        return Refusal{400, QStringLiteral("fields")};
    return std::nullopt;
}

// A whole number from `lowest` to `highest`: never a fraction, a string or a boolean.
std::optional<qint64> wholeNumber(const QJsonValue &value, qint64 lowest, qint64 highest)
{
    // A field that is absent reads as undefined, which is no double either, so it is refused here
    // too.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast below, because converting a double that qint64 cannot
    // hold is undefined. 3.0 passes as 3, while 3.5 differs from its floor and is refused.
    if (!std::isfinite(number) || number != std::floor(number) || number < double(lowest) || number > double(highest))
        return std::nullopt;
    return qint64(number);
}

// The same, or null.
bool optionalWholeNumber(const QJsonValue &value, qint64 lowest, qint64 highest, std::optional<qint64> &number)
{
    // Null empties the optional and succeeds; a refused value empties it too, so only the return
    // value tells the two apart.
    if (value.isNull()) {
        number.reset();
        return true;
    }
    number = wholeNumber(value, lowest, highest);
    return number.has_value();
}

// Only the canonical form, as the page writes it: 8-4-4-4-12 hexadecimal digits.
std::optional<QUuid> drillId(const QJsonValue &value)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    const QString text = value.toString();
    // The pattern decides first, since QUuid::fromString also reads other spellings, such as one
    // in braces.
    if (!value.isString() || !form.match(text).hasMatch())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

// The missed facts, each a cell of the grid that the sheet draws, and no cell twice: a fact may
// stand in a grid twice (a column number drawn twice), and be missed in both cells.
std::optional<Refusal> readMissed(const QJsonValue &value, DrillSubmission &drill)
{
    if (!value.isArray())
        return Refusal{400, QStringLiteral("missed")};
    const QJsonArray missed = value.toArray();
    // A cell counted in the score cannot also be missed. Fewer missed facts than the remaining
    // cells are accepted. The score is already known to be within 0 and CellCount, so the
    // difference is not negative.
    if (missed.size() > drill::CellCount - drill.result.score)
        return impossible(QStringLiteral("more missed than cells"));

    drill::DrillState grid;
    drill::ResetState(grid);
    drill::RandomSource source{*drill.result.seed};
    if (!drill::DrawProblem(grid, source, drill.result.operation, drill.result.level))
        return impossible(QStringLiteral("operation"));
    QSet<int> cellsTaken;
    for (const QJsonValue &entry : missed) {
        QJsonObject fact;
        // toObject() runs only once isObject() has held. QJsonObject::keys() is sorted, so this
        // list matches in whatever order the browser wrote the two fields.
        if (!entry.isObject() || (fact = entry.toObject()).keys() != QStringList{"left", "top"})
            return Refusal{400, QStringLiteral("missed")};
        // A value that is no whole number or out of range is not refused on the spot: it matches
        // no cell below and ends as a 422 for the missed fact.
        const auto left = wholeNumber(fact.value(QLatin1String("left")), 0, 1000);
        const auto top = wholeNumber(fact.value(QLatin1String("top")), 0, 1000);
        int cell = 0;
        // Cells count from 1, and 0 means none found yet, which also keeps the loop going. If two
        // cells hold left 3 and top 7, the first such entry takes the lower cell, the second takes
        // the other, and a third finds none and is refused.
        for (int k = 1; k <= drill::CellCount && !cell; ++k)
            if (left && top && grid.RowNums[drill::RowOfCell(k)] == *left
                && grid.ColNums[drill::ColumnOfCell(k)] == *top && !cellsTaken.contains(k))
                cell = k;
        if (!cell)
            return impossible(QStringLiteral("missed fact"));
        cellsTaken.insert(cell);
        // The answer comes from the grid drawn here, as the browser sends only left and top.
        // Entries are appended, so the drill should come in with an empty list.
        drill.result.missed.append({int(*left), int(*top), grid.Answers[cell]});
    }
    return std::nullopt;
}

} // namespace

// Values are read first and refused afterwards in a fixed order, so a body with several wrong ones
// names just the first. The drill stays untouched until the single values have passed; readMissed
// comes last because it needs the seed, operation, level and score stored in it.
std::optional<Refusal> readDrill(const QByteArray &body, DrillSubmission &drill)
{
    QJsonObject object;
    if (auto refused = readObject(body, {"id", "childId", "operation", "level", "durationMs", "score", "missed",
                                         "sheet", "ageMs"},
                                  object))
        return refused;
    const auto id = drillId(object.value(QLatin1String("id")));
    // A double holds every whole number up to 2^53 exactly, hence this upper bound.
    const auto child = wholeNumber(object.value(QLatin1String("childId")), 1, qint64(1) << 53);
    const auto operation = wholeNumber(object.value(QLatin1String("operation")), 0, 2);
    const auto level = wholeNumber(object.value(QLatin1String("level")), 0, 1);
    const auto duration = wholeNumber(object.value(QLatin1String("durationMs")), 1, LongestDrillMs);
    const auto score = wholeNumber(object.value(QLatin1String("score")), 0, drill::CellCount);
    // Bounded by UINT32_MAX, so the later cast to std::uint32_t loses nothing.
    const auto sheet = wholeNumber(object.value(QLatin1String("sheet")), 0, UINT32_MAX);
    const auto age = wholeNumber(object.value(QLatin1String("ageMs")), 0, OldestDrillMs);
    if (!id)
        return impossible(QStringLiteral("id"));
    if (!child)
        return impossible(QStringLiteral("childId"));
    if (!operation || !level)
        return impossible(QStringLiteral("operation"));
    if (!duration)
        return impossible(QStringLiteral("durationMs"));
    if (!score)
        return impossible(QStringLiteral("score"));
    if (!sheet)
        return impossible(QStringLiteral("sheet"));
    if (!age)
        return impossible(QStringLiteral("ageMs"));
    drill.id = *id;
    drill.childId = *child;
    drill.ageMs = *age;
    drill.result.operation = int(*operation);
    drill.result.level = int(*level);
    drill.result.durationMs = *duration;
    drill.result.score = int(*score);
    drill.result.seed = std::uint32_t(*sheet);
    drill.result.paper = false;
    return readMissed(object.value(QLatin1String("missed")), drill);
}

std::optional<Refusal> readChildSettings(const QByteArray &body, records::ChildSettings &settings)
{
    QJsonObject object;
    if (auto refused = readObject(body, {"hideTime"}, object))
        return refused;
    // The type is asked first because toBool() would quietly turn a string or a number into false.
    if (!object.value(QLatin1String("hideTime")).isBool())
        return impossible(QStringLiteral("hideTime"));
    settings.hideTime = object.value(QLatin1String("hideTime")).toBool();
    return std::nullopt;
}

// On a refusal `playing` keeps the value it had.
std::optional<Refusal> readPlaying(const QByteArray &body, bool &playing)
{
    QJsonObject object;
    if (auto refused = readObject(body, {"playing"}, object))
        return refused;
    if (!object.value(QLatin1String("playing")).isBool())
        return impossible(QStringLiteral("playing"));
    playing = object.value(QLatin1String("playing")).toBool();
    return std::nullopt;
}

// Both fields must be there, but each may be null: {"targetMs":null,"sheet":4242} leaves no target
// and sets sheet 4242. The target is written straight into the setting, so it may have changed
// even when the sheet is then refused.
std::optional<Refusal> readModeSetting(const QByteArray &body, records::ModeSetting &setting)
{
    QJsonObject object;
    if (auto refused = readObject(body, {"targetMs", "sheet"}, object))
        return refused;
    std::optional<qint64> sheet;
    if (!optionalWholeNumber(object.value(QLatin1String("targetMs")), 1, records::LongestDurationMs, setting.targetMs))
        return impossible(QStringLiteral("targetMs"));
    if (!optionalWholeNumber(object.value(QLatin1String("sheet")), 0, UINT32_MAX, sheet))
        return impossible(QStringLiteral("sheet"));
    setting.sheet = sheet ? std::optional<std::uint32_t>(std::uint32_t(*sheet)) : std::nullopt;
    return std::nullopt;
}

std::optional<Refusal> readSignIn(const QByteArray &body, records::Login &login)
{
    QJsonObject object;
    if (const auto refusal = readObject(body, {QStringLiteral("login"), QStringLiteral("password")}, object))
        return refusal;
    const QJsonValue user = object.value(QLatin1String("login"));
    const QJsonValue password = object.value(QLatin1String("password"));
    if (!user.isString() || !password.isString())
        return Refusal{400, QStringLiteral("fields")};
    // size() counts UTF-16 units, not bytes: 1024 kana pass, though they take 3072 bytes in UTF-8.
    if (password.toString().size() > 1024 || user.toString().size() > 1024)
        return impossible(QStringLiteral("too long"));
    login = {user.toString(), password.toString()};
    return std::nullopt;
}

std::optional<Refusal> readStart(const QByteArray &body, StartRequest &start)
{
    QJsonObject object;
    if (const auto refusal =
            readObject(body, {QStringLiteral("operation"), QStringLiteral("level"), QStringLiteral("sheet")}, object))
        return refusal;
    const auto operation = wholeNumber(object.value(QLatin1String("operation")), 0, 2);
    const auto level = wholeNumber(object.value(QLatin1String("level")), 0, 1);
    const QJsonValue sheet = object.value(QLatin1String("sheet"));
    if (!sheet.isString())
        return Refusal{400, QStringLiteral("fields")};
    // Only the length of the sheet is judged here; its text is passed on as typed, so "abc" gets
    // through and the caller has to check it.
    if (!operation || !level || sheet.toString().size() > 32)
        return impossible(QStringLiteral("mode"));
    start = {int(*operation), int(*level), sheet.toString()};
    return std::nullopt;
}

namespace {

// The plan as the 409 gave it; only compared with the plan made in the import's transaction.
std::optional<records::RosterPlan> readShownPlan(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QStringList keys = object.keys();
    if (QSet<QString>(keys.begin(), keys.end()) != QSet<QString>{"added", "numbered", "renamed"})
        return std::nullopt;
    const auto added = wholeNumber(object.value(QLatin1String("added")), 0, 100000);
    const auto numbered = wholeNumber(object.value(QLatin1String("numbered")), 0, 100000);
    const QJsonValue renamed = object.value(QLatin1String("renamed"));
    if (!added || !numbered || !renamed.isArray() || renamed.toArray().size() > 100000)
        return std::nullopt;
    // What the browser's plan does not carry gets fixed values: two false flags here, and a 0 at
    // the end of each rename.
    records::RosterPlan plan{int(*added), int(*numbered), {}, false, false};
    for (const QJsonValue &entry : renamed.toArray()) {
        const QJsonObject rename = entry.toObject();
        const auto number = wholeNumber(rename.value(QLatin1String("number")), 1, 100000);
        const QJsonValue oldName = rename.value(QLatin1String("oldName"));
        const QJsonValue newName = rename.value(QLatin1String("newName"));
        // An entry that is no object became an empty one above and fails on its size. Three fields
        // in all, with these three present, leave no room for an unknown one.
        if (rename.size() != 3 || !number || !oldName.isString() || !newName.isString())
            return std::nullopt;
        plan.renamed.append({int(*number), oldName.toString(), newName.toString(), 0});
    }
    return plan;
}

} // namespace

std::optional<Refusal> readRosterUpload(const QByteArray &body, QByteArray &file, bool &renames,
                                        std::optional<records::RosterPlan> &shown)
{
    QJsonObject object;
    if (const auto refusal = readObject(body, {"csv", "renames"}, object)) {
        // A body with a plan fails the first reading on its fields, so a 400 earns a second try
        // with the longer list. A 413 is returned at once, and if both readings fail the first
        // refusal stands. After a successful second try `object` holds the plan as well.
        if (refusal->status != 400 || readObject(body, {"csv", "renames", "plan"}, object))
            return refusal;
    }
    const QJsonValue csv = object.value(QLatin1String("csv"));
    if (!csv.isString() || !object.value(QLatin1String("renames")).isBool())
        return Refusal{400, QStringLiteral("fields")};
    // Renames only as they were shown: without the plan a rename would be made unasked.
    if (object.value(QLatin1String("renames")).toBool() != object.contains(QLatin1String("plan")))
        return Refusal{400, QStringLiteral("fields")};
    // From here on a plan is present exactly when renames is true. Without one `shown` is not
    // touched, so the caller should pass it in empty.
    if (object.contains(QLatin1String("plan"))) {
        shown = readShownPlan(object.value(QLatin1String("plan")));
        if (!shown)
            return impossible(QStringLiteral("plan"));
    }
    // Without the abort option Qt skips characters that are not Base64, and a damaged upload would
    // decode to other bytes. Four characters carry three bytes, so a body of at most 65536 bytes
    // brings a file of less than 49152.
    const auto decoded = QByteArray::fromBase64Encoding(csv.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return impossible(QStringLiteral("csv"));
    file = *decoded;
    renames = object.value(QLatin1String("renames")).toBool();
    return std::nullopt;
}
