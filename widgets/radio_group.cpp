// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/radio_group.h"

#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QStringList &items, QWidget *parent) : QGroupBox(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 0, 2); // the items as wide as the frame allows, for their texts
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        m_buttons.addButton(button, i);
        column->addWidget(button);
    }
    // Tab reaches only the selected item, as with any radio group.
    connect(&m_buttons, &QButtonGroup::buttonToggled, this, [](QAbstractButton *button, bool checked) {
        button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    });
    for (QAbstractButton *button : m_buttons.buttons())
        button->setFocusPolicy(Qt::ClickFocus);
    setItemIndex(0);
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *button = m_buttons.button(index))
        button->setChecked(true);
}
