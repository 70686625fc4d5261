// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/parent_report.h"

#include <QMap>

#include <algorithm>
#include <tuple>

namespace class_records {

Term termOf(QDate day)
{
    const int year = day.year();
    if (day.month() >= 4 && day.month() <= 8)
        return {QDate(year, 4, 1), QDate(year, 8, 31), QStringLiteral("1学期")};
    if (day.month() >= 9)
        return {QDate(year, 9, 1), QDate(year, 12, 31), QStringLiteral("2学期")};
    return {QDate(year, 1, 1), QDate(year, 3, 31), QStringLiteral("3学期")};
}

QList<Term> termsOfWeek(QDate monday)
{
    const Term first = termOf(monday);
    const Term last = termOf(monday.addDays(6));
    return first == last ? QList<Term>{first} : QList<Term>{first, last};
}

Term reportTermOf(QDate monday, QDate today)
{
    const QDate sunday = monday.addDays(6);
    return termOf(today < monday ? monday : today < sunday ? today : sunday);
}

ChildReport childReport(const Pupil &pupil, const QList<ClassDrill> &drills, Mode chartMode, const Term &term)
{
    ChildReport report{pupil, term, chartMode, {}, {}, {}};
    const QList<Mode> modes = allModes();
    for (const Mode &mode : modes)
        report.bests << ModeBest{mode, 0, {}};

    QList<ClassDrill> own;
    for (const ClassDrill &drill : drills) {
        const QDate day = localDay(drill);
        if (drill.pupilNumber == pupil.number && day >= term.first && day <= term.last)
            own << drill;
    }
    std::stable_sort(own.begin(), own.end(), [](const ClassDrill &a, const ClassDrill &b) {
        return a.result.finishedAt < b.result.finishedAt;
    });

    // Counted by operation and fact; a QMap keeps equal counts in the grid's order.
    QMap<std::tuple<int, int, int>, MissedFact> missed;
    for (const ClassDrill &drill : own) {
        const qint64 ms = std::clamp<qint64>(drill.result.durationMs, 0, records::LongestDurationMs);
        if (drill.mode() == chartMode) {
            // One point a day, as the record window's chart: the day's best time and its score.
            const QDate day = localDay(drill);
            if (report.chartDays.isEmpty() || report.chartDays.back().day != day)
                report.chartDays << records::DayBest{day, ms, drill.result.score, drill.onPaper};
            else if (records::DayBest &best = report.chartDays.back();
                     ms < best.bestMs || (ms == best.bestMs && drill.result.score > best.score))
                best = records::DayBest{day, ms, drill.result.score, drill.onPaper};
        }
        if (const qsizetype index = modes.indexOf(drill.mode()); index >= 0) {
            ModeBest &best = report.bests[index];
            ++best.drills;
            if (!best.best || ms < best.best->ms)
                best.best = WeekTime{ms, drill.onPaper};
        }
        for (const records::Fact &fact : drill.result.missed) {
            MissedFact &count = missed[{drill.result.operation, fact.left, fact.top}];
            count = MissedFact{drill.result.operation, fact, count.times + 1};
        }
    }

    QList<MissedFact> facts = missed.values();
    std::stable_sort(facts.begin(), facts.end(), [](const MissedFact &a, const MissedFact &b) { return a.times > b.times; });
    report.mostMissed = facts.mid(0, MostMissedShown);
    return report;
}

QList<ChildReport> classReports(const QList<Pupil> &roster, const QList<ClassDrill> &drills, Mode chartMode,
                                const Term &term)
{
    QList<Pupil> pupils = roster;
    std::stable_sort(pupils.begin(), pupils.end(), [](const Pupil &a, const Pupil &b) { return a.number < b.number; });
    QList<ChildReport> reports;
    for (const Pupil &pupil : pupils)
        reports << childReport(pupil, drills, chartMode, term);
    return reports;
}

} // namespace class_records
