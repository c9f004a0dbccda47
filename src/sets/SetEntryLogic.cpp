/*
 * Works out, apart from any window, what the Set Entry screen decides about a set's files and
 * fields. Lookups turn a set name or an index file name into index and marker paths in the working
 * folder and say whether the set is new, ready or lacks its marker file. The Accept checks run in
 * a fixed order and stop at the first refusal, which names its check, its message and the control
 * to focus. The product and the linPinch value come in through callbacks, so the checks read no
 * database themselves. Other helpers compose the header Accept writes, build and parse product
 * list rows, and read a set's stored lines to see whether any is wider than the label.
 */
#include "sets/SetEntryLogic.h"

#include "common/Database.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"

#include <QFileInfo>
#include <algorithm>

namespace sets {

namespace paths = common::paths;

SetLookup lookupSet(const QString &dataDir, const QString &name, const common::AppState *st)
{
    SetLookup out;
    // An invalid name or a missing folder returns the lookup as default-constructed, with no paths
    // set.
    if (!isValidSetName(name) || !paths::folderExists(dataDir))
        return out;
    const QString folder = paths::withTrailingSep(dataDir);
    // One listing serves the index in any letter case and a marker file without it, once what a
    // change cut short left of the name's sets is finished.
    const std::optional<QStringList> listed = entriesForSetName(folder, name, out.notices, st);
    // Without a listing, null is what the finders below receive.
    const QStringList *names = listed ? &*listed : nullptr;
    const QStringList found = findSetIndexFiles(folder, name, names);
    if (found.isEmpty()) {
        out.outcome = SetLookup::Outcome::NewSet;
        // A new set is always version 00: "name.i00", and "name.m00" unless a loose marker file is
        // taken over.
        out.idxPath = folder + name + QStringLiteral(".i00");
        // A marker file standing without its index is the one the new set would take.
        out.marker = markerFileOf(out.idxPath, names);
        out.mrkPath = out.marker.orNew(folder + name + QStringLiteral(".m00"));
        out.fileLabel = name + QStringLiteral(".i00");
        return out;
    }
    // The first index found is the one used; for "Stock.i03", idxExt is "i03" and mrkExt is "m03".
    const QString f = found.first();
    out.idxPath = folder + f;
    out.idxExt = f.right(3);
    out.mrkExt = QLatin1Char('m') + f.right(2);
    out.marker = markerFileOf(out.idxPath, names);
    // An index without its marker file sets no marker path and no file label.
    if (!out.marker.found()) {
        out.outcome = SetLookup::Outcome::MarkerMissing;
        return out;
    }
    out.outcome = SetLookup::Outcome::Found;
    out.mrkPath = out.marker.path;
    out.fileLabel = name + QLatin1Char('.') + out.idxExt;
    return out;
}

std::optional<NextVersion> nextVersionPaths(const QString &dataDir, const QString &name)
{
    const int v = nextVersion(dataDir, name);
    // A version past kLastOpenableVersion gives no paths at all.
    if (v > kLastOpenableVersion)
        return std::nullopt;
    const QString folder = paths::withTrailingSep(dataDir);
    const QString nn = versionText(v);
    return NextVersion{folder + name + QStringLiteral(".i") + nn, folder + name + QStringLiteral(".m") + nn,
                       name + QStringLiteral(".i") + nn};
}

ExistingSetFiles locateExistingSet(const QString &dataDir, const QString &indexFileName)
{
    ExistingSetFiles out;
    const QString folder = paths::withTrailingSep(dataDir);
    const QString idx = paths::findExisting(folder, indexFileName);
    // A name that finds nothing, or that finds something other than a regular file, leaves the
    // default outcome.
    if (idx.isEmpty() || !QFileInfo(idx).isFile())
        return out;
    out.idxPath = idx;
    // The marker's name is set before it is searched for, so the caller can name it even when it
    // is missing.
    out.markerName = QFileInfo(markerPathFor(idx)).fileName();
    out.marker = markerFileOf(idx);
    if (!out.marker.found()) {
        out.outcome = ExistingSetFiles::Outcome::MarkerMissing;
        return out;
    }
    out.mrkPath = out.marker.path;
    out.outcome = ExistingSetFiles::Outcome::Ready;
    return out;
}

AcceptChecksResult runAcceptChecks(const AcceptFields &f,
                                   const std::function<std::optional<ProductDims>(qint16)> &findProduct,
                                   const std::function<std::optional<qint16>()> &linPinch)
{
    AcceptChecksResult out;
    // Stores the refusal and returns a copy of the result, so each check can end with one return.
    auto refuse = [&](int check, int message, AcceptFocus focus) {
        out.refusal = AcceptRefusal{check, message, focus, std::nullopt};
        return out;
    };
    // The checks are numbered 1 to 9 in this order, and only the first one that fails is reported.
    if (f.reservedPoint)
        return refuse(1, 0, AcceptFocus::Point);
    if (f.name.isEmpty())
        return refuse(2, 94, AcceptFocus::Name);
    // The name becomes a file name: it is checked as a whole, not only as it was typed.
    const bool nameFits = f.existingFiles ? isValidSetName(f.name.left(kMaxSetNameLength)) &&
                                                std::all_of(f.name.begin(), f.name.end(), isSetNameCharacter)
                                          : isValidSetName(f.name);
    if (!nameFits)
        return refuse(2, 84, AcceptFocus::Name);
    if (f.prodText.trimmed().isEmpty() || f.pointText.trimmed().isEmpty())
        return refuse(3, 86, AcceptFocus::Product);
    if (f.fontText.trimmed().isEmpty())
        return refuse(4, 98, AcceptFocus::FontList);
    const auto product = findProduct(toWholeNumber(numberOfText(f.prodText)));
    if (!product)
        return refuse(5, 89, AcceptFocus::Product);
    // Landscape is refused unless labtype is 5 or 6 or VertRep reaches 720 (Win95 flag set) or
    // 1440 (flag clear).
    if (f.landscape && product->labtype != 5 && product->labtype != 6 &&
        product->VertRep < (f.win95Flag != 0 ? 720 : 1440))
        return refuse(6, 100, AcceptFocus::Landscape);
    if (common::rtrimmed(f.linesText).isEmpty() || toWholeNumber(numberOfText(f.linesText)) <= 0)
        return refuse(7, 87, AcceptFocus::Lines);
    const auto pinch = linPinch();
    if (!pinch)
        return refuse(8, 93, AcceptFocus::Point);
    // Capacity comes from the label width in landscape and from its height otherwise; maxLines
    // stays in the result even when checks 8 or 9 refuse.
    out.maxLines = static_cast<qint16>(lineCapacity(f.landscape ? product->LabWdth : product->LabHt, *pinch));
    if (out.maxLines < 1)
        return refuse(8, 96, AcceptFocus::Product);
    // For example, 12 lines typed with room for 10 refuses with check 9 and hands back "10" to put
    // in the lines box.
    if (numberOfText(f.linesText) > out.maxLines) {
        refuse(9, 88, AcceptFocus::Lines);
        out.refusal->linesText = QString::number(out.maxLines);
        return out;
    }
    return out;
}

common::SetHeader composeHeader(const HeaderFields &f, const QString &previousJust, qint16 stamp)
{
    common::SetHeader h;
    // The stored set name is always 25 blanks.
    h.SetNme = QString(25, QLatin1Char(' '));
    h.SetDsc = f.description;
    h.SetProd = toWholeNumber(numberOfText(f.prodText));
    h.SetPoint = static_cast<float>(numberOfText(f.pointText));
    // A tick at index 1 gives "1"; no tick keeps the previous value, and any result that is not
    // one character (an empty previous value, or index 10) becomes "2".
    h.SetJust = f.justIndex >= 0 ? QString::number(f.justIndex) : previousJust;
    if (h.SetJust.size() != 1)
        h.SetJust = QStringLiteral("2"); // one character always: the layout depends on it
    h.SetLines = toWholeNumber(numberOfText(f.linesText));
    // True is stored as -1 and false as 0.
    h.SetDbl = f.doubleSided ? -1 : 0;
    h.SetLand = f.landscape ? -1 : 0;
    h.SetFont = f.fontText;
    h.SetCon1 = f.constants[0];
    h.SetCon2 = f.constants[1];
    h.SetCon3 = f.constants[2];
    h.SetCon4 = f.constants[3];
    h.SetStamp = stamp;
    return h;
}

QStringList constantCaptions(const std::array<QString, 4> &constants)
{
    QStringList out;
    for (int i = 0; i < 4; ++i) {
        const QString &c = constants[i];
        // Captions stop at the first blank or empty constant, so any constants after it get no
        // caption even when they hold text.
        if (std::all_of(c.begin(), c.end(), [](QChar ch) { return ch == QLatin1Char(' '); }))
            break;
        // For example, "Batch" in the first slot gives "(&1)Batch"; at most ten characters of each
        // constant are shown.
        out.append(QStringLiteral("(&%1)").arg(i + 1) + c.left(10));
    }
    return out;
}

bool typedCodeRefused(CodeBox box, qsizetype textLength, qsizetype selectedLength, const QString &typed)
{
    // An empty input or a control character below 32 is never refused, so keys such as backspace
    // always pass.
    if (typed.isEmpty() || typed.at(0).unicode() < 32)
        return false;
    if (const QChar c = typed.at(0); box == CodeBox::Product && (c < QLatin1Char('0') || c > QLatin1Char('9')))
        return true;
    // The length is counted as it would be after the typed text replaces the selection: for
    // example, "123" with nothing selected plus "4" makes 4, which the product box accepts but the
    // point box refuses.
    return textLength - selectedLength + typed.size() > (box == CodeBox::Product ? 4 : 3);
}

QString productCodeOfRow(const QString &row)
{
    // Codes have at most three digits: "123", " 68" or "= 5" end the row.
    const auto withoutLeadingBlanks = [](const QString &t) {
        qsizetype i = 0;
        while (i < t.size() && t.at(i) == QLatin1Char(' '))
            ++i;
        return t.mid(i);
    };
    // "Small - Wide = 68" gives " 68" and then "68"; for "... = 5" the last three characters start
    // with '=', so the last two give "5".
    const QString code = withoutLeadingBlanks(row.right(3));
    return code.startsWith(QLatin1Char('=')) ? withoutLeadingBlanks(row.right(2)) : code;
}

QString productRowText(int code, const QString &desc1, const QString &desc)
{
    return common::rtrimmed(desc1) + QStringLiteral(" - ") + common::rtrimmed(desc) + QStringLiteral(" = ") +
           QString::number(code);
}

QString productRowText(const common::db::Recordset &rsProd, const QString &descColumn)
{
    return productRowText(rsProd.value(QStringLiteral("ProdCode")).toInt(), rsProd.value(QStringLiteral("Desc_1")).toString(),
                          rsProd.value(descColumn).toString());
}

QString productDescColumn(quint8 measureMode)
{
    // 0 picks Desc_2, 1 picks Desc_2m, and any other value picks Desc_2uk.
    return measureMode == 0 ? QStringLiteral("Desc_2") : measureMode == 1 ? QStringLiteral("Desc_2m") : QStringLiteral("Desc_2uk");
}

bool storedLinesTooWide(const QString &idxPath, const QString &mrkPath, int lineWidth, int lines, int labelWidth,
                        const std::function<int(const QString &)> &widthOf)
{
    // A set whose index file does not exist never counts as too wide.
    if (!QFileInfo(idxPath).isFile())
        return false;
    common::RecordFile idx(idxPath, common::kMarkerIndexLength, common::RecordFile::Mode::Read);
    // Each marker record holds lineWidth plus two bytes.
    common::RecordFile mrk(mrkPath, lineWidth + 2, common::RecordFile::Mode::Read);
    // Marker count: all index records minus the header records, taken from the file's size.
    const qint64 markers = QFileInfo(idxPath).size() / common::kMarkerIndexLength - common::kHeaderIndexRecords;
    bool tooWide = false;
    QByteArray record;
    for (qint64 k = 1; k <= markers; ++k) {
        // A read that fails ends the scan, and the result found so far is returned.
        if (!idx.read(k + common::kHeaderIndexRecords, record))
            break;
        const common::MarkerIndexRecord entry = common::MarkerIndexRecord::decode(record);
        if (entry.MrkFirst <= 0)
            continue; // a dead entry has no lines
        for (int j = 0; j < lines; ++j) {
            // Up to `lines` records are read from MrkFirst on, and each trimmed text is measured
            // with the caller's widthOf.
            if (!mrk.read(static_cast<qint64>(entry.MrkFirst) + j, record))
                break;
            if (widthOf(common::MarkerLineRecord::decode(record).Text.trimmed()) > labelWidth) {
                tooWide = true;
                break;
            }
        }
    }
    return tooWide;
}

} // namespace sets
