// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/unowned_drill_bar.h"

#include "record_window/window_label.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

// Shows one drill with a list of names and two buttons, and leaves acting on it to the owner. The
// bar is hidden until showDrill gets a drill, fills in its text and copies the names with their
// data. Clicks are only passed on as giveRequested and dropRequested; chosenChild then tells which
// child is selected.
UnownedDrillBar::UnownedDrillBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("unowned"));
    auto *row = new QGridLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_drill = windowLabel(this, "unownedDrill", 0, true);
    m_drill->setStyleSheet(QStringLiteral("color: #b40000"));
    row->addWidget(m_drill, 0, 0, 1, 3);
    m_child = new QComboBox(this);
    m_child->setObjectName(QStringLiteral("unownedChild"));
    // The width goes by the six characters below, not by the longest name, so a long name can't
    // widen the bar.
    m_child->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_child->setMinimumContentsLength(6);
    m_child->setPlaceholderText(QStringLiteral("なまえを えらぶ"));
    row->addWidget(m_child, 1, 0);
    row->setColumnStretch(0, 1);
    m_give = new QPushButton(QStringLiteral("この こ"), this);
    m_give->setObjectName(QStringLiteral("giveUnowned"));
    m_give->setAutoDefault(false);
    row->addWidget(m_give, 1, 1);
    auto *drop = new QPushButton(QStringLiteral("すてる"), this);
    drop->setObjectName(QStringLiteral("dropUnowned"));
    drop->setAutoDefault(false);
    row->addWidget(drop, 1, 2);
    hide();

    connect(m_give, &QPushButton::clicked, this, &UnownedDrillBar::giveRequested);
    connect(m_child, &QComboBox::currentIndexChanged, m_give, [this](int index) { m_give->setEnabled(index >= 0); });
    connect(drop, &QPushButton::clicked, this, &UnownedDrillBar::dropRequested);
}

void UnownedDrillBar::showDrill(const std::optional<records::DrillResult> &drill, const QComboBox &names,
                                const QVariant &chosen, bool nobodyFirst)
{
    setVisible(drill.has_value());
    if (!drill)
        return;
    m_drill->setText(QStringLiteral("だれの ドリル? %1・%2 %3 (%4)")
                         .arg(records::operationName(drill->operation), records::levelName(drill->level),
                              records::durationText(drill->durationMs),
                              drill->finishedAt.toString(QStringLiteral("M/d H:mm"))));
    // Read before clear() empties the list: the name selected here survives a refresh, and
    // `chosen` counts only when there is none.
    const QVariant kept = m_child->currentData().isValid() ? m_child->currentData() : chosen;
    m_child->clear();
    for (int i = 0; i < names.count(); ++i)
        m_child->addItem(names.itemText(i), names.itemData(i));
    const int index = m_child->findData(kept);
    // findData gives -1 for a child not listed: with nobodyFirst nobody is selected, else it
    // becomes 0, the first name.
    m_child->setCurrentIndex(nobodyFirst ? index : std::max(0, index));
    // Set here too, since currentIndexChanged stays silent when the index does not change, as when
    // there are no names.
    m_give->setEnabled(m_child->currentIndex() >= 0);
}

std::optional<qint64> UnownedDrillBar::chosenChild() const
{
    const QVariant child = m_child->currentData();
    // With nobody selected the data is invalid, and toLongLong would turn it into child 0.
    if (!child.isValid())
        return std::nullopt;
    return child.toLongLong();
}
