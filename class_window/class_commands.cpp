// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_window/class_commands.h"

#include "class_records/parent_report.h"
#include "class_records/roster_plan_text.h"
#include "class_report/report_pdf.h"
#include "errors/platform_error.h"
#include "records/shown_text.h"

using namespace class_records;

namespace class_window {

// Runs two commands on the class's data, importing a roster file and writing the term's report as
// a PDF, and turns each outcome into text and an exit code. Success is told on out with 0, failure
// on err with 1 or 2. The import gives 2 when the roster cannot be read or its renames were not
// allowed, so that the user can correct the call; a std::exception from the work on the class's
// data gives 1 in both commands.
int importRosterCommand(ClassData &data, const QString &file, bool renames, QTextStream &out, QTextStream &err)
{
    const Roster roster = readRosterFile(file);
    // Checked before the class is touched, so an unreadable roster changes nothing.
    if (roster.error) {
        err << "pelmora: " << records::escapedControls(file) << ": " << roster.error->text() << "\n"
            << "pelmora: めいぼを よみこめませんでした。だれも ついか していません。\n";
        return 2;
    }
    try {
        // No earlier plan is handed in to compare with, so the renames flag alone decides: when it
        // is false and the roster gives number 5 a new name, the plan comes back with imported
        // false.
        const records::RosterPlan plan = data.importRoster(roster.pupils, renames, std::nullopt);
        // The renames are listed either way: on out as done, on err as what held the import back.
        QTextStream &told = plan.imported ? out : err;
        for (const records::RosterRename &rename : plan.renamed)
            told << (plan.imported ? "" : "pelmora: ") << records::escapedControls(renameText(rename)) << "\n";
        if (!plan.imported) {
            err << "pelmora: めいぼを よみこみませんでした。なまえの かきまちがいを なおした だけ なら、"
                   "--rename を つけて もう いちど してください。\n";
            return 2;
        }
        out << importedText(plan, roster.pupils.size()) << "\n";
        return 0;
    } catch (const std::exception &error) {
        err << "pelmora: " << records::escapedControls(problemLine(error)) << "\n";
        return 1;
    }
}

int classReportCommand(ClassData &data, const QString &file, QDate today, QTextStream &out, QTextStream &err)
{
    const Term term = termOf(today);
    try {
        // An empty roster ends here with 1, before any PDF is written.
        const QList<Pupil> roster = data.roster();
        if (roster.isEmpty()) {
            err << "pelmora: めいぼが ありません: さきに --import-roster で よみこんでください\n";
            return 1;
        }
        // Read as they come, twice: for the chart's mode (the roster's), then for the pages.
        const ClassDrillStream drills = drillStream(data, term.first, term.last);
        const Mode chartMode = mostPlayedMode(drills);
        // A value returned here is the failure's text; an empty result means the PDF was written.
        if (const auto failure = class_report::writeClassReportPdf(file, childReports(roster, drills, chartMode, term))) {
            err << "pelmora: " << file << ": " << *failure << "\n";
            return 1;
        }
        out << term.name << "の おたよりを かきました（" << roster.size() << " にん、グラフは " << modeName(chartMode)
            << "）: " << file << "\n";
        return 0;
    } catch (const std::exception &error) {
        err << "pelmora: " << records::escapedControls(problemLine(error)) << "\n";
        return 1;
    }
}

} // namespace class_window
