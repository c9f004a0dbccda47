/*
 * Holds label entry's logic that needs no widgets of its own: reading and storing the settings
 * row, turning a set header and product row into the opening layout input, the checks before a
 * marker is stored, the step after a return word, closing, and the grid's key and focus rules. The
 * settings helpers each open and close their own database. useSettingsRow lets a PelkError reach
 * the caller, while onSettingsRow shows it in a box. Its results are plain values that label entry
 * applies to its controls.
 */
#include "entry/LabEntLogic.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/PrinterTable.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "entry/EntryDialogs.h"
#include "sets/MarkerStore.h"
#include "sets/PointRules.h"
#include "sets/SetEntry.h"
#include "sets/SetFiles.h"

#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace entry {

namespace {

// Gives a null QChar for an empty setting or one starting with whitespace.
QChar placeholderOf(const QString &s)
{
    // A blank setting is no placeholder: a blank would turn every gap into a serial run.
    return s.isEmpty() || s.at(0).isSpace() ? QChar() : s.at(0);
}

Qt::Alignment justification(const QString &code)
{
    // SetJust holds a number: 1 right-aligns, 2 centres, and anything else, unreadable text
    // included, left-aligns.
    switch (static_cast<int>(sets::numberOfText(code))) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Runs use on the settings row when there is one; a database error raises PelkError.
void useSettingsRow(common::AppState &st, const std::function<void(common::db::Recordset &)> &use)
{
    // Each call opens its own connection, so nothing stays open between calls.
    common::db::Database db;
    db.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
    auto rsDeflt = common::db::OpenSettingsRow(db);
    if (!rsDeflt->NoMatch())
        use(*rsDeflt);
    // The recordset is released before the database it came from is closed.
    rsDeflt.reset();
    db.Close();
}

// As useSettingsRow, with a database error shown in its box.
void onSettingsRow(common::AppState &st, const std::function<void(common::db::Recordset &)> &use)
{
    // Only PelkError is caught; any other exception still reaches the caller.
    try {
        useSettingsRow(st, use);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
    }
}

} // namespace

LabEntSettings readLabEntSettings(common::AppState &st)
{
    LabEntSettings s;
    // A database error here reaches the caller, and with no settings row the defaults of
    // LabEntSettings come back unchanged.
    useSettingsRow(st, [&s](common::db::Recordset &rsDeflt) {
        s.MirrorChar = rsDeflt.value(QStringLiteral("DMirr")).toString();
        s.MirrorBlank = static_cast<quint8>(rsDeflt.value(QStringLiteral("DBlank")).toInt());
        s.MirrorDbl = static_cast<quint8>(rsDeflt.value(QStringLiteral("DmirDbl")).toInt());
        s.SerNumChar = rsDeflt.value(QStringLiteral("DSerNum")).toString();
        s.SerAlphaChar = rsDeflt.value(QStringLiteral("DSerAlpha")).toString();
        // alphaMode is the inverse of AlphaNum; storePlusOneMode writes its numeric flag there, so
        // stored true means numeric.
        s.alphaMode = !rsDeflt.value(QStringLiteral("AlphaNum")).toBool();
        s.useGraphics = rsDeflt.value(QStringLiteral("UseGraphics")).toInt() == 1;
    });
    return s;
}

void storePlusOneMode(common::AppState &st, bool numeric)
{
    onSettingsRow(st, [numeric](common::db::Recordset &rsDeflt) {
        rsDeflt.Edit();
        rsDeflt.setValue(QStringLiteral("AlphaNum"), numeric);
        rsDeflt.Update();
    });
}

sets::SerialPlaceholders placeholdersOf(const QString &serNumChar, const QString &serAlphaChar)
{
    sets::SerialPlaceholders p;
    p.numeric = placeholderOf(serNumChar);
    p.alpha = placeholderOf(serAlphaChar);
    return p;
}

MirrorSettings mirrorSettingsOf(const QString &mirrorChar, quint8 mirrorBlank, quint8 mirrorDbl, bool doubleSided)
{
    // An empty mirror setting defaults to '/', and the double-mirror flag only holds for a
    // double-sided set.
    return {mirrorChar.isEmpty() ? QLatin1Char('/') : mirrorChar.at(0), mirrorBlank == 1, mirrorDbl == 1 && doubleSided};
}

LabEntOpening openingOf(const common::SetHeader &hdr, const common::db::Recordset *rsProd, int innerWidth,
                        int innerHeight)
{
    // With no product row every value is an invalid QVariant, so sizes and counts read as 0 and
    // the description as empty.
    auto prodValue = [rsProd](const char *column) {
        return rsProd ? rsProd->value(QString::fromLatin1(column)) : QVariant();
    };
    // In the set header -1 means true, for SetDbl here and SetLand below.
    const bool doubleSided = hdr.SetDbl == -1;
    LabEntOpening o;
    o.labLines = static_cast<qint16>(doubleSided ? 2 * hdr.SetLines : hdr.SetLines);
    // A product without a count across shows one; a count of 0 would leave no column.
    o.across = static_cast<qint16>(std::max(1, prodValue("LabAcross").toInt()));
    o.horzRep = static_cast<qint16>(prodValue("HorzRep").toInt());
    o.gridFont = gridFontName(hdr.SetFont);
    o.alignment = justification(hdr.SetJust);
    o.productText = productPointText(hdr.SetProd, prodValue("Desc_1").toString(), hdr.SetPoint);

    LayoutInput &in = o.layout;
    in.labHt = prodValue("LabHt").toInt();
    in.labWdth = prodValue("LabWdth").toInt();
    in.landscape = hdr.SetLand == -1;
    in.doubleSided = doubleSided;
    in.linesPerSide = hdr.SetLines;
    in.fontPoints = gridFontPoints(hdr.SetPoint);
    in.across = o.across;
    in.innerWidth = innerWidth;
    in.innerHeight = innerHeight;
    return o;
}

platform::MeasureFont printerFontOf(const common::LabelEntryHandOver &handOver)
{
    platform::MeasureFont mf{handOver.FontName, handOver.FontSize, handOver.FontBold, 0};
    // The pitch stays 0 unless the font name has a cpi position beyond the start.
    if (const int pos = sets::cpiPosition(handOver.FontName); pos > 0)
        mf.pitch = sets::CharPerInch(handOver.FontName, pos);
    return mf;
}

AcceptNext acceptChecks(common::AppState &st, const QStringList &lines, int entryMode, qint16 notQuickSet,
                        const sets::SerialPlaceholders &placeholders, std::array<qint16, 3> &serTypes)
{
    // A refused user is stopped before any question is asked.
    if (!guardPasses(st, notQuickSet))
        return AcceptNext::Stop;
    const bool blank = std::all_of(lines.begin(), lines.end(),
                                   [](const QString &s) { return common::rtrimmed(s).isEmpty(); });
    // Blank means every line is empty once trailing spaces are trimmed. When not altering a
    // marker, message 153 asks yes or no with the second button as default, and anything but yes
    // sends the focus back to the first line.
    if (blank && entryMode != sets::AlterMarker) {
        st.MsgAnswer = static_cast<qint16>(
            st.ui.messageBox(common::LangMsg(st, 153), common::MsgButtons::YesNo, common::MsgIcon::None, 2));
        if (st.MsgAnswer != common::vbYes)
            return AcceptNext::FirstLine;
    }
    const QList<sets::SerialField> fields = sets::CountSerFields(lines, placeholders);
    // At most the first three serial fields are copied; slots past the count keep their previous
    // types.
    for (int i = 0; i < fields.size() && i < 3; ++i)
        serTypes[static_cast<size_t>(i)] = static_cast<qint16>(fields[i].type);
    const auto count = static_cast<qint16>(std::min<qsizetype>(fields.size(), 3));
    // SetSer is only called when there are fields and a handler is set, and its true answer stops
    // the store.
    if (!fields.isEmpty() && st.SetSer && st.SetSer(count, serTypes, entryMode))
        return AcceptNext::Stop;
    return AcceptNext::Store;
}

ReturnWordStep returnWordStep(const QString &word)
{
    const QString search = QStringLiteral("frmsrch"), replace = QStringLiteral("frmreplc");
    // "Search" names the search dialog in both dialog fields, with cmdSrch.
    if (word == QLatin1String("Search"))
        return {search, false, search, QStringLiteral("cmdSrch")};
    // "Global" sets only the flag, with no dialog or button.
    if (word == QLatin1String("Global"))
        return {QString(), true, QString(), QString()};
    // Any other word names the replace dialog, and only an empty word leaves the first field
    // empty; "Srch/Replc" picks cmdReplace, everything else cmdSrch.
    const QString owner = word.isEmpty() ? QString() : replace;
    if (word == QLatin1String("Srch/Replc"))
        return {owner, false, replace, QStringLiteral("cmdReplace")};
    return {owner, false, replace, QStringLiteral("cmdSrch")};
}

QStringList previousCaptions(const sets::MarkerDisplay &display, int labLines)
{
    // The previous marker is one below lblNxtLab: "12" gives "11", while a non-numeric caption
    // reads as 0 and gives "-1".
    const QString previous = QString::number(display.lblNxtLab.toLongLong() - 1);
    for (const sets::PreviewSlot &slot : display.previews)
        if (slot.lblLabNo == previous)
            return slot.lblLab;
    // When no preview slot shows that marker, labLines empty strings come back.
    return QStringList(labLines, QString());
}

void closeLabelEntry(common::AppState &st, const QString &kind, std::optional<bool> numericMode, bool superseded)
{
    // The plus-one mode is only written when a mode was passed.
    if (numericMode)
        storePlusOneMode(st, *numericMode);
    // The printer is always set back to the one at WinPrinterIndex, even when superseded.
    common::SelectPrinterAt(st, st.WinPrinterIndex);
    // Its dialogs work on label entry's set, so they go with it, also when a newer label entry
    // takes over.
    for (const char *name : {"frmCopies", "frmLabprt", "frmsrch", "frmreplc", "movecopy", "frmSer"})
        if (QWidget *w = st.windows.loaded(QString::fromLatin1(name)); w && w->isVisible())
            w->close();
    // A newer label entry owns the set buffers and files now.
    if (superseded)
        return;
    st.ExistingSet = 0;
    sets::closeSetFiles(st);

    // "S" reopens the set picker with its Open caption, "Q" deletes the quick set's files and
    // restarts quick entry, and any other kind does neither.
    if (kind == QLatin1String("S")) {
        st.windows.show(st, QStringLiteral("frmGetSet"),
                        {{QStringLiteral("lblOpen"), QStringLiteral("Open")},
                         {QStringLiteral("caption"), common::LangMsg(st, 245)}});
    } else if (kind == QLatin1String("Q")) {
        sets::removeQuickSetFiles(st, st.IdxPath, st.MrkPath);
        sets::ShowSetEntryQuick(st, QStringLiteral("File will not be saved at exit"));
    }
}

GridKey gridKeyOf(int key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    // Enter and Return are checked first, so they count as Enter even with Ctrl or Alt held.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return GridKey::Enter;
    // Backspace, a key without text, a non-printing character and any Ctrl or Alt combination are
    // left to the control.
    if (key == Qt::Key_Backspace || text.isEmpty() || !text.at(0).isPrint() ||
        (modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return GridKey::PassOn;
    return GridKey::Typed;
}

bool focusMoveCounts(FocusControl control, Qt::FocusReason reason, bool boxUp)
{
    // No focus move counts while a box is up, nor when the window or a popup hands the focus back.
    if (boxUp || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    // A move from the menu bar counts only on a grid line.
    return control == FocusControl::GridLine || reason != Qt::MenuBarFocusReason;
}

int nearestLine(const std::vector<std::optional<int>> &centres, int y)
{
    int nearest = -1;
    int best = 0;
    for (int i = 0; i < static_cast<int>(centres.size()); ++i) {
        const auto &centre = centres[static_cast<size_t>(i)];
        if (!centre)
            continue;
        const int distance = std::abs(*centre - y);
        // Ties keep the earlier line: centres {100, none, 300} with y 200 give 0, and with no
        // centres at all the result is -1.
        if (nearest < 0 || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    return nearest;
}

} // namespace entry
