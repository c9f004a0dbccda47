/*
 * Carries the behaviour of the Set Entry screen. It opens the product, point-size and settings
 * tables, fills the product, point and font lists, checks each field as focus leaves it, and on
 * Accept writes the set header and hands the set to label entry. ExistingSet (0 for a new set, -1
 * for an existing one) chooses the checks: changes to an existing set are measured against its
 * stored lines, while a new set has its lines field refitted instead. newsetcreate, addNextVersion
 * and lookUpShownHeader fill m_files, m_making, m_pathsName and m_pathsReady, and accept writes
 * only when the paths are ready for the name shown. Many checks read the current rows of rsProd
 * and rsStyle, so the order of seeks matters.
 */
#include "sets/SetEntryForm.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Errors.h"
#include "common/Paths.h"
#include "common/PrinterTable.h"
#include "common/SharedRoutines.h"
#include "platform/PrinterFonts.h"
#include "platform/TextMeasure.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"

#include <QFileInfo>
#include <QScopedValueRollback>

namespace sets {

using common::LangMsg;
using common::PelkError;
using C = EntryControl;

namespace {

// Only the Open Set chooser converts: a header still in the older layout would be misread
// here and then stamped current by Accept, so it reads as the bad record length it is.
common::SetHeader readCurrentHeader(const QString &indexPath)
{
    const common::SetHeader h = readSetHeader(indexPath);
    if (common::isOlderLayout(h.SetStamp))
        throw PelkError(common::ErrBadRecordLength);
    return h;
}

const QString kLinesWillNotFit = QStringLiteral("Number of lines will not fit with this product and point size");
const QString kLinesTooWide = QStringLiteral("Some lines of text will not fit with the change you wish to make.");

// A row is usable only when the last seek matched and the cursor sits inside the table. Column
// reads and the line capacity depend on this.
bool onRow(const common::db::Recordset &rs) { return !rs.NoMatch() && !rs.IsBOF() && !rs.IsEOF(); }

qint16 columnOf(const common::db::Recordset &rs, const char *column)
{
    // This reads the current row, so the caller must have positioned the record set first.
    return static_cast<qint16>(rs.value(QString::fromLatin1(column)).toInt());
}

} // namespace

EntryDefaults entryDefaults(const common::db::Recordset &rsDeflt)
{
    EntryDefaults d;
    // Without a settings row every field keeps its EntryDefaults value.
    if (rsDeflt.NoMatch())
        return d;
    auto num = [&](const char *column) { return rsDeflt.value(QString::fromLatin1(column)).toInt(); };
    // Another program or an older version may leave these empty; a half-filled header
    // of code 0 would follow.
    auto empty = [&](const char *column) {
        return rsDeflt.value(QString::fromLatin1(column)).toString().trimmed().isEmpty();
    };
    d.prodEmpty = empty("DProd");
    d.pointEmpty = empty("DPoint");
    // An empty column gives empty text rather than "0", so the product box starts blank.
    d.prodText = d.prodEmpty ? QString() : QString::number(num("DProd"));
    d.pointText = d.pointEmpty ? QString() : singleText(rsDeflt.value(QStringLiteral("DPoint")).toFloat());
    d.fontName = rsDeflt.value(QStringLiteral("Dfont")).toString();
    const int just = num("DJust");
    // A justification outside 0 to 2 becomes -1.
    d.just = just >= 0 && just <= 2 ? just : -1;
    // Only a stored 1 counts as set: 0, -1 or any other value leaves double-sided, and on the next
    // line landscape, off.
    d.doubleSided = num("DDblSd") == 1;
    d.landscape = num("DLands") == 1;
    d.win95 = static_cast<quint8>(num("Dwinver"));
    d.sort = static_cast<quint8>(num("DftSort"));
    d.measure = static_cast<quint8>(num("DftMetric"));
    d.defaultFontOnly = static_cast<quint8>(num("DDfltFont"));
    d.bold = static_cast<quint8>(num("DBold"));
    return d;
}

// ExistingSet is copied at construction. Later changes to the shared state do not reach this form,
// and the form's own changes do not reach the state.
SetEntryForm::SetEntryForm(common::AppState &state, SetEntryScreen &s)
    : ExistingSet(state.ExistingSet), st(state), screen(s)
{
}

SetEntryForm::~SetEntryForm() = default;

QString SetEntryForm::text(EntryControl c) const { return screen.text(c); }

void SetEntryForm::showMsg(int number) { st.ui.messageBox(LangMsg(st, number)); }

void SetEntryForm::ShowProductRow() { screen.setText(C::ProductList, productRowText(*rsProd, productDescColumn(MeasureMode))); }

void SetEntryForm::refreshApproxChars()
{
    screen.setText(C::ApproxChars, ShowApproxChars(CurPitch, ProdWidth, ProdHeight, screen.landscape(), ChrsCaption));
}

bool SetEntryForm::open()
{
    try {
        // The database and its three record sets open in one try. The first PelkError shows its
        // box, and open reports false.
        MainDb.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = MainDb.OpenRecordset(QStringLiteral("tblStyle"));
        rsDeflt = common::db::OpenSettingsRow(MainDb);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    return true;
}

void SetEntryForm::closeDatabase()
{
    // The record sets are released before the database they belong to is closed.
    rsProd.reset();
    rsStyle.reset();
    rsDeflt.reset();
    MainDb.Close();
}

EntryDefaults SetEntryForm::takeDefaults()
{
    const EntryDefaults d = entryDefaults(*rsDeflt);
    LoadProdEmpty = d.prodEmpty;
    LoadPointEmpty = d.pointEmpty;
    DefaultFontName = d.fontName;
    Win95Flag = d.win95;
    SortFlag = d.sort;
    MeasureMode = d.measure;
    DefaultFontOnly = d.defaultFontOnly;
    // Any spelling of "cpi" counts here, whatever its case.
    DefaultFontIsCpi = DefaultFontName.contains(QLatin1String("cpi"), Qt::CaseInsensitive) ? -1 : 0;
    BoldDefault = d.bold;
    // An empty default gives 0 through numberOfText, so LoadProdCode and LoadPointCode are 0 while
    // the Load...Empty flags record that nothing was set.
    LoadProdCode = toWholeNumber(numberOfText(d.prodText));
    LoadPointCode = static_cast<float>(numberOfText(d.pointText));
    return d;
}

void SetEntryForm::fillLists()
{
    const qint16 prod = toWholeNumber(numberOfText(text(C::Product)));
    // The sort setting chooses the index the list is read in: 1 gives ProdIdx, anything else
    // ProdIdx2.
    rsProd->setIndex(SortFlag == 1 ? QStringLiteral("ProdIdx") : QStringLiteral("ProdIdx2"));
    QStringList prodRows;
    // The list's text stays empty without a row of the code, not the first row added.
    QString shown;
    for (rsProd->MoveFirst(); !rsProd->IsEOF(); rsProd->MoveNext()) {
        // Only active products are listed. The row matching the field is still recorded and its
        // width taken, even when it is inactive.
        if (rsProd->value(QStringLiteral("Active")).toBool())
            prodRows.append(productRowText(*rsProd, productDescColumn(MeasureMode)));
        if (rsProd->value(QStringLiteral("ProdCode")).toInt() == prod) {
            shown = productRowText(*rsProd, productDescColumn(MeasureMode));
            ProdWidth = columnOf(*rsProd, "LabWdth");
        }
    }
    // After the scan the table goes back to ProdIdx and onto the field's product, so later checks
    // read that row.
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), prod);
    // The row shown in the list's text is not always among its rows (an inactive product).
    screen.setRows(C::ProductList, prodRows, static_cast<int>(prodRows.indexOf(shown)));
    screen.setText(C::ProductList, shown);

    const float point = static_cast<float>(numberOfText(text(C::Point)));
    QStringList pointRows;
    int chosen = -1;
    rsStyle->setIndex(QStringLiteral("StyleIdx"));
    for (rsStyle->MoveFirst(); !rsStyle->IsEOF(); rsStyle->MoveNext()) {
        const StyleRow row = currentStyleRow(*rsStyle);
        pointRows.append(pointRowText(row.PointSiz, row.Desc));
        // If several rows equal the field's code, the last one is chosen.
        if (row.PointSiz == point)
            chosen = static_cast<int>(pointRows.size()) - 1;
    }
    screen.setRows(C::PointList, pointRows, chosen);
    if (chosen >= 0) {
        // Choosing the row is a choice in the point list, with its checks.
        comStyle_Click();
        CurPitch = CalcPitch(point);
        refreshApproxChars();
        DsplLinesShown();
    }
    // No point code to look up is nothing refused: the field stays empty for the operator,
    // and the printer and its fonts are still set up.
    if (!LoadPointEmpty && !getstyle(*rsStyle, text(C::Point))) {
        showMsg(93);
        screen.setText(C::Point, loadPointText());
        screen.focusOn(C::Point);
        return;
    }
    selectProductPrinter(prod);
    fillFontList();
}

// The text is empty when the settings row had no product, and otherwise the code as digits.
QString SetEntryForm::loadProdText() const { return LoadProdEmpty ? QString() : QString::number(LoadProdCode); }

QString SetEntryForm::loadPointText() const { return LoadPointEmpty ? QString() : singleText(LoadPointCode); }

void SetEntryForm::fillFontList()
{
    common::BusyPointer busy;
    const FontChoice fonts = GetFontsForPrinter(platform::printerFonts(st.AppDir), DefaultFontOnly, DefaultFontIsCpi,
                                                text(C::Font), DefaultFontName, ExistingSet);
    // indexOf gives -1 when the chosen font is missing from the sorted items, so no row is
    // selected.
    screen.setRows(C::FontList, fonts.items, static_cast<int>(fonts.items.indexOf(fonts.text)));
    screen.setText(C::FontList, fonts.text);
}

void SetEntryForm::selectProductPrinter(qint16 prodCode)
{
    // A product printer that is not installed: the current printer stays, rather than the first.
    qint16 index = -1;
    common::FindPrinterIndex(st, prodCode, index);
    // Both the printer list and the index range are checked before any printer becomes current.
    if (const auto printers = st.printers().printers(); printers && index >= 0 && index < printers->size())
        st.printers().setCurrentPrinter((*printers)[index].deviceName);
}

bool SetEntryForm::newsetcreate(bool quickSet)
{
    // Returns false when the screen must stay where it is. Returns true when it may go on, which
    // includes the marker-missing case where the screen closes.
    const QString name = text(C::Name);
    const std::optional<SetLookup> looked = lookUpName(name);
    if (!looked)
        return false;
    const SetLookup &found = *looked;
    switch (found.outcome) {
    case SetLookup::Outcome::IllegalName:
        showMsg(84);
        return false;
    case SetLookup::Outcome::NewSet:
        // Paths are marked unready first, so a refusal further down leaves nothing Accept could
        // write to.
        m_pathsReady = false;
        if (quickSet)
            m_making = {SetMaking::Kind::Quick};
        else if (!askAboutLooseMarker(found.marker, {found.idxPath, found.mrkPath}))
            return false;
        ExistingSet = 0;
        m_files.IdxPath = found.idxPath;
        // The quick set's own files go at exit: it never takes another spelling's.
        m_files.MrkPath = quickSet ? markerPathFor(found.idxPath) : found.mrkPath;
        screen.setText(C::FileLabel, found.fileLabel);
        m_pathsName = name;
        m_pathsReady = true;
        return true;
    case SetLookup::Outcome::MarkerMissing:
        // Only the index path is kept here; the marker path stays as it was, because the screen is
        // about to close.
        m_files.IdxPath = found.idxPath;
        IdxExt = found.idxExt;
        MrkExt = found.mrkExt;
        st.ui.messageBox(found.marker.missingText(LangMsg(st, 90)));
        // Returning true while the screen closes: lookUpNameThenAccept checks closing() and so
        // does not accept.
        screen.closeSoon();
        return true;
    case SetLookup::Outcome::Found:
        break;
    }
    m_files.IdxPath = found.idxPath;
    m_files.MrkPath = found.mrkPath;
    IdxExt = found.idxExt;
    MrkExt = found.mrkExt;
    m_pathsName = name;
    m_making = {quickSet ? SetMaking::Kind::Quick : SetMaking::Kind::Existing};
    if (quickSet) {
        // A quick set reuses its reserved name, so old quick-set files are removed and the paths
        // are ready at once, without a question.
        removeQuickSetFiles(st, m_files.IdxPath, m_files.MrkPath);
        m_pathsReady = true;
    } else {
        // The paths name a set that exists: nothing may be written there until answered.
        m_pathsReady = false;
        // The answer arrives later through takeAnswer. Until then Accept looks the name up again
        // and asks again.
        screen.askAboutExistingSet();
    }
    return true;
}

bool SetEntryForm::askAboutLooseMarker(const MarkerFileOf &marker, const SetPaths &files)
{
    // A marker file standing without its index is taken only when the operator says so, and then
    // none of its old lines stay under the new set; Accept checks that it is still that file.
    m_making = {SetMaking::Kind::New};
    // A refused marker shows its text with no message in front, and the caller keeps the name box.
    if (marker.refused()) {
        st.ui.messageBox(marker.missingText({}));
        return false;
    }
    SetAsSeen seen;
    try {
        // seeSet records the files as they are now; Accept checks later that they are still the
        // same.
        seen = seeSet(files);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    // The question (message 294) is asked only when a marker file is actually there; a declined
    // answer leaves m_making.seen unset.
    if (marker.found() && !askAboutExistingSet(st, 294, marker.path))
        return false;
    m_making.seen = seen;
    return true;
}

void SetEntryForm::takeAnswer(qint16 choice)
{
    // Answer 2 returns to the name box, 7 shows the existing header, and 6 makes the next version.
    // Any other answer leaves the paths unready, so the next Accept asks again.
    switch (choice) {
    case 2:
        screen.focusOn(C::Name);
        break;
    case 7:
        DisplayExistingHeader();
        break;
    case 6:
        addNextVersion();
        break;
    default:
        break;
    }
}

void SetEntryForm::addNextVersion()
{
    const QString name = common::rtrimmed(text(C::Name));
    // A trailing separator is added before paths are joined to the data folder.
    st.CurDataDir = common::paths::withTrailingSep(st.CurDataDir);
    const auto next = nextVersionPaths(st.CurDataDir, name);
    if (!next) {
        // A version the Open Set chooser would refuse is never made.
        st.ui.messageBox(QStringLiteral("No further version of \"%1\" can be made: the last version allowed is %2. "
                                        "Please choose another name.")
                             .arg(name, versionText(kLastOpenableVersion)));
        screen.focusOn(C::Name);
        return;
    }
    // The paths stay unready through the question, so declining it leaves none that Accept could
    // use.
    m_pathsReady = false;
    const MarkerFileOf marker = markerFileOf(next->idxPath);
    const SetPaths files{next->idxPath, marker.orNew(next->mrkPath)};
    if (!askAboutLooseMarker(marker, files)) {
        screen.focusOn(C::Name);
        return;
    }
    screen.setText(C::FileLabel, next->fileLabel);
    // m_files is replaced only after the operator agrees. A refusal keeps the old paths, but marks
    // them unready.
    m_files = files;
    m_pathsName = text(C::Name);
    m_pathsReady = true;
}

void SetEntryForm::lookUpShownHeader(bool openMode, const SetAsSeen &seen)
{
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), toWholeNumber(numberOfText(text(C::Product))));
    // prodFound records whether the header's product code exists in tblProd.
    const bool prodFound = !rsProd->NoMatch();
    if (prodFound)
        ShowProductRow();
    else
        screen.setText(C::ProductList, QString());
    const auto style = getstyle(*rsStyle, text(C::Point));
    screen.setText(C::PointList, style ? pointRowText(style->PointSiz, style->Desc) : QString());
    // In open mode the font list simply shows the header's font text, whether or not the current
    // printer has that font.
    if (openMode)
        screen.setText(C::FontList, text(C::Font));
    // The paths are made ready before the open-mode checks, so a set shown for an answered
    // question can be accepted with a missing product; only open mode closes on one.
    ExistingSet = -1;
    m_making = {SetMaking::Kind::Existing, seen};
    m_shownOpenMode = openMode;
    m_pathsName = text(C::Name);
    m_pathsReady = true;
    if (openMode && !prodFound) {
        showMsg(89);
        screen.closeSoon();
        return;
    }
    if (openMode && !style) {
        showMsg(93);
        screen.closeSoon();
        return;
    }
    // Without a product row ProdWidth keeps its previous value.
    if (prodFound)
        ProdWidth = columnOf(*rsProd, "LabWdth");
    if (style) {
        CurPitch = CalcPitch(style->PointSiz);
        refreshApproxChars();
    }
    screen.focusOn(C::Accept);
}

void SetEntryForm::ShowExistingHeader()
{
    st.CurDataDir = common::paths::withTrailingSep(st.CurDataDir);
    // The set is located again after recovery, because recovery can change which files are there.
    ExistingSetFiles files = locateExistingSet(st.CurDataDir, text(C::FileLabel));
    if (files.outcome != ExistingSetFiles::Outcome::IndexMissing) {
        try {
            // A failed recovery closes the screen before any header is read.
            recoverSetIfFree(files.idxPath, labelEntryHoldsSet(st, files.idxPath));
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            screen.closeSoon();
            return;
        }
        files = locateExistingSet(st.CurDataDir, text(C::FileLabel));
    }
    if (files.outcome == ExistingSetFiles::Outcome::IndexMissing) {
        showMsg(90);
        screen.closeSoon();
        return;
    }
    m_files.IdxPath = files.idxPath;
    // For "stock.i01", IdxExt is "i01" and MrkExt is "m01".
    IdxExt = files.idxPath.right(3);
    MrkExt = QLatin1Char('m') + files.idxPath.right(2);
    if (files.outcome == ExistingSetFiles::Outcome::MarkerMissing) {
        st.ui.messageBox(files.marker.missingText(LangMsg(st, 91) + QLatin1Char(' ') + files.markerName));
        screen.closeSoon();
        return;
    }
    m_files.MrkPath = files.mrkPath;
    SetAsSeen seen;
    try {
        // Seen before it is read: Accept writes only while the set is still these files.
        seen = seeSet(m_files);
        SetHdr = readCurrentHeader(m_files.IdxPath);
        checkSetHeader(SetHdr, m_files.IdxPath);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        screen.closeSoon();
        return;
    }
    // LoadingHeader is -1 while the header fills the boxes. During that time chkLand_Click ignores
    // the landscape box, ProductFromList still checks the product, and txtLines_LostFocus keeps
    // MaxLines as it is.
    LoadingHeader = -1;
    screen.showHeader(SetHdr, true);
    // The saved texts come from the header, so later refusals restore the set's own values.
    SavedProdText = text(C::Product);
    SavedFontText = text(C::Font);
    SavedPointText = text(C::Point);
    LoadingHeader = 0;
    lookUpShownHeader(true, seen);
}

void SetEntryForm::DisplayExistingHeader()
{
    // For example, name "stock" and IdxExt "i01" give the label "stock.i01".
    screen.setText(C::FileLabel, text(C::Name) + QLatin1Char('.') + IdxExt);
    SetAsSeen seen;
    try {
        seen = seeSet(m_files);
        // Unlike open mode, the header is not checked with checkSetHeader here, and a read error
        // leaves the screen open.
        SetHdr = readCurrentHeader(m_files.IdxPath);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }
    screen.showHeader(SetHdr, false);
    lookUpShownHeader(false, seen);
}

void SetEntryForm::showSetAsItIsNow()
{
    // A set opened from the chooser is reread by its file label; otherwise the name is looked up
    // again.
    if (m_shownOpenMode) {
        ShowExistingHeader();
        return;
    }
    const std::optional<SetLookup> found = lookUpName(text(C::Name));
    if (!found)
        return;
    if (found->outcome != SetLookup::Outcome::Found) {
        // Gone, or only a marker file left: the name is weighed afresh.
        m_pathsReady = false;
        newsetcreate(false);
        return;
    }
    m_files = {found->idxPath, found->mrkPath};
    IdxExt = found->idxExt;
    MrkExt = found->mrkExt;
    DisplayExistingHeader();
}

std::optional<SetLookup> SetEntryForm::lookUpName(const QString &name)
{
    st.CurDataDir = common::paths::withTrailingSep(st.CurDataDir);
    try {
        SetLookup found = lookupSet(st.CurDataDir, name, &st);
        // All notices from the lookup appear in one notice, separated by blank lines.
        common::ShowNotice(st, found.notices.join(QStringLiteral("\n\n")));
        return found;
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return std::nullopt;
    }
}

void SetEntryForm::refuseAccept(const AcceptRefusal &r)
{
    if (r.message)
        showMsg(r.message);
    switch (r.focus) {
    case AcceptFocus::Name:
        screen.focusOn(C::Name);
        break;
    case AcceptFocus::Product:
        // Only check 5 puts the loaded default product back before focusing the product box.
        if (r.check == 5)
            screen.setText(C::Product, loadProdText());
        screen.focusOn(C::Product);
        break;
    case AcceptFocus::Point:
        screen.focusOn(C::Point);
        break;
    case AcceptFocus::FontList:
        // A refused font returns the settings' default font to both the box and the list.
        screen.setText(C::Font, DefaultFontName);
        screen.setText(C::FontList, text(C::Font));
        screen.focusOn(C::FontList);
        break;
    case AcceptFocus::Landscape:
        screen.focusOn(C::Landscape);
        break;
    case AcceptFocus::Lines:
        if (r.linesText)
            screen.setText(C::Lines, *r.linesText);
        screen.focusOn(C::Lines);
        break;
    }
}

bool SetEntryForm::accept(const QString &setKind)
{
    AcceptFields fields;
    fields.name = text(C::Name);
    fields.prodText = text(C::Product);
    fields.pointText = text(C::Point);
    fields.fontText = text(C::Font);
    fields.linesText = text(C::Lines);
    fields.landscape = screen.landscape();
    fields.win95Flag = Win95Flag;
    // The flags of -1 are passed on as booleans: ReservedPoint as a reserved code refused earlier,
    // and ExistingSet as an existing set.
    fields.reservedPoint = ReservedPoint == -1;
    fields.existingFiles = ExistingSet == -1;
    // findProduct seeks rsProd, so after the checks the product table sits wherever the last
    // lookup left it. The label width and height below are read from that row.
    const auto findProduct = [this](qint16 code) -> std::optional<ProductDims> {
        if (!seekProduct(code))
            return std::nullopt;
        return ProductDims{columnOf(*rsProd, "LabHt"), columnOf(*rsProd, "LabWdth"), columnOf(*rsProd, "VertRep"),
                           columnOf(*rsProd, "labtype")};
    };
    const auto linPinch = [this]() -> std::optional<qint16> {
        const auto row = getstyle(*rsStyle, text(C::Point));
        return row ? std::optional<qint16>(row->LinPinch) : std::nullopt;
    };
    const AcceptChecksResult checked = runAcceptChecks(fields, findProduct, linPinch);
    if (checked.refusal) {
        refuseAccept(*checked.refusal);
        return false;
    }
    // MaxLines comes from the checks, not from the lines field.
    MaxLines = checked.maxLines;

    // The set paths must belong to the name shown, and never to a set that exists unanswered.
    if (!m_pathsReady || m_pathsName != text(C::Name))
        return lookUpNameThenAccept(setKind);

    common::BusyPointer busy;
    const HeaderFields h = screen.headerShown();
    // The justification is taken from the last header read, not from the screen.
    const common::SetHeader header = composeHeader(h, SetHdr.SetJust, st.SetFileStamp);

    ProdWidth = columnOf(*rsProd, "LabWdth");
    ProdHeight = columnOf(*rsProd, "LabHt");
    // The pitch follows the header's point code, so cpi fonts get their characters per inch and
    // other codes 0.
    CurPitch = CalcPitch(header.SetPoint);

    // Label entry keeps the set it has open until this one is open.
    try {
        openSetFilesWritingHeader(st, m_files, header, m_making);
    } catch (const SetChangedMeanwhile &e) {
        // An existing set changed since it was read is shown again as it now is, and nothing is
        // written.
        if (m_making.kind == SetMaking::Kind::Existing) {
            st.ui.messageBox(changedMeanwhileText(e));
            showSetAsItIsNow();
            return false;
        }
        // Another program made or changed files of the name since the question: ask again, once
        // for each press of Accept.
        m_pathsReady = false;
        // A second change during the nested retry only shows the message, so one press of Accept
        // never loops.
        if (m_askingAgain) {
            st.ui.messageBox(changedMeanwhileText(e));
            return false;
        }
        // m_askingAgain is true only during the nested call, and the rollback resets it, so the
        // next press may ask once more.
        const QScopedValueRollback<bool> once(m_askingAgain, true);
        return lookUpNameThenAccept(setKind);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        screen.closeSoon();
        return false;
    }

    // The set is label entry's from here on.
    selectProductPrinter(header.SetProd);
    st.CurSetName = text(C::Name);
    st.SetHdr = header;
    st.LabLines = labLinesFor(header);
    st.LineWdth = common::kLineWidth;

    common::LabelEntryHandOver handOver;
    handOver.Kind = setKind;
    // Save is hidden when the set carries the reserved quick-set name.
    handOver.HideSave = text(C::Name) == kQuickSetName;
    handOver.ConstantCaptions = constantCaptions(h.constants);
    handOver.FontName = text(C::Font).trimmed();
    handOver.FontSize = header.SetPoint;
    handOver.FontBold = BoldDefault != 0;
    // The record sets are lent as raw pointers; this form still owns them and must outlive the
    // use.
    handOver.rsProd = rsProd.get();
    handOver.rsStyle = rsStyle.get();
    // accept reports success even when no label-entry hook is set.
    if (st.OpenLabelEntry)
        st.OpenLabelEntry(handOver);
    return true;
}

bool SetEntryForm::lookUpNameThenAccept(const QString &setKind)
{
    // "Q" marks a quick set. Accept runs again only when the lookup succeeded, the paths are ready
    // (no question pending) and the screen is staying open. The paths then match the name, so the
    // recursion ends.
    if (newsetcreate(setKind == QLatin1String("Q")) && m_pathsReady && !screen.closing())
        return accept(setKind);
    return false;
}

// ---- field behaviour: product, point code, font, lines, sideways ----

bool SetEntryForm::seekProduct(qint16 code)
{
    // ProdIdx is selected first because fillLists may have left the table on ProdIdx2.
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), code);
    return !rsProd->NoMatch();
}

std::optional<qint16> SetEntryForm::capacityOfCurrentRows() const
{
    // Both tables must be on a row; otherwise the capacity is unknown and callers skip the lines
    // check.
    if (!onRow(*rsProd) || !onRow(*rsStyle))
        return std::nullopt;
    // A landscape label holds its lines across its width, and a portrait one down its height. With
    // a dimension of 1440 and a LinPinch of 240, six lines fit.
    const int dim = columnOf(*rsProd, screen.landscape() ? "LabWdth" : "LabHt");
    return static_cast<qint16>(lineCapacity(dim, currentStyleRow(*rsStyle).LinPinch));
}

void SetEntryForm::restoreProduct(bool untickLandscape)
{
    // Both product texts come back, and the table is sought again so that rsProd matches what is
    // shown.
    screen.setText(C::ProductList, SavedProdListText);
    screen.setText(C::Product, SavedProdText);
    // Keep the product table on the product shown, for the checks and the windows after.
    if (seekProduct(toWholeNumber(numberOfText(SavedProdText))))
        ProdWidth = columnOf(*rsProd, "LabWdth");
    if (untickLandscape)
        screen.setLandscape(false);
}

void SetEntryForm::DsplLinesShown()
{
    // For an existing set the lines field and MaxLines are left alone here.
    if (ExistingSet == -1)
        return;
    if (const auto fit =
            DsplLines(*rsProd, *rsStyle, text(C::Product), text(C::Point), screen.landscape(), text(C::Lines))) {
        MaxLines = fit->maxLines;
        screen.setText(C::Lines, fit->linesText);
    }
}

bool SetEntryForm::getstyleShown()
{
    const auto row = getstyle(*rsStyle, text(C::Point));
    if (!row) {
        showMsg(93);
        screen.focusOn(C::Point);
        return false;
    }
    screen.setText(C::PointList, pointRowText(row->PointSiz, row->Desc));
    CurPitch = CalcPitch(row->PointSiz);
    return true;
}

// Returns true when the code is refused. The point field then becomes "10" and is looked up and
// shown, and ReservedPoint is set to -1 so that the next focus on the point box restores "10" and
// Accept hears of the refusal.
bool SetEntryForm::chkfontpoint(float tmpval)
{
    if (!isReservedPointCode(tmpval))
        return false;
    showMsg(597);
    ResetPointText = QStringLiteral("10");
    screen.setText(C::Point, ResetPointText);
    getstyleShown();
    refreshApproxChars();
    ReservedPoint = -1;
    return true;
}

std::optional<QString> SetEntryForm::printerFontNamed(const QString &text, bool trimBothEnds) const
{
    // List text is compared trimmed at both ends, while a typed font is only right-trimmed. Either
    // way the printer's own spelling is returned.
    const auto cut = [trimBothEnds](const QString &t) { return trimBothEnds ? t.trimmed() : common::rtrimmed(t); };
    const QString wanted = cut(text);
    for (const QString &font : platform::printerFonts(st.AppDir))
        if (cut(font) == wanted)
            return font;
    return std::nullopt;
}

// Sets NotFit to -1 when a new setting would make stored lines too wide. It runs only for existing
// sets and leaves NotFit untouched otherwise.
void SetEntryForm::CheckChange(qint16 &NotFit)
{
    const float point = static_cast<float>(numberOfText(text(C::Point)));
    const platform::MeasureFont font{text(C::Font), point, BoldDefault != 0,
                                     pointBase(point) != 0 ? CalcPitch(point) : 0.0f};
    if (ExistingSet != -1)
        return;
    NotFit = 0;
    if (!onRow(*rsProd))
        return; // no label to hold the lines to
    const platform::PrinterTextMeasure measure(st.AppDir, font);
    try {
        // Each stored line is measured with the field's font, point and bold setting against the
        // label width. The line count comes from the lines box, rounded to a whole number.
        if (storedLinesTooWide(m_files.IdxPath, m_files.MrkPath, common::kLineWidth, toWholeNumber(numberOfText(text(C::Lines))),
                               columnOf(*rsProd, "LabWdth"),
                               [&measure](const QString &line) { return measure.widthTwips(line); }))
            NotFit = -1;
    } catch (const PelkError &e) {
        // A set that cannot be read cannot be shown to fit: the change is not let through.
        common::ShowErrorBox(st, e);
        // A read failure shows its own error box in place of the too-wide message.
        NotFit = -1;
        return;
    }
    if (NotFit == -1)
        st.ui.messageBox(kLinesTooWide);
}

bool SetEntryForm::storedLinesRefuse()
{
    qint16 notFit = 0;
    CheckChange(notFit);
    return notFit == -1;
}

void SetEntryForm::txtProd_GotFocus()
{
    // Entering the product box clears QuickProdPending and saves both product texts, which
    // restoreProduct puts back after a refusal.
    QuickProdPending = 0;
    SavedProdText = text(C::Product);
    SavedProdListText = text(C::ProductList);
}

bool SetEntryForm::txtProd_LostFocus()
{
    if (screen.closing())
        return true;
    // The product must exist and be active. Otherwise message 89 appears and the default product
    // text comes back.
    if (!seekProduct(toWholeNumber(numberOfText(text(C::Product)))) ||
        !rsProd->value(QStringLiteral("Active")).toBool()) {
        showMsg(89);
        screen.setText(C::Product, loadProdText());
        return false;
    }
    ShowProductRow();
    // labtype 6 means landscape only. tickedHere records whether this call ticked the box, so that
    // a restore unticks it only in that case.
    LandscapeOnlyProd = columnOf(*rsProd, "labtype") == 6 ? -1 : 0;
    const bool tickedHere = LandscapeOnlyProd == -1 && !screen.landscape();
    if (LandscapeOnlyProd == -1)
        screen.setLandscape(true);
    ProdWidth = columnOf(*rsProd, "LabWdth");
    if (ExistingSet == -1) {
        // getstyle is called to put rsStyle on the point code's row for capacityOfCurrentRows.
        getstyle(*rsStyle, text(C::Point));
        if (const auto capacity = capacityOfCurrentRows()) {
            MaxLines = clampedCapacity(*capacity);
            // A capacity of 20 is clamped to 17, so a lines field of "18" refuses the product.
            if (numberOfText(text(C::Lines)) > MaxLines) {
                st.ui.messageBox(kLinesWillNotFit);
                restoreProduct(tickedHere);
                return false;
            }
        }
        // rsProd is put back on the typed product before the stored lines are measured against its
        // width.
        seekProduct(toWholeNumber(numberOfText(text(C::Product))));
        if (storedLinesRefuse()) {
            restoreProduct(tickedHere);
            return false;
        }
    }
    // Both dimensions are read again from the product row, since a refused check has already
    // returned.
    ProdWidth = columnOf(*rsProd, "LabWdth");
    ProdHeight = columnOf(*rsProd, "LabHt");
    refreshApproxChars();
    DsplLinesShown();
    fillFontList();
    return true;
}

void SetEntryForm::comProd_GotFocus()
{
    SavedProdText = text(C::Product);
    SavedProdListText = text(C::ProductList);
}

void SetEntryForm::ProductFromList()
{
    const auto row = screen.pickedRow(C::ProductList);
    screen.setText(C::Product, row ? productCodeOfRow(*row) : QString());
    // The product is only checked for a new set, or while a header is loading.
    if (ExistingSet != -1 || LoadingHeader == -1) {
        if (text(C::Product).isEmpty() || !seekProduct(toWholeNumber(numberOfText(text(C::Product))))) {
            showMsg(89);
            screen.focusOn(C::Product);
        } else {
            ShowProductRow();
            ProdWidth = columnOf(*rsProd, "LabWdth");
            screen.focusOn(C::Point);
        }
    }
    refreshApproxChars();
}

void SetEntryForm::comProd_Click()
{
    if (screen.closing())
        return;
    if (ExistingSet == -1) {
        // For an existing set the code comes from the list's text, and the new product is first
        // checked against the lines field and the stored lines.
        screen.setText(C::Product, productCodeOfRow(text(C::ProductList)));
        seekProduct(toWholeNumber(numberOfText(text(C::Product))));
        getstyle(*rsStyle, text(C::Point));
        if (const auto capacity = capacityOfCurrentRows()) {
            MaxLines = clampedCapacity(*capacity);
            if (numberOfText(text(C::Lines)) > MaxLines) {
                // A capacity refusal restores only the product text; the list keeps the picked
                // row.
                screen.setText(C::Product, SavedProdText);
                screen.focusOn(C::Product);
                return;
            }
        }
        // A stored-lines refusal restores both product texts through restoreProduct.
        if (storedLinesRefuse()) {
            restoreProduct(false);
            screen.focusOn(C::Product);
            return;
        }
    }
    ProductFromList();
    DsplLinesShown();
}

void SetEntryForm::txtStyle_GotFocus()
{
    SavedPointText = text(C::Point);
    // After a reserved-code refusal the point box shows "10" again. The flag is cleared at once,
    // so this happens only once.
    if (ReservedPoint == -1)
        screen.setText(C::Point, ResetPointText);
    ReservedPoint = 0;
}

bool SetEntryForm::txtStyle_LostFocus()
{
    if (screen.closing())
        return true;
    // A reserved code has already been replaced by "10" inside chkfontpoint, and the focus stays.
    if (chkfontpoint(static_cast<float>(numberOfText(text(C::Point)))))
        return false;
    if (ExistingSet == -1) {
        if (storedLinesRefuse()) {
            screen.setText(C::Point, SavedPointText);
            return false;
        }
    }
    // An unknown code falls back to the loaded default, and getstyle runs again so that rsStyle
    // sits on that row. Focus may still leave.
    const auto row = getstyle(*rsStyle, text(C::Point));
    if (!row) {
        showMsg(93);
        screen.setText(C::Point, loadPointText());
        getstyle(*rsStyle, text(C::Point));
        return true;
    }
    // The point code must suit a cpi font. For a font written "10cpi", code 612 passes because 612
    // - 600 = 12 = 120 / 10, while 615 is refused, the old code comes back and the focus moves to
    // the font.
    if (!cpiPointFits(text(C::Font), row->PointSiz)) {
        showMsg(97);
        screen.setText(C::Point, SavedPointText);
        screen.focusOn(C::Font);
        return true;
    }
    screen.setText(C::PointList, pointRowText(row->PointSiz, row->Desc));
    if (seekProduct(toWholeNumber(numberOfText(text(C::Product))))) {
        if (const auto capacity = capacityOfCurrentRows()) {
            // Here MaxLines is not clamped to 17. A capacity below 1 refuses the code with message
            // 96.
            MaxLines = *capacity;
            if (MaxLines < 1) {
                showMsg(96);
                return false;
            }
        }
    }
    CurPitch = CalcPitch(row->PointSiz);
    refreshApproxChars();
    DsplLinesShown();
    return true;
}

void SetEntryForm::comStyle_GotFocus()
{
    SavedPointListText = text(C::PointList);
    SavedPointText = text(C::Point);
    ReservedPoint = 0;
}

void SetEntryForm::comStyle_Click()
{
    if (screen.closing())
        return;
    const auto picked = screen.pickedRow(C::PointList);
    if (!picked)
        return;
    const float code = pointOfRow(*picked);
    if (chkfontpoint(code)) {
        // PointRefused set to -1 makes txtFont_GotFocus put the saved point-list text back when
        // the focus reaches the font box.
        PointRefused = -1;
        screen.focusOn(C::Font);
        return;
    }
    screen.setText(C::Point, singleText(code));
    const auto row = getstyle(*rsStyle, text(C::Point));
    if (!row) {
        showMsg(93);
        screen.focusOn(C::Font);
        return;
    }
    if (!cpiPointFits(text(C::Font), row->PointSiz)) {
        showMsg(97);
        // The point text goes back at once; the list's text is restored later through
        // PointRefused.
        screen.setText(C::Point, SavedPointText);
        PointRefused = -1;
        screen.focusOn(C::Font);
        return;
    }
    CurPitch = CalcPitch(row->PointSiz);
    refreshApproxChars();
    DsplLinesShown();
}

bool SetEntryForm::comStyle_LostFocus()
{
    // Leaving the list re-checks the stored lines only for an existing set.
    if (screen.closing() || ExistingSet != -1)
        return true;
    // A refusal restores both point texts and sets rsStyle back on the old code's row.
    if (storedLinesRefuse()) {
        screen.setText(C::PointList, SavedPointListText);
        screen.setText(C::Point, SavedPointText);
        getstyle(*rsStyle, text(C::Point));
        screen.focusOn(C::Point);
    }
    return true;
}

void SetEntryForm::applyCpiFont()
{
    CpiPos = static_cast<qint16>(cpiPosition(text(C::Font)));
    if (CpiPos == 0)
        return;
    FontCpi = CharPerInch(text(C::Font), CpiPos);
    // "cpi" with no number before it gives no pitch, and so no point code.
    if (const auto code = cpiPointText(FontCpi)) {
        CpiPoint = 120.0f / FontCpi;
        screen.setText(C::Point, *code);
        getstyleShown();
    }
}

void SetEntryForm::txtFont_GotFocus()
{
    // A point pick refused in favour of the font gets its list text back here.
    if (PointRefused == -1)
        screen.setText(C::PointList, SavedPointListText);
    PointRefused = 0;
    SavedFontText = text(C::Font);
    SavedFontListText = text(C::FontList);
}

bool SetEntryForm::txtFont_LostFocus()
{
    if (screen.closing())
        return true;
    if (ExistingSet == -1) {
        if (storedLinesRefuse()) {
            screen.setText(C::Font, SavedFontText);
            return false;
        }
    }
    applyCpiFont();
    // The label height is refreshed only while the product table is on a row.
    if (onRow(*rsProd))
        ProdHeight = columnOf(*rsProd, "LabHt");
    refreshApproxChars();
    DsplLinesShown();
    // The typed font must be a printer font when compared right-trimmed. Otherwise message 98
    // appears and the focus moves to the list, but the box still lets the focus go.
    if (printerFontNamed(text(C::Font), false)) {
        screen.setText(C::FontList, text(C::Font));
        return true;
    }
    showMsg(98);
    screen.focusOn(C::FontList);
    return true;
}

void SetEntryForm::ComFont_GotFocus()
{
    SavedFontText = text(C::Font);
    SavedFontListText = text(C::FontList);
}

void SetEntryForm::ComFont_Click()
{
    if (screen.closing())
        return;
    const auto picked = screen.pickedRow(C::FontList);
    if (!picked)
        return;
    screen.setText(C::Font, *picked);
    if (ExistingSet == -1) {
        if (storedLinesRefuse()) {
            screen.setText(C::FontList, SavedFontListText);
            screen.setText(C::Font, SavedFontText);
            screen.focusOn(C::FontList);
            return;
        }
    }
    applyCpiFont();
    // A cpi font has already set the point code itself, so the focus skips straight to the lines
    // box.
    if (CpiPos != 0)
        screen.focusOn(C::Lines);
    refreshApproxChars();
    DsplLinesShown();
}

bool SetEntryForm::ComFont_LostFocus()
{
    if (screen.closing())
        return true;
    // The list keeps the printer's own spelling of the matched font. No match shows message 98 and
    // holds the focus.
    if (const auto font = printerFontNamed(text(C::FontList), true)) {
        screen.setText(C::FontList, *font);
        return true;
    }
    showMsg(98);
    return false;
}

bool SetEntryForm::txtLines_LostFocus()
{
    if (screen.closing())
        return true;
    // While a header loads, MaxLines stays as it is. Otherwise it is recomputed from the current
    // product and style rows.
    if (LoadingHeader != -1)
        if (const auto capacity = capacityOfCurrentRows())
            MaxLines = clampedCapacity(*capacity);
    const double lines = numberOfText(text(C::Lines));
    // With MaxLines 6, a lines field of "8" shows message 88 and becomes "6".
    if (lines > MaxLines) {
        showMsg(88);
        screen.setText(C::Lines, QString::number(MaxLines));
    }
    return true;
}

void SetEntryForm::chkLand_Click()
{
    // Landscape ticks made while a header loads are ignored, so loading does not refit the lines.
    if (LoadingHeader == -1)
        return;
    if (onRow(*rsProd))
        ProdHeight = columnOf(*rsProd, "LabHt");
    refreshApproxChars();
    DsplLinesShown();
}

} // namespace sets
