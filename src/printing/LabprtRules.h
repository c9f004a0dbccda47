#pragma once

#include "printing/PageSetup.h"

#include <QString>

namespace common {
struct AppState;
namespace db {
class Database;
}
} // namespace common

namespace printing {

// The settings row as the label printing dialog reads it. The built-in values stand only for a
// missing row: a failed read raises PelkError, as labels printed on them land off the stock.
struct PrintSettings {
    bool row = false;
    qint16 BoldDflt = 0, VarCopOn = 0, OddEvnOn = 0;
    quint8 UnderOn = 0;
    qint16 TopDflt = 0, LeftDflt = 0;
    quint8 ZeroSlash = 0, DblSdDflt = 0;
    QString SerNumChr = QStringLiteral("$"), SerAlphaChr = QStringLiteral("!");
    quint8 FillPrint = 0, UseGraphics = 0;
    qint16 BackDflt = 0;
    qint16 DvJust = 0;
};
PrintSettings readPrintSettings(common::db::Database &db);

// What opening shows and enables for the settings, the stock and the printer kind.
struct OptionPlan {
    bool sideFrame = false;   // FramSide and both OptSide, "Side 1" selected
    bool backwards = false;   // chkBckwrd ticked
    bool oddEvenFrame = false; // framOdd and optodd, "Both" selected
    bool fill = false;        // chkFill and its border
    bool bold = false;
    bool varCopies = false;   // lblVar and txtVar, "1"
    bool colsEnabled = false;
    QString txtCols;          // empty: left as it is
    bool rowsEnabled = false;
    QString txtRows;
    QString txtLeft;
    bool topEnabled = false;
    QString txtTop;
    bool vertEnabled = false;
    qint16 vertChoice = -1;   // OptVert index selected, -1 none
    bool alignEnabled = true;
    qint16 CurAcross = 1;
    bool UseBtw = false;
};
OptionPlan planOptions(const PrintSettings &s, const StockRow &prod, quint8 prtKind, bool templateExists);

// Characters per inch of a point code: 120 over the code less 800, 700 or 600 when above
// them, else over the code.
float cpiPitchOf(float pointCode);

// The dialog's boxes whose values are checked on leaving them.
enum class LabprtField { Cols, Rows, Copy, Frm, To, Left, Top };
struct FieldLimits {
    qint16 LabAcross = 0, LabsPage = 0;
    qint32 MrkTotal = 0;
};
// The message a box's text is refused with ("Label number must be between 1 and" is
// followed by the count); empty when the value stands.
QString refusal(common::AppState &st, LabprtField field, const QString &text, const FieldLimits &limits);

// Variable Copies as a change of the box sets it, and what leaving the box leaves: the
// count and, when the box's text must change, the new text.
qint32 varCopiesOf(const QString &text);
struct VarCopiesLeave {
    qint32 VarCopies = 1;
    QString newText; // empty: the box keeps its text
};
VarCopiesLeave varCopiesOnLeave(const QString &text);

} // namespace printing
