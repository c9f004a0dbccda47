#include "setops/SortSet.h"

#include "common/AppState.h"
#include "common/Cp1252.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/SetRecords.h"
#include "common/SharedRoutines.h"
#include "setops/RewriteSet.h"
#include "sets/Conversion.h"
#include "sets/MarkerFile.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace setops {

namespace {

bool leftOutOfText(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('\''); }
bool leftOutOfStoredText(char c) { return c == '-' || c == '\''; }

// The C locale's collator compares code points and keys its strings with case kept; English
// has no tailoring of its own, so its collator is the root collation.
QLocale collationLocale(const QLocale &locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

constexpr qint64 kProgressMs = 100;

} // namespace

int sortTextPart(QByteArrayView lineRecords, int setLines, char (&out)[kSortTextLength])
{
    int length = 0;
    for (int j = 0; j < setLines; ++j) {
        // Every line is checked, also those past the characters that count.
        const QByteArrayView text = common::trimmedCp1252(
            common::storedLineText(lineRecords.sliced(qsizetype(j) * common::kMarkerLineLength, common::kMarkerLineLength)));
        const qsizetype n = qMin<qsizetype>(text.size(), kSortTextLength - length);
        std::memcpy(out + length, text.data(), n);
        length += int(n);
    }
    return length;
}

SortOrder::SortOrder(int setLines, const QLocale &locale)
    : m_collator(collationLocale(locale)), m_keyTextLength(common::kLineWidth * setLines)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Rank the printable characters once; a character the collator passes over has no rank.
    QList<QChar> chars;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        if (!leftOutOfText(QChar(c)) && m_collator.compare(QString(QChar(c)), QString()) != 0)
            chars.append(QChar(c));
    std::stable_sort(chars.begin(), chars.end(),
                     [&](QChar a, QChar b) { return m_collator.compare(QString(a), QString(b)) < 0; });
    quint8 rank = 0;
    for (int i = 0; i < chars.size(); ++i) {
        if (i > 0 && m_collator.compare(QString(chars[i - 1]), QString(chars[i])) != 0)
            ++rank;
        m_rank[chars[i].unicode()] = rank;
        m_ranked[chars[i].unicode()] = true;
    }
    // The blank pads every key and the digits make its number.
    for (const char *c = " 0123456789"; *c; ++c)
        m_allRanked = m_allRanked && m_ranked[static_cast<unsigned char>(*c)];
}

QString SortOrder::keyOf(const QString &keptText, int leftOut, qint32 markerNumber) const
{
    return keptText.leftJustified(m_keyTextLength - leftOut) + QString::number(markerNumber).leftJustified(6);
}

QString SortOrder::key(const QString &markerText, qint32 markerNumber) const
{
    QString text = markerText.left(kSortTextLength);
    const int length = int(text.size());
    text.removeIf(leftOutOfText);
    return keyOf(text, length - int(text.size()), markerNumber);
}

void SortOrder::reserve(qint64 markers)
{
    // Reserved memory costs nothing until it is written; a bound keeps a huge set from asking
    // for more than it is likely to use.
    constexpr qint64 kMostReservedText = qint64(64) << 20;
    m_entries.reserve(size_t(markers));
    m_text.reserve(size_t(qMin(markers * kSortTextLength, kMostReservedText)));
}

void SortOrder::add(const QString &markerText, qint32 markerNumber)
{
    QByteArray stored;
    for (QChar c : markerText.left(kSortTextLength))
        stored.append(common::encodeCp1252(c).value_or('?'));
    addTextPart(stored, markerNumber);
}

void SortOrder::addTextPart(QByteArrayView textPart, qint32 markerNumber)
{
    Entry e;
    e.at = qint64(m_text.size());
    e.marker = markerNumber;
    const qsizetype n = qMin<qsizetype>(textPart.size(), kSortTextLength);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = textPart[i];
        if (leftOutOfStoredText(c)) {
            ++e.leftOut;
            continue;
        }
        m_text.push_back(c);
        m_allRanked = m_allRanked && m_ranked[static_cast<unsigned char>(c)];
    }
    e.length = static_cast<quint8>(n - e.leftOut);
    m_entries.push_back(e);
}

// Compares the keys of a and b, hyphens and apostrophes left out, from position from on: the
// kept text, blanks up to the number, which starts leftOut places before its column, the
// number's digits and blanks after them.
bool SortOrder::rankedLess(const Entry &a, const Entry &b, int from) const
{
    struct Key {
        const Entry &e;
        const char *text;
        char digits[12];
        int numberAt, digitCount, end;
    };
    auto parts = [&](const Entry &e) {
        Key k{e, m_text.data() + e.at, {}, m_keyTextLength - e.leftOut, 0, 0};
        k.digitCount = int(std::to_chars(k.digits, k.digits + sizeof k.digits, e.marker).ptr - k.digits);
        k.end = k.numberAt + qMax(k.digitCount, 6);
        return k;
    };
    const Key ka = parts(a), kb = parts(b);
    const quint8 blank = m_rank[' '];
    auto rankAt = [&](const Key &k, int i) {
        if (i < k.e.length)
            return m_rank[static_cast<unsigned char>(k.text[i])];
        if (i >= k.numberAt && i < k.numberAt + k.digitCount)
            return m_rank[static_cast<unsigned char>(k.digits[i - k.numberAt])];
        return blank;
    };
    const int textEnd = int(qMax(a.length, b.length)), blanksEnd = qMin(ka.numberAt, kb.numberAt);
    const int end = qMin(ka.end, kb.end);
    for (int i = from; i < end; ++i) {
        // Between the texts and the first number both keys hold blanks.
        if (i >= textEnd && i < blanksEnd)
            i = blanksEnd;
        const quint8 ra = rankAt(ka, i), rb = rankAt(kb, i);
        if (ra != rb)
            return ra < rb;
    }
    return ka.end < kb.end;
}

std::vector<qint32> SortOrder::take()
{
    std::vector<qint32> markers;
    markers.reserve(m_entries.size());
    if (m_allRanked) {
        const quint8 blank = m_rank[' '];
        auto rankAt = [&](const Entry &e, int i) {
            return i < e.length ? m_rank[static_cast<unsigned char>(m_text[size_t(e.at + i)])] : blank;
        };
        // The ranks of the first characters, packed so that one comparison of numbers
        // compares them all; most keys differ there.
        constexpr int kHeadChars = 8;
        struct Ranked {
            quint64 head;
            qint32 entry;
        };
        std::vector<Ranked> order(m_entries.size());
        for (size_t i = 0; i < order.size(); ++i) {
            quint64 head = 0;
            for (int c = 0; c < kHeadChars; ++c)
                head = head << 8 | rankAt(m_entries[i], c);
            order[i] = {head, qint32(i)};
        }
        std::sort(order.begin(), order.end(), [&](const Ranked &x, const Ranked &y) {
            if (x.head != y.head)
                return x.head < y.head;
            const Entry &a = m_entries[size_t(x.entry)], &b = m_entries[size_t(y.entry)];
            // Up to its number a key is its text padded with blanks. The text and the
            // characters left out of it take at most 90 of 122 places, so the head holds no
            // digit.
            const int n = qMin(int(qMax(a.length, b.length)), m_keyTextLength - qMax(a.leftOut, b.leftOut));
            for (int i = kHeadChars; i < n; ++i) {
                const quint8 ra = rankAt(a, i), rb = rankAt(b, i);
                if (ra != rb)
                    return ra < rb;
            }
            return rankedLess(a, b, qMax(n, kHeadChars));
        });
        for (const Ranked &r : order)
            markers.push_back(m_entries[size_t(r.entry)].marker);
    } else {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(m_entries.size());
        for (const Entry &e : m_entries)
            keys.push_back(m_collator.sortKey(
                keyOf(common::decodeCp1252(QByteArray(m_text.data() + e.at, e.length)), e.leftOut, e.marker)));
        std::vector<qint32> order(m_entries.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](qint32 a, qint32 b) { return keys[a].compare(keys[b]) < 0; });
        for (qint32 i : order)
            markers.push_back(m_entries[size_t(i)].marker);
    }
    m_entries.clear();
    m_text.clear();
    return markers;
}

bool SortMarkerSet(common::AppState &st, const QString &indexPath, const std::function<void(qint64)> &progress)
{
    QString markerPath;
    try {
        markerPath = sets::markerFileToOpen(indexPath, sets::labelEntryHoldsSet(st, indexPath));
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    common::db::Database db;
    std::unique_ptr<common::db::Recordset> rsStyle;
    auto headerStep = [&](common::SetHeader &header) {
        db.Open(common::paths::resolve(st.AppDir, QLatin1String(common::db::Database::FileName)));
        rsStyle = db.OpenRecordset(QStringLiteral("tblStyle"));
        if (!sets::getstyle(*rsStyle, sets::singleText(header.SetPoint))) {
            st.ui.messageBox(common::LangMsg(st, 93));
            return false;
        }
        return true;
    };
    int setLines = 0, labLines = 0;
    auto markerStep = [&](RewriteFiles &files) {
        SortOrder order(setLines);
        order.reserve(files.oldCount());
        char text[kSortTextLength];
        for (qint32 k = 1; k <= files.oldCount(); ++k) {
            const qint32 first = RewriteFiles::firstLineOf(files.indexRecord(k));
            const int length = sortTextPart(files.lines(first, setLines), setLines, text);
            order.addTextPart(QByteArrayView(text, length), k);
        }
        QElapsedTimer shown;
        shown.start();
        qint64 written = 0;
        for (qint32 n : order.take()) {
            const QByteArrayView rec = files.indexRecord(n);
            files.appendLines(files.lines(RewriteFiles::firstLineOf(rec), labLines));
            files.writeIndex(rec);
            ++written;
            if (progress && shown.elapsed() >= kProgressMs) {
                progress(written);
                shown.restart();
            }
        }
        if (progress)
            progress(written);
        return true;
    };
    return RewriteSet(
        st, indexPath, markerPath,
        [&](common::SetHeader &header) {
            setLines = header.SetLines;
            labLines = sets::labLinesFor(header);
            return headerStep(header);
        },
        markerStep);
}

bool SortSet(common::AppState &st, QWidget &chooser)
{
    auto *lblCurSet = chooser.findChild<QLabel *>(QStringLiteral("lblCurSet"));
    QPointer<QLabel> lblView = chooser.findChild<QLabel *>(QStringLiteral("lblView"));
    if (!lblCurSet)
        return false;
    QPointer<QWidget> window(&chooser);
    window->setEnabled(false);
    const bool sorted = SortMarkerSet(st, lblCurSet->text(), [&](qint64 written) {
        if (!lblView)
            return;
        lblView->setText(QString::number(written));
        // The count repaints; the operator's keys and clicks wait until the sort is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (window)
        window->setEnabled(true);
    return sorted;
}

} // namespace setops
