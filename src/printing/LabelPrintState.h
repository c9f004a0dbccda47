#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace printing {

// The label printing dialog's own state. Every value starts at 0, false or empty; it then
// keeps its content from one showing of the dialog to the next unless opening or a run sets
// it, so it lives with the program state rather than with the window. Flags hold -1 or 0.
struct LabelPrintState {
    // Settings copied when the dialog opens.
    qint16 BoldDflt = 0;
    qint16 VarCopOn = 0;
    qint16 OddEvnOn = 0;
    quint8 UnderOn = 0;
    qint16 TopDflt = 0, LeftDflt = 0;
    quint8 ZeroSlash = 0;
    quint8 DblSdDflt = 0;
    QString SerNumChr, SerAlphaChr;
    qint16 BackDflt = 0;

    // The open set and the choices made at opening.
    QString PrtFont;
    qint16 TwoSided = 0;
    qint16 Sideways = 0;
    qint16 SideLines = 0;
    float CpiPitch = 0;
    qint16 UseBtw = 0;
    qint16 FillOn = 0;
    qint16 VertJust = 0;
    qint32 VarCopies = 1;
    QString OsName;   // also called OpSys
    quint8 PrtKind = 0;
    qint16 BrivonIP = 0;
    qint16 LoadDone = 0; // also called DlgReady

    // Run control.
    qint16 CancelReq = 0;
    qint16 RunActive = 0; // also called Running
    qint16 RunEnded = 0;  // also called Finished
    qint16 AlgnRun = 0;   // also called AlignMode
    qint16 AlgnSkip = 0;
    qint32 AlgnCount = 0;
    qint16 AlgnDone = 0;
    qint16 SetupFailed = 0;
    qint16 SecondPass = 0;   // also called SecondSide
    qint16 LabInfoReady = 0; // also called LabInfoLoaded
    qint16 SkipMarker = 0;
    qint32 RunCopies = 0;
    qint32 RunFrom = 0, RunTo = 0;
    qint32 CurMarker = 0;
    qint32 MrkCopiesRun = 0;
    qint32 LabTotal = 0;
    qint32 PrtCopies = 0;
    qint16 ColSkip = 0;
    qint32 LabsDone = 0; // labels counted for progress, skipped ones included
    qint32 LabsUsed = 0; // label positions used, empty start columns included
    qint16 FillReps = 1;

    // Page set-up results.
    qint32 PrtTop = 0, PrtLeft = 0;
    qint16 PageWd = 0, PageHt = 0;
    qint16 VertStep = 0;
    qint16 RowsPage = 0;
    qint16 RowNo = 0;
    quint8 LabsPerForm = 0;
    qint16 OffsetPages = 0, PageOffset = 0;
    qint16 CpiFont = 0;
    QString NtFormName; // also called CurForm
};

} // namespace printing
