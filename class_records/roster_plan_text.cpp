// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/roster_plan_text.h"

namespace class_records {

// Puts a roster import into words for the teacher: the summary after it, the refusal of a bad
// file, the question before names change and the answer when that is declined. The functions
// format what they are handed and keep no state. The question builds its list from the
// single-rename sentence, one line for each rename.
QString renameText(const records::RosterRename &rename)
{
    // In one pass: a name may hold "%1".
    return QStringLiteral("%1 ばん %2 → %3（ドリル %4 かい は %3 さんの きろくに なります）")
        .arg(QString::number(rename.number), rename.oldName, rename.newName, QString::number(rename.drills));
}

QString importedText(const records::RosterPlan &plan, qsizetype pupils)
{
    // Filling the markers one call at a time works because these values are numbers, which cannot
    // bring in a marker of their own.
    return QStringLiteral("めいぼを よみこみました: %1 にん（あたらしく %2 にん、なまえを かえた %3 にん、"
                          "ばんごうが かわった %4 にん）")
        .arg(pupils)
        .arg(plan.added)
        .arg(plan.renamed.size())
        .arg(plan.numbered);
}

QString rosterRefusedText(const RosterError &error)
{
    return QStringLiteral("めいぼを よみこめませんでした。だれも ついか していません。\n%1").arg(error.text());
}

QString renameQuestionText(const QList<records::RosterRename> &renames, bool changedMeanwhile)
{
    QStringList lines;
    for (const records::RosterRename &rename : renames)
        lines << renameText(rename);
    const QString lead = changedMeanwhile
                             ? QStringLiteral("きいている あいだに クラスの なまえが かわりました。まだ なにも かえていません。\n\n")
                             : QString();
    // arg() binds to the literal before the + does, so the lead is not searched for markers. Both
    // values go in together because the joined lines hold names.
    return lead + QStringLiteral("この めいぼで %1 にんの なまえが かわります。\n\n%2\n\n"
                          "なまえの かきまちがいを なおした だけ なら「なまえを かえる」を おしてください。"
                          "べつの 子なら やめて、めいぼの ばんごうを なおしてください。")
        .arg(QString::number(renames.size()), lines.join(u'\n'));
}

QString renamesDeclinedText() { return QStringLiteral("めいぼを よみこみませんでした。だれの なまえも かえていません。"); }

} // namespace class_records
