/*
 * Builds and runs the main window: the menu bar, the red band with the logo and toolbar, the menu
 * panel of ten buttons and 26 bullet shapes, and the password field. Every menu action and button
 * emits commandRequested with its object name, and MainCommands::run decides what happens.
 * Form_Load reads the settings, language, printers and passwords from the database and then shows
 * the window and the login. Form_Activate runs on each activation. Widget positions are kept in
 * twips in m_layout and applied through applyLayout whenever the surface is resized or the panel
 * is toggled. Shutdown saves the settings, restores the printer, closes work windows and quits.
 */
#include "shell/MdiPelk.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/PrinterTable.h"
#include "common/Shape.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "shell/Artwork.h"
#include "shell/Login.h"
#include "shell/Startup.h"
#include "shell/Commands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace shell {

using namespace common;

namespace {

const QColor kBandColour(192, 0, 0);
const QColor kPanelColour(255, 224, 192);

// Work windows that shutdown closes with their own closing steps, in this order.
const char *const kWorkWindows[] = {"frmsethd", "frmGetSet", "frmImp", "frmprdact", "frmMoveSet", "frmRenme", "frmSetChg"};

// Actions start with no text, and LoadCaptions fills in the language captions. The object name is
// what reaches MainCommands, so it must match the names used in the gate table.
QAction *item(QMenu *menu, const char *name, QKeySequence key = {})
{
    auto *a = menu->addAction(QString());
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

} // namespace

MdiPelk::MdiPelk(AppState &state, QWidget *parent) : QMainWindow(parent), st(state)
{
    setObjectName(QStringLiteral("MdiPelk"));
    enableContextHelp(st, this);
    common::letMenusTakeAccessKeys();
    buildMenus();
    buildSurface();
    resize(1024, 740);
    // The commands object is created after every widget exists. txtPass must already be built
    // before the event filter and field check are attached to it.
    m_commands = std::make_unique<MainCommands>(st, *this);
    connect(this, &MdiPelk::commandRequested, this, [this](const QString &entry) { m_commands->run(entry); });
    txtPass->installEventFilter(this);
    m_checks = new FieldChecks(this);
    m_checks->add(txtPass, [this] { return txtPass_LostFocus(); });
}

MdiPelk::~MdiPelk() = default;

void MdiPelk::buildMenus()
{
    QMenuBar *bar = menuBar();
    // A top-level menu's action gets the same object name as the menu. The connect loop in
    // buildMenus skips it, because it carries a submenu.
    auto menu = [&](const char *name, QAction *&action) {
        QMenu *m = bar->addMenu(QString());
        m->setObjectName(QLatin1String(name));
        action = m->menuAction();
        action->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu *file = menu("MnuFile", MnuFile);
    MnuNew = item(file, "MnuNew", Qt::Key_F2);
    MnuOpn = item(file, "MnuOpn", Qt::Key_F3);
    MnuQck = item(file, "MnuQck", Qt::Key_F5);
    file->addSeparator();
    MnuDelSet = item(file, "MnuDelSet");
    file->addSeparator();
    MnuPrt = item(file, "MnuPrt");
    MnuPrtSet = item(file, "MnuPrtSet");
    // MnuPrtSet and MnuSrch are hidden and MnuProdMnt is disabled. They are still connected, but
    // they match no window or action in run.
    MnuPrtSet->setVisible(false);
    MnuPrtUn = item(file, "MnuPrtUn");
    file->addSeparator();
    QMenu *import = file->addMenu(QString());
    import->setObjectName(QStringLiteral("MnuImport"));
    MnuImport = import->menuAction();
    MnuImport->setObjectName(QStringLiteral("MnuImport"));
    MnuImpAsc = item(import, "MnuImpAsc");
    MnuImpDel = item(import, "MnuImpDel");
    MnuImpCop = item(import, "MnuImpCop");
    MnuImpExcel = item(import, "MnuImpExcel");
    MnuImpTp1 = item(import, "MnuImpTp1");
    MnuImptp2 = item(import, "MnuImptp2");
    MnuImpXmt = item(import, "MnuImpXmt");
    MnuImptp3 = item(import, "MnuImptp3");
    MnuExport = item(file, "MnuExport");
    file->addSeparator();
    MnuExit = item(file, "MnuExit", Qt::Key_F9);

    QMenu *edit = menu("MnuEdit", MnuEdit);
    MnuRenmSet = item(edit, "MnuRenmSet");
    MnuCopySet = item(edit, "MnuCopySet");
    MnuMovSet = item(edit, "MnuMovSet");
    edit->addSeparator();
    MnuSort = item(edit, "MnuSort");
    edit->addSeparator();
    MnuGlobal = item(edit, "MnuGlobal");
    MnuGlobMir = item(edit, "MnuGlobMir");
    edit->addSeparator();
    MnuChg = item(edit, "MnuChg");

    QMenu *dir = menu("MnuDir", MnuDir);
    MnuAddDir = item(dir, "MnuAddDir");
    MnuChgDir = item(dir, "MnuChgDir");
    MnuDelDir = item(dir, "MnuDelDir");

    QMenu *util = menu("MnuUtil", MnuUtil);
    MnuDMenu = item(util, "MnuDMenu");
    MnuProdAct = item(util, "MnuProdAct");
    MnuProdMnt = item(util, "MnuProdMnt");
    MnuProdMnt->setEnabled(false);
    util->addSeparator();
    MnuRepair = item(util, "MnuRepair");
    util->addSeparator();
    MnuBack = item(util, "MnuBack");
    MnuRest = item(util, "MnuRest");
    util->addSeparator();
    MnuPassword = item(util, "MnuPassword");
    MnuClearPrt = item(util, "MnuClearPrt");
    MnuSysDef = item(util, "MnuSysDef");

    QMenu *help = menu("MnuHlp", MnuHlp);
    MnuIndx = item(help, "MnuIndx");
    MnuSrch = item(help, "MnuSrch");
    MnuSrch->setVisible(false);
    help->addSeparator();
    MnuAbout = item(help, "MnuAbout");

    // Fixed captions, the same in every language.
    MnuImpExcel->setText(QStringLiteral("&Excel"));
    MnuRepair->setText(QStringLiteral("Repair File"));
    MnuClearPrt->setText(QStringLiteral("C&lear Printers"));
    MnuIndx->setText(QStringLiteral("&Pelk Help"));

    // Only actions without a submenu emit their name, so opening the File, Edit or Import menu
    // sends nothing. Each lambda captures its own action pointer.
    for (QAction *a : findChildren<QAction *>()) {
        if (!a->objectName().isEmpty() && !a->menu())
            connect(a, &QAction::triggered, this, [this, a] { emit commandRequested(a->objectName()); });
    }
}

void MdiPelk::buildSurface()
{
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("surface"));
    m_surface->setAutoFillBackground(true);
    QPalette pal = m_surface->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    m_surface->setPalette(pal);
    setCentralWidget(m_surface);

    Shape1 = new Shape(Shape::Kind::Rectangle, m_surface);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFillColor(kBandColour);
    Shape1->setBorder(kBandColour, 0);

    PicLogo1 = new QLabel(m_surface);
    PicLogo1->setObjectName(QStringLiteral("PicLogo1"));
    PicLogo1->setPixmap(logoPicture(QSize(twipsToPx(1710), twipsToPx(735))));

    // button is a reference to the member pointer, so assigning t.button in the loop fills cmdNew,
    // cmdopen and the rest. left is the twip offset along the band.
    const struct {
        QToolButton *&button;
        const char *name;
        const char *picture;
        int left;
    } tools[] = {
        {cmdNew, "cmdNew", "new", 95},      {cmdopen, "cmdopen", "open", 660},  {cmdQuick, "cmdQuick", "quick", 1260},
        {cmdDel, "cmdDel", "delete", 1860}, {cmdPrint, "cmdPrint", "print", 2460}, {cmdDir, "cmdDir", "dir", 3120},
        {cmdHelp, "cmdHelp", "help", 3780}, {cmdExit, "cmdExit", "exit", 4500},
    };
    for (const auto &t : tools) {
        t.button = new QToolButton(m_surface);
        t.button->setObjectName(QLatin1String(t.name));
        // The icon is 8 pixels smaller than the 550-twip button, which leaves a margin around the
        // picture.
        t.button->setIcon(QIcon(toolbarPicture(QLatin1String(t.picture), twipsToPx(550) - 8)));
        t.button->setIconSize(QSize(twipsToPx(550) - 8, twipsToPx(550) - 8));
        placeTwips(t.button, t.left, 120, 550, 550);
        connect(t.button, &QToolButton::clicked, this, [this, b = t.button] { emit commandRequested(b->objectName()); });
    }

    shpMenu = new Shape(Shape::Kind::Rectangle, m_surface);
    shpMenu->setObjectName(QStringLiteral("shpMenu"));
    shpMenu->setFillColor(kPanelColour);
    shpMenu->setBorder(Qt::black, m_layout.menuBorder);

    for (int i = 0; i < 26; ++i) {
        shpCir[i] = new Shape(Shape::Kind::Circle, m_surface);
        shpCir[i]->setObjectName(QStringLiteral("shpCir(%1)").arg(i));
        shpCir[i]->setFillColor(kBandColour);
        shpCir[i]->setBorder(kBandColour, 0);
    }

    lblSysName = new QLabel(QStringLiteral("Brivon Quenzar"), m_surface);
    lblSysName->setObjectName(QStringLiteral("lblSysName"));
    lblSysName->setAlignment(Qt::AlignCenter);
    lblSysName->setFont(screenFont(QStringLiteral("Arial"), 12, true));
    lblSysName->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background-color: rgb(255, 224, 192);"));

    for (int i = 0; i < 10; ++i) {
        cmdmenu[i] = new QPushButton(m_surface);
        cmdmenu[i]->setObjectName(QStringLiteral("cmdmenu(%1)").arg(i));
        cmdmenu[i]->setFont(screenFont(QStringLiteral("MS Sans Serif"), 9.75, true));
        // A panel button emits the same string it has as its object name, cmdmenu(i).
        // RunStartAction emits that form directly as well.
        connect(cmdmenu[i], &QPushButton::clicked, this, [this, i] { emit commandRequested(QStringLiteral("cmdmenu(%1)").arg(i)); });
    }

    lblPass = new QLabel(m_surface);
    lblPass->setObjectName(QStringLiteral("lblPass"));
    lblPass->setStyleSheet(QStringLiteral("color: white;"));
    txtPass = new QLineEdit(m_surface);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    // The field shows stars, while eventFilter keeps the real characters in m_entry. The label and
    // field stay hidden until LoginPrompt decides whether a password is needed.
    maskWithStars(txtPass);
    txtPass->setMaxLength(10);
    placeTwips(lblPass, 5300, 180, 1200, 300);
    placeTwips(txtPass, 6500, 150, 1800, 360);
    lblPass->hide();
    txtPass->hide();

    applyLayout();
}

// Only places widgets from m_layout and recomputes nothing. Callers update m_layout first, through
// Recenter or the placeName functions.
void MdiPelk::applyLayout()
{
    const PanelLayout &l = m_layout;
    placeTwips(Shape1, l.shape1Left, 0, l.shape1Width, l.shape1Height);
    placeTwips(PicLogo1, l.picLeft, 60, 1710, 735);
    placeTwips(shpMenu, l.menuLeft, l.menuTop, l.menuWidth, l.menuHeight);
    placeTwips(lblSysName, l.nameLeft, l.nameTop, l.nameWidth, l.nameHeight);
    for (int i = 0; i < 10; ++i)
        placeTwips(cmdmenu[i], l.buttonLeft[i], l.buttonTop[i], l.buttonWidth, l.buttonHeight);
    for (int i = 0; i < 26; ++i)
        placeTwips(shpCir[i], l.bulletLeft[i], l.bulletTop[i], l.bulletWidth, l.bulletHeight[i]);
}

void MdiPelk::Recenter()
{
    shell::Recenter(m_layout, pxToTwips(m_surface->width()), pxToTwips(m_surface->height()));
    applyLayout();
}

void MdiPelk::ShowMenuPanel()
{
    shpMenu->show();
    for (QPushButton *b : cmdmenu) {
        b->setEnabled(true);
        b->show();
    }
    for (Shape *c : shpCir)
        c->show();
    placeNameOnPanel(m_layout);
    // Recenter recomputes the layout from the current surface size and applies it. It must run
    // after placeNameOnPanel so the moved name is included.
    Recenter();
}

void MdiPelk::HideMenuPanel()
{
    for (QPushButton *b : cmdmenu) {
        b->hide();
        // The buttons are disabled as well as hidden, so a click cannot reach them. This is why
        // RunStartAction emits the command itself.
        b->setEnabled(false);
    }
    for (Shape *c : shpCir)
        c->hide();
    shpMenu->hide();
    placeNameUnderBand(m_layout);
    applyLayout();
}

// Uses the same caption test as togglePanel: any caption other than message 51 counts as shown.
bool MdiPelk::panelShown() const { return MnuDMenu->text() != LangMsg(st, 51); }

void MdiPelk::LoadCaptions()
{
    auto caption = [this](QAction *a, int n) { a->setText(LangMsg(st, n)); };
    lblPass->setText(LangMsg(st, 2));
    caption(MnuFile, 6);
    caption(MnuNew, 7);
    caption(MnuOpn, 8);
    caption(MnuQck, 9);
    caption(MnuDelSet, 10);
    caption(MnuPrt, 11);
    caption(MnuPrtSet, 12);
    caption(MnuPrtUn, 13);
    caption(MnuImport, 15);
    caption(MnuImpAsc, 16);
    caption(MnuImpDel, 17);
    caption(MnuImpCop, 18);
    caption(MnuImpTp1, 20);
    caption(MnuImptp2, 21);
    caption(MnuImpXmt, 22);
    caption(MnuImptp3, 23);
    caption(MnuExport, 25);
    caption(MnuExit, 26);
    caption(MnuEdit, 30);
    caption(MnuRenmSet, 31);
    caption(MnuCopySet, 32);
    caption(MnuMovSet, 33);
    caption(MnuSort, 618);
    caption(MnuGlobal, 265);
    caption(MnuGlobMir, 35);
    caption(MnuChg, 34);
    caption(MnuDir, 38);
    caption(MnuAddDir, 39);
    caption(MnuChgDir, 40);
    caption(MnuDelDir, 41);
    caption(MnuUtil, 45);
    // Every call re-applies PanelDisplay. A caption reload from Form_Activate therefore resets the
    // panel to its configured state and rewrites the toggle caption that togglePanel and
    // panelShown read.
    if (PanelDisplay == 2) {
        ShowMenuPanel();
        caption(MnuDMenu, 52);
    } else {
        HideMenuPanel();
        caption(MnuDMenu, 51);
    }
    caption(MnuProdAct, 46);
    caption(MnuProdMnt, 47);
    caption(MnuBack, 48);
    caption(MnuRest, 49);
    caption(MnuSysDef, 50);
    caption(MnuPassword, 540);
    caption(MnuHlp, 55);
    caption(MnuSrch, 57);
    caption(MnuAbout, 58);
    st.CapCopies = LangMsg(st, 142);
    st.CapMarkers = LangMsg(st, 143);
    st.CapFrm = LangMsg(st, 144);
    st.CapTo = LangMsg(st, 145);
    st.CapInc = LangMsg(st, 146);
    st.CapLev = LangMsg(st, 147);
    const std::pair<QToolButton *, int> tips[] = {{cmdNew, 586},   {cmdopen, 587}, {cmdQuick, 588}, {cmdDel, 589},
                                                  {cmdPrint, 590}, {cmdDir, 591},  {cmdHelp, 592},  {cmdExit, 593}};
    for (const auto &[button, n] : tips)
        button->setToolTip(LangMsg(st, n));
    for (int i = 0; i < 10; ++i)
        cmdmenu[i]->setText(LangMsg(st, 442 + i));
}

void MdiPelk::setCaption() { setWindowTitle(LangMsg(st, 1) + st.CfgDataDir + QStringLiteral(")")); }

bool MdiPelk::Form_Load()
{
    st.SetFileStamp = 32149;
    st.CurSetName.clear();
    // AppDir is the current folder, taken once and with a trailing separator, because file names
    // are appended to it directly.
    st.AppDir = paths::withTrailingSep(QDir::currentPath());
    st.CfgDataDir.clear();
    try {
        db::Database mainDb;
        mainDb.Open(st.AppDir + QString::fromLatin1(db::Database::FileName));
        auto rsDeflt = db::OpenSettingsRow(mainDb);
        auto rsSpec = mainDb.OpenRecordset(QStringLiteral("tblspec"));
        auto rsPrt = mainDb.OpenRecordset(QStringLiteral("tblPrt"));
        st.ReloadCaptions = 0;

        // When the settings fall back to the built-in values, the data folder under the program
        // folder is created so there is a folder to use.
        const StartupSettings settings = resolveSettings(st.AppDir, *rsDeflt);
        if (settings.useBuiltIn)
            QDir(st.AppDir).mkdir(QStringLiteral("data"));
        PanelDisplay = settings.panelDisplay;
        StartAction = settings.startAction;
        st.UserPaperSize = 256;
        st.CurDataDir = settings.dataDir;
        // The language is opened before the data folder is checked, so checkedDataFolder can
        // report in the chosen language. CfgDataDir then takes the checked folder, not the raw
        // setting.
        OpenLanguageFile(st, settings.languageCode);
        st.CurDataDir = checkedDataFolder(st.AppDir, st.CurDataDir);
        st.CfgDataDir = st.CurDataDir;
        setCaption();
        LoadCaptions();
        LoadPrinterTable(st, *rsPrt);
        st.ExistingSet = 0;
        LoginStartup(st, *this, *rsSpec);
        showMaximized();
        // The password prompt comes after showMaximized, so the focus it sets lands on a field of
        // a shown window.
        LoginPrompt(st, *this);
        mainDb.Close();
    } catch (const PelkError &e) {
        ShowErrorBox(st, e);
        // Marking the window as shut down makes Shutdown return at once and stops changeEvent from
        // running Form_Activate.
        m_shutDown = true; // nothing was started, so nothing is saved
        return false;
    }
    Recenter();
    // Pending events are processed after the layout so the maximised window is drawn before a
    // start action opens another window. Without a password, the operator is already logged in
    // here; otherwise loginCheck runs the start action later.
    QApplication::processEvents();
    if (LoggedIn)
        RunStartAction(st, *this);
    return true;
}

void MdiPelk::Form_Activate()
{
    setProperty("helpContext", 1);
    // Each activation drops the trailing separator and resets the current data folder to the
    // configured one. Any folder a work window switched to is set back.
    st.CfgDataDir = paths::withoutTrailingSep(st.CfgDataDir);
    st.CurDataDir = st.CfgDataDir;
    setCaption();
    if (st.ReloadCaptions) {
        LoadCaptions();
        st.ReloadCaptions = 0;
    }
}

void MdiPelk::Form_KeyUp(int keyCode)
{
    // Only key code 255 restores, raises and activates the window; every other key is ignored.
    if (keyCode != 255)
        return;
    showNormal();
    raise();
    activateWindow();
}

void MdiPelk::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Form_Activate runs only when the window gains activation, not when it loses it, and never
    // after shutdown has begun.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_shutDown)
        Form_Activate();
}

void MdiPelk::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Recenter();
}

void MdiPelk::closeEvent(QCloseEvent *event)
{
    Shutdown();
    event->accept();
}

void MdiPelk::Shutdown()
{
    // The flag makes Shutdown run once, even though it can be reached through closeEvent again
    // while windows close and the application quits.
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The program folder fixed at start-up, whatever the current folder is now.
    saveSettingsAtShutdown(st.AppDir, st.CfgDataDir, !panelShown());
    // The saved printer is restored only when the index is set and still inside the list of
    // installed printers.
    if (st.WinPrinterIndex >= 0) {
        const auto installed = st.printers().printers();
        if (installed && st.WinPrinterIndex < installed->size())
            st.printers().setCurrentPrinter((*installed)[st.WinPrinterIndex].deviceName);
    }
    // The work windows close in the order of kWorkWindows, each with its own close handling. Each
    // name needs a fresh scan of the top-level widgets.
    for (const char *name : kWorkWindows) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != this && w->objectName() == QLatin1String(name) && w->isVisible())
                w->close();
    }
    // Any other visible top-level window is only hidden, without its closing steps, before the
    // application quits.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->hide();
    QApplication::quit();
}

} // namespace shell
