// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whose drills are kept: the list of names to choose from, as the store has them, and a field and
// a button to add one (or, where the names are not this computer's to change, a note that says
// who keeps them).

#include "records/child_name.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StoreAccess;

class ChildPicker : public QWidget {
    Q_OBJECT
public:
    ChildPicker(StoreAccess &access, QWidget *parent);

    // The children anew, in the store's order; `choose` chosen, else the first (in a class
    // nobody, until the child chooses here).
    void reload(std::optional<qint64> choose);
    // A child being deleted: not listed, not chosen, not added again meanwhile.
    void leaveOut(std::optional<qint64> child) { m_leftOut = child; }
    // Shown while nobody is chosen.
    void setPlaceholderText(const QString &text);
    // Whether the names can be added to here; when not, a note says who adds them.
    void setCanAddNames(bool can);
    // The list, the field and the button; the captions stay as they are.
    void setNamesEnabled(bool enabled);

    std::optional<qint64> chosenChild() const;
    QString chosenName() const; // whole, as it was typed
    QString nameOf(qint64 childId) const;
    int count() const;
    // The list as it shows the names, to be offered elsewhere.
    const QComboBox &list() const { return *m_children; }
    // A name as a label shows it: cut short with "…" where it is longer than the window's room.
    QString shownName(const QString &name) const;

signals:
    void chosen(); // a name chosen in the list
    void added();  // a name added, and chosen
    void said(const QString &text, bool problem);

private:
    void add(); // the typed name
    void chooseAdded(qint64 id, const QString &name); // once the store has it

    StoreAccess &m_access;
    std::optional<qint64> m_leftOut;
    bool m_nameRefused = false; // the name typed is kept: it is being deleted
    QComboBox *m_children = nullptr;
    QLineEdit *m_newName = nullptr;
    QPushButton *m_addChild = nullptr;
    QLabel *m_namesNote = nullptr;
};
