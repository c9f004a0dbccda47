/*
 * The import dialog, which takes the chooser's ImportRequest and lets the operator name the set
 * and choose product, point size, font, lines and justification before running the import. setUp
 * fills the lists from the product, style and settings tables and measures the source. If any of
 * that fails it sets m_closedAtLoad, so the chooser discards the dialog unshown. The LostFocus and
 * Click handlers keep the boxes, the lists and the cached label and point figures (ImpLabWdth,
 * ImpLabHt, ImpPoint, ImpPitch) in step. cmdImp_Click runs runChecks and then m_run.press; a
 * result too wide for the label opens the truncate frame, whose buttons press Import again, and
 * set layouts may go on to a next set. ImpRunning at -1 marks a run, turning Cancel and closing
 * into an m_cancel request.
 */
#include "import/frmImport.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"
#include "common/WindowHelpers.h"
#include "import/ScanProgress.h"
#include "import/XlChooser.h"
#include "platform/PrinterFonts.h"
#include "platform/TextMeasure.h"
#include "sets/PointRules.h"
#include "sets/SetEntryLogic.h"
#include "sets/SetFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace import {

using common::LangMsg;
using common::PelkError;
using common::rtrimmed;

namespace {
// The same help topic number as the chooser.
constexpr int kHelpTopic = 14;
} // namespace

frmImport::frmImport(common::AppState &state, const ImportRequest &request, QWidget *parent)
    : QWidget(parent, Qt::Window), st(state), m_req(request)
{
    // Without a cache from the request the dialog builds its own on st.OpenWorkbook, so every
    // later workbook read has one.
    if (!m_req.workbook.books)
        m_req.workbook.books = std::make_shared<WorkbookCache>(st.OpenWorkbook);
    setObjectName(QStringLiteral("frmImport"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setProperty("helpContext", kHelpTopic);
    common::enableContextHelp(st, this);
    layOut();
    // The constructor cannot fail; setUp reports failure through m_closedAtLoad, which the chooser
    // checks right after construction.
    setUp();
}

frmImport::~frmImport() = default;

// The database is opened before the defaults fill the boxes, and the boxes are filled before the
// product and style seeks that read them. A failing seek returns early with its message, skipping
// the fonts, the source measurement and ListsReady = -1, so Import and the list handlers stay
// inactive.
void frmImport::setUp()
{
    common::BusyPointer busy;
    lblimpSet->setText(m_req.path);
    lblType->setText(QString::number(m_req.type));
    setWindowTitle(m_req.caption);
    txtsetNme->setText(defaultSetName(m_req.path));
    if (m_req.type == kWorkbook) {
        for (QLabel *l : {lblOLines, lblLen})
            l->setVisible(true);
    }
    if (m_req.type == kDelimited) {
        for (QLabel *l : {lblOdsc, lblOLines, lblLpi, lblCpi, LblCntr, lblLen})
            l->setVisible(true);
        // Both lines and marker fields come from the scan that the chooser put into the request.
        const DelimitedCounts counts = delimitedCounts(m_req);
        ImpLines = counts.lines;
        MarkerFields = counts.markerFields;
        lblScores->setText(m_req.scores);
    }
    setCaptions();
    try {
        MainDb.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = MainDb.OpenRecordset(QStringLiteral("tblStyle"));
        rsDeflt = common::db::OpenSettingsRow(MainDb);
        m_defaults = readImportDefaults(*rsDeflt);
        txtProd->setText(m_defaults.prodText);
        txtStyle->setText(m_defaults.pointText);
        DFont = m_defaults.font;
        txtFont->setText(DFont);
        OptJust[m_defaults.just]->setChecked(true);
        FrameMisc->setVisible(m_defaults.doubleSided || m_defaults.landscape);
        chkDbls->setVisible(m_defaults.doubleSided);
        chkDbls->setEnabled(m_defaults.doubleSided);
        chkLand->setVisible(m_defaults.landscape);
        chkLand->setEnabled(m_defaults.landscape);
        fillProducts();
        if (!seekImportProduct(*rsProd, sets::numberOfText(txtProd->text()), false)) {
            say(89);
            // Focus is set on the next event pass, after the message box and once the window can
            // take it.
            QTimer::singleShot(0, txtProd, [this] { txtProd->setFocus(); });
            return;
        }
        fillPoints();
        if (!seekStyle(txtStyle->text())) {
            say(93);
            QTimer::singleShot(0, txtStyle, [this] { txtStyle->setFocus(); });
            return;
        }
        fillFonts();
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        m_closedAtLoad = true;
        return;
    }
    if (m_req.type == kDelimited)
        DsplAscDelim();
    // Set layouts are scanned in full up front; a refusal ends the dialog before it is shown.
    if (isSetLayout(m_req.type) && !prescanSets()) {
        m_closedAtLoad = true;
        return;
    }
    // Opens the list handlers and Import.
    ListsReady = -1;
    if (m_req.type == kWorkbook)
        DsplExcel();
}

// Products come ordered by the default sort and shown metric or not; the item for txtProd's number
// is chosen, and its size becomes the label size.
void frmImport::fillProducts()
{
    const ProductChoices products =
        productChoices(*rsProd, m_defaults.sort, m_defaults.metric, sets::numberOfText(txtProd->text()));
    comProd->addItems(products.items);
    comProd->setEditable(true);
    comProd->setEditText(products.chosen);
    if (products.chosenSize)
        takeLabelSize(*products.chosenSize);
}

// The cached width and height feed DsplNoChr and the run; a sideways label checks landscape.
void frmImport::takeLabelSize(const LabelSize &size)
{
    ImpLabWdth = size.width;
    ImpLabHt = size.height;
    chkLand->setChecked(size.sideways);
}

// On success caches the point size and its pitch from CalcPitch; on failure the earlier ImpPoint
// and ImpPitch stay.
bool frmImport::seekStyle(const QString &pointText)
{
    const auto row = sets::getstyle(*rsStyle, pointText);
    if (!row)
        return false;
    ImpPoint = row->PointSiz;
    ImpPitch = sets::CalcPitch(ImpPoint);
    return true;
}

void frmImport::fillPoints()
{
    const ChoiceList points = pointChoices(*rsStyle, static_cast<float>(sets::numberOfText(txtStyle->text())));
    comStyle->addItems(points.items);
    comStyle->setCurrentIndex(points.selected);
}

// Characters per line and maximum lines are shown only here, once product, style and font are all
// known.
void frmImport::fillFonts()
{
    m_printerFonts = platform::printerFonts(st.AppDir);
    const ChoiceList fonts =
        fontChoices(m_printerFonts, rtrimmed(txtFont->text()), m_defaults.defaultFontOnly, st.ExistingSet != 0);
    comFont->addItems(fonts.items);
    comFont->setCurrentIndex(fonts.selected);
    DsplNoChr();
    DsplLines();
}

void frmImport::DsplAscDelim()
{
    lblOLines->setText(LangMsg(st, 398) + QLatin1Char(' ') + QString::number(delimitedCounts(m_req).shownLines));
    FileLines = 0;
    lblLen->setText(LangMsg(st, 402) + QLatin1Char(' ') + QString::number(m_req.scan.longest));
}

platform::MeasureFont frmImport::currentFont() const { return importFont(txtFont->text(), txtStyle->text()); }

// Reading and measuring run inside readWorkbook, which reports a failure through the message-box
// callback and returns false; the labels then keep their earlier text. Widths are measured in
// twips with the current font.
void frmImport::DsplExcel()
{
    Measurement m;
    const auto read = [&] {
        common::BusyPointer busy;
        ReadingNotice notice(this);
        auto book = m_req.workbook.books->book(m_req.workbook.path, notice.progress());
        const platform::PrinterTextMeasure measure(st.AppDir, currentFont());
        m = measureCells(chosenSheets(*book, m_req.workbook, notice.progress()), m_req.workbook,
                         [&measure](const QString &t) { return measure.widthTwips(t); });
    };
    if (!readWorkbook(st, *m_req.workbook.books, read, [this](const QString &text) { st.ui.messageBox(text); }))
        return;
    lblLen->setText(maxLenText(LangMsg(st, 402), m.widest));
    lblOLines->setText(lineCountText(m.lineCount));
    // Caps the lines box at the measured line count, for example 6 becomes 4 when 4 lines were
    // measured.
    if (sets::numberOfText(txtLines->text()) > m.lineCount)
        txtLines->setText(QString::number(m.lineCount));
}

void frmImport::DsplNoChr()
{
    lblNochr->setText(charsPerLineText(ImpPoint, ImpLabWdth, chkLand->isChecked()));
    lblNochr->adjustSize();
}

// sets::DsplLines gives nothing when product or style do not resolve, and then nothing changes.
// Otherwise the lines box is capped at the maximum, and workbooks are measured again once the
// lists are ready.
void frmImport::DsplLines()
{
    const auto fit = sets::DsplLines(*rsProd, *rsStyle, txtProd->text(), txtStyle->text(), chkLand->isChecked(),
                                     txtLines->text());
    if (!fit)
        return;
    ImpMaxLines = fit->maxLines;
    if (sets::numberOfText(txtLines->text()) > ImpMaxLines)
        txtLines->setText(QString::number(ImpMaxLines));
    if (m_req.type == kWorkbook && ListsReady)
        DsplExcel();
}

// ---- header fields

bool frmImport::event(QEvent *e)
{
    // Each activation clears WidthDone for the next press. Workbooks are measured again on the
    // next event pass when no modal box is up and no run is going; the QPointer skips this when
    // the dialog was deleted first.
    if (e->type() == QEvent::WindowActivate) {
        m_run.WidthDone = 0;
        if (m_req.type == kWorkbook && ListsReady && st.ui.modalDepth() == 0 && ImpRunning != -1)
            QTimer::singleShot(0, this, [self = QPointer<frmImport>(this)] {
                if (self)
                    self->DsplExcel();
            });
    }
    return QWidget::event(e);
}

// Shows the numbered message, then moves the focus when a widget is given.
void frmImport::say(int message, QWidget *focus)
{
    st.ui.messageBox(LangMsg(st, message));
    if (focus)
        focus->setFocus();
}

void frmImport::pressImport()
{
    // A click on Import that took the focus presses it itself.
    if (QApplication::focusWidget() != cmdImp)
        QTimer::singleShot(0, this, [self = QPointer<frmImport>(this)] {
            if (self)
                self->cmdImp_Click();
        });
}

// Only types up to kColumns78 ask here, and a blank, invalid or already answered name passes
// without asking. It returns false only when the question was declined or failed, and a confirmed
// answer presses Import.
bool frmImport::txtsetNme_LostFocus()
{
    if (m_req.type > kColumns78 || !txtsetNme->isEnabled())
        return true;
    const QString name = rtrimmed(txtsetNme->text());
    if (name.isEmpty() || !sets::isValidSetName(name) || name == m_answeredName)
        return true;
    if (!askExistingSet(true))
        return false;
    if (m_confirmed)
        pressImport();
    return true;
}

// Overwrite is forced for types beyond kColumns78 or when the overwrite default is 1. A Failed
// answer also forgets the answered name, so the next check asks again. An Append answer loads the
// stored header into the boxes and locks them, so the markers added use the stored set's product,
// font, point and lines.
bool frmImport::askExistingSet(bool fromNameBox)
{
    using Outcome = ExistingSetChoice::Outcome;
    const QString name = rtrimmed(txtsetNme->text());
    const ExistingSetChoice choice =
        chooseExistingSet(st, name, m_req.type > kColumns78 || m_defaults.overwrite == 1, *rsProd, *rsStyle);
    m_seen = choice.seen;
    m_confirmed = choice.confirmed;
    // The focus goes back to the name box only when the question came from Import, not from the
    // box's own lost-focus handler.
    if (choice.outcome == Outcome::Declined && !fromNameBox)
        txtsetNme->setFocus();
    if (choice.outcome == Outcome::Failed)
        m_answeredName.clear();
    if (choice.outcome == Outcome::Declined || choice.outcome == Outcome::Failed)
        return false;
    m_answeredName = name;
    if (choice.outcome != Outcome::Append) {
        AppendSet = 0;
        return true;
    }
    m_storedHeader = choice.stored;
    const common::SetHeader &h = m_storedHeader;
    txtSetDsc->setText(h.SetDsc.trimmed());
    txtProd->setText(QString::number(h.SetProd));
    txtFont->setText(rtrimmed(h.SetFont));
    txtStyle->setText(sets::singleText(h.SetPoint));
    OptJust[justIndex(h.SetJust)]->setChecked(true);
    txtLines->setText(QString::number(h.SetLines));
    chkLand->setChecked(h.SetLand == -1);
    chkDbls->setChecked(h.SetDbl == -1);
    for (QWidget *w : std::initializer_list<QWidget *>{txtsetNme, txtProd, txtFont, txtStyle, txtLines, comProd,
                                                        comFont, comStyle, chkDbls})
        w->setEnabled(false);
    if (!seekImportProduct(*rsProd, h.SetProd, false))
        say(89);
    else if (!seekStyle(sets::singleText(h.SetPoint)))
        say(93);
    else
        DsplNoChr();
    // With AppendSet at -1, runChecks and header use the stored header.
    AppendSet = -1;
    return true;
}

bool frmImport::txtProd_LostFocus()
{
    if (!seekImportProduct(*rsProd, sets::numberOfText(txtProd->text()), true)) {
        say(89);
        return false;
    }
    // The combo text and label size follow the product that was just found.
    comProd->setEditText(productEntry(*rsProd, m_defaults.metric, true));
    takeLabelSize();
    DsplNoChr();
    return true;
}

void frmImport::comProd_Click(int index)
{
    // The list item's text yields the product code; focus then moves on to txtStyle.
    const QString code = sets::productCodeOfRow(comProd->itemText(index));
    txtProd->setText(code);
    if (!seekImportProduct(*rsProd, sets::numberOfText(code), false)) {
        say(89, txtProd);
        return;
    }
    comProd->setEditText(productEntry(*rsProd, m_defaults.metric, false));
    takeLabelSize();
    txtStyle->setFocus();
    DsplNoChr();
}

bool frmImport::cpiCheck()
{
    // Zero means font and point agree; message 97 sends the focus to the font box.
    const int message = cpiFontRefusal(txtFont->text(), txtStyle->text());
    if (message)
        say(message, message == 97 ? txtFont : nullptr);
    return message == 0;
}

bool frmImport::txtStyle_LostFocus()
{
    if (!seekStyle(txtStyle->text())) {
        say(93);
        return false;
    }
    comStyle->setCurrentIndex(comStyle->findText(sets::pointRowText(ImpPoint, sets::currentStyleRow(*rsStyle).Desc)));
    // After a refusal this is true only when the focus already went to the font box (message 97),
    // so leaving for it is allowed.
    if (!cpiCheck())
        return txtFont->hasFocus();
    DsplNoChr();
    return true;
}

void frmImport::comStyle_Click(int index)
{
    // Ignored until setUp has finished filling the lists.
    if (!ListsReady)
        return;
    txtStyle->setText(sets::pointCodeOfRow(comStyle->itemText(index)));
    if (!seekStyle(txtStyle->text())) {
        say(93, txtStyle);
        return;
    }
    if (!cpiCheck())
        return;
    DsplNoChr();
    DsplLines();
}

void frmImport::comFont_Click(int index)
{
    if (!ListsReady)
        return;
    // Refused with message 85 while ExistingSet is -1.
    if (st.ExistingSet == -1) {
        say(85, txtStyle);
        return;
    }
    txtFont->setText(comFont->itemText(index));
    // A font that dictates its own point sets the point box; an empty or unknown point gives
    // message 93.
    if (const std::optional<QString> point = cpiFontPoint(txtFont->text())) {
        if (point->isEmpty() || !seekStyle(*point)) {
            if (!point->isEmpty())
                txtStyle->setText(*point);
            say(93, txtStyle);
            return;
        }
        txtStyle->setText(sets::singleText(ImpPoint));
        txtLines->setFocus();
    }
    DsplNoChr();
    DsplLines();
}

// Always true, so leaving the box is never blocked; an unknown printer font is replaced by DFont.
bool frmImport::txtFont_LostFocus()
{
    if (const std::optional<QString> point = cpiFontPoint(rtrimmed(txtFont->text()))) {
        if (!point->isEmpty())
            txtStyle->setText(*point);
        if (point->isEmpty() || !seekStyle(txtStyle->text())) {
            say(93, txtStyle);
            return true;
        }
    }
    DsplNoChr();
    if (const std::optional<QString> f = printerFontNamed(m_printerFonts, txtFont->text())) {
        comFont->setCurrentIndex(comFont->findText(*f));
        return true;
    }
    say(98);
    txtFont->setText(DFont);
    comFont->setCurrentIndex(comFont->findText(DFont));
    comFont->setFocus();
    return true;
}

void frmImport::txtLines_GotFocus()
{
    // Both product and style are needed; the blank one gets the focus, product first.
    if (txtStyle->text().trimmed().isEmpty() || txtProd->text().trimmed().isEmpty()) {
        say(86);
        (txtProd->text().trimmed().isEmpty() ? txtProd : txtStyle)->setFocus();
        return;
    }
    // The maximum lines follow from the label height and the lines per inch of the point size.
    if (const std::optional<int> height = productHeight())
        if (const std::optional<int> linPinch = pointLinPinch())
            ImpMaxLines = static_cast<qint16>(maxLinesFor(*height, *linPinch));
}

std::optional<int> frmImport::productHeight()
{
    if (!seekImportProduct(*rsProd, sets::numberOfText(txtProd->text()), false))
        return std::nullopt;
    // The label height of the product found; nothing when there is none.
    return rsProd->value(QStringLiteral("LabHt")).toInt();
}

std::optional<int> frmImport::pointLinPinch()
{
    if (!seekStyle(txtStyle->text()))
        return std::nullopt;
    return sets::currentStyleRow(*rsStyle).LinPinch;
}

// ---- the run

bool frmImport::runChecks()
{
    auto refuse = [this](int message, QWidget *focus) {
        say(message, focus);
        return false;
    };
    // Checks run in order: the name, then the existing or later set, then the fields.
    const QString name = rtrimmed(txtsetNme->text());
    if (name.isEmpty() || !sets::isValidSetName(name))
        return refuse(326, txtsetNme);
    // For a later set of a multi-set file the existing-set question is replaced by laterSetPaths.
    if (m_laterSet) {
        if (!laterSetPaths(st, m_seen, name, m_sets.version())) {
            close(); // the operator keeps the later version: the multi-set run ends here
            return false;
        }
    } else {
        if (name != m_answeredName && !askExistingSet(false))
            return false;
    }

    const ImportCheckFields f{.prodText = txtProd->text(),
                              .pointText = txtStyle->text(),
                              .fontText = txtFont->text(),
                              .linesText = txtLines->text(),
                              .storedLines = AppendSet == -1 ? std::optional(m_storedHeader.SetLines) : std::nullopt,
                              .storedDoubleSided = m_storedHeader.SetDbl == -1,
                              .doubleSided = chkDbls->isChecked(),
                              .fileLines = FileLines,
                              .oneLinePerMarker = m_req.type == kDelimited && !m_req.linesMode};
    const ImportCheckResult checked =
        checkImportFields(f, [this] { return productHeight(); }, [this] { return pointLinPinch(); });
    if (checked.maxLines)
        ImpMaxLines = *checked.maxLines;
    if (const auto &refusal = checked.refusal) {
        // Indexed by the refusal's focus value, so this order must match its enum: product, style,
        // font, lines.
        QWidget *const boxes[] = {txtProd, txtStyle, txtFont, txtLines};
        QWidget *box = boxes[static_cast<int>(refusal->focus)];
        // When appending has disabled the box, the focus goes to Cancel instead.
        return refuse(refusal->message, refusal->unlessDisabled && !box->isEnabled() ? cmdCan : box);
    }
    const qint16 lines = checked.lines;
    m_lines = lines;
    m_setName = name;
    takeLabelSize();
    DsplNoChr();
    // Double-sided markers double the lines, so 4 lines give the layout 8.
    m_layout = importLayout(m_req, checked.doubleSided ? lines * 2 : lines, lblScores->text(), MarkerFields);
    return true;
}

void frmImport::cmdImp_Click()
{
    // Ignored during a run, after the import is done, and before the lists are ready.
    if (ImpRunning == -1 || ImpDone == -1 || !ListsReady)
        return;
    if (!runChecks())
        return;
    using End = ImportRun::End;
    const End end = m_run.press(m_seen, currentFont(), ImpLabWdth, m_layout, AppendSet == -1);
    // The answered name is cleared so that runChecks asks again about the set as it now stands.
    if (end == End::ChangedMeanwhile) {
        // Asked again about what stands now; a Yes, or nothing to ask, goes on with the import.
        m_answeredName.clear();
        cmdImp_Click();
        return;
    }
    // The text is too wide: the truncate frame offers cutting or a new size.
    if (end == End::Offered)
        LoadTruncate(m_run.widest, m_run.proposal);
    if (end == End::Offered || end == End::Stopped)
        return;
    // Closing works here because the run has ended.
    if (end == End::Cancelled || m_cancel) {
        close();
        return;
    }
    if (end == End::Unwritten)
        return;
    // Kept for opening the imported set at the end.
    m_header = m_run.written;
    try {
        // When a next set is ready the dialog stays open for it.
        if (isSetLayout(m_req.type) && nextSet())
            return;
    } catch (const IllegalImportFile &) {
        // A later set of the file does not hold together; the sets written stay.
        say(311);
        ImpDone = -1;
        close();
        return;
    }
    say(328);
    // Blocks any further press of Import.
    ImpDone = -1;
    if (m_defaults.openImport == 1)
        openImportedSet(st, m_seen.files, m_setName, m_header, *rsProd, *rsStyle);
    close();
}

// Reads the book, with a progress notice, and picks the chosen sheets.
std::shared_ptr<SpreadsheetReader> frmImport::readSheets(std::vector<const Worksheet *> &sheets)
{
    common::BusyPointer busy;
    ReadingNotice notice(this);
    auto book = m_req.workbook.books->book(m_req.workbook.path, notice.progress());
    sheets = chosenSheets(*book, m_req.workbook, notice.progress());
    return book;
}

void frmImport::showMeasuring(bool on)
{
    // ImpRunning -1 turns Cancel and closing into stop requests.
    ImpRunning = on ? -1 : 0;
    lblWait->setVisible(on);
    if (!on)
        lblView->setVisible(false);
}

void frmImport::showWriting(bool on)
{
    lblWait->setVisible(on);
    lblView->setVisible(on);
    // Paints the waiting label at once rather than on a later event pass.
    if (on)
        lblWait->repaint();
    ImpRunning = on ? -1 : 0;
    // Import is disabled while writing.
    cmdImp->setEnabled(!on);
}

std::function<bool(qint64, qint64)> frmImport::readProgress(bool shown)
{
    // Copies of the function share one ScanProgress; with shown false no label is updated, but
    // m_cancel is still watched.
    return [progress = std::make_shared<ScanProgress>(shown ? lblView : nullptr, m_cancel)](qint64 done, qint64 total) {
        return (*progress)(done, total);
    };
}

Progress frmImport::writeProgress()
{
    return [progress = std::make_shared<ScanProgress>(lblView, m_cancel)](qint64 shown) {
        return progress->counted(shown);
    };
}

common::SetHeader frmImport::header(float point)
{
    // Justification is 0, 1 or 2 from the three options; when appending, the stored header is
    // passed as the base.
    const ImportHeaderFields fields{m_setName,
                                    txtSetDsc->text(),
                                    txtProd->text(),
                                    txtFont->text(),
                                    point,
                                    m_lines,
                                    chkDbls->isChecked(),
                                    chkLand->isChecked(),
                                    OptJust[0]->isChecked() ? 0 : OptJust[1]->isChecked() ? 1 : 2};
    return importHeader(fields, AppendSet == -1 ? &m_storedHeader : nullptr);
}

void frmImport::LoadTruncate(qint32 widest, int proposedSize)
{
    // widthOffer decides whether the figures and the new-size choice appear.
    const WidthOffer offer = widthOffer(m_req.type, widest, proposedSize);
    lblMaxChar->setVisible(offer.figures);
    lblMaxCharEnt->setVisible(offer.figures);
    lbltmpFont->setVisible(offer.newSize);
    cmdChngFont->setVisible(offer.newSize);
    if (offer.figures) {
        lbltmpFont->setText(offer.sizeSentence);
        lblNewFontSize->setText(offer.sizeText);
        lblMaxCharEnt->setText(offer.neededText);
    }
    FramSet->setEnabled(true);
    FramSet->setVisible(true);
    // Raised so the frame lies above the other controls.
    FramSet->raise();
}

void frmImport::cmdTrunRight_Click() { truncateAndImport(false); }

void frmImport::cmdTrunLeft_Click() { truncateAndImport(true); }

void frmImport::truncateAndImport(bool left)
{
    // Marks the width step as settled for m_run, with cut side and choice 7 for left or 6 for
    // right, before Import is pressed again.
    m_run.WidthDone = -1;
    m_run.cutLeft = left;
    m_run.TrunChoice = left ? 7 : 6;
    FramSet->setVisible(false);
    FramSet->setEnabled(false);
    cmdImp_Click();
}

void frmImport::cmdChngFont_Click()
{
    // The proposed size becomes the point text, and WidthDone 0 makes the next press check widths
    // with it.
    txtStyle->setText(lblNewFontSize->text());
    m_run.WidthDone = 0;
    FramSet->setVisible(false);
    FramSet->setEnabled(false);
    cmdImp_Click();
}

void frmImport::cmdImpCan_Click()
{
    // Closes the frame without importing and clears the choice.
    m_run.TrunChoice = 0;
    FramSet->setVisible(false);
    FramSet->setEnabled(false);
}

void frmImport::cmdCan_Click()
{
    // During a run Cancel only requests a stop.
    if (ImpRunning == -1) {
        m_cancel = true;
        return;
    }
    close();
}

void frmImport::closeEvent(QCloseEvent *event)
{
    if (ImpRunning == -1 && ImpDone == 0) {
        // The run stops at its next marker and closes the dialog then.
        m_cancel = true;
        event->ignore();
        return;
    }
    // Boxes losing the focus as the window goes check nothing.
    m_closingNow = true;
    // The recordsets are released before their database is closed.
    rsProd.reset();
    rsStyle.reset();
    rsDeflt.reset();
    MainDb.Close();
    QWidget::closeEvent(event);
}

} // namespace import
