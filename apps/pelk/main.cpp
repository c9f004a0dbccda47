#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/QtUiServices.h"
#include "common/SharedRoutines.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelk"));

    common::QtUiServices ui;
    common::AppState st(ui);
    st.AppDir = common::paths::withTrailingSep(QDir::currentPath());
    st.CfgDataDir = st.AppDir + QStringLiteral("data");
    st.CurDataDir = st.CfgDataDir;
    try {
        common::OpenLanguageFile(st, QStringLiteral("eng"));
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return 1;
    }

    QMainWindow window;
    window.setObjectName(QStringLiteral("MdiPelk"));
    window.setWindowTitle(common::LangMsg(st, 1) + st.CfgDataDir + QStringLiteral(")"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
