// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/mode_settings.h"

#include "record_window/running_time.h"
#include "record_access/store_access.h"
#include "records/paper_drill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Keeps two edit fields and the running time in step with what the store holds for a child and a
// mode. load fills them and remembers both the key and the values as read, and forget or
// forgetChanged drops the key so that the next load reads again. Finished edits go out as signals
// without a child or mode; these come back as arguments of keepTarget and keepSheet, which check
// the text, write it and report through said, kept and sheetChosen.
QString targetText(std::optional<qint64> targetMs)
{
    return targetMs ? QStringLiteral("めあて %1").arg(records::durationText(*targetMs).chopped(2)) : QString();
}

} // namespace

ModeSettings::ModeSettings(StoreAccess &access, RunningTime &runningTime, QWidget *parent)
    : QWidget(parent), m_access(access), m_runningTime(runningTime)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto addField = [&](const char *name, const QString &caption, const QString &placeholder, int maxLength) {
        row->addWidget(new QLabel(caption, this));
        auto *field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        field->setPlaceholderText(placeholder);
        field->setMaxLength(maxLength);
        row->addWidget(field, 1);
        return field;
    };
    // Ten characters are just enough for the largest sheet number, 4294967295. A larger number of
    // ten digits can still be typed, so keepSheet checks the range.
    m_sheet = addField("sheet", QStringLiteral("きょうの シート"), QStringLiteral("ばんごう"), 10);
    m_target = addField("targetEdit", QStringLiteral("めあて"), QStringLiteral("1:30"), 7);
    connect(m_target, &QLineEdit::editingFinished, this, &ModeSettings::targetEdited);
    connect(m_sheet, &QLineEdit::editingFinished, this, &ModeSettings::sheetEdited);
}

// The fields are children, deleted by the QWidget destructor after this body, so they can still be
// used here.
ModeSettings::~ModeSettings()
{
    // Closing the window takes the focus from a field, which then says its editing has finished:
    // by then the window's own parts are gone.
    for (QLineEdit *field : {m_sheet, m_target})
        disconnect(field, nullptr, this, nullptr);
}

void ModeSettings::load(std::optional<qint64> child, int operation, int level)
{
    // No child is a key like any other, so repeated loads for nobody return early too. An empty
    // m_loadedFor equals no key, which makes the first load, and one after forget, read.
    const Key key{child, operation, level};
    if (m_loadedFor == key)
        return;
    m_loadedFor = key;
    records::ChildSettings childSettings;
    records::ModeSetting mode;
    if (child)
        m_access.use([&](records::Store &store) {
            childSettings = store.childSettings(*child);
            mode = store.modeSetting(*child, operation, level);
        });
    m_loadedChild = childSettings;
    m_loadedMode = mode;
    m_runningTime.setHidesTime(childSettings.hideTime);
    // Setting the text does not raise editingFinished, so filling the fields is not taken for an
    // edit and written back.
    m_sheet->setText(mode.sheet ? QString::number(*mode.sheet) : QString());
    // Cut by two characters as in targetText, so the field and the running time show the same
    // target.
    m_target->setText(mode.targetMs ? records::durationText(*mode.targetMs).chopped(2) : QString());
    m_runningTime.showTarget(targetText(mode.targetMs));
    // Said even when there is no sheet, so that one chosen for the previous child or mode does not
    // stay in use.
    emit sheetChosen(mode.sheet);
}

void ModeSettings::forget() { m_loadedFor.reset(); }

// Compares the store with the values last read, not with the text in the fields. keepTarget and
// keepSheet do not update those values, so an edit made here counts as a change as well.
void ModeSettings::forgetChanged(records::Store &store)
{
    if (!m_loadedFor || !m_loadedFor->child)
        return;
    const qint64 child = *m_loadedFor->child;
    if (store.childSettings(child) != m_loadedChild
        || store.modeSetting(child, m_loadedFor->operation, m_loadedFor->level) != m_loadedMode)
        m_loadedFor.reset(); // read at the next load
}

void ModeSettings::keepHideTime(std::optional<qint64> child)
{
    // Without a child the box is simply not kept.
    if (child)
        m_access.use([&](records::Store &store) { store.setChildSettings(*child, {m_runningTime.hidesTime()}); });
}

void ModeSettings::keepTarget(std::optional<qint64> child, int operation, int level)
{
    const QString text = m_target->text().trimmed();
    const std::optional<qint64> target = records::parseDurationText(text);
    // An empty field is allowed and takes the target away. Text that is no duration is refused,
    // and so is a duration of zero. This comes before the test for a child, so a mistyped target
    // is reported even when nobody is chosen.
    if (!text.isEmpty() && (!target || *target <= 0)) {
        emit said(QStringLiteral("めあては 1:30 の ように いれてください。"), true);
        return;
    }
    if (!child)
        return;
    records::ModeSetting setting;
    if (!m_access.use([&](records::Store &store) {
            // The setting is read afresh and only its target replaced, because the sheet is stored
            // in the same setting and would be lost otherwise. keepSheet does the same the other
            // way round.
            setting = store.modeSetting(*child, operation, level);
            setting.targetMs = text.isEmpty() ? std::nullopt : target;
            store.setModeSetting(*child, operation, level, setting);
        }))
        return;
    emit kept();
    m_runningTime.showTarget(targetText(setting.targetMs));
}

void ModeSettings::keepSheet(std::optional<qint64> child, int operation, int level)
{
    bool ok = false;
    const std::optional<std::uint32_t> sheet = records::parseSheetNumber(m_sheet->text(), &ok);
    // An empty field also gives no sheet, but with ok true: that means the clock's choice and is
    // no mistake.
    if (!ok) {
        emit said(QStringLiteral("シート ばんごうは 0 から 4294967295 までの かずです。"), true);
        return;
    }
    if (child) {
        const bool written = m_access.use([&](records::Store &store) {
            records::ModeSetting setting = store.modeSetting(*child, operation, level);
            setting.sheet = sheet;
            store.setModeSetting(*child, operation, level, setting);
        });
        if (written)
            emit kept();
    }
    // Reached without a child and after a failed write too: the sheet typed is used even when it
    // could not be kept.
    emit sheetChosen(sheet);
}

void ModeSettings::setFieldsEnabled(bool enabled)
{
    m_sheet->setEnabled(enabled);
    m_target->setEnabled(enabled);
}

std::optional<std::uint32_t> ModeSettings::todaysSheet() const
{
    bool ok = false;
    return records::parseSheetNumber(m_sheet->text(), &ok);
}
