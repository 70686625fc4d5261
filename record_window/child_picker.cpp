// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/child_picker.h"

#include "record_access/store_access.h"
#include "widgets/error_box.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>

#include <algorithm>

namespace {

// A name field takes up to MaxNameLength characters, however many UTF-16 units they are.
class NameLengthValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return records::nameLength(records::normalName(input)) > records::MaxNameLength ? Invalid : Acceptable;
    }
};

} // namespace

ChildPicker::ChildPicker(StoreAccess &access, QWidget *parent) : QWidget(parent), m_access(access)
{
    auto *names = new QGridLayout(this);
    names->setContentsMargins(0, 0, 0, 0);
    names->addWidget(new QLabel(QStringLiteral("なまえ"), this), 0, 0);
    m_children = new QComboBox(this);
    m_children->setObjectName(QStringLiteral("children"));
    // A long name from an older file must not widen the window: the box keeps its own width.
    m_children->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_children->setMinimumContentsLength(12);
    names->addWidget(m_children, 0, 1, 1, 2);
    m_newName = new QLineEdit(this);
    m_newName->setObjectName(QStringLiteral("newName"));
    m_newName->setPlaceholderText(QStringLiteral("あたらしい なまえ"));
    // Counted in characters: QLineEdit's own limit counts UTF-16 units, two for 𠮷.
    m_newName->setMaxLength(2 * records::MaxNameLength);
    m_newName->setValidator(new NameLengthValidator(m_newName));
    names->addWidget(m_newName, 1, 1);
    m_addChild = new QPushButton(QStringLiteral("ついか"), this);
    m_addChild->setObjectName(QStringLiteral("addChild"));
    names->addWidget(m_addChild, 1, 2);
    m_namesNote = new QLabel(QStringLiteral("なまえは せんせいが ふやします"), this);
    m_namesNote->setObjectName(QStringLiteral("namesNote"));
    m_namesNote->hide();
    names->addWidget(m_namesNote, 1, 1, 1, 2);
    names->setColumnStretch(1, 1);

    connect(m_addChild, &QPushButton::clicked, this, [this] { runHandler(window(), [this] { add(); }); });
    connect(m_newName, &QLineEdit::returnPressed, this, [this] { runHandler(window(), [this] { add(); }); });
    connect(m_newName, &QLineEdit::inputRejected, this, [this] {
        if (records::nameLength(records::normalName(m_newName->text())) >= records::MaxNameLength)
            emit said(QStringLiteral("なまえは %1 もじ までです。").arg(records::MaxNameLength), true);
    });
    connect(m_children, &QComboBox::activated, this, &ChildPicker::chosen);
}

void ChildPicker::reload(std::optional<qint64> choose)
{
    QList<records::Child> children;
    m_access.use([&](records::Store &store) { children = store.children(); });
    m_children->clear();
    for (const records::Child &child : children) {
        if (child.id == m_leftOut)
            continue;
        // In the order the store gives: a class's is the 出席番号's, shown before the name.
        const QString listed = child.number ? QStringLiteral("%1 %2").arg(*child.number).arg(shownName(child.name))
                                            : shownName(child.name);
        m_children->addItem(listed, child.id);
        m_children->setItemData(m_children->count() - 1, child.name, Qt::ToolTipRole);
    }
    if (choose)
        m_children->setCurrentIndex(std::max(0, m_children->findData(*choose)));
    else if (m_access.classSession()) // the list chose the first
        m_children->setCurrentIndex(-1);
}

void ChildPicker::add()
{
    const QString name = records::normalName(m_newName->text().simplified());
    if (name.isEmpty())
        return;
    if (records::nameLength(name) > records::MaxNameLength) { // typed names stop there; this is for any other way in
        emit said(QStringLiteral("なまえは %1 もじ までです。").arg(records::MaxNameLength), true);
        return;
    }
    m_nameRefused = false;
    // Told when the store has the child: at once from the family's file, once the server has it
    // in a class; meanwhile the child chosen stays chosen.
    const QPointer<ChildPicker> picker(this);
    if (!m_access.use([&](records::Store &store) {
            store.addChild(name, [picker, name](qint64 id) {
                if (picker)
                    picker->chooseAdded(id, name);
            });
        }))
        return;
    if (!m_nameRefused)
        m_newName->clear();
}

void ChildPicker::chooseAdded(qint64 id, const QString &name)
{
    if (id == m_leftOut) { // the name is still in the file until the deletion ends
        m_nameRefused = true;
        emit said(QStringLiteral("%1 さんの きろくを けして います。").arg(shownName(name)), true);
        return;
    }
    if (!m_access.use([&](records::Store &store) { store.setLastUsedChild(id); }))
        return;
    reload(id);
    emit added();
}

void ChildPicker::setPlaceholderText(const QString &text) { m_children->setPlaceholderText(text); }

void ChildPicker::setCanAddNames(bool can)
{
    m_newName->setVisible(can);
    m_addChild->setVisible(can);
    m_namesNote->setVisible(!can);
}

void ChildPicker::setNamesEnabled(bool enabled)
{
    for (QWidget *control : std::initializer_list<QWidget *>{m_children, m_newName, m_addChild})
        control->setEnabled(enabled);
}

std::optional<qint64> ChildPicker::chosenChild() const
{
    const QVariant id = m_children->currentData();
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

QString ChildPicker::chosenName() const { return m_children->currentData(Qt::ToolTipRole).toString(); }

QString ChildPicker::nameOf(qint64 childId) const
{
    const int index = m_children->findData(childId);
    return index < 0 ? QString() : m_children->itemData(index, Qt::ToolTipRole).toString();
}

int ChildPicker::count() const { return m_children->count(); }

QString ChildPicker::shownName(const QString &name) const
{
    const QFontMetrics metrics = fontMetrics();
    return metrics.elidedText(name, Qt::ElideRight, metrics.horizontalAdvance(QLatin1Char('M')) * 24);
}
