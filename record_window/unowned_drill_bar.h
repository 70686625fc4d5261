// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A drill played with no name chosen, shown until it is given to a child or thrown away.

#include "records/drill_result.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

class UnownedDrillBar : public QWidget {
    Q_OBJECT
public:
    explicit UnownedDrillBar(QWidget *parent);

    // The drill, with the names of `names` to give it to (the one chosen here kept, else
    // `chosen`; else the first, unless `nobodyFirst`); hidden when there is none.
    void showDrill(const std::optional<records::DrillResult> &drill, const QComboBox &names, const QVariant &chosen,
                   bool nobodyFirst);
    std::optional<qint64> chosenChild() const;

signals:
    void giveRequested();
    void dropRequested();

private:
    QLabel *m_drill = nullptr;
    QComboBox *m_child = nullptr;
    QPushButton *m_give = nullptr;
};
