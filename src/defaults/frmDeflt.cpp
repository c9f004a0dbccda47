#include "defaults/frmDeflt.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"
#include "common/RecordFile.h"
#include "common/Paths.h"
#include "common/PrinterTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "defaults/DefaultsRules.h"
#include "platform/PrinterFonts.h"
#include "sets/FolderPicker.h"
#include "sets/PointRules.h"
#include "shell/PrtSetup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace defaults {

using common::LangMsg;
using common::PelkError;
using common::rtrimmed;

namespace {

constexpr int kHelpTopic = 38;
constexpr int kPathWidth = 250;
constexpr int kLabelPathWidth = 50;
const QString kNoneRemove = QStringLiteral("None: Remove");

QString padded(const QString &s, int width) { return s.left(width).leftJustified(width, QLatin1Char(' ')); }

int checkValue(const QCheckBox *box) { return box->isChecked() ? 1 : 0; }

} // namespace

frmDeflt::frmDeflt(common::AppState &state, QWidget *parent) : QWidget(parent, Qt::Window), st(state)
{
    setObjectName(QStringLiteral("frmDeflt"));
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
    const common::BusyPointer busy;
    SlotsChanged = false;
    LoadCaptions();
    MainDb.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
    rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
    rsStyle = MainDb.OpenRecordset(QStringLiteral("tblStyle"));
    rsDeflt = MainDb.OpenRecordset(QStringLiteral("tblDeflt"));
    rsPrt = MainDb.OpenRecordset(QStringLiteral("tblPrt"));
    common::db::seekSettingsRow(*rsDeflt);
    RowFound = !rsDeflt->NoMatch();
    loadSettings();

    const QString wanted = QStringLiteral("language.") + rtrimmed(lblLang->text()).toLower();
    ShowXlBoxes();
    if (!chkConsecutive->isChecked())
        showLineBoxes(wholeOf(txtXlDflt[XlImpLines]->text()));

    filLang->addItems(languageFiles(st.AppDir));
    for (int i = 0; i < filLang->count(); ++i) {
        if (filLang->item(i)->text().toLower() == wanted) {
            filLang->setCurrentRow(i);
            break;
        }
    }

    fillProductLists();
    fillPointList();
    const int position = loadSlots();
    if (m_installed && position >= 0 && position < m_installed->size())
        st.printers().setCurrentPrinter((*m_installed)[position].deviceName);
    fillFontList();
    // The lists start in the current folder; from then on every folder they open is the
    // path being edited.
    picker->setDirPath(sets::FolderPicker::startFolder(QDir::currentPath()));
    connect(picker, &sets::FolderPicker::folderChanged, this,
            [this](const QString &folder) { lblDspl[PathIdx]->setText(folder); });
    CancelDown = false;
    SSTab1->setCurrentIndex(0);
}

void frmDeflt::loadSettings()
{
    auto value = [this](const char *column) {
        return RowFound ? rsDeflt->value(QLatin1String(column)) : QVariant();
    };
    auto text = [&](const char *column, const QString &builtIn) {
        const QVariant v = value(column);
        return v.isNull() ? builtIn : v.toString();
    };
    auto number = [&](const char *column, int builtIn) {
        const QVariant v = value(column);
        return v.isNull() ? builtIn : v.toInt();
    };
    auto check = [&](QCheckBox *box, const char *column) { box->setChecked(number(column, 0) != 0); };
    auto option = [&](auto &options, const char *column, int builtIn) {
        const int v = number(column, builtIn);
        options[v >= 0 && v < static_cast<int>(options.size()) ? v : builtIn]->setChecked(true);
    };

    lblDspl[0]->setText(rtrimmed(text("DimpPth", {})));
    lblDspl[1]->setText(rtrimmed(text("DexpPth", {})));
    lblFont->setText(text("Dfont", QStringLiteral("Arial")));
    {
        const QVariant v = value("DPoint");
        lblPoint->setText(v.isNull() ? QStringLiteral("10") : sets::singleText(v.toFloat()));
    }
    txtProd->setText(QString::number(number("DProd", 68)));
    option(OptJust, "DJust", 2);
    check(chkBold, "DBold");
    check(chkLand, "DLands");
    check(chkDbls, "DDblSd");
    check(chkOdd, "DOddEvn");
    check(chkVar, "DVarCop");
    txtMir->setText(rtrimmed(text("DMirr", QStringLiteral("/"))));
    LoadedLang = text("DLang", QStringLiteral("eng")).trimmed();
    lblLang->setText(LoadedLang);
    lblDspl[2]->setText(rtrimmed(text("DLabel", {})));
    check(chkWin, "Dwinver");
    check(chkSort, "DftSort");
    option(opttherm, "DvJust", 0);
    option(Optmet, "DftMetric", 0);
    LoadMetric = number("DftMetric", 0);
    check(chkZero, "DZero");
    check(chkDefFont, "DDfltFont");
    check(chkBlnk, "DBlank");
    check(chkUnder, "Dunder");
    check(chkMirDbl, "DmirDbl");
    txtTop->setText(QString::number(number("DTop", 0)));
    txtLeft->setText(QString::number(number("DLeft", 0)));
    option(OptAuto, "DAuto", 0);
    check(chkBackward, "BackWardPrint");
    check(chkSide, "Side_Side");
    txtSerNum->setText(text("DSerNum", QStringLiteral("$")));
    txtSerAlpha->setText(text("DSerAlpha", QStringLiteral("!")));
    check(chkPrtFill, "FillPrint");
    check(chkGraphics, "UseGraphics");
    check(checkOpenImport, "OpenImport");
    txtImpLines->setText(QString::number(number("ImportLines", 1)));
    (number("DelimitsLine", 1) == 0 ? OptDelimits[1] : OptDelimits[0])->setChecked(true);
    check(ChkColumnCopie, "UseLstColmn");
    check(ChkOverwrite, "OverwriteFile");
    {
        const QString copies = ColLetter(static_cast<qint16>(number("XlCopies", 0)));
        txtXlDflt[XlCopies]->setText(copies.isEmpty() ? QStringLiteral("0") : copies);
    }
    txtXlDflt[XlExcludeRows]->setText(QString::number(number("XlExcludeRows", 0)));
    for (int k = 1; k <= 5; ++k) {
        const QByteArray column = QStringLiteral("XlColumn%1").arg(k).toLatin1();
        const QVariant v = value(column.constData());
        txtXlDflt[XlFirstLine + k - 1]->setText(v.isNull() ? QStringLiteral("0") : ColLetter(static_cast<qint16>(v.toInt())));
    }
    txtXlDflt[XlImpLines]->setText(QString::number(number("XlImpLines", 0)));
    check(chkConsecutive, "First_Column");
}

void frmDeflt::fillProductLists()
{
    rsProd->setIndex(chkSort->isChecked() ? QStringLiteral("ProdIdx") : QStringLiteral("ProdIdx2"));
    const QString descColumn = LoadMetric == 0 ? QStringLiteral("Desc_2") : QStringLiteral("Desc_2m");
    const std::optional<qint16> wanted = productCodeOf(txtProd->text());
    QString firstCode, firstText;
    comProd->clear();
    comProd->setEditText(QString());
    for (rsProd->MoveFirst(); !rsProd->IsEOF(); rsProd->MoveNext()) {
        if (!rsProd->value(QStringLiteral("Active")).toBool())
            continue;
        const auto code = static_cast<qint16>(rsProd->value(QStringLiteral("ProdCode")).toInt());
        const QString desc1 = rsProd->value(QStringLiteral("Desc_1")).toString();
        const QString desc = rsProd->value(descColumn).toString();
        const QString item = productText(code, desc1, desc);
        comProd->addItem(item);
        lstProd->addItem(printerTabProductText(code, desc1, desc));
        if (firstText.isEmpty()) {
            firstCode = QString::number(code);
            firstText = item;
        }
        if (wanted && *wanted == code)
            comProd->setEditText(item);
    }
    if (comProd->currentText().isEmpty()) {
        txtProd->setText(firstText.isEmpty() ? QStringLiteral("0") : firstCode);
        comProd->setEditText(firstText);
    }
}

void frmDeflt::fillPointList()
{
    rsStyle->setIndex(QStringLiteral("StyleIdx"));
    QStringList items;
    for (rsStyle->MoveFirst(); !rsStyle->IsEOF(); rsStyle->MoveNext()) {
        const float code = rsStyle->value(QStringLiteral("PointSiz")).toFloat();
        if (code < 600 || code > 699)
            items << sets::pointRowText(code, rsStyle->value(QStringLiteral("Desc")).toString());
    }
    {
        const QSignalBlocker block(lstStyle);
        lstStyle->addItems(items);
    }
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
            const QSignalBlocker block(SSTab1);
            SSTab1->setCurrentIndex(tab);
        }
    }
    field->setFocus(Qt::OtherFocusReason);
}

void frmDeflt::cmdCancel_Click()
{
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
        common::SelectPrinterAt(st, st.WinPrinterIndex);
    } catch (...) {
    }
    rsProd.reset();
    rsStyle.reset();
    rsDeflt.reset();
    rsPrt.reset();
    MainDb.Close();
    QWidget::closeEvent(event);
}

int frmDeflt::message(int number) { return st.ui.messageBox(LangMsg(st, number)); }

bool frmDeflt::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == cmdCancel) {
        if (type == QEvent::MouseButtonPress) {
            CancelDown = true;
        } else if (type == QEvent::MouseButtonRelease) {
            // A press that ends off the button cancels nothing, so the checks come back.
            if (!cmdCancel->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                CancelDown = false;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (type == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            common::selectTrimmedText(box);
        else if (watched == lstStyle)
            SavedPoint = lblPoint->text();
    } else if (type == QEvent::FocusOut && (watched == chkUnder || watched == chkZero)) {
        chooseSlot(-1);
    } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        const bool dbl = type == QEvent::MouseButtonDblClick;
        if (watched == lblFont) {
            dbl ? lblFont_DblClick() : lblFont_Click();
            return true;
        }
        for (int i = 0; i < 3; ++i) {
            if (watched == lblPath[i] && !dbl) {
                choosePath(i);
                return true;
            }
            if (watched == lblDspl[i]) {
                dbl ? lblDspl_DblClick(i) : choosePath(i);
                return true;
            }
        }
        if (dbl) {
            if (watched == lblPrtDflt) {
                chooseSlot(-1);
                return true;
            }
            for (int r = 0; r < 10; ++r) {
                if (watched == lblPrt[r]) {
                    chooseSlot(r);
                    return true;
                }
            }
            for (int j = 0; j <= 10; ++j) {
                if (watched == lblchoice[j]) {
                    chooseSlot(j);
                    return true;
                }
            }
        }
    } else if (type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == Listfonts) {
            if (QListWidgetItem *item = Listfonts->currentItem())
                lblFont->setText(item->text());
            return true;
        }
        if (enter && watched == lstStyle) {
            pickstyle();
            return true;
        }
        if (enter && watched == filLang) {
            filLang_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- File entry: product, font, point code ----

bool frmDeflt::seekProduct(qint16 code)
{
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), code);
    return !rsProd->NoMatch();
}

void frmDeflt::DsplProdCombo()
{
    const QString descColumn = LoadMetric == 0 ? QStringLiteral("Desc_2") : QStringLiteral("Desc_2m");
    comProd->setEditText(productText(static_cast<qint16>(rsProd->value(QStringLiteral("ProdCode")).toInt()),
                                     rsProd->value(QStringLiteral("Desc_1")).toString(),
                                     rsProd->value(descColumn).toString()));
}

bool frmDeflt::txtProd_LostFocus()
{
    if (CancelDown)
        return true;
    const std::optional<qint16> code = productCodeOf(txtProd->text());
    if (!code || !seekProduct(*code)) {
        message(89);
        return false;
    }
    DsplProdCombo();
    return true;
}

void frmDeflt::comProd_Click(int index)
{
    txtProd->setText(codeOfComboItem(comProd->itemText(index)));
    const std::optional<qint16> code = productCodeOf(txtProd->text());
    if (!code || !seekProduct(*code)) {
        message(89);
        focusField(txtProd);
        return;
    }
    DsplProdCombo();
}

void frmDeflt::selectPointItem(const QString &text)
{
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
    const QString code = selected.isEmpty() ? lblPoint->text() : selected.first()->text().section(QLatin1Char(' '), 0, 0);
    if (auto row = sets::getstyle(*rsStyle, code)) {
        lblPoint->setText(sets::singleText(row->PointSiz));
        return;
    }
    message(93);
    focusField(lstStyle);
}

void frmDeflt::getstyle()
{
    if (auto row = sets::getstyle(*rsStyle, lblPoint->text())) {
        selectPointItem(row->Desc);
        return;
    }
    message(93);
    focusField(lstStyle);
}

void frmDeflt::Listfonts_Click()
{
    QListWidgetItem *item = Listfonts->currentItem();
    if (!item)
        return;
    lblFont->setText(item->text());
    if (FontLoading)
        return;
    const FontPoint point = fontListPoint(item->text());
    if (point.kind == FontPoint::NoCpi) {
        const double code = common::leadingNumber(lblPoint->text());
        if (code > 600 && code < 800)
            lblPoint->setText(QStringLiteral("10"));
        return;
    }
    if (point.kind == FontPoint::Code) {
        lblPoint->setText(point.code);
        if (auto row = sets::getstyle(*rsStyle, point.code)) {
            selectPointItem(sets::pointRowText(row->PointSiz, row->Desc));
            return;
        }
    }
    message(93);
    focusField(Listfonts);
}

void frmDeflt::lblFont_Click()
{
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
    if (sets::cpiPosition(lblFont->text()) == 0) {
        focusField(lstStyle);
        return;
    }
    const auto code = fontNamePoint(lblFont->text());
    if (code) {
        lblPoint->setText(*code);
        if (auto row = sets::getstyle(*rsStyle, *code)) {
            selectPointItem(sets::pointRowText(row->PointSiz, row->Desc));
            focusField(filLang);
            return;
        }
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
        message(box == txtTop ? 469 : 470);
        return false;
    }
    box->setText(check.text);
    return true;
}

bool frmDeflt::txtXlDflt_LostFocus(int element)
{
    const BoxCorrection c = xlBoxLeft(element, txtXlDflt[element]->text());
    if (!c.message.isEmpty())
        st.ui.messageBox(c.message);
    txtXlDflt[element]->setText(c.text);
    if (element == XlImpLines) {
        const int n = wholeOf(c.text);
        for (int k = 1; k <= 5; ++k) {
            const bool shown = k <= n;
            lblXlDflt[XlFirstLine + k - 1]->setVisible(shown);
            txtXlDflt[XlFirstLine + k - 1]->setVisible(shown);
            txtXlDflt[XlFirstLine + k - 1]->setEnabled(shown);
            if (shown)
                txtXlDflt[XlFirstLine + k - 1]->setText(QChar(64 + k));
        }
    }
    return true;
}

void frmDeflt::ShowXlBoxes()
{
    const bool v = !chkConsecutive->isChecked();
    lblXlDflt[XlImpLines]->setVisible(v);
    txtXlDflt[XlImpLines]->setVisible(v);
    txtXlDflt[XlImpLines]->setEnabled(v);
    const int n = v ? wholeOf(txtXlDflt[XlImpLines]->text()) : 0;
    for (int k = 1; k <= 5; ++k) {
        const bool shown = k <= n;
        lblXlDflt[XlFirstLine + k - 1]->setVisible(shown);
        txtXlDflt[XlFirstLine + k - 1]->setVisible(shown);
        txtXlDflt[XlFirstLine + k - 1]->setEnabled(shown);
    }
}

void frmDeflt::showLineBoxes(int lines)
{
    for (int k = lines + 1; k <= 5; ++k) {
        txtXlDflt[XlFirstLine + k - 1]->setText(QStringLiteral("0"));
        txtXlDflt[XlFirstLine + k - 1]->setVisible(false);
        txtXlDflt[XlFirstLine + k - 1]->setEnabled(false);
        lblXlDflt[XlFirstLine + k - 1]->setVisible(false);
    }
}

// ---- Printer selection ----

int frmDeflt::LoadPrtList()
{
    int position = 0;
    m_installed = st.printers().printers();
    if (m_installed) {
        for (int p = 0; p < m_installed->size(); ++p) {
            const QString name = (*m_installed)[p].deviceName;
            if (shell::isFaxPrinter(name))
                continue;
            lstPrt->addItem(name);
            if (name == st.WinPrinterName)
                st.WinPrinterIndex = static_cast<qint16>(p);
            for (int s = 0; s <= 10; ++s) {
                if (st.PrinterNames[s] != name)
                    continue;
                SlotPrinters[s] = name;
                if (s == 0) {
                    position = p;
                    continue;
                }
                const qint16 code = st.PrinterCodes[s];
                SlotProducts[s] = seekProduct(code) ? QStringLiteral("%1 = %2").arg(code).arg(
                                                          rtrimmed(rsProd->value(QStringLiteral("Desc_1")).toString()))
                                                    : QStringLiteral("%1 = Product not found").arg(code);
            }
        }
    }
    lstPrt->addItem(kNoneRemove);
    return position;
}

int frmDeflt::loadSlots()
{
    SlotPrinters = {};
    SlotProducts = {};
    SlotsChanged = false;
    m_storedNames = {};
    m_storedCodes.fill(-1);
    rsPrt->setIndex(QStringLiteral("RecIndx"));
    rsPrt->Seek(QStringLiteral("="), 1);
    if (!rsPrt->NoMatch()) {
        m_storedNames[0] = rsPrt->value(1).toString().trimmed();
        st.PrinterNames[0] = m_storedNames[0];
        for (int n = 1; n <= 10; ++n) {
            const QVariant code = rsPrt->value(2 * n);
            if (code.isNull() || code.toInt() == -1)
                continue;
            m_storedCodes[n] = static_cast<qint16>(code.toInt());
            m_storedNames[n] = rsPrt->value(2 * n + 1).toString().trimmed();
            st.PrinterNames[n] = m_storedNames[n];
            st.PrinterCodes[n] = m_storedCodes[n];
            if (seekProduct(m_storedCodes[n]))
                SlotProducts[n] = QStringLiteral("%1 - %2 - %3")
                                      .arg(m_storedCodes[n], 3, 10, QLatin1Char('0'))
                                      .arg(rsProd->value(QStringLiteral("Desc_1")).toString().trimmed(),
                                           rsProd->value(QStringLiteral("Desc_2")).toString().trimmed());
        }
    } else {
        st.PrinterNames[0].clear();
    }
    if (st.PrinterNames[0].trimmed().isEmpty()) {
        st.PrinterNames[0] = st.WinPrinterName;
        SlotPrinters[0] = st.WinPrinterName;
    }
    const int position = LoadPrtList();
    lblPrtDflt->setText(SlotPrinters[0]);
    for (int n = 1; n <= 10; ++n) {
        lblPrt[n - 1]->setText(SlotPrinters[n]);
        lblDspProd[n - 1]->setText(SlotProducts[n]);
    }
    return position;
}

void frmDeflt::ShowCurSlot()
{
    QList<SlotRow> rows;
    for (int r = 0; r < 10; ++r)
        rows.append({lblPrt[r]->text(), lblDspProd[r]->text()});
    CurSlot = settledSlot(CurSlot, lblPrtDflt->text(), rows);
    auto setBold = [](QLabel *l, bool bold) {
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
    };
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
    if (!item || CurSlot >= 10)
        return;
    SlotsChanged = true;
    const QString entry = item->text();
    if (entry != kNoneRemove) {
        if (CurSlot == -1) {
            lblPrtDflt->setText(entry);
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
    if (!item || CurSlot == -1 || CurSlot >= 10)
        return;
    lblDspProd[CurSlot]->setText(item->text());
    m_slotTouched[CurSlot + 1] = true;
    SlotsChanged = true;
}

// ---- General: paths and language ----

void frmDeflt::choosePath(int i)
{
    PathIdx = i;
    for (int j = 0; j < 3; ++j) {
        for (QLabel *l : {lblPath[j], lblDspl[j]}) {
            QFont f = l->font();
            f.setBold(j == i);
            l->setFont(f);
        }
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
    lblDspl[i]->clear();
}

QString frmDeflt::LangEnter() const
{
    const QListWidgetItem *item = filLang->currentItem();
    if (!item || !item->isSelected())
        return {};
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
    if (focused && !m_checks->runCheck(focused))
        return false;

    const std::optional<qint16> code = productCodeOf(txtProd->text());
    if (!code || !seekProduct(*code)) {
        message(89);
        focusField(txtProd);
        return false;
    }
    if (pointLeft(lblFont->text(), lblPoint->text()) != PointVerdict::Accepted) {
        message(97);
        focusField(lstStyle);
        return false;
    }
    for (QLineEdit *box : {txtTop, txtLeft}) {
        if (marginLeft(box->text()).refused) {
            message(box == txtTop ? 469 : 470);
            focusField(box);
            return false;
        }
    }
    return true;
}

void frmDeflt::writeSettings(const QString &langCode)
{
    common::db::seekSettingsRow(*rsDeflt);
    if (rsDeflt->NoMatch()) {
        rsDeflt->AddNew();
        rsDeflt->setValue(QStringLiteral("DRecNo"), 1);
    } else {
        rsDeflt->Edit();
    }
    auto set = [this](const char *column, const QVariant &v) { rsDeflt->setValue(QLatin1String(column), v); };
    for (int i = 0; i < 2; ++i)
        lblDspl[i]->setText(lblDspl[i]->text().left(kPathWidth));
    set("DimpPth", padded(lblDspl[0]->text(), kPathWidth));
    set("DexpPth", padded(lblDspl[1]->text(), kPathWidth));
    set("Dfont", lblFont->text());
    set("DPoint", static_cast<double>(static_cast<float>(common::leadingNumber(lblPoint->text()))));
    set("DProd", *productCodeOf(txtProd->text()));
    set("DJust", OptJust[0]->isChecked() ? 0 : OptJust[1]->isChecked() ? 1 : 2);
    set("DBold", checkValue(chkBold));
    set("DLands", checkValue(chkLand));
    set("DDblSd", checkValue(chkDbls));
    set("DOddEvn", checkValue(chkOdd));
    set("DVarCop", checkValue(chkVar));
    set("DMirr", padded(txtMir->text(), 1));
    set("DLang", langCode);
    set("DLabel", padded(lblDspl[2]->text(), kLabelPathWidth));
    set("Dwinver", checkValue(chkWin));
    set("DftSort", checkValue(chkSort));
    set("DvJust", opttherm[1]->isChecked() ? 1 : opttherm[2]->isChecked() ? 2 : 0);
    set("DftMetric", Optmet[1]->isChecked() ? 1 : Optmet[2]->isChecked() ? 2 : 0);
    set("DZero", checkValue(chkZero));
    set("DDfltFont", checkValue(chkDefFont));
    set("DBlank", checkValue(chkBlnk));
    set("Dunder", checkValue(chkUnder));
    set("DmirDbl", checkValue(chkMirDbl));
    set("DTop", marginLeft(txtTop->text()).text.toInt());
    set("DLeft", marginLeft(txtLeft->text()).text.toInt());
    set("DAuto", OptAuto[1]->isChecked() ? 1 : OptAuto[2]->isChecked() ? 2 : 0);
    set("BackWardPrint", chkBackward->isChecked());
    set("Side_Side", checkValue(chkSide));
    set("DSerNum", txtSerNum->text());
    set("DSerAlpha", txtSerAlpha->text());
    set("FillPrint", checkValue(chkPrtFill));
    set("UseGraphics", checkValue(chkGraphics));
    set("OpenImport", checkValue(checkOpenImport));
    set("ImportLines", wholeOf(txtImpLines->text()));
    set("DelimitsLine", OptDelimits[0]->isChecked() ? 1 : 0);
    set("UseLstColmn", checkValue(ChkColumnCopie));
    set("OverwriteFile", checkValue(ChkOverwrite));
    set("XlCopies", copiesColumnCode(txtXlDflt[XlCopies]->text()));
    set("XlExcludeRows", wholeOf(txtXlDflt[XlExcludeRows]->text()));
    const int n = wholeOf(txtXlDflt[XlImpLines]->text());
    for (int k = 1; k <= 5; ++k)
        rsDeflt->setValue(QStringLiteral("XlColumn%1").arg(k),
                          k <= n ? lineColumnCode(txtXlDflt[XlFirstLine + k - 1]->text()) : qint16(0));
    set("XlImpLines", n);
    set("First_Column", checkValue(chkConsecutive));
    rsDeflt->Update();
}

void frmDeflt::writePrinterRow()
{
    rsPrt->setIndex(QStringLiteral("RecIndx"));
    rsPrt->Seek(QStringLiteral("="), 1);
    const bool added = rsPrt->NoMatch();
    if (added) {
        rsPrt->AddNew();
        shell::emptyPrinterRow(*rsPrt);
    } else {
        rsPrt->Edit();
    }
    auto installed = [this](const QString &name) {
        if (m_installed)
            for (const auto &p : *m_installed)
                if (p.deviceName == name)
                    return true;
        return false;
    };
    // A printer that is away just now keeps the slots the operator did not touch.
    auto keepsStored = [&](int slot) {
        return !added && !m_slotTouched[slot] && !m_storedNames[slot].isEmpty() && !installed(m_storedNames[slot]);
    };
    if (!keepsStored(0))
        rsPrt->setValue(1, lblPrtDflt->text().trimmed());
    for (int r = 0; r < 10; ++r) {
        const int n = r + 1;
        if (keepsStored(n))
            continue;
        const QString printer = lblPrt[r]->text().trimmed();
        if (!lblDspProd[r]->text().isEmpty() && !lblPrt[r]->text().isEmpty()) {
            if (installed(printer)) {
                rsPrt->setValue(2 * n, slotProductCode(lblDspProd[r]->text()));
                rsPrt->setValue(2 * n + 1, printer);
            }
        } else {
            rsPrt->setValue(2 * n, -1);
            rsPrt->setValue(2 * n + 1, QStringLiteral(""));
        }
    }
    rsPrt->Update();
}

void frmDeflt::cmdAccept_Click()
{
    if (m_closing || !acceptChecksPass())
        return;

    // Only a language whose file is there can be opened; otherwise the open one stays.
    QString langCode = lblLang->text().trimmed().toLower();
    if (langCode != LoadedLang) {
        const auto code = languageCodeOfFile(QStringLiteral("Language.") + langCode);
        if (!code || common::paths::findExisting(st.AppDir, QStringLiteral("Language.") + langCode).isEmpty()) {
            common::ShowErrorBox(st, PelkError(common::ErrFileNotFound, QStringLiteral("Language.") + langCode));
            langCode = LoadedLang.toLower();
        }
    }

    try {
        common::db::Transaction transaction(MainDb);
        writeSettings(langCode);
        writePrinterRow();
        transaction.commit();
    } catch (const PelkError &e) {
        rsDeflt->CancelUpdate();
        rsPrt->CancelUpdate();
        common::ShowErrorBox(st, e);
        return;
    }

    st.SideEntryActive = 0;
    if (langCode != LoadedLang) {
        try {
            common::OpenLanguageFile(st, langCode);
            st.ReloadCaptions = -1;
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            st.ReloadCaptions = 0;
        }
    } else {
        st.ReloadCaptions = 0;
    }
    if (SlotsChanged) {
        try {
            common::LoadPrinterTable(st, *rsPrt);
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
        }
    }
    m_closing = true;
    close();
}

} // namespace defaults
