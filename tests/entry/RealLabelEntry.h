#pragma once

#include "common/AppState.h"
#include "common/Database.h"
#include "entry/frmLabEnt.h"
#include "sets/SetFiles.h"
#include "support/WindowSteps.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace testing_support {

// Opens the real label entry window on the set whose index file is st.IdxPath, as the Set Entry
// screen hands a set over: both files open, the header read, the product's row in hand.
// entry::registerEntryWindows must have run. Null when the window did not open.
inline entry::frmLabEnt *openLabelEntry(common::AppState &st, const QString &databasePath, const QString &kind = "S",
                                        const QString &font = "Arial", float point = 10)
{
    st.MrkPath = sets::markerPathFor(st.IdxPath);
    st.SetHdr = sets::readSetHeader(st.IdxPath);
    st.LabLines = sets::labLinesFor(st.SetHdr);
    st.LineWdth = common::kLineWidth;
    sets::openSetFiles(st);

    common::db::Database db;
    db.Open(databasePath);
    auto rsProd = db.OpenRecordset("tblProd");
    rsProd->setIndex("ProdIdx");
    rsProd->Seek("=", st.SetHdr.SetProd);
    common::LabelEntryHandOver ho;
    ho.Kind = kind;
    ho.HideSave = kind == "Q";
    ho.FontName = font;
    ho.FontSize = point;
    ho.rsProd = rsProd.get();
    st.OpenLabelEntry(ho);
    auto *w = qobject_cast<entry::frmLabEnt *>(st.windows.loaded("frmLabEnt"));
    // One that closed itself at once did not open either.
    if (!w || !w->isVisible())
        return nullptr;
    w->activateWindow();
    EXPECT_TRUE(testing_support::waitActive(w));
    return w;
}

// The texts of label entry's grid lines.
inline QStringList gridOf(const entry::frmLabEnt &w)
{
    QStringList out;
    for (const QLineEdit *box : w.txtLab)
        out.append(box->text());
    return out;
}

} // namespace testing_support
