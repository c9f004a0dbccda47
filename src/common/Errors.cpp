/*
 * Turns error numbers into the words the error box shows and builds PelkError values from them.
 * errorDescription looks the number up in a fixed table. The PelkError constructor falls back to
 * that table when it gets no description of its own, and puts "Error N = text" into the what()
 * string. plain() marks an error whose words stand alone. printerErrorOf and errorForErrno map
 * printer refusals and errno values onto the same numbering.
 */
#include "common/Errors.h"

#include "platform/PrinterObject.h"

#include <cerrno>

#include <QHash>

namespace common {

QString errorDescription(int number)
{
    // A function-local static, so the hash is built once, on the first call, and shared by every
    // later call.
    static const QHash<int, QString> table = {
        {5, QStringLiteral("Invalid procedure call or argument")},
        {6, QStringLiteral("Overflow")},
        {7, QStringLiteral("Out of memory")},
        {9, QStringLiteral("Subscript out of range")},
        {11, QStringLiteral("Division by zero")},
        {13, QStringLiteral("Type mismatch")},
        {52, QStringLiteral("Bad file name or number")},
        {53, QStringLiteral("File not found")},
        {54, QStringLiteral("Bad file mode")},
        {55, QStringLiteral("File already open")},
        {57, QStringLiteral("Device I/O error")},
        {58, QStringLiteral("File already exists")},
        {59, QStringLiteral("Bad record length")},
        {61, QStringLiteral("Disk full")},
        {62, QStringLiteral("Input past end of file")},
        {63, QStringLiteral("Bad record number")},
        {64, QStringLiteral("Bad file name")},
        {67, QStringLiteral("Too many files")},
        {68, QStringLiteral("Device unavailable")},
        {70, QStringLiteral("Permission denied")},
        {71, QStringLiteral("Disk not ready")},
        {74, QStringLiteral("Can't rename with different drive")},
        {75, QStringLiteral("Path/File access error")},
        {76, QStringLiteral("Path not found")},
        {94, QStringLiteral("Invalid use of Null")},
        {380, QStringLiteral("Invalid property value")},
        {482, QStringLiteral("Printer error")},
        {3015, QStringLiteral("Index not found")},
        {3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit.")},
        {3021, QStringLiteral("No current record.")},
        {3022, QStringLiteral("The changes you requested to the table were not successful because they "
                              "would create duplicate values in the index, primary key, or relationship.")},
        {3024, QStringLiteral("Couldn't find file.")},
        {3051, QStringLiteral("Couldn't open the database file; it is in use or you lack permission.")},
        {3058, QStringLiteral("Index or primary key can't contain a Null value.")},
        {3078, QStringLiteral("The database engine can't find the input table.")},
        {3163, QStringLiteral("The field is too small to accept the amount of data you attempted to add.")},
        {3265, QStringLiteral("Item not found in this collection.")},
        {3315, QStringLiteral("Field can't be a zero-length string.")},
        {3420, QStringLiteral("Object invalid or no longer set.")},
        {3421, QStringLiteral("Data type conversion error.")},
    };
    // A number missing from the table, such as 1, gets this generic text rather than an empty one.
    return table.value(number, QStringLiteral("Application-defined or object-defined error"));
}

// An empty description counts as none, so PelkError(3021) carries "No current record." and its
// what() reads "Error 3021 = No current record."
PelkError::PelkError(int number, const QString &description)
    : std::runtime_error(QStringLiteral("Error %1 = %2")
                             .arg(number)
                             .arg(description.isEmpty() ? errorDescription(number) : description)
                             .toStdString()),
      m_number(number),
      m_description(description.isEmpty() ? errorDescription(number) : description)
{
}

// Only the flag differs from an ordinary error: the number stays, and what() still begins with
// "Error N =".
PelkError PelkError::plain(int number, const QString &words)
{
    PelkError e(number, words);
    e.m_plain = true;
    return e;
}

// The printer's what() text becomes the description; if that text is empty, the table's "Printer
// error" takes its place.
PelkError printerErrorOf(const platform::PrinterError &e) { return PelkError(ErrPrinter, QString::fromStdString(e.what())); }

// Several errno values share one number; for example ENOSPC, EDQUOT and EFBIG all give 61 (Disk
// full).
int errorForErrno(int e, int otherwise)
{
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return ErrPermissionDenied;
    case ENOENT:
        return ErrFileNotFound;
    case ENOTDIR:
        return ErrPathNotFound;
    case EMFILE:
    case ENFILE:
        return ErrTooManyFiles;
    case EXDEV:
        return ErrRenameAcrossDisks;
    case EIO:
        return ErrDeviceIO;
    // Zero and any errno not listed give the caller's own number.
    default:
        return otherwise;
    }
}

} // namespace common
