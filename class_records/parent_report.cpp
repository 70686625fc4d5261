// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/parent_report.h"

#include <algorithm>
#include <tuple>

namespace class_records {

// Gathers a child's drills over one school term into a report for parents. ChildReportMaker takes
// drills one at a time and keeps running bests, chart points and counts of missed facts.
// childReport feeds it from a list, which it filters and sorts first, while forEachChildReport
// feeds it from a stream that must already be ordered by number and then by age. The term is
// chosen from the week on show and today's date.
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
    // A week from Monday 30 March to Sunday 5 April gives 3学期 and then 1学期; a week within one term
    // gives that term once.
    return first == last ? QList<Term>{first} : QList<Term>{first, last};
}

Term reportTermOf(QDate monday, QDate today)
{
    const QDate sunday = monday.addDays(6);
    // Holds today within the week. For the week of 30 March, 31 March gives 3学期 and 3 April gives
    // 1学期; any later day counts as the Sunday, 5 April.
    return termOf(today < monday ? monday : today < sunday ? today : sunday);
}

ChildReportMaker::ChildReportMaker(const Pupil &pupil, Mode chartMode, const Term &term)
    : m_report{pupil, term, chartMode, {}, {}, {}}, m_modes(allModes())
{
    // One entry per mode, in the order of m_modes, so that an index found there in add also fits
    // bests. A mode without drills stays in the report with a count of 0 and no best.
    for (const Mode &mode : std::as_const(m_modes))
        m_report.bests << ModeBest{mode, 0, {}};
}

void ChildReportMaker::add(const ClassDrill &drill)
{
    const QDate day = localDay(drill);
    if (day < m_report.term.first || day > m_report.term.last)
        return;
    const qint64 ms = std::clamp<qint64>(drill.result.durationMs, 0, records::LongestDurationMs);
    if (drill.mode() == m_report.chartMode) {
        // One point a day, as the record window's chart: the day's best time and its score.
        if (m_report.chartDays.isEmpty() || m_report.chartDays.back().day != day)
            m_report.chartDays << records::DayBest{day, ms, drill.result.score, drill.onPaper};
        else if (records::DayBest &best = m_report.chartDays.back();
                 ms < best.bestMs || (ms == best.bestMs && drill.result.score > best.score))
            best = records::DayBest{day, ms, drill.result.score, drill.onPaper};
    }
    if (const qsizetype index = m_modes.indexOf(drill.mode()); index >= 0) {
        ModeBest &best = m_report.bests[index];
        ++best.drills;
        if (!best.best || ms < best.best->ms)
            best.best = WeekTime{ms, drill.onPaper};
    }
    // Missed facts are counted over all the term's drills, whatever their mode, unlike the chart.
    for (const records::Fact &fact : drill.result.missed) {
        // A fact met for the first time gets an entry with times 0, which the next line makes 1.
        MissedFact &count = m_missed[{drill.result.operation, fact.left, fact.top}];
        count = MissedFact{drill.result.operation, fact, count.times + 1};
    }
}

ChildReport ChildReportMaker::report() const
{
    ChildReport report = m_report;
    QList<MissedFact> facts = m_missed.values();
    // The values come in key order, and the stable sort keeps that order among equal counts, so
    // the same drills give the same list.
    std::stable_sort(facts.begin(), facts.end(), [](const MissedFact &a, const MissedFact &b) { return a.times > b.times; });
    report.mostMissed = facts.mid(0, MostMissedShown);
    return report;
}

ChildReport childReport(const Pupil &pupil, const QList<ClassDrill> &drills, Mode chartMode, const Term &term)
{
    QList<ClassDrill> own;
    for (const ClassDrill &drill : drills)
        if (drill.pupilNumber == pupil.number)
            own << drill;
    // add needs the oldest drill first for its chart, and the list given may be in any order.
    std::stable_sort(own.begin(), own.end(), [](const ClassDrill &a, const ClassDrill &b) {
        return a.result.finishedAt < b.result.finishedAt;
    });
    ChildReportMaker maker(pupil, chartMode, term);
    for (const ClassDrill &drill : std::as_const(own))
        maker.add(drill);
    return maker.report();
}

void forEachChildReport(const QList<Pupil> &roster, const ClassDrillStream &drills, Mode chartMode, const Term &term,
                        const std::function<bool(const ChildReport &)> &take)
{
    QList<Pupil> pupils = roster;
    std::stable_sort(pupils.begin(), pupils.end(), [](const Pupil &a, const Pupil &b) { return a.number < b.number; });
    qsizetype next = 0;                // the first pupil not yet begun
    QList<ChildReportMaker> current;   // those of one number, begun
    bool stopped = false;
    // Hands over the reports begun and begins those of the next number.
    const auto advance = [&] {
        for (const ChildReportMaker &maker : std::as_const(current))
            if (!stopped && !take(maker.report()))
                stopped = true;
        current.clear();
        // The 0 is a filler for when no pupil is left; the loop's bound is tested first, so it is
        // not compared with anything.
        for (const int number = next < pupils.size() ? pupils[next].number : 0;
             next < pupils.size() && pupils[next].number == number; ++next)
            current << ChildReportMaker(pupils[next], chartMode, term);
    };
    advance();
    drills([&](const ClassDrill &drill) {
        // Passes over pupils who have no drills, handing over their empty reports. With a roster
        // of 1, 2 and 5 and a first drill of number 5, the reports of 1 and 2 go out here. A drill
        // of number 3 would then find 5 in front and be added to nobody.
        while (!stopped && !current.isEmpty() && current.front().pupil().number < drill.pupilNumber)
            advance();
        if (!current.isEmpty() && current.front().pupil().number == drill.pupilNumber)
            for (ChildReportMaker &maker : current)
                maker.add(drill);
        // Asks for no more drills once take has refused or the last pupil's report is out.
        return !stopped && !current.isEmpty();
    });
    // The last pupil with drills is still held when the stream ends, and those after them are not
    // yet begun; each still gets a report.
    while (!stopped && !current.isEmpty())
        advance();
}

QList<ChildReport> classReports(const QList<Pupil> &roster, const QList<ClassDrill> &drills, Mode chartMode,
                                const Term &term)
{
    QList<Pupil> pupils = roster;
    std::stable_sort(pupils.begin(), pupils.end(), [](const Pupil &a, const Pupil &b) { return a.number < b.number; });
    QList<ChildReport> reports;
    // Each child's report goes through the whole list of drills again, so the work grows with
    // children times drills.
    for (const Pupil &pupil : pupils)
        reports << childReport(pupil, drills, chartMode, term);
    return reports;
}

ChildReportStream childReports(QList<Pupil> roster, ClassDrillStream drills, Mode chartMode, Term term)
{
    // The stream owns its roster, drill source and term, so it can outlive the caller's. Nothing
    // is read until it is called.
    return [roster = std::move(roster), drills = std::move(drills), chartMode,
            term = std::move(term)](const std::function<bool(const ChildReport &)> &take) {
        forEachChildReport(roster, drills, chartMode, term, take);
    };
}

} // namespace class_records
