// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// かみの ドリルを いれる: a drill played on paper with a stopwatch, typed in by a parent: the date
// (today unless changed), the mode, the time, the mistakes or the score, the sheet number if the
// sheet had one. Anything wrong is said in the form, which stays open; nothing is kept then.

#include "records/clock.h"
#include "records/drill_result.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

class PaperDrillDialog : public QDialog {
    Q_OBJECT
public:
    PaperDrillDialog(const records::Clock &clock, int operation, int level, std::optional<std::uint32_t> sheet,
                     QWidget *parent = nullptr);

    // The drill as it is to be kept, once the form was accepted.
    const std::optional<records::DrillResult> &drill() const { return m_drill; }

    void accept() override;

private:
    const records::Clock &m_clock;
    QDateEdit *m_date = nullptr;
    QComboBox *m_mode = nullptr;
    QLineEdit *m_time = nullptr;
    QComboBox *m_counts = nullptr; // mistakes or score
    QLineEdit *m_number = nullptr;
    QLineEdit *m_sheet = nullptr;
    QLabel *m_problem = nullptr;
    std::optional<records::DrillResult> m_drill;
};
