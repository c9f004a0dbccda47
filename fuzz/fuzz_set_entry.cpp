// A set from outside opened in label entry, its markers shown, stored, altered, inserted and
// deleted as the input says. No file may grow by more than the markers stored.
#include "FuzzSupport.h"

#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Cleared first, so that files left by an earlier input never enter this one.
    const fuzz::Scratch &s = fuzz::scratch();
    s.clear();
    fuzz::Input in(data, size);
    // The input's first length-framed part, up to 4096 bytes, becomes the index and the next, up
    // to 8192, the marker file. make_seeds builds this layout with framed(), and the rest of the
    // input drives the operations.
    s.write(QStringLiteral("F.i00"), in.part(4096));
    s.write(QStringLiteral("F.m00"), in.part(8192));
    fuzz::FuzzUi ui;
    common::AppState st(ui);
    st.AccessLevel = 1;
    st.IdxPath = s.path(QStringLiteral("F.i00"));
    st.MrkPath = s.path(QStringLiteral("F.m00"));
    st.LineWdth = common::kLineWidth;
    // A set that the open, the header read or the marker count refuses ends the run quietly.
    try {
        sets::openSetFiles(st);
        st.LabLines = sets::labLinesFor(sets::readSetHeader(st.IdxPath));
        st.MrkCount = sets::markersInOpenIndex(st);
    } catch (const common::PelkError &) {
        return 0;
    }
    // Sizes are taken after opening, so the bounds checked at the end count only what the
    // operations wrote.
    const qint64 idxBefore = QFileInfo(st.IdxPath).size(), mrkBefore = QFileInfo(st.MrkPath).size();
    // qMax turns a negative byte value into 0, which keeps the argument in 1..3; byte 5 gives 1 +
    // 5 % 3 = 3.
    sets::MarkerStore store(st, 1 + qMax(in.byte(), 0) % 3, 3);
    int mode = 0;
    qint32 shown = 1;
    store.ShowMarker(shown, mode, st.LabLines);
    int stores = 0;
    while (!in.empty()) {
        // A negative byte value leaves a negative remainder (-1 % 5 is -1), which no case takes.
        const int op = in.byte() % 5;
        qint32 n = in.byte() % 8;
        switch (op) {
        case 0:
            store.ShowMarker(n, mode, st.LabLines);
            break;
        case 1: // a new marker, or an alter of the one shown
        case 2:
            store.display().txtLab = QStringList(st.LabLines, QString::fromLatin1(in.part(30)));
            store.display().lblNcopies = QString::number(n);
            // Counted before the store, so the bound allows for every attempt, whether it adds or
            // alters.
            ++stores;
            store.StoreMarker(mode);
            break;
        case 3:
            store.ShowMarker(n, mode, st.LabLines);
            if (store.Insert(mode) == sets::InsertOutcome::Ready) {
                store.display().txtLab = QStringList(st.LabLines, QStringLiteral("ins"));
                ++stores;
                store.StoreMarker(mode);
            }
            break;
        case 4:
            store.ShowMarker(n, mode, st.LabLines);
            store.Delete(mode);
            break;
        }
    }
    sets::closeSetFiles(st);
    // With LabLines 2 and three stores, the marker file may grow by six line records and the index
    // by three index records.
    const qint64 lineBytes = qint64(st.LabLines) * common::kMarkerLineLength;
    if (QFileInfo(st.MrkPath).size() > mrkBefore + stores * lineBytes)
        fuzz::fail("the marker file grew by more than the markers stored");
    if (QFileInfo(st.IdxPath).size() > idxBefore + stores * common::kMarkerIndexLength)
        fuzz::fail("the index grew by more than the markers stored");
    return 0;
}
