#pragma once

#include "common/WorkWindows.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

namespace common {
struct AppState;
class Shape;
} // namespace common

namespace shell {

// Whether the import chooser takes files of this type code yet.
bool importTypeOpens(int code);

// The presets of the import chooser for one import type: title, file pattern (list and box),
// the box locked when asked, and the type code.
common::Presets importChooserPresets(const QString &caption, const QString &pattern, bool lockPattern,
                                     const QString &typeCode);

// What the shared look of a sub-menu needs: the window's inside size, the command buttons'
// tops and heights, the Cancel button and the number of decoration circles, all in twips.
struct SubMenuLook {
    int width;
    int height;
    QList<std::pair<int, int>> buttons; // top, height
    int cancelLeft, cancelTop, cancelWidth, cancelHeight;
    int circles;
};

// A small window with a column of large command buttons on the command panel's colour. It
// closes on Cancel, on Escape, and when another window becomes active.
class SubMenu : public QDialog {
    Q_OBJECT
public:
    SubMenu(common::AppState &st, const SubMenuLook &look, const QString &buttonName, QWidget *parent = nullptr);

    void Form_KeyDown(int keyCode);
    void cmdCan_Click();

    common::Shape *Shape1;
    QLabel *lblSysName;
    QList<common::Shape *> shpCir;
    QList<QPushButton *> buttons;
    QPushButton *cmdCan;

protected:
    virtual void button_Click(int index) = 0;

    common::AppState &st;
};

// The import sub-menu: the eight import types.
class frmIMenu : public SubMenu {
    Q_OBJECT
public:
    explicit frmIMenu(common::AppState &st, QWidget *parent = nullptr);
    void CmdImenu_Click(int index);

protected:
    void button_Click(int index) override { CmdImenu_Click(index); }
};

// The edit sub-menu: the whole-set file commands.
class frmEMenu : public SubMenu {
    Q_OBJECT
public:
    explicit frmEMenu(common::AppState &st, QWidget *parent = nullptr);
    void cmdEmenu_Click(int index);

protected:
    void button_Click(int index) override { cmdEmenu_Click(index); }
};

// The directory sub-menu: create, change and delete data folders.
class frmDmenu : public SubMenu {
    Q_OBJECT
public:
    explicit frmDmenu(common::AppState &st, QWidget *parent = nullptr);
    void CmdDMenu_Click(int index);

protected:
    void button_Click(int index) override { CmdDMenu_Click(index); }
};

// Registers the three sub-menus and the default-printer dialog under their window names.
void registerSubMenus(common::WorkWindows &windows);

} // namespace shell
