#pragma once

#include "common/AppState.h"
#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace testing_support {

// A program folder with the seed catalogue and a data folder for sets.
class SetOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        f.installInto(st);
        ASSERT_TRUE(QDir().mkpath(f.path("data")));
        st.SetFileStamp = common::kCurrentSetStamp;
    }
    void TearDown() override { sets::closeSetFiles(st); }

    QString data(const QString &name) const { return f.path("data/" + name); }
    QStringList dataFiles() const { return QDir(f.path("data")).entryList(QDir::Files, QDir::Name); }

    // The lines of marker k of a set as stored (trimmed), LabLines of them.
    QStringList markerLines(const QString &idx, qint64 k)
    {
        const int lines = sets::labLinesFor(sets::readSetHeader(idx));
        const common::MarkerIndexRecord r = indexRecordAt(idx, k);
        QStringList out;
        for (int j = 0; j < lines; ++j)
            out << lineAt(sets::markerPathFor(idx), r.MrkFirst + j);
        return out;
    }

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
};

} // namespace testing_support
