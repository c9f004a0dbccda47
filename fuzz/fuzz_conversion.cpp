// A set of the older layout from outside converted. A refused conversion leaves both files as
// they were; a converted set opens.
#include "FuzzSupport.h"

#include "common/Database.h"
#include "common/Errors.h"
#include "sets/Conversion.h"
#include "sets/SetFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::Scratch &s = fuzz::scratch();
    s.clear();
    fuzz::Input in(data, size);
    // The index file is a length-prefixed part of at most 4096 bytes, and the marker file is the
    // rest of the input, cut to 8192 bytes.
    const QByteArray idx = in.part(4096), mrk = in.rest().left(8192);
    s.write(QStringLiteral("F.i00"), idx);
    s.write(QStringLiteral("F.m00"), mrk);
    fuzz::FuzzUi ui;
    common::AppState st(ui);
    st.AppDir = s.programDir();
    st.SetFileStamp = common::kCurrentSetStamp;
    // The database and its recordsets are static: they are opened on the first input and reused
    // for every later one, and the program folder of scratch() lives just as long.
    static common::db::Database db;
    static std::unique_ptr<common::db::Recordset> rsProd, rsStyle;
    if (!rsProd) {
        db.Open(st.AppDir + QLatin1String(common::db::Database::FileName));
        rsProd = db.OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = db.OpenRecordset(QStringLiteral("tblStyle"));
    }
    const QString idxPath = s.path(QStringLiteral("F.i00"));
    if (!sets::ConvertRecords(st, idxPath, *rsProd, *rsStyle)) {
        // A refusal is checked by comparing both files byte for byte with what was written before
        // the conversion.
        if (s.read(QStringLiteral("F.i00")) != idx || s.read(QStringLiteral("F.m00")) != mrk)
            fuzz::fail("a refused conversion changed the set");
        return 0;
    }
    // The set paths are set only after a successful conversion, and a PelkError from opening the
    // converted files stops the run.
    st.IdxPath = idxPath;
    st.MrkPath = s.path(QStringLiteral("F.m00"));
    try {
        sets::openSetFiles(st);
    } catch (const common::PelkError &) {
        fuzz::fail("a converted set does not open");
    }
    sets::closeSetFiles(st);
    return 0;
}
