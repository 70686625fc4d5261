// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a report for parents tells of one child over a school term: the chart of the term's times
// in one mode, the best time in every mode, and the facts most often missed.

#include "class_records/class_drill.h"
#include "class_records/class_week.h"
#include "records/chart_data.h"

#include <QMap>

#include <tuple>

namespace class_records {

// A Japanese school year's terms: April to August, September to December, January to March.
struct Term {
    QDate first, last;
    QString name; // "1学期"
    bool operator==(const Term &) const = default;
};
Term termOf(QDate day);
// The terms a week (Monday to Sunday) falls in: one, or two across a term's start.
QList<Term> termsOfWeek(QDate monday);
// The term a report for parents of the week shown tells of: that of the latest day shown that has
// come, so that in a term's first week it is the new term's, with this week's drills in it.
Term reportTermOf(QDate monday, QDate today);

inline constexpr int MostMissedShown = 10;

struct ModeBest {
    Mode mode;
    int drills = 0;
    std::optional<WeekTime> best;
    bool operator==(const ModeBest &) const = default;
};

struct MissedFact {
    int operation = 0;
    records::Fact fact;
    int times = 0;
    bool operator==(const MissedFact &) const = default;
};

struct ChildReport {
    Pupil pupil;
    Term term;
    Mode chartMode;
    QList<records::DayBest> chartDays; // the term's days in the chart's mode, each with its best, oldest first
    QList<ModeBest> bests;                // every mode, in allModes() order
    QList<MissedFact> mostMissed;         // most often first; at most MostMissedShown
    bool operator==(const ChildReport &) const = default;
};

// A child's report made from its drills as they come, oldest first: what it holds is the page,
// not the drills. Drills outside the term are passed over.
class ChildReportMaker {
public:
    ChildReportMaker(const Pupil &pupil, Mode chartMode, const Term &term);
    void add(const ClassDrill &drill);
    ChildReport report() const;
    const Pupil &pupil() const { return m_report.pupil; }

private:
    ChildReport m_report;
    QList<Mode> m_modes;
    // Counted by operation and fact; a QMap keeps equal counts in the grid's order.
    QMap<std::tuple<int, int, int>, MissedFact> m_missed;
};

// The child's report from the class's drills (anyone's; the child's are picked out by number).
ChildReport childReport(const Pupil &pupil, const QList<ClassDrill> &drills, Mode chartMode, const Term &term);

// Everyone's reports, in 出席番号 order, from the class's drills as they come (by 出席番号, each
// child's oldest first): each handed to `take` once its child's drills are read, so that one
// child's report is held at a time. `take` returning false ends it.
void forEachChildReport(const QList<Pupil> &roster, const ClassDrillStream &drills, Mode chartMode, const Term &term,
                        const std::function<bool(const ChildReport &)> &take);

// The same as a stream of reports, made as it is read (by a report's writer, class_report).
using ChildReportStream = std::function<void(const std::function<bool(const ChildReport &)> &take)>;
ChildReportStream childReports(QList<Pupil> roster, ClassDrillStream drills, Mode chartMode, Term term);

// Everyone's, in 出席番号 order.
QList<ChildReport> classReports(const QList<Pupil> &roster, const QList<ClassDrill> &drills, Mode chartMode,
                                const Term &term);

} // namespace class_records
