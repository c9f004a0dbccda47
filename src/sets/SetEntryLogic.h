#pragma once

#include "common/SetRecords.h"
#include "sets/MarkerFile.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace common {
struct AppState;
namespace db {
class Recordset;
}
} // namespace common

namespace sets {

// What leaving the name box finds for a name in the working folder (newsetcreate).
struct SetLookup {
    enum class Outcome {
        IllegalName,   // message 84
        NewSet,        // no set of the name: version 00, nothing created yet; marker tells of a
                       // marker file it would take, or refuses the name
        Found,         // an index file and its marker file
        MarkerMissing, // an index file without its marker file: message 90
    };
    Outcome outcome = Outcome::IllegalName;
    QString idxPath;
    QString mrkPath;
    QString idxExt;    // "i" and the version
    QString mrkExt;    // "m" and the version
    QString fileLabel; // what lblfilName shows
    MarkerFileOf marker;
    // Of changes of the name's sets cut short that were left alone (recoverSet), for the operator.
    QStringList notices;
};
// A change of a set of the name cut short is finished first (entriesForSetName, with st), and
// raises as that does.
SetLookup lookupSet(const QString &dataDir, const QString &name, const common::AppState *st = nullptr);

// The paths of the next version of a set (answer "Add Multiple Product"); none when that
// version would be one the Open Set chooser refuses.
struct NextVersion {
    QString idxPath;
    QString mrkPath;
    QString fileLabel;
};
std::optional<NextVersion> nextVersionPaths(const QString &dataDir, const QString &name);

// The paths of an opened set's header (Open mode), from the index file name shown.
struct ExistingSetFiles {
    enum class Outcome { Ready, IndexMissing, MarkerMissing };
    Outcome outcome = Outcome::IndexMissing;
    QString idxPath;
    QString mrkPath;
    QString markerName; // the index's name with "m", for message 91
    MarkerFileOf marker;
};
ExistingSetFiles locateExistingSet(const QString &dataDir, const QString &indexFileName);

// Accept's checks.
struct AcceptFields {
    QString name;
    QString prodText;
    QString pointText;
    QString fontText;
    QString linesText;
    bool landscape = false;
    quint8 win95Flag = 0;
    bool reservedPoint = false;
    // The name is that of set files found on disk, not one typed for new files: only its
    // characters are checked, since sets made elsewhere may have longer names.
    bool existingFiles = false;
};

struct ProductDims {
    qint16 LabHt = 0;
    qint16 LabWdth = 0;
    qint16 VertRep = 0;
    int labtype = 0;
};

enum class AcceptFocus { Name, Product, Point, FontList, Landscape, Lines };

struct AcceptRefusal {
    int check = 0;
    int message = 0; // 0: none shown
    AcceptFocus focus = AcceptFocus::Name;
    // Check 9 puts the capacity into the lines box.
    std::optional<QString> linesText;
};

struct AcceptChecksResult {
    std::optional<AcceptRefusal> refusal;
    qint16 maxLines = 0;
};

// findProduct: the product row of a code; linPinch: the line height of the point code shown.
AcceptChecksResult runAcceptChecks(const AcceptFields &f,
                                   const std::function<std::optional<ProductDims>(qint16)> &findProduct,
                                   const std::function<std::optional<qint16>()> &linPinch);

// The header that Accept writes.
struct HeaderFields {
    QString description;
    QString prodText;
    QString pointText;
    int justIndex = -1; // the first ticked option, -1 for none
    QString linesText;
    bool doubleSided = false;
    bool landscape = false;
    QString fontText;
    std::array<QString, 4> constants;
};
common::SetHeader composeHeader(const HeaderFields &f, const QString &previousJust, qint16 stamp);

// Captions of label entry's constant buttons: up to the first blank constant.
QStringList constantCaptions(const std::array<QString, 4> &constants);

// Whether a character typed into the product box (digits, four at most) or the point box
// (three characters at most) is refused; codes the window puts there itself may be longer.
enum class CodeBox { Product, Point };
bool typedCodeRefused(CodeBox box, qsizetype textLength, qsizetype selectedLength, const QString &typed);

// The product code at the end of a product row ("WMK-T1507-1 - 1.50 x 0.75 in = 68" gives "68").
QString productCodeOfRow(const QString &row);
// A product row: "Desc_1 - <description> = ProdCode", descriptions without trailing blanks.
QString productRowText(int code, const QString &desc1, const QString &desc);
// The product row of the current row of rsProd, with its description from descColumn.
QString productRowText(const common::db::Recordset &rsProd, const QString &descColumn);
// The description column of the measure option: 0 inches, 1 metric, any other the UK units.
QString productDescColumn(quint8 measureMode);

// Whether a stored line of an existing set is wider than the label once the font changes:
// the first `lines` lines of every marker, trimmed, measured by widthOf (twips) against
// labelWidth. A missing index file means no markers. Unreadable files raise PelkError.
bool storedLinesTooWide(const QString &idxPath, const QString &mrkPath, int lineWidth, int lines, int labelWidth,
                        const std::function<int(const QString &)> &widthOf);

} // namespace sets
