/*
 * Checks a Print Alignment request against the print list, the set's header and its product row,
 * and counts the labels of its one form. It then arms the skip that makes the next run pass over
 * the labels the test printed. planAlignment shows any refusal through refuse() and returns
 * nothing. armSkip and skipNotice both work on the RunState fields AlignCount and SkipArmed: the
 * loops read those fields, and the screen's notice is taken from them.
 */
#include "batchprint/Alignment.h"

#include "batchprint/BatchRun.h"
#include "batchprint/BatchSetup.h"
#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"
#include "common/UiServices.h"
#include "platform/Version.h"
#include "printing/PrinterKind.h"
#include "sets/SetSnapshot.h"


namespace batchprint {

namespace {

std::optional<AlignmentPlan> refuse(BatchRun &run, int message, const QString &tail = {})
{
    // Only message 244 is shown with the critical icon.
    run.st.ui.messageBox(common::LangMsg(run.st, message) + tail, common::MsgButtons::OK,
                         message == 244 ? common::MsgIcon::Critical : common::MsgIcon::None);
    return std::nullopt;
}

} // namespace

std::optional<AlignmentPlan> planAlignment(BatchRun &run, common::db::Recordset &rsProd, const QStringList &entries,
                                           const QString &txtCols, bool &markerMissing)
{
    markerMissing = false;
    if (entries.isEmpty())
        return refuse(run, 354);
    int products = 0;
    // Products are counted by changes in the first three characters between neighbouring entries:
    // "ABC1", "ABC2", "XYZ1" counts 2 and is refused with 601.
    for (int i = 0; i < entries.size(); ++i)
        if (i == 0 || entries[i].left(3) != entries[i - 1].left(3))
            ++products;
    if (products > 1)
        return refuse(run, 601);

    AlignmentPlan plan;
    // The index path starts at the seventh character of the first entry.
    plan.IdxPath = entries.first().mid(6);
    QString missing;
    const auto set = openSetToRead(run.st, plan.IdxPath, QLatin1Char('M'), 91, missing);
    if (!set) {
        markerMissing = true;
        run.st.ui.messageBox(missing);
        return std::nullopt;
    }
    common::SetHeader header;
    try {
        header = set->header();
    } catch (const common::PelkError &) {
        return refuse(run, 90, QLatin1Char(' ') + plan.IdxPath);
    }
    rsProd.setIndex(QStringLiteral("ProdIdx"));
    rsProd.Seek(QStringLiteral("="), header.SetProd);
    if (rsProd.NoMatch())
        return refuse(run, 89);
    const printing::StockRow prod = printing::readStockRow(rsProd);
    if (prod.LabType == 10)
        return refuse(run, 240);

    // The form of the kind the screen last printed on (a page printer before any run).
    BatchSetup b;
    b.PrtKind = run.s.PrtKind;
    if (!NoRowsperpage(b, prod, run.printerObject()))
        return refuse(run, 244);
    // A job on the inch form in place of the half-inch one holds twice the rows.
    const QString device = run.printer().deviceName;
    if (b.PrtKind == 0 && platform::platformName() == printing::kWinNT &&
        printing::halfInchFormRefused(prod.FormName, device))
        b.FormLabs = static_cast<quint8>(std::clamp(2 * int(prod.LabsForm), 0, 255));
    const qint64 column = common::wholeNumberOf<qint64>(txtCols);
    plan.AlignCount = alignmentCount(prod.LabAcross, column, b.FormLabs);
    return plan;
}

void armSkip(RunState &s)
{
    s.AlignMode = false;
    // The count becomes the labels the test drew; if none were drawn, the skip stays unarmed and
    // skipNotice returns an empty string.
    s.AlignCount = s.LabsDrawn;
    s.SkipArmed = s.AlignCount > 0;
}

QString skipNotice(const RunState &s)
{
    if (!s.SkipArmed)
        return {};
    return QStringLiteral("first %1 labels will be skipped").arg(s.AlignCount);
}

} // namespace batchprint
