// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill_window/read_only_box_accessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace {

// Answers a screen reader's questions about one line edit by asking the box at the moment of each
// call, so no text, caret or selection is stored here that could go stale. A reader first gets the
// text interface through the cast, then uses offsets into the box's text, with the end offset
// exclusive. Caret and selection requests change the real box.
class ReadOnlyBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadOnlyBoxAccessible(QLineEdit *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    QLineEdit *box() const { return static_cast<QLineEdit *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The text interface is a second base class, so the cast adjusts the pointer before it
        // becomes a void pointer; passing plain `this` would give callers the wrong address.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Set whatever the box itself reports, since the base class derives its state from the
        // widget.
        state.readOnly = true;
        state.editable = false;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->text();
        return QAccessibleWidget::text(t);
    }

    // Reading: the whole text, the caret and the selection, as in any edit box.
    QString text(int startOffset, int endOffset) const override
    {
        // Turns an end offset into a length: 1 to 3 of "144" asks for two characters and gives
        // "44".
        return box()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->text().size()); }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && box()->hasSelectedText()) {
            *startOffset = box()->selectionStart();
            *endOffset = *startOffset + box()->selectionLength();
        }
    }
    // A line edit holds one selection, so adding one replaces the last.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { box()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        box()->setSelection(startOffset, endOffset - startOffset);
    }

    QRect characterRect(int offset) const override
    {
        // The boxes hold a few characters, never scrolled: measure from the left of the text.
        const QString text = box()->text();
        const QFontMetrics metrics(box()->font());
        const QRect area = box()->contentsRect();
        // For offset 1 of "144", the left edge moves by the width of "1" and the width is that of
        // "4". At the end of the text the width is zero.
        const QRect local(area.left() + metrics.horizontalAdvance(text.left(offset)), area.top(),
                          metrics.horizontalAdvance(text.mid(offset, 1)), area.height());
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
};

} // namespace

// The caller takes over the new object; nothing here keeps or deletes it.
QAccessibleInterface *readOnlyBoxAccessible(QLineEdit *box) { return new ReadOnlyBoxAccessible(box); }
