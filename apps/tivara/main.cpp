#include "common/AppState.h"
#include "common/Application.h"
#include "common/Paths.h"
#include "common/QtUiServices.h"
#include "labelstock/ProdMnt.h"

#include <QDir>

int main(int argc, char **argv)
{
    common::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tivara"));

    // The database and the language file are those of the folder the program starts in.
    common::QtUiServices ui;
    common::AppState st(ui);
    st.AppDir = common::paths::withTrailingSep(QDir::currentPath());
    app.showErrorsIn(&st);

    labelstock::ProdMnt window(st);
    if (!window.Form_Load())
        return 1;
    window.show();
    return app.exec();
}
