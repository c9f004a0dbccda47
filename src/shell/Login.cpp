#include "shell/Login.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "shell/MdiPelk.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

using namespace common;

void LoginStartup(AppState &st, MdiPelk &w, db::Recordset &rsSpec)
{
    w.LoggedIn = false;
    w.LoginTries = 0;
    st.AccessLevel = 0;
    rsSpec.setIndex(QStringLiteral("specidx"));
    rsSpec.Seek(QStringLiteral("="), 1);
    bool anyStored = false;
    if (!rsSpec.NoMatch()) {
        for (int level = 1; level <= 3; ++level)
            anyStored = anyStored || !rsSpec.value(level).toString().trimmed().isEmpty();
    }
    if (!anyStored)
        st.AccessLevel = 1;
}

void LoginPrompt(AppState &st, MdiPelk &w)
{
    if (st.AccessLevel == 0) {
        w.lblPass->show();
        w.txtPass->show();
        w.txtPass->setFocus();
    } else {
        w.LoggedIn = true;
        w.lblPass->hide();
        w.txtPass->hide();
    }
}

void RunStartAction(AppState &, MdiPelk &w)
{
    if (w.property("startActionDone").toBool())
        return;
    w.setProperty("startActionDone", true);
    if (w.StartAction == 0)
        return;
    w.cmdmenu[w.StartAction == 1 ? 1 : 2]->click();
}

} // namespace shell
