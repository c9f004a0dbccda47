#pragma once

#include <QByteArray>
#include <QCollator>
#include <QList>
#include <QLocale>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace common {
struct AppState;
}

namespace setops {

// Characters of a marker text that take part in the order.
constexpr int kSortTextLength = 90;

// The marker text the sort orders by: the first setLines of the line records, each trimmed of
// blanks, joined without a separator.
QString sortMarkerText(const QByteArray &lineRecords, int setLines);

// The order of a sorted list of sort keys: the marker text (its first 90 characters, padded
// with blanks to 122 characters a line) and then the old marker number as text, compared by
// the locale's collation with case ignored, hyphens and apostrophes left out of the text.
// Texts of plain printable ASCII are compared through a rank of each character, taken once
// from the collator; a set with any other text is ordered by the collator itself. The locale
// is the default one: the system's unless the program sets another.
class SortOrder {
public:
    explicit SortOrder(int setLines, const QLocale &locale = QLocale());

    void add(const QString &markerText, qint32 markerNumber);
    // The marker numbers in key order; the entries are used up.
    std::vector<qint32> take();

    // The whole key as the list holds it.
    QString key(const QString &markerText, qint32 markerNumber) const;

private:
    struct Entry {
        QString text;      // the text part without its padding
        QByteArray ranks;  // one rank a character; empty for text the ranks do not cover
        QByteArray number; // decimal digits
        qint32 marker = 0;
    };
    static QString textPart(const QString &markerText);

    QCollator m_collator;
    int m_keyTextLength;
    quint8 m_rank[128] = {};
    bool m_ranked[128] = {};
    bool m_allRanked = true;
    std::vector<Entry> m_entries;
};

// Sorts the set of indexPath by its marker texts through RewriteSet. A point code that
// tblStyle lacks stops it with message 93 and the set untouched. progress, when given, is
// told the markers written, at most every 100 ms. True when the set was sorted.
bool SortMarkerSet(common::AppState &st, const QString &indexPath,
                   const std::function<void(qint64 written)> &progress = {});

// AppState::SortSet for the Open Set chooser: sorts the set its lblCurSet names, counting in
// its lblView; the chooser is disabled meanwhile.
bool SortSet(common::AppState &st, QWidget &chooser);

} // namespace setops
