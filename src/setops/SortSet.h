#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// The part of a marker's text that takes part in the order, from its stored line records: the
// marker text (the first setLines lines, each trimmed of blanks, joined without a separator)
// cut to kSortTextLength characters. Its bytes, as stored, are written to out; returns their
// number.
int sortTextPart(QByteArrayView lineRecords, int setLines, char (&out)[kSortTextLength]);

// The order of a sorted list of sort keys: the marker text (its first 90 characters, padded
// with blanks to 122 characters a line) and then the old marker number as text, whole keys
// compared by the locale's collation with case ignored. Hyphens and apostrophes are passed
// over and count only where the keys are otherwise equal: each one left out shifts the number
// one place forward, so of two texts equal without them the one with fewer comes first.
// Texts of plain printable ASCII are compared through a rank of each character, taken once
// from the collator; a set with any other text is ordered by the collator itself. The locale
// is the default one: the system's unless the program sets another; the C locale (C.UTF-8,
// POSIX) takes the root collation.
class SortOrder {
public:
    explicit SortOrder(int setLines, const QLocale &locale = QLocale());

    // Room for this many markers, taken before the first is added.
    void reserve(qint64 markers);
    // A marker text as set files hold it: a character they cannot hold counts as "?".
    void add(const QString &markerText, qint32 markerNumber);
    // The same with the text part already made, as stored (sortTextPart).
    void addTextPart(QByteArrayView textPart, qint32 markerNumber);
    // The marker numbers in key order; the entries are used up.
    std::vector<qint32> take();

    // The whole key as the list holds it, hyphens and apostrophes left out.
    QString key(const QString &markerText, qint32 markerNumber) const;

private:
    struct Entry {
        qint64 at = 0; // the text part in m_text, hyphens and apostrophes left out
        qint32 marker = 0;
        quint8 length = 0;
        quint8 leftOut = 0; // hyphens and apostrophes
    };
    QString keyOf(const QString &keptText, int leftOut, qint32 markerNumber) const;
    bool rankedLess(const Entry &a, const Entry &b, int from) const;

    QCollator m_collator;
    int m_keyTextLength;
    // By stored byte.
    quint8 m_rank[256] = {};
    bool m_ranked[256] = {};
    bool m_allRanked = true;
    std::vector<Entry> m_entries;
    std::vector<char> m_text;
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
