// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server/class_api.h"

#include "server_http/request_bodies.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using records::ClassStore;

namespace {

// Turns an API request into a reply ready at once or into work for the class's store. apiRequest
// splits the path, checks method and body, and copies the parsed values into a lambda; the worker
// later calls that lambda with the store, and the Reply it returns is the answer. The functions
// that take a ClassStore run inside such work, while apiRequest itself has no store to ask.
// readNewestStart makes work of the same form for the live channel.
QJsonValue nullable(const std::optional<qint64> &value)
{
    // JSON numbers are doubles here, exact for whole numbers up to 2^53 (9007199254740992). A
    // missing value becomes an explicit null, so the key stays in the object.
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

bool inClass(ClassStore &store, qint64 childId)
{
    // Fetches the whole list for one id, and the answer holds for this moment only: the child may
    // still be deleted before the write that follows. The worker turns the store's ChildGone into
    // a 422.
    const QList<records::Child> children = store.children();
    return std::any_of(children.begin(), children.end(), [&](const records::Child &child) { return child.id == childId; });
}

Reply noSuchChild() { return Reply::error(404, QStringLiteral("no such child")); }

Reply classList(ClassStore &store)
{
    QJsonArray children;
    for (const records::Child &child : store.children())
        children.append(QJsonObject{{QStringLiteral("id"), double(child.id)},
                                    {QStringLiteral("number"), child.number ? QJsonValue(*child.number) : QJsonValue()},
                                    {QStringLiteral("name"), child.name}});
    return Reply::json(200, {{QStringLiteral("children"), children}});
}

Reply childFigures(ClassStore &store, qint64 childId)
{
    const QList<records::Child> children = store.children();
    const auto child = std::find_if(children.begin(), children.end(),
                                    [&](const records::Child &child) { return child.id == childId; });
    // The iterator points into `children`, so the list has to live until the reply below has read
    // the name and number.
    if (child == children.end())
        return noSuchChild();
    QJsonArray modes;
    // Six entries, at index operation * 2 + level: operation 1 with level 1 is at index 3. The
    // ranges are those that apiRequest accepts in a "modes" path, so widen both together.
    for (int operation = 0; operation <= 2; ++operation)
        for (int level = 0; level <= 1; ++level) {
            const records::ModeSetting setting = store.modeSetting(childId, operation, level);
            const records::ModeSummary summary = store.summary(childId, operation, level);
            modes.append(QJsonObject{
                {QStringLiteral("operation"), operation},
                {QStringLiteral("level"), level},
                {QStringLiteral("targetMs"), nullable(setting.targetMs)},
                {QStringLiteral("sheet"), nullable(setting.sheet ? std::optional<qint64>(*setting.sheet) : std::nullopt)},
                {QStringLiteral("bestMs"), nullable(summary.bestMs)},
                {QStringLiteral("count"), summary.count},
            });
        }
    return Reply::json(200, {{QStringLiteral("id"), double(child->id)},
                             {QStringLiteral("name"), child->name},
                             {QStringLiteral("number"), child->number ? QJsonValue(*child->number) : QJsonValue()},
                             {QStringLiteral("hideTime"), store.childSettings(childId).hideTime},
                             {QStringLiteral("modes"), modes}});
}

Reply fileDrill(ClassStore &store, DrillSubmission drill)
{
    // 422 and not 404, because the child is named in the body and the address itself exists.
    if (!inClass(store, drill.childId))
        return Reply::error(422, QStringLiteral("no such child"));
    // By the server's clock: a browser's clock set wrong does not move the drill to another day.
    drill.result.finishedAt = QDateTime::currentDateTime().addMSecs(-drill.ageMs);
    bool filedNow = false;
    store.addDrill(drill.childId, drill.result, drill.id, &filedNow); // returns after the COMMIT
    // A drill whose id is already filed gives 200 with "stored" false, so a browser that lost the
    // first answer can send the same drill again without a second copy.
    return Reply::json(filedNow ? 201 : 200, {{QStringLiteral("stored"), filedNow}});
}

// A whole number of at most 18 digits, as a path's segment may hold one.
std::optional<qint64> segmentNumber(const QString &segment)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!digits.match(segment).hasMatch())
        return std::nullopt;
    // Cannot overflow: 18 nines stay below the qint64 limit of about 9.22e18. "007" gives 7, while
    // "-1" and an empty segment have failed the pattern.
    return segment.toLongLong();
}

Reply refused(const Refusal &refusal) { return Reply::error(refusal.status, refusal.why); }

// The work is left empty, so a caller must look at `now` first and not queue this request.
ApiRequest answerNow(Reply reply) { return {std::move(reply), {}}; }

// The work of a change to one child of the class: 204 when made, 404 for no such child.
template <typename Change>
DatabaseWorker::Work changeOfChild(qint64 id, Change change)
{
    // Both are captured by value, since the work runs after apiRequest has returned. The worker
    // may run it a second time after reconnecting, so `change` has to set a state, not add to one.
    return [id, change](ClassStore &store) {
        if (!inClass(store, id))
            return noSuchChild();
        change(store, id);
        return Reply{204, {}};
    };
}

} // namespace

ApiRequest apiRequest(const QByteArray &method, const QString &path, const QByteArray &body)
{
    // "children/3/modes/1/0" gives five segments. A slash at the end adds an empty one, so
    // "class/" is not "class" and ends in the 404.
    const QStringList segments = path.split(QLatin1Char('/'));
    // Used once a path has matched, so a known path with the wrong method gives 405 and an unknown
    // path 404.
    const auto wrongMethod = [] { return answerNow(Reply::error(405, QStringLiteral("method"))); };

    if (segments == QStringList{QStringLiteral("class")}) {
        if (method != "GET")
            return wrongMethod();
        return {std::nullopt, classList};
    }
    if (segments == QStringList{QStringLiteral("drills")}) {
        if (method != "POST")
            return wrongMethod();
        DrillSubmission drill;
        // The body is read before anything is queued: a refused one takes no place among the
        // client's waiting jobs.
        if (const auto refusal = readDrill(body, drill))
            return answerNow(refused(*refusal));
        return {std::nullopt, [drill](ClassStore &store) { return fileDrill(store, drill); }};
    }
    // The size test comes first, as it guards both index accesses.
    const std::optional<qint64> childId = segments.size() >= 2 && segments[0] == QLatin1String("children")
                                              ? segmentNumber(segments[1])
                                              : std::nullopt;
    // The paths still to be tried all begin with a child's number, so this one test serves them
    // all.
    if (!childId)
        return answerNow(Reply::error(404, QStringLiteral("no such thing")));
    const qint64 id = *childId;
    if (segments.size() == 2) {
        if (method != "GET")
            return wrongMethod();
        return {std::nullopt, [id](ClassStore &store) { return childFigures(store, id); }};
    }
    if (segments.size() == 3 && segments[2] == QLatin1String("settings")) {
        if (method != "PUT")
            return wrongMethod();
        records::ChildSettings settings;
        if (const auto refusal = readChildSettings(body, settings))
            return answerNow(refused(*refusal));
        return {std::nullopt,
                changeOfChild(id, [settings](ClassStore &store, qint64 id) { store.setChildSettings(id, settings); })};
    }
    if (segments.size() == 3 && segments[2] == QLatin1String("playing")) {
        if (method != "PUT")
            return wrongMethod();
        bool playing = false;
        if (const auto refusal = readPlaying(body, playing))
            return answerNow(refused(*refusal));
        return {std::nullopt, changeOfChild(id, [playing](ClassStore &store, qint64 id) { store.setPlaying(id, playing); })};
    }
    const std::optional<qint64> operation = segments.size() == 5 ? segmentNumber(segments[3]) : std::nullopt;
    const std::optional<qint64> level = segments.size() == 5 ? segmentNumber(segments[4]) : std::nullopt;
    // segmentNumber yields no negative numbers, so the upper bounds are enough: operation 0 to 2,
    // level 0 to 1. They also make the narrowing to int below lossless. "children/3/modes/3/0"
    // falls through to the 404.
    if (segments.size() == 5 && segments[2] == QLatin1String("modes") && operation && level && *operation <= 2
        && *level <= 1) {
        if (method != "PUT")
            return wrongMethod();
        records::ModeSetting setting;
        if (const auto refusal = readModeSetting(body, setting))
            return answerNow(refused(*refusal));
        return {std::nullopt, changeOfChild(id, [operation = int(*operation), level = int(*level),
                                                 setting](ClassStore &store, qint64 id) {
                    store.setModeSetting(id, operation, level, setting);
                })};
    }
    return answerNow(Reply::error(404, QStringLiteral("no such thing")));
}

DatabaseWorker::Work readNewestStart(qint64 after)
{
    return [after](ClassStore &store) {
        const std::optional<ClassStore::NewestStart> newest = store.newestStart(after);
        // Two levels of "nothing": no newest row at all, or a row that comes without a start to
        // announce. Both give the empty 204.
        if (!newest || !newest->start)
            return Reply{204, {}};
        const records::ClassStart &start = *newest->start;
        return Reply::json(200, {{QStringLiteral("type"), QStringLiteral("start")},
                                 {QStringLiteral("id"), double(start.id)},
                                 {QStringLiteral("operation"), start.operation},
                                 {QStringLiteral("level"), start.level},
                                 {QStringLiteral("sheet"), start.sheet ? QJsonValue(double(*start.sheet)) : QJsonValue()}});
    };
}
