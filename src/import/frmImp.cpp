/*
 * The import chooser, where the operator picks a source file, a file pattern and, for delimited
 * files, the delimiter and line options. The constructor builds the widgets in layOut, then
 * Form_Load captions them and reads the stored settings and start folder. Registration applies the
 * window's presets and calls Form_Activate, which shows only the controls that the type code in
 * the hidden lblType calls for. cmdAcpt_Click checks the chosen file and, for delimited files,
 * runs a pre-scan that can be cancelled. For workbooks it hands over the worksheet choices
 * instead, and either way it ends by opening a frmImport with the assembled ImportRequest. While
 * the scan runs, m_scanning turns Cancel and closing into stop requests, and KeepLoaded at -1
 * stops deactivation from closing the chooser.
 */
#include "import/frmImp.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Database.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "import/ForeignDatabases.h"
#include "import/LineReader.h"
#include "import/ScanProgress.h"
#include "import/frmImport.h"
#include "sets/FolderPicker.h"
#include "sets/GetSetRules.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <optional>
#include <utility>

namespace import {

using common::LangMsg;
using common::placeTwips;

namespace {
// Stored as the window's helpContext property for context help.
constexpr int kHelpTopic = 14;
// Shown when Accept is pressed before a file in the list was clicked.
const QString kNoFileChosen = QStringLiteral("You must select a file before you can import");
} // namespace

// The picker must exist before DrivImp, DirImp and filimp, which alias its widgets; it fills its
// file list through listFiles so the current pattern applies.
frmImp::frmImp(common::AppState &state, QWidget *parent)
    : QWidget(parent, Qt::Window),
      picker(new sets::FolderPicker(this, {QStringLiteral("DrivImp"), QStringLiteral("DirImp"), QStringLiteral("filimp"),
                                           false, true, [this](const QString &f) { return listFiles(f); }})),
      DrivImp(picker->drives), DirImp(picker->folders), filimp(picker->files), st(state)
{
    setObjectName(QStringLiteral("frmImp"));
    // Closing deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setProperty("helpContext", kHelpTopic);
    common::enableContextHelp(st, this);
    layOut();
    // Form_Load captions the widgets that layOut has just created, so it must come second.
    Form_Load();
}

void frmImp::layOut()
{
    setFixedSize(common::twipsToPx(12585), common::twipsToPx(7305));
    const QFont bold = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    setFont(bold);
    // Makes a plain-text label, placed in twips inside the given parent.
    auto label = [&](const char *name, QWidget *in, int l, int t, int w, int h) {
        auto *x = new QLabel(in);
        x->setObjectName(QString::fromLatin1(name));
        x->setTextFormat(Qt::PlainText);
        placeTwips(x, l, t, w, h);
        return x;
    };
    // Every button shares left 600, width 2115 and height 375 twips; only the top differs, so they
    // stack in one column.
    auto button = [&](const char *name, int t) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        placeTwips(b, 600, t, 2115, 375);
        return b;
    };
    framCom = new QGroupBox(this);
    framCom->setObjectName(QStringLiteral("framCom"));
    placeTwips(framCom, 180, 120, 3195, 1395);
    // Delimiter options stacked 330 twips apart: index 0 is comma, 1 is semicolon, 2 is tab, as
    // cmdAcpt_Click reads them.
    for (int i = 0; i < 3; ++i) {
        Optcom[i] = new QRadioButton(framCom);
        Optcom[i]->setObjectName(QStringLiteral("Optcom(%1)").arg(i));
        placeTwips(Optcom[i], 240, 300 + i * 330, 2700, 285);
    }
    Optcom[0]->setChecked(true);
    Optcom[2]->setText(QStringLiteral("Tab "));
    framLine = new QGroupBox(this);
    framLine->setObjectName(QStringLiteral("framLine"));
    placeTwips(framLine, 180, 1560, 3195, 2295);
    // The line options start hidden and disabled; Form_Activate reveals them only for delimited
    // files.
    for (int i = 0; i < 2; ++i) {
        OptLine[i] = new QRadioButton(framLine);
        OptLine[i]->setObjectName(QStringLiteral("OptLine(%1)").arg(i));
        placeTwips(OptLine[i], 240, 300 + i * 330, 2700, 285);
        OptLine[i]->setVisible(false);
        OptLine[i]->setEnabled(false);
    }
    // A blank score count is later passed on as "0".
    txtScores = new QLineEdit(QStringLiteral("0"), framLine);
    txtScores->setObjectName(QStringLiteral("txtScores"));
    txtScores->setAlignment(Qt::AlignCenter);
    placeTwips(txtScores, 240, 1080, 615, 285);
    lblScores = label("lblScores", framLine, 960, 1080, 2100, 285);
    lblScores->setText(QStringLiteral("Number of Scores"));
    chkCopies = new QCheckBox(framLine);
    chkCopies->setObjectName(QStringLiteral("chkCopies"));
    placeTwips(chkCopies, 240, 1560, 2800, 285);
    // Both delimited frames stay hidden until Form_Activate sees the delimited type code.
    for (QWidget *w : {static_cast<QWidget *>(framCom), static_cast<QWidget *>(framLine)}) {
        w->setVisible(false);
        w->setEnabled(false);
    }

    cmdAcpt = button("cmdAcpt", 5340);
    cmdCan = button("cmdCan", 5880);
    cmdViewFile = button("cmdViewFile", 6360);
    cmdViewFile->setText(QStringLiteral("&View Import File"));
    cmdViewFile->setVisible(false);
    cmdViewFile->setEnabled(false);

    lblName = label("lblName", this, 3540, 120, 3375, 255);
    txtPattern = new QLineEdit(this);
    txtPattern->setObjectName(QStringLiteral("txtPattern"));
    placeTwips(txtPattern, 3540, 360, 3375, 285);
    // lblPattern sits exactly over txtPattern; for type codes from kWorkbook up, Form_Activate
    // hides the edit box and shows the pattern as fixed text there.
    lblPattern = label("lblPattern", this, 3540, 360, 3375, 285);
    lblPattern->setVisible(false);
    placeTwips(filimp, 3540, 720, 3375, 5940);
    lblDir = label("lblDir", this, 7080, 120, 5175, 255);
    placeTwips(DirImp, 7080, 420, 5175, 5940);
    placeTwips(DrivImp, 7080, 6420, 5175, 315);
    lblimpSet = label("lblimpSet", this, 120, 6960, 12255, 255);
    lblScan = label("lblScan", this, 180, 4020, 3195, 255);
    lblScan->setVisible(false);
    // Zero-sized and hidden, it only holds the type code that typeCode reads.
    lblType = label("lblType", this, 0, 0, 0, 0);
    lblType->setVisible(false);
    xl = new XlChooser(st, this);

    // A folder change unchooses any file and shows the folder in lblimpSet, so Accept refuses
    // until a file is clicked again.
    connect(picker, &sets::FolderPicker::folderChanged, this, [this](const QString &folder) {
        m_fileChosen = false;
        lblimpSet->setText(folder);
    });
    // lblimpSet becomes the full path that Accept imports; an empty name falls back to the folder
    // and leaves no file chosen.
    connect(picker, &sets::FolderPicker::fileClicked, this, [this] {
        const QString name = picker->fileName();
        m_fileChosen = !name.isEmpty();
        lblimpSet->setText(m_fileChosen ? sets::chosenFilePath(picker->dirPath(), name) : picker->dirPath());
    });
    // A double-click accepts at once, except for workbooks, where it lists the file's worksheets
    // instead.
    connect(picker, &sets::FolderPicker::fileDoubleClicked, this, [this] {
        if (typeCode() != kWorkbook) {
            cmdAcpt_Click();
            return;
        }
        xl->lstWorkSheet->clear();
        xl->lblWorkSheet->clear();
        const QString name = picker->fileName();
        if (!name.isEmpty())
            xl->ListWorkSheets(sets::chosenFilePath(picker->dirPath(), name));
    });
    connect(cmdViewFile, &QPushButton::clicked, this, [this] { xl->cmdViewFile_Click(lblimpSet->text()); });
    connect(picker, &sets::FolderPicker::fileReturnPressed, this, &frmImp::cmdAcpt_Click);
    connect(txtPattern, &QLineEdit::textChanged, this, &frmImp::txtPattern_Change);
    connect(cmdAcpt, &QPushButton::clicked, this, &frmImp::cmdAcpt_Click);
    connect(cmdCan, &QPushButton::clicked, this, &frmImp::cmdCan_Click);
    // Escape goes through cmdCan_Click, so during a scan it stops the scan rather than closing.
    common::cancelOnEscape(this, [this] { cmdCan_Click(); });
    // Closes the chooser when it is deactivated, except while KeepLoaded is -1, which Accept sets
    // while it opens the import dialog.
    new common::DeactivationWatch(this, st.ui, [this] {
        if (KeepLoaded != -1)
            close();
    });
}

// Captions come from the message table by number; the defaults come from the settings row of the
// main database.
void frmImp::Form_Load()
{
    setWindowTitle(LangMsg(st, 305));
    lblName->setText(LangMsg(st, 306));
    lblDir->setText(LangMsg(st, 307));
    cmdAcpt->setText(LangMsg(st, 309));
    cmdCan->setText(LangMsg(st, 310));
    framCom->setTitle(LangMsg(st, 541));
    Optcom[0]->setText(LangMsg(st, 542));
    Optcom[1]->setText(LangMsg(st, 543));
    framLine->setTitle(LangMsg(st, 544));
    OptLine[0]->setText(LangMsg(st, 545));
    OptLine[1]->setText(LangMsg(st, 546));
    chkCopies->setText(LangMsg(st, 547));

    QString folder;
    try {
        common::db::Database db;
        db.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        auto rsDeflt = common::db::OpenSettingsRow(db);
        // Without a settings row the folder stays empty and showStoredFolder falls back.
        if (!rsDeflt->NoMatch()) {
            folder = rsDeflt->value(QStringLiteral("DimpPth")).toString();
            UseLstColmn = static_cast<quint8>(rsDeflt->value(QStringLiteral("UseLstColmn")).toInt());
            DelimitsLine = static_cast<quint8>(rsDeflt->value(QStringLiteral("DelimitsLine")).toInt());
            // Reads a column as a 16-bit integer; the cast wraps values beyond that range.
            auto int16 = [&](const QString &c) { return static_cast<qint16>(rsDeflt->value(c).toInt()); };
            DexpPth = rsDeflt->value(QStringLiteral("DexpPth")).toString();
            XlDefaults.XlCopies = int16(QStringLiteral("XlCopies"));
            XlDefaults.XlExcludeRows = int16(QStringLiteral("XlExcludeRows"));
            // Columns XlColumn1 to XlColumn5 fill XlColumn[0] to XlColumn[4].
            for (int i = 0; i < 5; ++i)
                XlDefaults.XlColumn[i] = int16(QStringLiteral("XlColumn%1").arg(i + 1));
            XlDefaults.XlImpLines = int16(QStringLiteral("XlImpLines"));
            XlDefaults.First_Column = static_cast<quint8>(rsDeflt->value(QStringLiteral("First_Column")).toInt());
        }
    } catch (const common::PelkError &) {
        // Without the settings the chooser starts on its built-in values.
    }
    // Outside the try, so a settings failure still gets a start folder.
    showStoredFolder(folder);
}

// Tries the trimmed stored folder, then the data folder under AppDir, then whatever startFolder
// gives for the stored value, taking the first that exists in that order.
void frmImp::showStoredFolder(const QString &stored)
{
    QString folder = common::rtrimmed(stored);
    const QString fallback = common::paths::join(st.AppDir, QStringLiteral("data"));
    if (folder.isEmpty() || !common::paths::folderExists(folder))
        folder = common::paths::folderExists(fallback) ? fallback : sets::FolderPicker::startFolder(folder);
    picker->setDirPath(folder);
    lblimpSet->setText(picker->dirPath());
}

// A deactivation while a modal box is up sets m_lostToBox, and the next activation only clears it.
// Returning from a message box therefore does not rerun Form_Activate and reset the type's
// options; std::exchange reads and clears the flag in one step.
bool frmImp::event(QEvent *e)
{
    // Our own message boxes take the activation and give it back; that is no activation.
    if (e->type() == QEvent::WindowDeactivate)
        m_lostToBox = st.ui.modalDepth() > 0;
    else if (e->type() == QEvent::WindowActivate && !std::exchange(m_lostToBox, false))
        Form_Activate();
    return QWidget::event(e);
}

// Empty or non-numeric text gives 0.
int frmImp::typeCode() const { return lblType->text().trimmed().toInt(); }

// Null once the dialog is deleted, since the QPointer clears itself.
frmImport *frmImp::dialog() const { return qobject_cast<frmImport *>(m_dialog); }

// Resetting KeepLoaded to 0 lets deactivation close the chooser again once an earlier dialog is
// done.
void frmImp::Form_Activate()
{
    KeepLoaded = 0;
    const int code = typeCode();
    if (code == kDelimited) {
        for (QWidget *w : {static_cast<QWidget *>(framCom), static_cast<QWidget *>(framLine),
                           static_cast<QWidget *>(OptLine[0]), static_cast<QWidget *>(OptLine[1]),
                           static_cast<QWidget *>(chkCopies)}) {
            w->setVisible(true);
            w->setEnabled(true);
        }
        // DelimitsLine 1 selects OptLine[0]; 0 or any other value selects OptLine[1].
        OptLine[DelimitsLine == 1 ? 0 : 1]->setChecked(true);
        chkCopies->setChecked(UseLstColmn != 0);
    } else if (code >= kWorkbook) {
        lblPattern->setText(txtPattern->text());
        txtPattern->setVisible(false);
        txtPattern->setEnabled(false);
        lblPattern->setVisible(true);
    }
    if (code == kWorkbook) {
        cmdViewFile->setVisible(true);
        cmdViewFile->setEnabled(true);
        xl->Preset(XlDefaults);
        // Cleared before the switch to the workbook folder, so Accept needs a fresh click there.
        m_fileChosen = false;
        showStoredFolder(DexpPth);
    } else {
        xl->hideArea();
    }
}

// The picker's list callback; m_pattern starts as "*.*".
QStringList frmImp::listFiles(const QString &folder) const { return common::paths::filesMatching(folder, m_pattern); }

void frmImp::txtPattern_Change() { setFilePattern(txtPattern->text()); }

// A blank pattern, or one containing '/', leaves the pattern and list untouched; otherwise the
// picker relists. For "  *.TXT " the pattern becomes "*.TXT".
void frmImp::setFilePattern(const QString &text)
{
    const QString pattern = text.trimmed();
    if (pattern.isEmpty() || pattern.contains(QLatin1Char('/')))
        return; // the list keeps its pattern
    m_pattern = pattern;
    picker->refresh();
}

// True only when the path opens as a regular file and one byte can be read, so an empty file fails
// just as a missing one does.
bool frmImp::fileHasBytes(const QString &path) const
{
    QFile f;
    if (!common::paths::openRegularFile(f, path))
        return false;
    char c;
    return f.read(&c, 1) == 1;
}

// During the pre-scan Cancel only raises m_cancelScan, which ScanProgress watches; cmdAcpt_Click
// does the cleanup once the scan returns.
void frmImp::cmdCan_Click()
{
    if (m_scanning) {
        m_cancelScan = true;
        return;
    }
    KeepLoaded = 0;
    close();
}

// A close during the scan is refused and becomes a stop request with m_closeAfterScan set.
// cmdAcpt_Click closes later, so the window is not deleted while its scan is still on the stack.
void frmImp::closeEvent(QCloseEvent *e)
{
    if (m_scanning) {
        m_cancelScan = m_closeAfterScan = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// A second Accept, such as Enter in the file list, is ignored while a scan runs.
void frmImp::cmdAcpt_Click()
{
    if (m_scanning)
        return;
    if (!m_fileChosen) {
        st.ui.messageBox(kNoFileChosen);
        return;
    }
    const int code = typeCode();
    const QString path = lblimpSet->text();
    // A foreign index file needs its companion; none is created.
    const bool companionMissing = code == kOtherType1 && !fileHasBytes(vornCompanionPath(path));
    // The type's name test, a non-empty file and, for kOtherType1, a non-empty companion must all
    // pass; each failure gives message 311.
    if (!nameTestPasses(code, path) || !fileHasBytes(path) || companionMissing) {
        st.ui.messageBox(LangMsg(st, 311));
        filimp->setFocus();
        return;
    }
    ImportRequest request;
    request.path = path;
    request.type = code;
    request.caption = windowTitle();
    if (code == kDelimited) {
        common::BusyPointer busy;
        // Options 0 and 1 give comma and semicolon; anything else gives tab.
        request.delim = Optcom[0]->isChecked() ? QLatin1Char(',') : Optcom[1]->isChecked() ? QLatin1Char(';') : QLatin1Char('\t');
        request.linesMode = OptLine[0]->isChecked();
        request.copiesField = chkCopies->isChecked();
        const QString scores = txtScores->text().trimmed();
        // A blank count becomes "0"; otherwise the untrimmed text goes on, so " 3 " passes as " 3
        // ".
        request.scores = scores.isEmpty() ? QStringLiteral("0") : txtScores->text();
        // The outcome is only recorded inside the try, so the cleanup after it runs on every path.
        enum class Scan { Done, Refused, ReadFailed, Stopped, NoMemory } outcome = Scan::Done;
        std::optional<common::PelkError> readFailure;
        common::RunLock locked;
        // cmdCan is left out of the lock so that it can still stop the scan.
        locked.lock({cmdAcpt, filimp, DirImp, DrivImp, framCom, framLine, txtPattern});
        m_scanning = true;
        m_cancelScan = m_closeAfterScan = false;
        try {
            ScanProgress shown(lblScan, m_cancelScan);
            LineReader reader(path);
            reader.setProgress(shown.function());
            // frmImport takes its counts and the longest line from this result rather than
            // rereading the file.
            request.scan = ReadImpFil(reader, request.delim);
        } catch (const SourceReadFailed &e) {
            outcome = Scan::ReadFailed;
            readFailure = e;
        } catch (const common::PelkError &) {
            outcome = Scan::Refused;
        } catch (const ReadCancelled &) {
            outcome = Scan::Stopped;
        } catch (const std::bad_alloc &) {
            outcome = Scan::NoMemory;
        }
        // The scan state is reset and the lock released before any box or close, so both see a
        // chooser that is usable again.
        m_scanning = false;
        lblScan->setVisible(false);
        locked.unlock();
        // A close asked for during the scan is done on the next event pass, after this handler has
        // returned.
        if (std::exchange(m_closeAfterScan, false)) {
            QTimer::singleShot(0, this, &QWidget::close);
            return;
        }
        if (outcome == Scan::Refused) {
            st.ui.messageBox(LangMsg(st, 311));
            filimp->setFocus();
        } else if (outcome == Scan::ReadFailed) {
            common::ShowErrorBox(st, *readFailure);
            filimp->setFocus();
        } else if (outcome == Scan::NoMemory) {
            common::ShowErrorBox(st, common::PelkError(common::ErrOutOfMemory));
        }
        if (outcome != Scan::Done)
            return;
    } else if (code == kWorkbook) {
        if (!xl->checkForAccept(path, filimp))
            return;
        request.workbook = xl->handOver(path);
    }
    // Set before the dialog is built so that deactivation meanwhile does not close the chooser;
    // set back to 0 on every path where no dialog stays open.
    KeepLoaded = -1;
    frmImport *dlg = nullptr;
    try {
        dlg = new frmImport(st, request);
    } catch (const std::bad_alloc &) {
        KeepLoaded = 0;
        common::ShowErrorBox(st, common::PelkError(common::ErrOutOfMemory));
        return;
    }
    m_dialog = dlg;
    // frmImport marks itself closed at load when its setup failed; it is then discarded without
    // being shown.
    if (dlg->closedAtLoad()) {
        KeepLoaded = 0;
        dlg->deleteLater();
        return;
    }
    common::settleOverMainWindow(dlg);
    dlg->show();
    dlg->activateWindow();
}

// The "filimp" preset becomes the file pattern rather than being applied to the list. All other
// presets go to applyPresets, and Form_Activate then shows the type's options as an activation
// would.
void registerImportWindows(common::WorkWindows &windows)
{
    windows.registerWindow(
        QStringLiteral("frmImp"), [](common::AppState &st) -> QWidget * { return new frmImp(st); },
        [](QWidget *w, const common::Presets &presets) {
            auto *chooser = static_cast<frmImp *>(w);
            common::Presets rest;
            for (const auto &p : presets) {
                if (p.first == QLatin1String("filimp"))
                    chooser->setFilePattern(p.second.toString());
                else
                    rest.append(p);
            }
            common::applyPresets(w, rest);
            chooser->Form_Activate();
        });
}

} // namespace import
