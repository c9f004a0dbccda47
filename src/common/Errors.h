#pragma once

#include <QString>
#include <stdexcept>

namespace platform {
class PrinterError;
}

namespace common {

// Numbered errors in the platform's style, as the error box shows them.
enum ErrNo : int {
    ErrOutOfMemory = 7,
    ErrBadFileNameOrNumber = 52,
    ErrFileNotFound = 53,
    ErrBadFileMode = 54,
    ErrFileAlreadyOpen = 55,
    ErrDeviceIO = 57,
    ErrFileAlreadyExists = 58,
    ErrBadRecordLength = 59,
    ErrDiskFull = 61,
    ErrInputPastEnd = 62,
    ErrBadRecordNumber = 63,
    ErrBadFileName = 64,
    ErrTooManyFiles = 67,
    ErrDeviceUnavailable = 68,
    ErrPermissionDenied = 70,
    ErrDiskNotReady = 71,
    ErrRenameAcrossDisks = 74,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrInvalidUseOfNull = 94,
    ErrPrinter = 482,
    // Database engine errors.
    ErrNoCurrentRecord = 3021,
    ErrDuplicateKey = 3022,
    ErrCannotFindFile = 3024,
    ErrIndexNotFound = 3015,
    ErrItemNotFound = 3265,
    ErrNullKey = 3058,
    ErrTableNotFound = 3078,
    ErrUpdateWithoutEdit = 3020,
    ErrFieldTooSmall = 3163,
    ErrZeroLengthString = 3315,
    ErrDataTypeConversion = 3421,
    ErrDatabaseIO = 3051,
    ErrObjectClosed = 3420,
};

// The description the platform gives for an error number; "Application-defined or
// object-defined error" for numbers it does not know.
QString errorDescription(int number);

// The platform error number for a failed system call's errno; otherwise for one without
// its own number.
int errorForErrno(int e, int otherwise);

// An error raised by the file and database layers. Handlers show it with ShowErrorBox
// or act on its number.
class PelkError : public std::runtime_error {
public:
    explicit PelkError(int number, const QString &description = {});

    // A refusal whose words say what is wrong and what to do: its box shows them alone,
    // without the number, as the boxes that tell of the same thing without an error do.
    static PelkError plain(int number, const QString &words);

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    bool isPlain() const { return m_plain; }

private:
    int m_number;
    QString m_description;
    bool m_plain = false;
};

// A printer's refusal as the error box shows it, numbered as a printer error, in the printer's own words.
PelkError printerErrorOf(const platform::PrinterError &e);

} // namespace common
