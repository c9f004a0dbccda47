#include "sets/Conversion.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/FileLock.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "sets/MarkerFile.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"

#include <QFileInfo>
#include <cmath>
#include <functional>

namespace sets {

using common::MarkerIndexRecord;
using common::MarkerLineRecord;
using common::PelkError;
using common::RecordFile;

int oldLineCharacters(float pointSiz, int dimensionTwips)
{
    const float perInch = 120.0f / pointSiz;
    const double c = std::floor(static_cast<double>(perInch) * dimensionTwips / 1440.0);
    // A record must hold its length word and stay within 16 bits.
    if (!std::isfinite(c) || c < 0 || c > 32765)
        throw PelkError(common::ErrBadRecordLength);
    return static_cast<int>(c);
}

QString olderLayoutNotice(const QString &indexPath)
{
    return QStringLiteral("The set %1 is of the older layout. It is converted when it is opened in Set Entry; "
                          "print it after that.")
        .arg(QFileInfo(indexPath).fileName());
}

namespace {

// The chooser, the repair and the import all convert: a refusal's box says which set, that it
// was left as it was, and, for old records that do not read (remedy set meanwhile), what may
// mend them. A swap that went ahead says so itself.
std::function<bool()> namingTheSet(const QString &indexPath, const QString &remedy, std::function<bool()> work)
{
    return [indexPath, &remedy, work = std::move(work)] {
        try {
            return work();
        } catch (const SwapNotConfirmed &) {
            throw;
        } catch (const SetChangedMeanwhile &) {
            throw;
        } catch (const SetReadOnly &) {
            throw; // said as opening the set says it
        } catch (const PelkError &e) {
            if (e.isPlain())
                throw; // says itself what is wrong and what to do
            const QString name = QFileInfo(indexPath).fileName();
            QString text = e.description().contains(name)
                               ? e.description()
                               : QStringLiteral("The set %1 cannot be converted: %2").arg(name, e.description());
            if (!text.endsWith(QLatin1Char('.')))
                text += QLatin1Char('.');
            text += QStringLiteral(" The set was left as it was.");
            if (e.number() == common::ErrBadRecordLength && !remedy.isEmpty())
                text += QLatin1Char(' ') + remedy;
            throw PelkError(e.number(), text);
        }
    };
}

} // namespace

bool ConvertRecords(common::AppState &st, const QString &indexPath, common::db::Recordset &rsProd,
                    common::db::Recordset &rsStyle, SetAsSeen *seen)
{
    QString remedy;
    return reportingFailures(st, namingTheSet(indexPath, remedy, [&] {
        const QString markerPath = markerFileToOpen(indexPath);
        common::FileLock lock;
        lockSetForRewrite(lock, indexPath, markerPath);
        if (seen)
            checkSetAsSeen(*seen);
        common::SetHeader hdr;
        {
            RecordFile oldIdx(indexPath, kOldHeaderLength, RecordFile::Mode::Read);
            QByteArray rec;
            oldIdx.read(1, rec);
            hdr = common::SetHeader::decode(rec.left(common::kSetHeaderLength));
        }
        checkSetHeader(hdr, indexPath);
        hdr.SetStamp = st.SetFileStamp;

        rsProd.setIndex(QStringLiteral("ProdIdx"));
        rsProd.Seek(QStringLiteral("="), hdr.SetProd);
        const bool noProduct = rsProd.NoMatch();
        if (noProduct)
            st.ui.messageBox(QStringLiteral("Error - Could not find the product for this data file."));
        rsStyle.setIndex(QStringLiteral("StyleIdx"));
        rsStyle.Seek(QStringLiteral("="), static_cast<double>(hdr.SetPoint));
        const bool noStyle = rsStyle.NoMatch();
        if (noStyle)
            st.ui.messageBox(QStringLiteral("Error - could not find proper point size."));
        if (noProduct || noStyle)
            return false;

        // The old line records are as long as the product's label was wide (high, sideways) when
        // the set was written: records that do not read point at a label changed since.
        const bool sideways = hdr.SetLand == -1;
        remedy =
            QStringLiteral("If the label %1 of product %2 was changed since the set was written, set it back in "
                           "Product File Maintenance (Tivara), then open the set again.")
                .arg(sideways ? QStringLiteral("height") : QStringLiteral("width"))
                .arg(hdr.SetProd);
        const int dim = rsProd.value(sideways ? QStringLiteral("LabHt") : QStringLiteral("LabWdth")).toInt();
        const int oldChars = oldLineCharacters(rsStyle.value(QStringLiteral("PointSiz")).toFloat(), dim);
        // Both sides of a double-sided set, so that the new file reads as the header says.
        const int lines = labLinesFor(hdr);

        SetRewrite rw(indexPath, markerPath);
        rw.newIndex(common::kSetHeaderLength).write(1, hdr.encode());
        RecordFile oldIdx(indexPath, kOldIndexLength, RecordFile::Mode::Read);
        RecordFile oldMrk(markerPath, oldChars + 2, RecordFile::Mode::Read);
        common::RecordAppender newIdx(rw.newIndex(common::kMarkerIndexLength));
        common::RecordAppender newMrk(rw.newMarker(common::kMarkerLineLength));
        const qint64 markers = oldIdx.recordCount() - kOldHeaderIndexRecords;
        for (qint64 i = 1; i <= markers; ++i) {
            QByteArray bytes;
            oldIdx.read(i + kOldHeaderIndexRecords, bytes);
            // The old record is the new one without its flags.
            MarkerIndexRecord rec = MarkerIndexRecord::decode(bytes);
            if (rec.MrkFirst == 0)
                continue; // an entry that points at no lines has nothing to convert
            if (rec.MrkFirst < 0)
                throw damagedMarker(i);
            const qint64 first = newMrk.nextRecord();
            for (int j = 0; j < lines; ++j) {
                // A marker whose lines are not there stops the conversion: the set stays as it was.
                if (!oldMrk.read(static_cast<qint64>(rec.MrkFirst) + j, bytes))
                    throw damagedMarker(i);
                const QString text = MarkerLineRecord::decode(bytes).Text.trimmed().left(common::kLineWidth);
                newMrk.append(MarkerLineRecord{text.leftJustified(common::kLineWidth, QLatin1Char(' '))}.encode());
            }
            rec.MrkFirst = static_cast<qint32>(first);
            rec.MrkFlags = QStringLiteral("      ");
            newIdx.append(rec.encode());
        }
        remedy.clear();
        newMrk.flush();
        newIdx.flush();
        rw.commit();
        if (seen)
            *seen = seeSet(seen->files);
        return true;
    }));
}

} // namespace sets
