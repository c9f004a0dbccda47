#pragma once

#include "common/SetRecords.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace setops {

// The mirror settings of the settings row (DMirr, DBlank, DmirDbl).
struct MirrorSettings {
    QChar separator = QLatin1Char('/');
    bool blankRule = false;
    bool doubleSidedOff = false;
};

// The separator a settings text gives: its first character, "/" when it is empty.
QChar mirrorSeparator(const QString &setting);

// The mirrored text of a trimmed line: the same characters in a new order.
QString MirrorLine(const QString &text, QChar separator, bool blankRule);

// For each character of MirrorLine's result, the position in text it was taken from.
QList<int> mirrorSources(const QString &text, QChar separator, bool blankRule);

// A twin line justified to the line width by the set's justification code.
QString justifyTwin(const QString &mirrored, const QString &setJust);

// The twin's index record: the serial groups of rec follow the fields of the marker's lines to
// where the mirror puts them; a field no group belonged to brings an unused group.
common::MarkerIndexRecord twinIndexRecord(const common::MarkerIndexRecord &rec, const QStringList &trimmedLines,
                                          QChar separator, bool blankRule);

} // namespace setops
