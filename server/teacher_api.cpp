// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server/teacher_api.h"

#include "class_records/class_csv.h"
#include "class_records/roster_plan_text.h"
#include "class_records/class_store_view.h"
#include "class_records/class_table_text.h"
#include "class_records/class_week.h"
#include "class_records/parent_report.h"
#include "class_report/report_pdf.h"
#include "server/database_worker.h"
#include "server_http/http_answer.h"
#include "server_http/request_bodies.h"
#include "server_http/request_origin.h"
#include "server_http/streamed_body.h"
#include "server/teacher_sessions.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <cstdio>

using class_records::Mode;
using records::ClassStore;

namespace {

// A badly formed login, an empty password and a wrong password all get this same answer, so it
// does not tell which it was.
Reply wrongLogin() { return Reply::error(401, QStringLiteral("wrong login or password")); }
Reply notSignedIn() { return Reply::error(401, QStringLiteral("not signed in")); }

// A login as PostgreSQL's own are named; anything else is no login of the class, and is told so
// as a wrong one.
bool plainLogin(const QString &login)
{
    // 63 characters is the longest name PostgreSQL keeps by default. A login refused here never
    // reaches the sessions or the database.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.@-]{1,63}$"));
    return plain.match(login).hasMatch();
}

std::optional<Mode> modeOf(const QUrlQuery &query)
{
    // toInt() gives 0 for a missing or unreadable value; the flags tell that apart from a 0 that
    // was sent.
    bool operationOk = false;
    bool levelOk = false;
    const Mode mode{query.queryItemValue(QStringLiteral("operation")).toInt(&operationOk),
                    query.queryItemValue(QStringLiteral("level")).toInt(&levelOk)};
    // Two good numbers are not enough: the pair has to be one of the modes the class has, the same
    // list classTable() sends to the page.
    if (!operationOk || !levelOk || !class_records::allModes().contains(mode))
        return std::nullopt;
    return mode;
}

// A date as the page sends it (2027-01-04), else today.
QDate dayOf(const QUrlQuery &query, const QString &name)
{
    // A missing or unreadable date does not fail the request, unlike a bad mode; it falls back to
    // the server's own date.
    const QDate day = QDate::fromString(query.queryItemValue(name), Qt::ISODate);
    return day.isValid() ? day : QDate::currentDate();
}

Reply classTable(ClassStore &store, Mode mode, QDate day)
{
    // Two weeks are read in one snapshot: for Monday 2027-01-04 the days run from 2026-12-28 to
    // 2027-01-10, 14 in all.
    const QDate monday = class_records::weekStart(day);
    const QList<qint64> playingIds = store.childrenPlaying();
    const records::ClassSnapshot snapshot = class_records::snapshotOfDays(store, monday.addDays(-7), monday.addDays(6));
    // The store names the playing children by its ids, while the rows below know a child by its
    // number; this turns the one into the other.
    const QSet<int> playing = class_records::playingNumbers(snapshot.children, playingIds);
    // The week before is read too, for the change of the best.
    const QList<class_records::WeekRow> rows =
        class_records::weekTable(class_records::rosterOf(snapshot.children),
                                 class_records::drillsOf(snapshot, monday.addDays(-7), monday.addDays(6)), mode, monday);
    // A row goes out as a bare list of texts beside `headings`, so a column has to keep the same
    // place in classRowTexts() and classTableHeadings().
    QJsonArray cells;
    for (const class_records::WeekRow &row : rows)
        cells.append(QJsonArray::fromStringList(class_records::classRowTexts(row, playing.contains(row.pupil.number))));
    // The operation and level sent here are the pair the page sends back and modeOf() accepts.
    QJsonArray modes;
    for (const Mode &each : class_records::allModes())
        modes.append(QJsonObject{{QStringLiteral("operation"), each.operation},
                                 {QStringLiteral("level"), each.level},
                                 {QStringLiteral("name"), class_records::modeName(each)}});
    // The week's first day is sent back because the request may name another day of the week, or
    // none.
    return Reply::json(200, {{QStringLiteral("weekStart"), monday.toString(Qt::ISODate)},
                             {QStringLiteral("week"), class_records::weekText(monday)},
                             {QStringLiteral("modes"), modes},
                             {QStringLiteral("headings"), QJsonArray::fromStringList(class_records::classTableHeadings())},
                             {QStringLiteral("rows"), cells}});
}

// The drills of those days (of one child, when a number is given) as they are read.
class_records::ClassDrillStream drillsOfDays(ClassStore &store, QDate first, QDate last, std::optional<int> number = {})
{
    // Nothing is read yet: the drills come when the stream is called. It holds the store by
    // reference, so it must be used up within the work that was given the store.
    return [&store, first, last, number](const std::function<bool(const class_records::ClassDrill &)> &take) {
        class_records::forEachDrillOfDays(store, first, last, number, take);
    };
}

// Sent line by line as the drills are read.
Reply classCsv(ClassStore &store, QDate first, QDate last, QIODevice &body)
{
    // The roster is read first, then the drills are written as they come, so a long span of days
    // is never held whole in memory.
    const class_records::ClassCsvWritten written =
        class_records::writeClassCsv(body, class_records::rosterOf(store.children()), drillsOfDays(store, first, last));
    // The table itself has gone into `body`; the reply only tells submitStreamed()'s finish() how
    // it ended, hence the empty text.
    return written.failure ? Reply::error(500, QStringLiteral("not sent")) : Reply{200, {}};
}

// A download, by its name in a browser that reads UTF-8 names, else the plain one.
QByteArray attachment(const QString &name, const QByteArray &plainName)
{
    // The plain name is put between the quotes as it stands, so it has to be ASCII without a
    // quote. The callers pass fixed names or one built from a number.
    return "attachment; filename=\"" + plainName + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

// The file's name as the window offers it, in a Content-Disposition a browser reads.
QByteArray csvDisposition(QDate first, QDate last)
{
    // 2027-01-04 to 2027-01-10 gives クラスの-きろく-1-4〜1-10.csv; the year is not in the name.
    const QString name = QStringLiteral("クラスの-きろく-%1-%2〜%3-%4.csv")
                             .arg(first.month())
                             .arg(first.day())
                             .arg(last.month())
                             .arg(last.day());
    return attachment(name, "class.csv");
}

// The term's reports for parents of the whole class in one PDF, or of one child (by its
// 出席番号), drawn on this (the worker's) thread and sent a page at a time as the drills are read.
Reply classReport(ClassStore &store, Mode chartMode, const class_records::Term &term, std::optional<int> number,
                  QIODevice &body)
{
    QList<class_records::Pupil> roster = class_records::rosterOf(store.children());
    // Sorted out before anything is written to `body`, so that an unknown number can still be
    // answered with a 404 instead of a broken PDF.
    if (number) {
        roster.removeIf([&](const class_records::Pupil &pupil) { return pupil.number != *number; });
        if (roster.isEmpty())
            return Reply::error(404, QStringLiteral("no such child"));
    }
    // The number goes to the stream as well: for one child only that child's drills are read, not
    // the whole class's.
    const auto failure = class_report::writeClassReportPdf(
        body, class_records::childReports(roster, drillsOfDays(store, term.first, term.last, number), chartMode, term));
    if (failure) {
        // The reason is kept for the administrator's log; the browser is told only that the report
        // was not drawn.
        std::fprintf(stderr, "pelmora-server: the report for parents: %s\n", qPrintable(*failure));
        return Reply::error(500, QStringLiteral("not drawn"));
    }
    return {200, {}};
}

// A child's 出席番号 as the page sends it, if it sends one. False for anything but a number.
bool readChildNumber(const QUrlQuery &query, std::optional<int> &number)
{
    // No number is a good request: `number` stays empty and the report is for the whole class.
    if (!query.hasQueryItem(QStringLiteral("number")))
        return true;
    // 1 to 999999 with no sign, space or leading zero, so toInt() below cannot fail or overflow;
    // "0" and "07" are refused.
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,5}$"));
    const QString text = query.queryItemValue(QStringLiteral("number"));
    if (!digits.match(text).hasMatch())
        return false;
    number = text.toInt();
    return true;
}

Reply startForEveryone(ClassStore &store, Mode mode, std::optional<quint32> sheet)
{
    // The pupils' pages are not told from here. LiveChannel reads the start back from the database
    // once it hears of it, and tells them then.
    store.startForEveryone(mode.operation, mode.level, sheet ? std::optional<std::uint32_t>(*sheet) : std::nullopt);
    return Reply::json(200, {{QStringLiteral("message"), QStringLiteral("いっせい スタート: %1（%2）")
                                                             .arg(class_records::modeName(mode),
                                                                  class_records::sheetText(sheet))}});
}

// The roster taken whole as the window takes it; renames only when allowed, else the question
// to ask (409) and nothing changed.
Reply importRoster(ClassStore &store, const QList<class_records::Pupil> &pupils, bool renames,
                   const std::optional<records::RosterPlan> &shown)
{
    QList<records::RosterEntry> roster;
    for (const class_records::Pupil &pupil : pupils)
        roster.append({pupil.number, pupil.name});
    // `renames` says whether renaming is allowed, and `shown` is the plan the teacher was asked
    // about, if there was one. Both go to the store, which decides; here only its plan is turned
    // into an answer.
    const records::RosterPlan plan = store.importRoster(roster, renames, shown);
    if (!plan.imported) {
        // The plan goes with the question and comes back with the answer: what was agreed to is
        // done, or nothing, and the teacher is asked again.
        QJsonArray renamed;
        for (const records::RosterRename &rename : plan.renamed)
            renamed.append(QJsonObject{{QStringLiteral("number"), rename.number},
                                       {QStringLiteral("oldName"), rename.oldName},
                                       {QStringLiteral("newName"), rename.newName}});
        // The question and the text for a refusal are sent ready to show. `changedMeanwhile` goes
        // into the question, so that a teacher asked a second time can be told why.
        return Reply::json(
            409, {{QStringLiteral("error"), QStringLiteral("renames")},
                  {QStringLiteral("question"), class_records::renameQuestionText(plan.renamed, plan.changedMeanwhile)},
                  {QStringLiteral("declined"), class_records::renamesDeclinedText()},
                  {QStringLiteral("plan"), QJsonObject{{QStringLiteral("added"), plan.added},
                                                       {QStringLiteral("numbered"), plan.numbered},
                                                       {QStringLiteral("renamed"), renamed}}}});
    }
    // The count is that of the pupils in the file, not of those the import changed.
    return Reply::json(200, {{QStringLiteral("message"), class_records::importedText(plan, pupils.size())}});
}

// For answers that are made whole before they are sent. The work runs on the worker's thread and
// may touch only its store and its own copies; the reply is written on the context's thread.
void submit(DatabaseWorker &worker, DatabaseWorker::Work work, QTcpSocket *socket, bool close, QObject *context,
            HeaderList more = {})
{
    // The browser may hang up while the work waits. The QPointer is then null, where a plain
    // pointer would dangle.
    QPointer<QTcpSocket> connection = socket;
    // Every request of the teacher's pages goes under this one name, so those on one worker share
    // its 64 waiting places (WaitingPerClient), streamed ones included. The added headers go only
    // with a 200.
    const bool queued = worker.submit(QStringLiteral("teacher"), std::move(work), context,
                                      [connection, close, more](const Reply &reply) {
                                          if (connection) // else the browser has gone
                                              writeReply(connection, reply, close, reply.status == 200 ? more : HeaderList{});
                                      });
    // When nothing was queued, `done` is never called, so the refusal is written here; each
    // request is answered by one way or the other. We are still in the request's own call, so the
    // socket can be used directly.
    if (!queued)
        writeReply(socket, Reply::error(429, QStringLiteral("too many at once")), close);
}

// The work writes its answer's body as it makes it (see StreamedBody). Tried again on a new
// connection after a failure, it is not begun afresh once something was sent.
void submitStreamed(DatabaseWorker &worker, const std::function<Reply(ClassStore &, QIODevice &)> &work,
                    QTcpSocket *socket, bool close, QObject *context, HeaderList headers)
{
    // Shared by the work, on the worker's thread, and by the answer, on the context's. Either may
    // be dropped first, and the body has to outlive both.
    const auto body = std::make_shared<StreamedBody>(socket, std::move(headers), close);
    // A second run would send the file's beginning again after the part already sent, which a
    // browser would save as one damaged file.
    const bool queued = worker.submit(
        QStringLiteral("teacher"),
        [work, body](ClassStore &store) { return body->begun() ? Reply::unreachable() : work(store, body->device()); },
        context, [body](const Reply &reply) { body->finish(reply); });
    // The refusal goes through the body as well, since it holds the socket and the choice of
    // closing.
    if (!queued)
        body->finish(Reply::error(429, QStringLiteral("too many at once")));
}

} // namespace

// The cookie's path is "/" for a single class and "/3-1/" for the class 3-1. The browser sends a
// cookie back only under its path, so one browser can be signed in at several classes without
// mixing them up.
TeacherApi::TeacherApi(TeacherSessions &sessions, SignInGuard &guard, const QString &className)
    : m_sessions(sessions), m_className(className),
      m_cookiePath(className.isEmpty() ? QByteArray("/") : '/' + className.toUtf8() + '/'), m_guard(guard)
{
}

QByteArray TeacherApi::sessionCookie(const QByteArray &token, bool secure) const
{
    // HttpOnly keeps the token from the page's scripts. Secure is added under HTTPS only, as a
    // browser may refuse such a cookie over plain HTTP. No lifetime is given, so it is a session
    // cookie.
    return QByteArray(CookieName) + '=' + token + "; HttpOnly; SameSite=Strict; Path=" + m_cookiePath
           + (secure ? "; Secure" : "");
}

// The order matters: the origin check, then the two paths that need no session, then the session,
// then everything that reads or changes the class. Each branch answers once, by `answer` or by
// handing the socket on. A new path that needs a teacher belongs below the session check.
void TeacherApi::serve(const QHttpServerRequest &request, const QByteArray &method, const QString &path,
                       QTcpSocket *socket, QObject *context, bool secure)
{
    const bool close = wantsClose(request);
    // Holds this call's variables by reference, so it may be used only before serve() returns.
    // Later answers go through submit(), which keeps copies.
    const auto answer = [&](const Reply &reply, const HeaderList &more = {}) { writeReply(socket, reply, close, more); };
    // A form or a script of another site may send these with the teacher's cookie: only the
    // server's own page may.
    const bool changes = method != "GET" && method != "HEAD";
    // `secure` is needed because Origin names the scheme and Host does not. The check stands
    // before all paths, so signing in and out are covered too.
    if (changes && !sameOrigin(headerValue(request, "origin"), headerValue(request, "host"), secure))
        return answer(Reply::error(403, QStringLiteral("not from this page")));
    // Which class this page is, for its heading: no secret, the school's page lists them all.
    if (path == QLatin1String("class")) {
        if (method != "GET")
            return answer(Reply::error(405, QStringLiteral("method")));
        // The name is null when the server has a single class, which goes without one.
        return answer(Reply::json(200, {{QStringLiteral("name"), m_className.isEmpty() ? QJsonValue()
                                                                                     : QJsonValue(m_className)}}));
    }
    // Has to come before the cookie is asked for: whoever signs in has no session yet.
    if (path == QLatin1String("session")) {
        if (method != "POST")
            return answer(Reply::error(405, QStringLiteral("method")));
        return signIn(request, socket, context, secure);
    }

    // No cookie, an empty one and a token the sessions do not know all end in the same 401.
    const QByteArray token = cookieValue(headerValue(request, "cookie"), CookieName).value_or(QByteArray());
    DatabaseWorker *worker = token.isEmpty() ? nullptr : m_sessions.worker(token);
    if (!worker)
        return answer(notSignedIn());
    const QUrlQuery query(request.url());
    if (path == QLatin1String("signout")) {
        if (method != "POST")
            return answer(Reply::error(405, QStringLiteral("method")));
        // The session is ended on the server first; deleting the cookie alone would leave the
        // token good for anyone who still had it.
        m_sessions.signOut(token);
        // An empty value with Max-Age=0 makes the browser drop the cookie. It replaces the old one
        // only if name and path are the same, so both come from sessionCookie().
        return answer(Reply{204, {}}, {{"Set-Cookie", sessionCookie({}, secure) + "; Max-Age=0"}});
    }
    if (path == QLatin1String("table")) {
        if (method != "GET")
            return answer(Reply::error(405, QStringLiteral("method")));
        const std::optional<Mode> mode = modeOf(query);
        if (!mode)
            return answer(Reply::error(422, QStringLiteral("mode")));
        const QDate day = dayOf(query, QStringLiteral("week"));
        // The mode and the day are copied into the work, which runs on another thread when the
        // request and its query may be gone.
        return submit(*worker, [mode = *mode, day](ClassStore &store) { return classTable(store, mode, day); }, socket,
                      close, context);
    }
    if (path == QLatin1String("class.csv")) {
        if (method != "GET")
            return answer(Reply::error(405, QStringLiteral("method")));
        const QDate first = dayOf(query, QStringLiteral("from"));
        const QDate last = dayOf(query, QStringLiteral("to"));
        // The order is checked first, then the length: 400 days apart is the most, which is 401
        // days with both ends counted. With neither date sent, both are today and the file holds
        // one day.
        if (last < first || first.daysTo(last) > 400)
            return answer(Reply::error(422, QStringLiteral("days")));
        // The headers are handed over now, not with the reply: they have to go out ahead of the
        // first line, before it is known how the reading ends.
        return submitStreamed(
            *worker, [first, last](ClassStore &store, QIODevice &body) { return classCsv(store, first, last, body); },
            socket, close, context,
            {{"Content-Type", "text/csv; charset=utf-8"}, {"Content-Disposition", csvDisposition(first, last)}});
    }
    if (path == QLatin1String("report.pdf")) {
        if (method != "GET")
            return answer(Reply::error(405, QStringLiteral("method")));
        const std::optional<Mode> mode = modeOf(query);
        if (!mode)
            return answer(Reply::error(422, QStringLiteral("mode")));
        std::optional<int> number;
        if (!readChildNumber(query, number))
            return answer(Reply::error(422, QStringLiteral("number")));
        // The term follows from the week the page shows and from today, so the same link may give
        // another term on another day.
        const class_records::Term term = class_records::reportTermOf(
            class_records::weekStart(dayOf(query, QStringLiteral("week"))), QDate::currentDate());
        // A child's file is named from its number alone, as the window names it.
        const QByteArray disposition =
            number ? attachment(class_report::childReportFileName({*number, {}}),
                                QStringLiteral("report-%1.pdf").arg(*number, 2, 10, QLatin1Char('0')).toLatin1())
                    : attachment(QStringLiteral("おたより-%1.pdf").arg(term.name), "report.pdf");
        // Everything is taken by value, as for the table. An empty `number` means the whole class.
        return submitStreamed(*worker, [mode = *mode, term, number](ClassStore &store, QIODevice &body) {
            return classReport(store, mode, term, number, body);
        }, socket, close, context, {{"Content-Type", "application/pdf"}, {"Content-Disposition", disposition}});
    }
    if (path == QLatin1String("roster")) {
        if (method != "POST")
            return answer(Reply::error(405, QStringLiteral("method")));
        QByteArray file;
        bool renames = false;
        std::optional<records::RosterPlan> shown;
        // On success `file`, `renames` and `shown` are filled from the upload; on a refusal the
        // request ends here and none of them is used.
        if (const auto refusal = readRosterUpload(request.body(), file, renames, shown))
            return answer(Reply::error(refusal->status, refusal->why));
        // The file is read before anything is queued, so one with an error costs the database
        // nothing and its reason is told at once.
        const class_records::Roster roster = class_records::readRoster(file);
        if (roster.error)
            return answer(Reply::json(422, {{QStringLiteral("error"), QStringLiteral("roster")},
                                            {QStringLiteral("message"), class_records::rosterRefusedText(*roster.error)}}));
        return submit(*worker, [pupils = roster.pupils, renames, shown](ClassStore &store) {
            return importRoster(store, pupils, renames, shown);
        }, socket, close, context);
    }
    if (path == QLatin1String("start")) {
        if (method != "POST")
            return answer(Reply::error(405, QStringLiteral("method")));
        StartRequest start;
        if (const auto refusal = readStart(request.body(), start))
            return answer(Reply::error(refusal->status, refusal->why));
        // `valid` and `sheet` are apart: an invalid entry is refused with a text for the teacher,
        // while a valid one goes on as an optional, which may be empty.
        const class_records::SheetField field = class_records::sheetField(start.sheet);
        if (!field.valid)
            return answer(Reply::json(422, {{QStringLiteral("error"), QStringLiteral("sheet")},
                                            {QStringLiteral("message"), class_records::badSheetText()}}));
        const Mode mode{start.operation, start.level};
        return submit(*worker, [mode, sheet = field.sheet](ClassStore &store) { return startForEveryone(store, mode, sheet); },
                      socket, close, context);
    }
    // Reached only with a session; without one, an unknown path gets the 401 above.
    answer(Reply::error(404, QStringLiteral("no such thing")));
}

// Refusals come in order of cost: the connection, the form of the body, the wait, the form of the
// login, and only then a try at the database. The result arrives later, in the callback.
void TeacherApi::signIn(const QHttpServerRequest &request, QTcpSocket *socket, QObject *context, bool secure)
{
    const bool close = wantsClose(request);
    // A password sent in the clear may be read on the way; from this machine it goes nowhere.
    if (!mayBringPassword(secure, request.remoteAddress()))
        return writeReply(socket, Reply::error(403, QStringLiteral("https needed")), close);
    records::Login login;
    // A body that cannot be read returns before the count below, so it is not held against the
    // address.
    if (const auto refusal = readSignIn(request.body(), login))
        return writeReply(socket, Reply::error(refusal->status, refusal->why), close);
    const QString address = request.remoteAddress().toString();
    // 0 means no wait. A try refused here returns before failed(), so asking again during the wait
    // is not counted as another wrong password. The guard is shared by all classes, so the wait
    // holds at each of them.
    if (const int wait = m_guard.throttle.waitSeconds(address, m_guard.clock.elapsed())) {
        // Once a wait, for the administrator; the address is theirs to see, the login is nobody's.
        if (m_guard.throttle.firstRefusal(address, m_guard.clock.elapsed(), wait))
            std::fprintf(stderr, "pelmora-server: sign-ins from %s held back for %d s: %d wrong passwords within a minute "
                                 "(refused first at %s)\n",
                         qPrintable(address), wait, SignInThrottle::FailuresAllowed,
                         m_className.isEmpty() ? "the class" : qPrintable(QStringLiteral("class ") + m_className));
        return writeReply(socket, Reply::error(429, QStringLiteral("wait")), close,
                          {{"Retry-After", QByteArray::number(wait)}});
    }
    // Counted before it is tried, so that tries sent together are held back as well.
    const qint64 triedAt = m_guard.clock.elapsed();
    // The time is kept because forgive() takes this very try back by it. A badly formed login or
    // an empty password is refused just below with nothing taking it back, so it counts like a
    // wrong password.
    m_guard.throttle.failed(address, triedAt);
    // An empty password would let libpq look for one of its own (~/.pgpass).
    if (!plainLogin(login.user) || login.password.isEmpty())
        return writeReply(socket, wrongLogin(), close);
    // The answer may come long after this call. `connection` watches the browser's socket, and
    // `alive` watches the context, without which the callback must not touch `this`.
    QPointer<QTcpSocket> connection = socket;
    QPointer<QObject> alive = context;
    m_sessions.signIn(login, [this, connection, alive, close, address, triedAt, secure](TeacherSessions::Outcome outcome,
                                                                                const QByteArray &token) {
        if (!alive)
            return;
        using Outcome = TeacherSessions::Outcome;
        // Settled before the connection is looked at, so hanging up early changes nothing in the
        // count. A wrong password needs no step here: it was counted beforehand and stays so.
        if (outcome == Outcome::SignedIn)
            m_guard.throttle.succeeded(address);
        else if (outcome != Outcome::WrongLogin) // not a wrong password
            m_guard.throttle.forgive(address, triedAt);
        if (!connection)
            return;
        // There is no default, so that a compiler with its enum warnings on can point out an added
        // outcome that has no answer.
        switch (outcome) {
        case Outcome::SignedIn:
            // The token travels in the cookie alone; the 204 has no body for a script to read it
            // from.
            return writeReply(connection, Reply{204, {}}, close, {{"Set-Cookie", sessionCookie(token, secure)}});
        case Outcome::WrongLogin:
            return writeReply(connection, wrongLogin(), close);
        // A 403 and not the 401 of a wrong login, and the try was forgiven above.
        case Outcome::NotATeacher:
            return writeReply(connection, Reply::error(403, QStringLiteral("not a teacher")), close);
        case Outcome::Unreachable:
            return writeReply(connection, Reply::unreachable(), close);
        // The wait is a fixed 60 seconds here, since this refusal comes from the sessions and not
        // from the throttle.
        case Outcome::TooMany:
            return writeReply(connection, Reply::error(429, QStringLiteral("too many at once")), close,
                              {{"Retry-After", "60"}});
        }
    });
}

void TeacherApi::takeLive(std::unique_ptr<QWebSocket> page, bool secure)
{
    const QNetworkRequest &request = page->request();
    const QByteArray token = cookieValue(request.rawHeader("Cookie"), CookieName).value_or(QByteArray());
    // Browsers let a page of any site open a WebSocket here and send the cookie along, so the
    // origin is checked although opening one is a GET, which serve() would let through.
    if (!sameOrigin(page->origin().toUtf8(), request.rawHeader("Host"), secure))
        return m_sessions.takeLive({}, std::move(page)); // closed: no session has an empty token
    // The page's ownership goes to the sessions in both cases, and the token is passed on
    // unchecked: finding its session is left to them.
    m_sessions.takeLive(token, std::move(page));
}
