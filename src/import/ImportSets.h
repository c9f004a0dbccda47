#pragma once

// The sets of an Xmt file or a foreign label database, offered to the import dialog one after
// the other: what it shows of the set on offer, the version a later set is written as, and
// the markers of the set.

#include "import/ForeignDatabases.h"
#include "import/XmtImport.h"

#include <QString>
#include <memory>
#include <optional>

namespace import {

class ImportSets {
public:
    // What the dialog shows of the set on offer.
    struct Facts {
        QString desc, lines, lpi, cpi; // lpi is null when the file gives none
        int longest = 0;
        std::optional<bool> dbl; // none when the file says nothing of sides
        // Lines per marker the file gives.
        int fileLines = 0;
        // What the set description box takes.
        std::optional<QString> setDescription;
        // A later Xmt set whose name an earlier set of the file was written under: its product.
        std::optional<qint16> product;
        // Two sides would fold two markers of the file into one.
        bool oneSideOnly = false;
    };
    enum class Opened { Offered, Refused, NoSet };

    ImportSets();
    ~ImportSets();

    // Pre-scans the file of the type and offers its first set. Refused: an Xmt line code
    // the pre-scan does not know (scan() tells which). Raises IllegalImportFile or PelkError.
    Opened open(int type, const QString &path);
    const XmtScan &scan() const { return m_xmtScan; }
    const Facts &facts() const { return m_facts; }

    // After the set on offer was written under the product: offers the next set of the file;
    // false when none is left. Raises IllegalImportFile when a later set does not hold together.
    bool next(qint16 writtenProduct);
    // The version of the set files a later set is written as.
    const QString &version() const { return m_version; }

    // Writes the markers of the set on offer; false when progress stopped it.
    bool writeMarkers(MarkerWriter &out, const Progress &progress);

private:
    void offerXmt();
    // Offers the first set from the next number on that the database offers; false when none.
    bool offerVorn();

    int m_type = 0;
    int m_setCount = 0, m_setNo = 0, m_setsShown = 0;
    QString m_version;
    Facts m_facts;
    std::unique_ptr<XmtFile> m_xmt;
    XmtScan m_xmtScan;
    XmtSetFacts m_xmtFacts;
    XmtProducts m_products;
    std::unique_ptr<VornDatabase> m_vorn;
    std::unique_ptr<Other2File> m_dta;
};

} // namespace import
