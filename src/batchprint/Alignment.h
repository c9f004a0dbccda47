#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace common::db {
class Recordset;
}

namespace batchprint {

class BatchRun;
struct RunState;

// The checks of Print Alignment over the print list, and the number of labels of its one
// form: each refusal (354, 601, 91, 89, 240; 244 for a printer that never settles on a form
// length) is shown and gives nothing. `markerMissing` tells the screen to refresh its file
// list.
struct AlignmentPlan {
    qint64 AlignCount = 0;
    QString IdxPath;
};
std::optional<AlignmentPlan> planAlignment(BatchRun &run, common::db::Recordset &rsProd, const QStringList &entries,
                                           const QString &txtCols, bool &markerMissing);

// After the test's run: the next run passes over the labels the test really printed.
void armSkip(RunState &s);

// What the screen shows while the skip is armed: "first n labels will be skipped".
QString skipNotice(const RunState &s);

} // namespace batchprint
