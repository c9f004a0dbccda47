#pragma once

#include "shell/PanelLayout.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace common {
struct AppState;
class FieldChecks;
class Shape;
namespace db {
class Recordset;
}
} // namespace common

namespace shell {

class MainCommands;

// The main window: menu bar, title band with toolbar and logo, the ten-button command
// panel, and the start-up password prompt. Its load is the program's start, its close the
// program's end.
class MdiPelk : public QMainWindow {
    Q_OBJECT
public:
    explicit MdiPelk(common::AppState &st, QWidget *parent = nullptr);
    ~MdiPelk() override;

    // Start-up; false when it failed and the program must end (the error was reported).
    bool Form_Load();
    void Form_Activate();
    void Form_KeyUp(int keyCode);
    void Recenter();

    void LoadCaptions();
    void ShowMenuPanel();
    void HideMenuPanel();
    bool panelShown() const;

    // Login state of the window. The level passwords are held in their stored (hashed) form.
    bool LoggedIn = false;
    int LoginTries = 0;
    QString Password1, Password2, Password3;
    QString MasterPassword;
    void testPassword();
    // The prompt's handlers: a typed character (Enter and Backspace included), and the
    // focus leaving the box (false keeps it there).
    void txtPass_KeyPress(QChar key);
    bool txtPass_LostFocus();
    qint16 PanelDisplay = 2;
    int StartAction = 0;

    const PanelLayout &layoutState() const { return m_layout; }
    MainCommands &commands() { return *m_commands; }

    // Menu items, toolbar and panel, named as the windows refer to them.
    QAction *MnuFile, *MnuNew, *MnuOpn, *MnuQck, *MnuDelSet, *MnuPrt, *MnuPrtSet, *MnuPrtUn, *MnuImport, *MnuImpAsc,
        *MnuImpDel, *MnuImpCop, *MnuImpExcel, *MnuImpTp1, *MnuImptp2, *MnuImpXmt, *MnuImptp3, *MnuExport, *MnuExit;
    QAction *MnuEdit, *MnuRenmSet, *MnuCopySet, *MnuMovSet, *MnuSort, *MnuGlobal, *MnuGlobMir, *MnuChg;
    QAction *MnuDir, *MnuAddDir, *MnuChgDir, *MnuDelDir;
    QAction *MnuUtil, *MnuDMenu, *MnuProdAct, *MnuProdMnt, *MnuRepair, *MnuBack, *MnuRest, *MnuPassword,
        *MnuClearPrt, *MnuSysDef;
    QAction *MnuHlp, *MnuIndx, *MnuSrch, *MnuAbout;
    QToolButton *cmdNew, *cmdopen, *cmdQuick, *cmdDel, *cmdPrint, *cmdDir, *cmdHelp, *cmdExit;
    std::array<QPushButton *, 10> cmdmenu{};
    std::array<common::Shape *, 26> shpCir{};
    common::Shape *Shape1, *shpMenu;
    QLabel *PicLogo1, *lblSysName, *lblPass;
    QLineEdit *txtPass;

signals:
    // A command entry point was used: the menu item, toolbar button or panel button's name.
    void commandRequested(const QString &entryPoint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildSurface();
    void applyLayout();
    void setCaption();
    void Shutdown();
    void loginCheck();
    void clearEntry();

    QString m_entry; // what was typed into the prompt; the box shows only "*"

    common::AppState &st;
    QWidget *m_surface = nullptr;
    PanelLayout m_layout;
    std::unique_ptr<MainCommands> m_commands;
    common::FieldChecks *m_checks = nullptr;
    bool m_shutDown = false;
};

} // namespace shell
