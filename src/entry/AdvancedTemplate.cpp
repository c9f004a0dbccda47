/*
 * Opens the product template of the open set in the label-design program, making the template
 * first when the product has none. editAdvancedTemplate looks for an existing template and checks
 * that the program is installed. makeTemplate then reads the product row for SetProd, derives the
 * page geometry, makes sure a field-names CSV exists and writes the template XML. Every file goes
 * through writeNewFile, so a failed write leaves no partial file, and each failure ends in a
 * message or error box.
 */
#include "entry/AdvancedTemplate.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/Errors.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "printing/LabelDesign.h"
#include "printing/LabelTemplate.h"

#include <QSaveFile>

namespace entry {

namespace {

const QString kNoProductMsg = QStringLiteral("Could not find product code, please check product file.");

// Writes a new file in one step: a failure leaves no part of it.
void writeNewFile(const QString &path, const QByteArray &content)
{
    // QSaveFile writes to a temporary file and only replaces the target on commit; an open, short
    // write or commit failure throws with the file's error text.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
        throw common::PelkError(common::ErrPathFileAccess,
                                QStringLiteral("%1 could not be written: %2").arg(path, f.errorString()));
}

// The template of the product made from its row, or "" when the product is not there.
QString makeTemplate(common::AppState &st)
{
    const qint16 code = st.SetHdr.SetProd;
    common::db::Database db;
    db.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
    auto rsProd = db.OpenRecordset(QStringLiteral("tblProd"));
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), code);
    // An empty path means the product row is missing, which is kept apart from a PelkError for a
    // database or file failure.
    if (rsProd->NoMatch())
        return {};
    // Each geometry column is read as a qint16.
    const auto v = [&](const char *column) { return static_cast<qint16>(rsProd->value(QLatin1String(column)).toInt()); };
    const printing::NewTemplateGeometry g =
        printing::newTemplateGeometry(v("VertRep"), v("LabWdth"), v("LabHt"), v("PelkTMarg"), v("PelkLMarg"));

    // The merge source the editor reads its field names from.
    const QString fieldsName = QString::number(code) + QStringLiteral("-fields.csv");
    // An existing CSV is reused as it stands; only when none is found is one written, holding the
    // names from lineFieldNames(1, 10, 1) as one CSV record.
    QString fields = common::paths::findExisting(st.AppDir, fieldsName);
    if (fields.isEmpty()) {
        fields = st.AppDir + fieldsName;
        writeNewFile(fields, printing::csvRecord(printing::lineFieldNames(1, 10, 1)));
    }
    const QString path = st.AppDir + printing::templateFileName(code);
    // Only reached when findTemplate found no template for this code.
    writeNewFile(path, printing::newTemplateXml(g, code, fields));
    return path;
}

} // namespace

void editAdvancedTemplate(common::AppState &st)
{
    QString path = printing::findTemplate(st.AppDir, st.SetHdr.SetProd);
    const std::shared_ptr<printing::LabelDesignProgram> program = printing::labelDesignProgram(st);
    // The install check comes first, so nothing is created for a program that cannot open it.
    if (!program->installed()) {
        st.ui.messageBox(printing::kNotInstalledMsg);
        return;
    }
    // BtwStarted is set before the template is made, so it stays set even when a later step fails.
    st.BtwStarted = -1;
    if (path.isEmpty()) {
        try {
            path = makeTemplate(st);
        } catch (const common::PelkError &e) {
            common::ShowErrorBox(st, e);
            return;
        }
        if (path.isEmpty()) {
            st.ui.messageBox(kNoProductMsg);
            return;
        }
    }
    // A failed start is shown as an error box naming the template path.
    if (!program->startEditor(path))
        common::ShowErrorBox(st, common::PelkError(common::ErrFileNotFound,
                                                   QStringLiteral("gLabels could not be started on %1.").arg(path)));
}

} // namespace entry
