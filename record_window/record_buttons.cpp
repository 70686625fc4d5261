// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/record_buttons.h"

#include "record_window/window_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// Lays out a label and five buttons in two rows and passes each click on as a signal, doing no
// work on the records itself. The owner sets the state from outside: showSheet fills the label and
// enableFor says which buttons can be used. deleteClicked is sent without a question, so whoever
// acts on it has to call confirmDeletion first and go on only when it returns true.
RecordButtons::RecordButtons(QWidget *parent) : QWidget(parent)
{
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const char *name, const QString &caption) {
        auto *result = new QPushButton(caption, this);
        result->setObjectName(QLatin1String(name));
        result->setAutoDefault(false);
        return result;
    };
    auto *sheetRow = new QHBoxLayout;
    m_seed = windowLabel(this, "seed");
    sheetRow->addWidget(m_seed, 1);
    m_print = button("print", QStringLiteral("プリント"));
    sheetRow->addWidget(m_print);
    m_paper = button("paperDrill", QStringLiteral("かみの ドリルを いれる"));
    sheetRow->addWidget(m_paper);
    rows->addLayout(sheetRow);

    auto *buttons = new QHBoxLayout;
    m_export = button("exportCsv", QStringLiteral("CSV で ほぞん"));
    m_exportEveryone = button("exportEveryonesCsv", QStringLiteral("みんなの CSV"));
    m_delete = button("deleteChild", QStringLiteral("きろくを けす"));
    for (QPushButton *each : {m_export, m_exportEveryone, m_delete})
        buttons->addWidget(each);
    rows->addLayout(buttons);

    connect(m_print, &QPushButton::clicked, this, &RecordButtons::printClicked);
    connect(m_paper, &QPushButton::clicked, this, &RecordButtons::paperClicked);
    connect(m_export, &QPushButton::clicked, this, &RecordButtons::exportClicked);
    connect(m_exportEveryone, &QPushButton::clicked, this, &RecordButtons::exportEveryoneClicked);
    connect(m_delete, &QPushButton::clicked, this, &RecordButtons::deleteClicked);
}

void RecordButtons::showSheet(std::optional<std::uint32_t> sheet)
{
    // Tests whether there is a number, not its value, so sheet 0 is shown like the others.
    m_seed->setText(sheet ? QStringLiteral("シート ばんごう %1").arg(*sheet) : QString());
}

// Has to be called again whenever one of the four conditions changes, as none is remembered. With
// a child chosen and a job running on a file that is not lent, both exports and the deletion are
// off while the paper drill stays on. The print button is not touched.
void RecordButtons::enableFor(bool chosen, bool anyone, bool jobRunning, bool fileLent)
{
    m_export->setEnabled(chosen && !jobRunning);
    m_exportEveryone->setEnabled(anyone && !jobRunning);
    m_delete->setEnabled(chosen && !jobRunning);
    // Filed like a drill window's, so it waits out a deletion; but not typed in while a job has
    // the file, when nothing can be read or changed in it (and the figures are empty).
    m_paper->setEnabled(chosen && !fileLent);
}

void RecordButtons::setDeleteShown(bool shown) { m_delete->setVisible(shown); }

bool RecordButtons::confirmDeletion(const QString &shownName)
{
    // No standard buttons are asked for, so the box has only the two added below.
    QMessageBox box(QMessageBox::Question, window()->windowTitle(),
                    QStringLiteral("%1 さんの きろくを ぜんぶ けします。もとに もどせません。").arg(shownName),
                    QMessageBox::NoButton, window());
    QPushButton *erase = box.addButton(QStringLiteral("けす"), QMessageBox::DestructiveRole);
    // The harmless button is the default, so Enter pressed in haste deletes nothing. As the only
    // button with the reject role it also answers Escape.
    box.setDefaultButton(box.addButton(QStringLiteral("やめる"), QMessageBox::RejectRole));
    box.exec();
    // The button is compared because the value exec returns has no defined meaning for buttons
    // added by hand. Leaving the box in another way counts as no.
    return box.clickedButton() == erase;
}
