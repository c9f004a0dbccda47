/*
 * Runs the defaults editor, a tabbed window for the general paths and language, the file-entry
 * product, font and point code, the margins and spreadsheet import boxes, and the printer slots.
 * `Form_Load` opens a `DefaultsStore`, shows its settings in the widgets and then fills the
 * language, product, point, printer and font lists, each selecting the row that matches the loaded
 * text. `settingsForm` reads the widgets back into the same struct. Lost-focus handlers check or
 * correct single fields; `cmdAccept_Click` reruns the focused field's check and `acceptRefusal`,
 * then hands the form and the slot edits to the store. Closing reselects the printer at
 * `WinPrinterIndex` and drops the store.
 */
#include "defaults/frmDeflt.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"
#include "common/RecordFile.h"
#include "common/Paths.h"
#include "common/PrinterTable.h"
#include "common/WindowHelpers.h"
#include "defaults/DefaultsRules.h"
#include "defaults/DefaultsStore.h"
#include "platform/PrinterFonts.h"
#include "sets/FolderPicker.h"
#include "sets/PointRules.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

namespace defaults {

using common::LangMsg;
using common::rtrimmed;

namespace {

constexpr int kHelpTopic = 38;

void setBold(QLabel *label, bool bold)
{
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

} // namespace

frmDeflt::frmDeflt(common::AppState &state, QWidget *parent) : QWidget(parent, Qt::Window), st(state)
{
    setObjectName(QStringLiteral("frmDeflt"));
    // The window deletes itself once closed, so nothing may keep a pointer to it after `close()`.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    common::enableContextHelp(st, this);
    m_checks = new common::FieldChecks(this);
    layOut();
}

frmDeflt::~frmDeflt() = default;

// ---- Load ----

void frmDeflt::Form_Load()
{
    // The busy pointer stays for the whole load, list filling included.
    const common::BusyPointer busy;
    SlotsChanged = false;
    LoadCaptions();
    // The database opens here, not in the constructor, so its `PelkError` leaves `Form_Load`. The
    // loader in `registerDefaultsWindows` catches it, shows it and deletes the window.
    m_store = std::make_unique<DefaultsStore>(st.AppDir);
    const SettingsForm form = m_store->settings();
    showSettings(form);
    // Both keep their load-time values: `accept` compares the chosen language with `LoadedLang`,
    // and product descriptions use `LoadMetric` until the window is reopened.
    LoadedLang = form.language;
    LoadMetric = form.loadedMetric;

    // Built from the loaded language before the list exists and matched in lowercase, so a
    // language of "EN " looks for "language.en".
    const QString wanted = QStringLiteral("language.") + rtrimmed(lblLang->text()).toLower();
    ShowXlBoxes();
    // The line columns past the lines asked for hold no column.
    if (!chkConsecutive->isChecked())
        for (int k = std::max<int>(wholeOf(txtXlDflt[XlImpLines]->text()), 0) + 1; k <= 5; ++k)
            txtXlDflt[XlFirstLine + k - 1]->setText(QStringLiteral("0"));

    filLang->addItems(languageFiles(st.AppDir));
    for (int i = 0; i < filLang->count(); ++i) {
        // When no file matches, no row is selected and the loaded language stays in its label.
        if (filLang->item(i)->text().toLower() == wanted) {
            filLang->setCurrentRow(i);
            break;
        }
    }

    // These run after `showSettings` because each one selects the list row that matches the text
    // it put in the boxes.
    fillProductLists();
    fillPointList();
    loadSlots();
    fillFontList();
    // The lists start in the current folder; from then on every folder they open is the
    // path being edited.
    picker->setDirPath(sets::FolderPicker::startFolder(QDir::currentPath()));
    // The folder goes into whichever path label `choosePath` last made current (`PathIdx`).
    connect(picker, &sets::FolderPicker::folderChanged, this,
            [this](const QString &folder) { lblDspl[PathIdx]->setText(folder); });
    CancelDown = false;
    SSTab1->setCurrentIndex(0);
}

void frmDeflt::showSettings(const SettingsForm &f)
{
    // The stored option numbers index the button arrays directly, so each must lie within its
    // array.
    for (int i = 0; i < 3; ++i)
        lblDspl[i]->setText(f.paths[i]);
    lblFont->setText(f.font);
    lblPoint->setText(f.point);
    txtProd->setText(f.product);
    OptJust[f.just]->setChecked(true);
    txtMir->setText(f.mirror);
    lblLang->setText(f.language);
    opttherm[f.vJust]->setChecked(true);
    Optmet[f.metric]->setChecked(true);
    txtTop->setText(f.marginTop);
    txtLeft->setText(f.marginLeft);
    OptAuto[f.autoStart]->setChecked(true);
    txtSerNum->setText(f.serialNumber);
    txtSerAlpha->setText(f.serialAlpha);
    txtImpLines->setText(f.importLines);
    OptDelimits[f.delimitsLines ? 0 : 1]->setChecked(true);
    for (int i = 0; i < 8; ++i)
        txtXlDflt[i]->setText(f.xl[i]);
    // A column missing from `flags` shows unchecked, since `QMap::value` gives false.
    for (const auto &[column, box] : flagBoxes())
        box->setChecked(f.flags.value(column));
}

SettingsForm frmDeflt::settingsForm() const
{
    // Returns the first checked button's index, or `none` when no button is checked: 2 for
    // justification, 0 for the others.
    auto chosen = [](const auto &options, int none) {
        for (int i = 0; i < static_cast<int>(options.size()); ++i)
            if (options[i]->isChecked())
                return i;
        return none;
    };
    SettingsForm f;
    for (int i = 0; i < 3; ++i)
        f.paths[i] = lblDspl[i]->text();
    f.font = lblFont->text();
    f.point = lblPoint->text();
    f.product = txtProd->text();
    f.just = chosen(OptJust, 2);
    f.mirror = txtMir->text();
    f.language = lblLang->text();
    f.vJust = chosen(opttherm, 0);
    f.metric = chosen(Optmet, 0);
    f.marginTop = txtTop->text();
    f.marginLeft = txtLeft->text();
    f.autoStart = chosen(OptAuto, 0);
    f.serialNumber = txtSerNum->text();
    f.serialAlpha = txtSerAlpha->text();
    f.importLines = txtImpLines->text();
    f.delimitsLines = OptDelimits[0]->isChecked();
    for (int i = 0; i < 8; ++i)
        f.xl[i] = txtXlDflt[i]->text();
    for (const auto &[column, box] : flagBoxes())
        f.flags[column] = box->isChecked();
    return f;
}

void frmDeflt::fillProductLists()
{
    const std::optional<qint16> wanted = productCodeOf(txtProd->text());
    const QList<ProductItem> products = m_store->activeProducts(chkSort->isChecked(), LoadMetric);
    comProd->clear();
    // Emptied first, so a stored product that is not active leaves the text empty and the check
    // below catches it.
    comProd->setEditText(QString());
    for (const ProductItem &p : products) {
        comProd->addItem(p.comboText);
        lstProd->addItem(p.listText);
        if (wanted && *wanted == p.code)
            comProd->setEditText(p.comboText);
    }
    if (comProd->currentText().isEmpty()) {
        // With no active product the code becomes "0" and the combo stays empty; otherwise the
        // first listed product replaces the stored one.
        txtProd->setText(products.isEmpty() ? QStringLiteral("0") : QString::number(products.first().code));
        comProd->setEditText(products.isEmpty() ? QString() : products.first().comboText);
    }
}

void frmDeflt::fillPointList()
{
    {
        // Rows are added silently; the selection further down is not blocked, so it runs
        // `pickstyle`.
        const QSignalBlocker block(lstStyle);
        lstStyle->addItems(m_store->pointRows());
    }
    // The label's leading number is normalised the same way the rows are written, then compared
    // with each row's first word.
    const QString shown = sets::singleText(static_cast<float>(common::leadingNumber(lblPoint->text())));
    for (int i = 0; i < lstStyle->count(); ++i) {
        if (lstStyle->item(i)->text().section(QLatin1Char(' '), 0, 0) == shown) {
            lstStyle->setCurrentRow(i); // runs pickstyle, as a click does
            break;
        }
    }
}

void frmDeflt::fillFontList()
{
    QStringList fonts;
    for (const QString &name : platform::printerFonts(st.AppDir))
        if (listsFont(name))
            fonts << name;
    // With signals blocked, selecting the row fires nothing. `Listfonts_Click` is therefore called
    // by hand, and `FontLoading` makes it set only the font label and leave the loaded point code.
    const QSignalBlocker block(Listfonts);
    Listfonts->addItems(fonts);
    const QString shown = rtrimmed(lblFont->text());
    for (int i = 0; i < Listfonts->count(); ++i) {
        if (rtrimmed(Listfonts->item(i)->text()) == shown) {
            FontLoading = true;
            Listfonts->setCurrentRow(i);
            Listfonts_Click();
            FontLoading = false;
            break;
        }
    }
}

// ---- Activation, tabs, closing ----

void frmDeflt::Form_Activate()
{
    setProperty("helpContext", kHelpTopic);
    // Coming back from one of this window's own message boxes keeps the current tab, so the
    // refused field stays in view; any other activation returns to the first tab.
    if (m_ownBoxActive) {
        m_ownBoxActive = false;
        return;
    }
    SSTab1->setCurrentIndex(0);
}

void frmDeflt::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Losing activation while a modal box is open marks the next activation as a return from that
    // box.
    if (isActiveWindow())
        Form_Activate();
    else if (st.ui.modalDepth() > 0)
        m_ownBoxActive = true;
}

void frmDeflt::SSTab1_Click(int tab)
{
    switch (tab) {
    case 0:
        filLang->setFocus();
        break;
    case 1:
        txtProd->setFocus();
        break;
    case 2:
        txtTop->setFocus();
        break;
    case 3:
        lstPrt->setFocus();
        // Opening the printer tab always makes the default printer (-1) the chosen slot.
        chooseSlot(-1);
        break;
    default:
        break;
    }
}

void frmDeflt::focusField(QWidget *field)
{
    for (int tab = 0; tab < SSTab1->count(); ++tab) {
        if (SSTab1->widget(tab)->isAncestorOf(field)) {
            // Blocked so the tab change emits nothing while focus is moved to the field.
            const QSignalBlocker block(SSTab1);
            SSTab1->setCurrentIndex(tab);
        }
    }
    field->setFocus(Qt::OtherFocusReason);
}

void frmDeflt::cmdCancel_Click()
{
    // A second click while the window is closing does nothing.
    if (m_closing)
        return;
    m_closing = true;
    close();
}

void frmDeflt::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    picker->setClosing(true);
    try {
        // `loadSlots` made the default label printer current and stored the system printer's index
        // in `WinPrinterIndex`. Any error here is swallowed, so the window still closes.
        common::SelectPrinterAt(st, st.WinPrinterIndex);
    } catch (...) {
    }
    // Dropping the store closes its recordsets before the window is deleted.
    m_store.reset();
    QWidget::closeEvent(event);
}

int frmDeflt::message(int number) { return st.ui.messageBox(LangMsg(st, number)); }

// ---- File entry: product, font, point code ----

bool frmDeflt::showProduct()
{
    // Text that `productCodeOf` cannot read and a code with no product row both show message 89
    // and return false.
    const std::optional<qint16> code = productCodeOf(txtProd->text());
    const std::optional<QString> text = code ? m_store->productComboText(*code, LoadMetric) : std::nullopt;
    if (!text) {
        message(89);
        return false;
    }
    comProd->setEditText(*text);
    return true;
}

// While `CancelDown` is set, leaving the box passes without a check.
bool frmDeflt::txtProd_LostFocus() { return CancelDown || showProduct(); }

void frmDeflt::comProd_Click(int index)
{
    // The combo item's code goes into the box; `showProduct` then rewrites the combo text from the
    // product row.
    txtProd->setText(codeOfComboItem(comProd->itemText(index)));
    if (!showProduct())
        focusField(txtProd);
}

void frmDeflt::selectPointItem(const QString &text)
{
    // Blocked so selecting a row here does not run `pickstyle`. No match clears the selection, so
    // `pickstyle` falls back to the label's text.
    const QSignalBlocker block(lstStyle);
    const auto found = lstStyle->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) {
        lstStyle->setCurrentRow(-1);
        lstStyle->clearSelection();
    } else {
        lstStyle->setCurrentItem(found.first());
    }
}

void frmDeflt::pickstyle()
{
    const auto selected = lstStyle->selectedItems();
    // With no selected row, the label's own text is looked up; otherwise the row's first word, its
    // code.
    const QString code = selected.isEmpty() ? lblPoint->text() : selected.first()->text().section(QLatin1Char(' '), 0, 0);
    if (auto row = m_store->style(code)) {
        lblPoint->setText(sets::singleText(row->PointSiz));
        return;
    }
    message(93);
    focusField(lstStyle);
}

void frmDeflt::getstyle()
{
    // Runs the other way from `pickstyle`: from the label's code to the row with that description.
    if (auto row = m_store->style(lblPoint->text())) {
        selectPointItem(row->Desc);
        return;
    }
    message(93);
    focusField(lstStyle);
}

bool frmDeflt::showPoint(const QString &code)
{
    lblPoint->setText(code);
    const auto row = m_store->style(code);
    // The row is found by its full text, built the same way `pointRows` builds it.
    if (row)
        selectPointItem(sets::pointRowText(row->PointSiz, row->Desc));
    return row.has_value();
}

void frmDeflt::Listfonts_Click()
{
    QListWidgetItem *item = Listfonts->currentItem();
    if (!item)
        return;
    lblFont->setText(item->text());
    // During load only the font label changes; the loaded point code is kept.
    if (FontLoading)
        return;
    const FontPoint point = fontListPoint(item->text());
    // A font name without a cpi part only adjusts the point code. A name carrying a code needs a
    // matching style row; any other case shows message 93.
    if (point.kind == FontPoint::NoCpi) {
        lblPoint->setText(pointForPlainFont(lblPoint->text()));
        return;
    }
    if (point.kind == FontPoint::Code && showPoint(point.code))
        return;
    message(93);
    focusField(Listfonts);
}

void frmDeflt::lblFont_Click()
{
    // A font with no cpi position gives nothing to derive, so the point code stays.
    if (sets::cpiPosition(lblFont->text()) == 0)
        return;
    if (const auto code = fontNamePoint(lblFont->text())) {
        lblPoint->setText(*code);
        getstyle();
        return;
    }
    message(93);
    focusField(lstStyle);
}

void frmDeflt::lblFont_DblClick()
{
    if (QListWidgetItem *item = Listfonts->currentItem())
        lblFont->setText(item->text());
    // With no cpi in the name, the operator is sent to pick a point code from the list.
    if (sets::cpiPosition(lblFont->text()) == 0) {
        focusField(lstStyle);
        return;
    }
    const auto code = fontNamePoint(lblFont->text());
    if (code && showPoint(*code)) {
        // On success, focus moves on to the language list.
        focusField(filLang);
        return;
    }
    message(93);
    focusField(Listfonts);
}

bool frmDeflt::lstStyle_LostFocus()
{
    if (CancelDown)
        return true;
    const PointVerdict verdict = pointLeft(lblFont->text(), lblPoint->text());
    if (verdict == PointVerdict::Accepted)
        return true;
    // Any refusal restores `SavedPoint`. `RefusedMoveOn` still returns true; the other refusal
    // returns false.
    message(97);
    lblPoint->setText(SavedPoint);
    return verdict == PointVerdict::RefusedMoveOn;
}

// ---- Print entry and import ----

bool frmDeflt::margin_LostFocus(QLineEdit *box)
{
    if (CancelDown)
        return true;
    const MarginCheck check = marginLeft(box->text());
    if (check.refused) {
        // Message 469 is for the top margin and 470 for the left; a refused text stays as typed,
        // an accepted one is replaced by its corrected form.
        message(box == txtTop ? 469 : 470);
        return false;
    }
    box->setText(check.text);
    return true;
}

bool frmDeflt::txtXlDflt_LostFocus(int element)
{
    // The corrected text is always written back and true returned, so this box never refuses.
    const BoxCorrection c = xlBoxLeft(element, txtXlDflt[element]->text());
    if (!c.message.isEmpty())
        st.ui.messageBox(c.message);
    txtXlDflt[element]->setText(c.text);
    if (element == XlImpLines) {
        const int n = wholeOf(c.text);
        showLineBoxes(n);
        // Line k gets letter 64+k: 1 gives A, 3 gives A to C, and counts above 5 stop at E.
        for (int k = 1; k <= std::min(n, 5); ++k)
            txtXlDflt[XlFirstLine + k - 1]->setText(QChar(64 + k));
    }
    return true;
}

void frmDeflt::ShowXlBoxes()
{
    // A checked consecutive box hides the import-lines box and every line box.
    const bool v = !chkConsecutive->isChecked();
    lblXlDflt[XlImpLines]->setVisible(v);
    txtXlDflt[XlImpLines]->setVisible(v);
    txtXlDflt[XlImpLines]->setEnabled(v);
    showLineBoxes(v ? wholeOf(txtXlDflt[XlImpLines]->text()) : 0);
}

void frmDeflt::showLineBoxes(int lines)
{
    for (int k = 1; k <= 5; ++k) {
        const bool shown = k <= lines;
        lblXlDflt[XlFirstLine + k - 1]->setVisible(shown);
        txtXlDflt[XlFirstLine + k - 1]->setVisible(shown);
        txtXlDflt[XlFirstLine + k - 1]->setEnabled(shown);
    }
}

// ---- Printer selection ----

void frmDeflt::loadSlots()
{
    SlotsChanged = false;
    const PrinterSlots loaded = m_store->loadSlots(st);
    lstPrt->addItems(loaded.offered);
    lblPrtDflt->setText(loaded.printers[0]);
    for (int n = 1; n <= 10; ++n) {
        lblPrt[n - 1]->setText(loaded.printers[n]);
        lblDspProd[n - 1]->setText(loaded.products[n]);
    }
}

void frmDeflt::ShowCurSlot()
{
    QList<SlotRow> rows;
    for (int r = 0; r < 10; ++r)
        rows.append({lblPrt[r]->text(), lblDspProd[r]->text()});
    // `settledSlot` decides which slot is chosen, from the current choice and the slots' texts. -1
    // is the default printer and 0 to 9 are slots 1 to 10; `lblchoice[0]` marks the default and
    // `lblchoice[r + 1]` marks slot r.
    CurSlot = settledSlot(CurSlot, lblPrtDflt->text(), rows);
    setBold(lblPrtDflt, CurSlot == -1);
    lblchoice[0]->setVisible(CurSlot == -1);
    for (int r = 0; r < 10; ++r) {
        const bool chosen = r == CurSlot;
        setBold(lblPrt[r], chosen);
        setBold(lblDspProd[r], chosen);
        lblchoice[r + 1]->setVisible(chosen);
    }
}

void frmDeflt::chooseSlot(int slot)
{
    CurSlot = slot;
    ShowCurSlot();
}

void frmDeflt::lstPrt_DblClick()
{
    QListWidgetItem *item = lstPrt->currentItem();
    // `SlotsChanged` is set for any entry below, even when nothing changes.
    if (!item || CurSlot >= 10)
        return;
    SlotsChanged = true;
    const QString entry = item->text();
    // "None: Remove" empties only a numbered slot; the default printer cannot be emptied this way.
    if (entry != noneRemoveEntry()) {
        if (CurSlot == -1) {
            lblPrtDflt->setText(entry);
            // Touched flags use the `SlotEdit` layout: 0 is the default printer and `CurSlot` + 1
            // is a numbered slot. A touched slot is written as shown, even when its stored printer
            // is away.
            m_slotTouched[0] = true;
        } else {
            lblPrt[CurSlot]->setText(entry);
            m_slotTouched[CurSlot + 1] = true;
        }
    } else if (CurSlot != -1) {
        lblPrt[CurSlot]->clear();
        lblDspProd[CurSlot]->clear();
        m_slotTouched[CurSlot + 1] = true;
    }
}

void frmDeflt::lstProd_DblClick()
{
    QListWidgetItem *item = lstProd->currentItem();
    // Products go only to numbered slots, never to the default printer.
    if (!item || CurSlot == -1 || CurSlot >= 10)
        return;
    lblDspProd[CurSlot]->setText(item->text());
    m_slotTouched[CurSlot + 1] = true;
    SlotsChanged = true;
}

// ---- General: paths and language ----

void frmDeflt::choosePath(int i)
{
    // `PathIdx` chooses the label the folder picker writes into.
    PathIdx = i;
    for (int j = 0; j < 3; ++j) {
        setBold(lblPath[j], j == i);
        setBold(lblDspl[j], j == i);
    }
    movePickerTo(lblDspl[i]->text());
}

void frmDeflt::movePickerTo(const QString &folder)
{
    // A missing or empty path leaves the lists where they are, silently.
    if (!folder.isEmpty() && common::paths::folderExists(folder))
        picker->setDirPath(folder);
}

void frmDeflt::lblDspl_DblClick(int i)
{
    choosePath(i);
    // The emptied label is refilled by the next folder the picker opens.
    lblDspl[i]->clear();
}

QString frmDeflt::LangEnter() const
{
    const QListWidgetItem *item = filLang->currentItem();
    if (!item || !item->isSelected())
        return {};
    // The item must be both current and selected; a name `languageCodeOfFile` rejects gives an
    // empty code.
    return languageCodeOfFile(item->text()).value_or(QString());
}

void frmDeflt::filLang_Click()
{
    const QListWidgetItem *item = filLang->currentItem();
    if (item && item->isSelected())
        lblLang->setText(LangEnter());
}

// ---- Accept ----

bool frmDeflt::acceptChecksPass()
{
    // The field being edited is left first, as moving to the button would.
    QWidget *focused = focusWidget();
    // A refusal by the field being edited stops `Accept` before any other check.
    if (focused && !m_checks->runCheck(focused))
        return false;
    const auto refusal = acceptRefusal(settingsForm(), [this](qint16 code) { return m_store->hasProduct(code); });
    if (!refusal)
        return true;
    message(refusal->message);
    QWidget *const fields[] = {txtProd, lstStyle, txtTop, txtLeft}; // in AcceptField's order
    // The refusal's field indexes this array, so its order must follow `AcceptField`.
    focusField(fields[static_cast<int>(refusal->field)]);
    return false;
}

void frmDeflt::cmdAccept_Click()
{
    if (m_closing || !acceptChecksPass())
        return;
    // The labels show the paths as they are stored.
    for (int i = 0; i < 2; ++i)
        lblDspl[i]->setText(lblDspl[i]->text().left(kPathWidths[i]));
    // Slot 0 holds only the default printer; its product stays empty.
    SlotEdit edit;
    edit.printers[0] = lblPrtDflt->text();
    for (int n = 1; n <= 10; ++n) {
        edit.printers[n] = lblPrt[n - 1]->text();
        edit.products[n] = lblDspProd[n - 1]->text();
    }
    edit.touched = m_slotTouched;
    // On failure the store has already shown the error, and the window stays open with the edits.
    if (!m_store->accept(st, settingsForm(), LoadedLang, edit, SlotsChanged))
        return;
    // Set before `close()`, so further clicks on `Accept` or `Cancel` are ignored.
    m_closing = true;
    close();
}

} // namespace defaults
