#include "setops/SortSet.h"

#include "common/AppState.h"
#include "common/Cp1252.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/SetRecords.h"
#include "setops/RewriteSet.h"
#include "sets/Conversion.h"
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
    // As textPart: the characters that count are taken before those left out go.
    int kept = 0;
    for (int i = 0; i < length; ++i)
        if (out[i] != '-' && out[i] != '\'')
            out[kept++] = out[i];
    return kept;
}

SortOrder::SortOrder(int setLines, const QLocale &locale)
    : m_collator(locale), m_keyTextLength(common::kLineWidth * setLines)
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
    if (!m_ranked[' '])
        m_allRanked = false;
}

QString SortOrder::textPart(const QString &markerText)
{
    QString text = markerText.left(kSortTextLength);
    text.removeIf(leftOutOfText);
    return text;
}

QString SortOrder::key(const QString &markerText, qint32 markerNumber) const
{
    return textPart(markerText).leftJustified(m_keyTextLength) + QString::number(markerNumber).leftJustified(6);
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
    for (QChar c : textPart(markerText))
        stored.append(common::encodeCp1252(c).value_or('?'));
    addTextPart(stored, markerNumber);
}

void SortOrder::addTextPart(QByteArrayView textPart, qint32 markerNumber)
{
    Entry e;
    e.at = qint64(m_text.size());
    e.length = static_cast<quint8>(qMin<qsizetype>(textPart.size(), kSortTextLength));
    e.marker = markerNumber;
    m_text.insert(m_text.end(), textPart.data(), textPart.data() + e.length);
    for (qsizetype i = 0; i < e.length && m_allRanked; ++i)
        m_allRanked = m_ranked[static_cast<unsigned char>(textPart[i])];
    m_entries.push_back(e);
}

namespace {

// Marker numbers compared as text: "10" before "2", a shorter one first where it is the
// other's start.
bool numberTextLess(qint32 a, qint32 b)
{
    char ta[12], tb[12];
    const auto ea = std::to_chars(ta, ta + sizeof ta, a).ptr, eb = std::to_chars(tb, tb + sizeof tb, b).ptr;
    return std::lexicographical_compare(ta, ea, tb, eb);
}

} // namespace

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
            const int n = qMax(a.length, b.length);
            for (int i = kHeadChars; i < n; ++i) {
                const quint8 ra = rankAt(a, i), rb = rankAt(b, i);
                if (ra != rb)
                    return ra < rb;
            }
            return numberTextLess(a.marker, b.marker);
        });
        for (const Ranked &r : order)
            markers.push_back(m_entries[size_t(r.entry)].marker);
    } else {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(m_entries.size());
        for (const Entry &e : m_entries)
            keys.push_back(m_collator.sortKey(
                key(common::decodeCp1252(QByteArray(m_text.data() + e.at, e.length)), e.marker)));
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
    const QString markerPath = sets::existingMarkerPath(indexPath);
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
