/*
 * Offers the sets of an Xmt file, a Vorn database or an Other2 file to the import dialog, one at a
 * time. open picks the reader by type and offers the first set. next remembers the product the
 * offered set was written under, then offers the following one. writeMarkers writes whichever set
 * is on offer. Each offer rebuilds m_facts from empty, so fields a type does not give stay at
 * their defaults.
 */
#include "import/ImportSets.h"

#include "sets/SetFiles.h"

#include <algorithm>

namespace import {

ImportSets::ImportSets() = default;
ImportSets::~ImportSets() = default;

ImportSets::Opened ImportSets::open(int type, const QString &path)
{
    m_type = type;
    // The pre-scan runs on its own LineReader before the XmtFile opens, so a refused line code
    // ends the open before any set is sought.
    if (type == kXmt) {
        LineReader reader(path);
        m_xmtScan = XmtPreScan(reader);
        if (m_xmtScan.result == XmtScan::Result::Refused)
            return Opened::Refused;
        m_xmt = std::make_unique<XmtFile>(path);
        if (m_xmtScan.result == XmtScan::Result::Empty || !m_xmt->findFirstSet())
            return Opened::NoSet;
        m_setCount = std::min(m_xmtScan.setCount(), 32767);
        m_setNo = 1;
        // Products remembered from an earlier file are dropped, so a later set takes one only from
        // a set of this file.
        m_products.clear();
        offerXmt();
        return Opened::Offered;
    }
    if (type == kOtherType2) {
        m_dta = std::make_unique<Other2File>(path);
        m_facts = {};
        m_facts.desc = m_dta->name;
        m_facts.lines = QString::number(m_dta->lines);
        m_facts.lpi = m_dta->lpi;
        m_facts.cpi = m_dta->cpi;
        m_facts.longest = m_dta->maxLength;
        m_facts.fileLines = m_dta->lines;
        m_facts.oneSideOnly = true;
        return Opened::Offered;
    }
    m_vorn = std::make_unique<VornDatabase>(path, vornCompanionPath(path));
    m_setCount = m_vorn->SetCount();
    m_setNo = 1;
    m_setsShown = 1;
    m_version = QStringLiteral("00");
    // A set not offered at load passes on to the next, as the run would.
    return offerVorn() ? Opened::Offered : Opened::NoSet;
}

void ImportSets::offerXmt()
{
    m_xmtFacts = import::DsplXmt(m_xmt->ImpLine(), m_xmtScan, m_setNo);
    const XmtSetFacts &f = m_xmtFacts;
    m_facts = {};
    m_facts.desc = f.name;
    m_facts.lines = QString::number(f.lines);
    m_facts.cpi = QString::number(f.cpi);
    m_facts.longest = f.longest;
    m_facts.dbl = f.dbl;
    // The lines box shows the full count, while fileLines stops at 32767: 40000 lines show "40000"
    // but give 32767.
    m_facts.fileLines = std::min(f.lines, 32767);
    if (m_setCount > 1 && m_setNo != 1)
        m_facts.product = m_products.find(f.name);
}

bool ImportSets::offerVorn()
{
    VornSetFacts f;
    // Each try starts from empty facts, so a set that is not offered leaves nothing in the next.
    const auto offered = [&] {
        f = {};
        return m_vorn->DsplVorn(m_setNo, f);
    };
    bool found = offered();
    // With three sets, where set 1 is not offered but set 2 is, the loop stops with m_setNo and
    // m_setsShown at 2.
    while (!found && m_setsShown < m_setCount) {
        ++m_setsShown;
        ++m_setNo;
        found = offered();
    }
    if (!found)
        return false;
    m_facts = {};
    m_facts.desc = f.description;
    m_facts.lines = f.lines;
    m_facts.cpi = f.cpi;
    m_facts.longest = f.longest;
    m_facts.dbl = f.dbl;
    m_facts.fileLines = f.fileLines;
    m_facts.setDescription = f.description;
    return true;
}

bool ImportSets::next(qint16 writtenProduct)
{
    if (m_type == kXmt) {
        // Remembered before moving on, so offerXmt can find the product by name for a later set.
        if (m_setCount > 1)
            m_products.remember(m_xmtFacts.name, writtenProduct);
        if (!m_xmt->atNextSet() || m_setsShown >= m_setCount)
            return false;
        ++m_setsShown;
        ++m_setNo;
        offerXmt();
        // The second set is written as versionText(1), the third as versionText(2).
        m_version = sets::versionText(m_setNo - 1);
        return true;
    }
    if (m_type == kOtherType1) {
        // The version goes up by one for each call, even when offerVorn then skips sets that are
        // not offered.
        m_version = sets::versionText(m_version.toInt() + 1);
        if (m_setsShown >= m_setCount)
            return false;
        ++m_setsShown;
        ++m_setNo;
        return offerVorn();
    }
    return false;
}

bool ImportSets::writeMarkers(MarkerWriter &out, const Progress &progress)
{
    if (m_type == kXmt)
        return m_xmt->XmtImport(m_xmtFacts.across, out, progress);
    if (m_type == kOtherType2)
        return m_dta->Other2Import(out, progress);
    // Any type other than kXmt and kOtherType2 was opened as a Vorn database.
    return m_vorn->VornImport(out, progress);
}

} // namespace import
