// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A captionless group of radio buttons in one column, of which exactly one is selected.

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QStringList &items, QWidget *parent);

    int itemIndex() const { return m_buttons.checkedId(); }
    void setItemIndex(int index);
    QAbstractButton *item(int index) const { return m_buttons.button(index); }
    QAbstractButton *selectedItem() const { return m_buttons.checkedButton(); }

private:
    QButtonGroup m_buttons;
};
