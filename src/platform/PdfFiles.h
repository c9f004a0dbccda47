#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The pages of a PDF file as the PDF tools count them; -1 when the file is missing or
// cannot be read.
int pdfPageCount(const QString &file);

// Joins PDF files, pages in order, into one new file; empty on success, else what went wrong.
QString joinPdfs(const QStringList &files, const QString &out);

} // namespace platform
