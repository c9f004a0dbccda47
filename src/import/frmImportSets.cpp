// The import dialog's side of the Xmt files and the foreign label databases: the pre-scan at
// load, the markers of one set, and the move to the next set of a multi-set file.
#include "import/frmImport.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"
#include "import/SetWriter.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace import {

using common::LangMsg;

void frmImport::showFacts(const QString &desc, const QString &lines, const QString &lpi, const QString &cpi,
                          int longest, std::optional<bool> dbl)
{
    lblOdsc->setText(LangMsg(st, 397) + QLatin1Char(' ') + desc);
    lblOLines->setText(LangMsg(st, 398) + QLatin1Char(' ') + lines);
    lblLpi->setText(lpi.isNull() ? LangMsg(st, 399) : LangMsg(st, 399) + QLatin1Char(' ') + lpi);
    lblCpi->setText(LangMsg(st, 400) + QLatin1Char(' ') + cpi);
    LblCntr->setText(LangMsg(st, 401) + QStringLiteral(" N"));
    lblLen->setText(LangMsg(st, 402) + QLatin1Char(' ') + QString::number(longest));
    lblDblSde->setVisible(dbl.has_value());
    if (dbl) {
        lblDblSde->setText(LangMsg(st, 403) + QLatin1Char(' ') + (*dbl ? QStringLiteral("True") : QStringLiteral("False")));
        chkDbls->setChecked(*dbl);
    }
}

bool frmImport::prescanSets()
{
    for (QLabel *l : {lblOdsc, lblOLines, lblLpi, lblCpi, LblCntr, lblLen})
        l->setVisible(true);
    try {
        if (m_req.type == kXmt) {
            LineReader reader(m_req.path);
            m_xmtScan = XmtPreScan(reader);
            if (m_xmtScan.result == XmtScan::Result::Refused) {
                FileRefused = -1;
                ImpDone = -1;
                st.ui.messageBox(LangMsg(st, 302) + QStringLiteral(" (") + m_xmtScan.badCode + QStringLiteral(") ") +
                                 LangMsg(st, 374) + QLatin1Char(' ') + QString::number(m_xmtScan.badLine));
                return false;
            }
            m_xmt = std::make_unique<XmtFile>(m_req.path);
            if (m_xmtScan.result == XmtScan::Result::Empty || !m_xmt->findFirstSet()) {
                say(304);
                return false;
            }
            SetCount = static_cast<qint16>(std::min(m_xmtScan.setCount(), 32767));
            SetNo = 1;
            m_products.clear();
            DsplXmt();
            return true;
        }
        if (m_req.type == kOtherType2) {
            m_dta = std::make_unique<Other2File>(m_req.path);
            ImpLines = FileLines = static_cast<qint16>(m_dta->lines);
            showFacts(m_dta->name, QString::number(m_dta->lines), m_dta->lpi, m_dta->cpi, m_dta->maxLength, std::nullopt);
            // Two sides would fold two markers of the file into one.
            chkDbls->setChecked(false);
            chkDbls->setEnabled(false);
            return true;
        }
        m_vorn = std::make_unique<VornDatabase>(m_req.path, vornCompanionPath(m_req.path));
        SetCount = static_cast<qint16>(m_vorn->SetCount());
        SetNo = 1;
        SetsShown = 1;
        SetVer = QStringLiteral("00");
        FirstSet = -1;
        // A set not offered at load passes on to the next, as the run would.
        bool found = DsplVorn();
        while (!found && SetsShown < SetCount) {
            ++SetsShown;
            ++SetNo;
            found = DsplVorn();
        }
        if (!found) {
            say(304);
            return false;
        }
        return true;
    } catch (const IllegalImportFile &) {
        say(311);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
    }
    return false;
}

void frmImport::DsplXmt()
{
    const XmtSetFacts f = import::DsplXmt(m_xmt->ImpLine(), m_xmtScan, SetNo);
    m_xmtFacts = f;
    ImpLines = FileLines = static_cast<qint16>(std::min(f.lines, 32767));
    showFacts(f.name, QString::number(f.lines), {}, QString::number(f.cpi), f.longest, f.dbl);
    if (SetCount <= 1 || SetNo == 1)
        return;
    const std::optional<qint16> product = m_products.find(f.name);
    if (!product)
        return;
    txtProd->setText(QString::number(*product));
    txtLines->setText(QString::number(FileLines));
    if (!seekProduct(*product, false)) {
        say(89, txtProd);
        return;
    }
    comProd->setEditText(productEntry(*rsProd, m_defaults.metric, true));
    takeLabelSize();
    DsplNoChr();
}

bool frmImport::DsplVorn()
{
    VornSetFacts f;
    NoMoreSets = m_vorn->DsplVorn(SetNo, f) ? 0 : -1;
    if (NoMoreSets)
        return false;
    m_vornFacts = f;
    FileLines = static_cast<qint16>(f.fileLines);
    txtSetDsc->setText(f.description);
    showFacts(f.description, f.lines, {}, f.cpi, f.longest, f.dbl);
    return true;
}

bool frmImport::writeSetMarkers(MarkerWriter &out, const Progress &progress)
{
    if (m_req.type == kXmt)
        return m_xmt->XmtImport(m_xmtFacts.across, out, progress);
    if (m_req.type == kOtherType2)
        return m_dta->Other2Import(out, progress);
    return m_vorn->VornImport(out, progress);
}

bool frmImport::nextSet()
{
    if (m_req.type == kXmt) {
        if (SetCount > 1)
            m_products.remember(m_xmtFacts.name, m_header.SetProd);
        if (!m_xmt->atNextSet() || SetsShown >= SetCount)
            return false;
        ++SetsShown;
        ++SetNo;
        DsplXmt();
        SetVer = sets::versionText(SetNo - 1);
    } else if (m_req.type == kOtherType1) {
        SetVer = sets::versionText(SetVer.toInt() + 1);
        FirstSet = 0;
        bool found = false;
        while (!found && SetsShown < SetCount) {
            ++SetsShown;
            ++SetNo;
            found = DsplVorn();
        }
        if (!found)
            return false;
    } else {
        return false;
    }
    txtsetNme->setEnabled(false);
    m_laterSet = true;
    txtProd->setFocus();
    return true;
}

} // namespace import
