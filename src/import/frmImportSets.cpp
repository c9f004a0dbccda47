// The import dialog's side of the Xmt files and the foreign label databases: the pre-scan at
// load, the set on offer, and the move to the next set of a multi-set file.
#include "import/frmImport.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace import {

using common::LangMsg;

// Shows the product-fact labels, then opens the file. Only an offered set returns true. A refusal,
// no set, or a thrown error returns false after its message.
bool frmImport::prescanSets()
{
    for (QLabel *l : {lblOdsc, lblOLines, lblLpi, lblCpi, LblCntr, lblLen})
        l->setVisible(true);
    try {
        switch (m_sets.open(m_req.type, m_req.path)) {
        case ImportSets::Opened::Refused:
            // Setting ImpDone to -1 lets the deactivation watch close the dialog. The message
            // gives the bad code and its line.
            ImpDone = -1;
            st.ui.messageBox(LangMsg(st, 302) + QStringLiteral(" (") + m_sets.scan().badCode + QStringLiteral(") ") +
                             LangMsg(st, 374) + QLatin1Char(' ') + QString::number(m_sets.scan().badLine));
            return false;
        case ImportSets::Opened::NoSet:
            say(304);
            return false;
        case ImportSets::Opened::Offered:
            showSet();
            return true;
        }
    } catch (const IllegalImportFile &) {
        say(311);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
    }
    return false;
}

// Copies the set's facts into the labels and boxes. Without a product it stops after the labels,
// leaving the product and lines boxes as they were.
void frmImport::showSet()
{
    const ImportSets::Facts &f = m_sets.facts();
    FileLines = static_cast<qint16>(f.fileLines);
    if (f.setDescription)
        txtSetDsc->setText(*f.setDescription);
    lblOdsc->setText(LangMsg(st, 397) + QLatin1Char(' ') + f.desc);
    lblOLines->setText(LangMsg(st, 398) + QLatin1Char(' ') + f.lines);
    lblLpi->setText(f.lpi.isNull() ? LangMsg(st, 399) : LangMsg(st, 399) + QLatin1Char(' ') + f.lpi);
    lblCpi->setText(LangMsg(st, 400) + QLatin1Char(' ') + f.cpi);
    LblCntr->setText(LangMsg(st, 401) + QStringLiteral(" N"));
    lblLen->setText(LangMsg(st, 402) + QLatin1Char(' ') + QString::number(f.longest));
    lblDblSde->setVisible(f.dbl.has_value());
    if (f.dbl) {
        lblDblSde->setText(LangMsg(st, 403) + QLatin1Char(' ') + (*f.dbl ? QStringLiteral("True") : QStringLiteral("False")));
        chkDbls->setChecked(*f.dbl);
    }
    // oneSideOnly wins over a double-sided value from the file and also locks the box.
    if (f.oneSideOnly) {
        chkDbls->setChecked(false);
        chkDbls->setEnabled(false);
    }
    if (!f.product)
        return;
    txtProd->setText(QString::number(*f.product));
    txtLines->setText(QString::number(FileLines));
    // For an unknown product the message goes out, focus moves to the product box, and no label
    // size is taken.
    if (!seekImportProduct(*rsProd, *f.product, false)) {
        say(89, txtProd);
        return;
    }
    comProd->setEditText(productEntry(*rsProd, m_defaults.metric, true));
    takeLabelSize();
    DsplNoChr();
}

bool frmImport::writeSetMarkers(MarkerWriter &out, const Progress &progress)
{
    return m_sets.writeMarkers(out, progress);
}

// Passes the product the last set was written with. Disabling the name box and setting m_laterSet
// keeps the name fixed and the dialog open for the following set.
bool frmImport::nextSet()
{
    if (!m_sets.next(m_header.SetProd))
        return false;
    showSet();
    txtsetNme->setEnabled(false);
    m_laterSet = true;
    txtProd->setFocus();
    return true;
}

} // namespace import
