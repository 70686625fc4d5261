// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/paper_drill_dialog.h"

#include "drill/mode_names.h"
#include "records/paper_drill.h"
#include "widgets/error_box.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Builds the form in code and turns its fields into one records::DrillResult. The fields hold raw
// text and item data until the accept button leads to accept(), which hands them together to
// records::checkPaperDrill. Either a drill comes back and the dialog closes with it in m_drill, or
// a problem text comes back and the form stays open. The clock is kept by reference, so it must
// outlive the dialog.
PaperDrillDialog::PaperDrillDialog(const records::Clock &clock, int operation, int level,
                                   std::optional<std::uint32_t> sheet, QWidget *parent)
    : QDialog(parent), m_clock(clock)
{
    setObjectName(QStringLiteral("PaperDrillDialog"));
    setWindowTitle(QStringLiteral("かみの ドリル"));
    auto *form = new QFormLayout(this);

    m_date = new QDateEdit(clock.now().date(), this);
    m_date->setObjectName(QStringLiteral("date"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    form->addRow(QStringLiteral("ひづけ"), m_date);

    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("mode"));
    // Operation and level are packed into one number as each item's data, and accept() unpacks it
    // with the same level count. Were there 3 levels, operation 1 with level 2 would be 1 * 3 + 2
    // = 5, and 5 / 3 = 1, 5 % 3 = 2 gives them back.
    const int levels = int(drill::LevelNames.size());
    for (int o = 0; o < int(drill::OperationNames.size()); ++o)
        for (int l = 0; l < levels; ++l)
            m_mode->addItem(records::operationName(o) + QStringLiteral("・") + records::levelName(l), o * levels + l);
    // findData gives -1 for a mode not in the list; the first entry is chosen then, so the box is
    // not left without data.
    m_mode->setCurrentIndex(std::max(0, m_mode->findData(operation * levels + level)));
    form->addRow(QStringLiteral("しゅるい"), m_mode);

    m_time = new QLineEdit(this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setPlaceholderText(QStringLiteral("1:23"));
    m_time->setMaxLength(8);
    form->addRow(QStringLiteral("タイム"), m_time);

    auto *countRow = new QHBoxLayout;
    m_counts = new QComboBox(this);
    m_counts->setObjectName(QStringLiteral("counts"));
    // The data is what accept() passes on as a bool: true when the number counts mistakes, false
    // when it is a score.
    m_counts->addItem(QStringLiteral("まちがい"), true);
    m_counts->addItem(QStringLiteral("てん"), false);
    countRow->addWidget(m_counts);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("number"));
    m_number->setMaxLength(4);
    countRow->addWidget(m_number, 1);
    form->addRow(QStringLiteral("けっか"), countRow);

    m_sheet = new QLineEdit(sheet ? QString::number(*sheet) : QString(), this);
    m_sheet->setObjectName(QStringLiteral("sheet"));
    m_sheet->setPlaceholderText(QStringLiteral("なくても よい"));
    // Ten digits hold the largest 32-bit number, 4294967295.
    m_sheet->setMaxLength(10);
    form->addRow(QStringLiteral("シート ばんごう"), m_sheet);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setStyleSheet(QStringLiteral("color: #b40000"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    form->addRow(m_problem);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("いれる"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("keep"));
    buttons->addButton(QStringLiteral("やめる"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { runHandler(this, [this] { accept(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The clock is read afresh here, so a form left open is checked against the moment of accepting,
// not of opening. QDialog::accept() is reached only with a drill, so m_drill is set before exec()
// returns Accepted.
void PaperDrillDialog::accept()
{
    const int levels = int(drill::LevelNames.size());
    const int mode = m_mode->currentData().toInt();
    const records::PaperDrillCheck check = records::checkPaperDrill(
        {m_date->date(), mode / levels, mode % levels, m_time->text(), m_counts->currentData().toBool(), m_number->text(),
         m_sheet->text()},
        m_clock.now());
    if (!check.drill) {
        m_problem->setText(check.problem);
        m_problem->show();
        return;
    }
    m_drill = check.drill;
    QDialog::accept();
}
