#include "setops/SortSet.h"

#include "common/AppState.h"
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
#include <numeric>

namespace setops {

namespace {

bool leftOutOfText(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('\''); }

constexpr qint64 kProgressMs = 100;

} // namespace

QString sortMarkerText(const QByteArray &lineRecords, int setLines)
{
    QString text;
    for (int j = 0; j < setLines; ++j)
        text += RewriteFiles::lineText(lineRecords.mid(j * common::kMarkerLineLength, common::kMarkerLineLength)).trimmed();
    return text;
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

void SortOrder::add(const QString &markerText, qint32 markerNumber)
{
    Entry e;
    e.text = textPart(markerText);
    e.number = QByteArray::number(markerNumber);
    e.marker = markerNumber;
    if (m_allRanked) {
        e.ranks.resize(e.text.size());
        for (qsizetype i = 0; i < e.text.size(); ++i) {
            const char16_t c = e.text.at(i).unicode();
            if (c >= 128 || !m_ranked[c]) {
                m_allRanked = false;
                break;
            }
            e.ranks[i] = static_cast<char>(m_rank[c]);
        }
    }
    m_entries.push_back(std::move(e));
}

std::vector<qint32> SortOrder::take()
{
    std::vector<qint32> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    if (m_allRanked) {
        const quint8 blank = m_rank[' '];
        std::sort(order.begin(), order.end(), [&](qint32 ia, qint32 ib) {
            const QByteArray &a = m_entries[ia].ranks, &b = m_entries[ib].ranks;
            const qsizetype n = qMax(a.size(), b.size());
            for (qsizetype i = 0; i < n; ++i) {
                const quint8 ra = i < a.size() ? quint8(a[i]) : blank;
                const quint8 rb = i < b.size() ? quint8(b[i]) : blank;
                if (ra != rb)
                    return ra < rb;
            }
            // Equal texts: the numbers as text, a shorter one first where it is the other's start.
            return m_entries[ia].number < m_entries[ib].number;
        });
    } else {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(m_entries.size());
        for (const Entry &e : m_entries)
            keys.push_back(m_collator.sortKey(key(e.text, e.marker)));
        std::sort(order.begin(), order.end(), [&](qint32 a, qint32 b) { return keys[a].compare(keys[b]) < 0; });
    }
    std::vector<qint32> markers;
    markers.reserve(order.size());
    for (qint32 i : order)
        markers.push_back(m_entries[i].marker);
    m_entries.clear();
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
        std::vector<common::MarkerIndexRecord> records;
        records.reserve(files.oldCount());
        for (qint32 k = 1; k <= files.oldCount(); ++k) {
            records.push_back(files.readIndex(k));
            order.add(sortMarkerText(files.readLines(records.back().MrkFirst, setLines), setLines), k);
        }
        QElapsedTimer shown;
        shown.start();
        qint64 written = 0;
        for (qint32 n : order.take()) {
            const common::MarkerIndexRecord &rec = records[n - 1];
            files.appendLines(files.readLines(rec.MrkFirst, labLines));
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
