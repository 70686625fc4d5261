// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whose drills are kept: the list of names to choose from, and a field and a button to add one
// (or, where the names are not this computer's to change, a note that says who keeps them).

#include "records/child_name.h"
#include "records/store.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ChildPicker : public QWidget {
    Q_OBJECT
public:
    explicit ChildPicker(QWidget *parent);

    // The children in the store's order, but `left` out; `choose` chosen (else the first, or
    // nobody with `nobodyByDefault`).
    void fill(const QList<records::Child> &children, std::optional<qint64> left, std::optional<qint64> choose,
              bool nobodyByDefault);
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
    // What is typed as a new name, as it was typed.
    QString typedName() const;
    void clearTypedName();
    // A name as a label shows it: cut short with "…" where it is longer than the window's room.
    QString shownName(const QString &name) const;

signals:
    void addRequested(); // the button, or Return in the field
    void chosen();       // a name chosen in the list
    void nameTooLong();  // a character refused at the longest name

private:
    QComboBox *m_children = nullptr;
    QLineEdit *m_newName = nullptr;
    QPushButton *m_addChild = nullptr;
    QLabel *m_namesNote = nullptr;
};
