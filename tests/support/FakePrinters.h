/*
 * A printer system whose installed list, default and behaviour a test sets through its public
 * fields. printers() answers nothing while readable is false, and printFile either throws or keeps
 * the job together with the bytes its file held at that moment.
 */
#pragma once

#include "platform/PrinterObject.h"
#include "platform/Printers.h"

#include <QFile>
#include <vector>

namespace testing_support {

// Installed printers as a test sets them.
class FakePrinters : public platform::PrinterSystem {
public:
    explicit FakePrinters(QList<platform::PrinterInfo> list = {}, QString systemDefault = {})
        : installed(std::move(list)), defaultName(std::move(systemDefault))
    {
    }

    std::optional<QList<platform::PrinterInfo>> printers() override
    {
        if (!readable)
            return std::nullopt;
        return installed;
    }
    QString systemDefaultPrinter() override { return defaultName; }

    // Keeps the document as it was handed over.
    void printFile(const platform::PdfJob &job) override
    {
        if (refuseFiles)
            throw platform::PrinterError("refused");
        QFile f(job.file);
        // The file is read at once, so a test can inspect it after the caller deletes it; a file
        // that cannot be opened is kept as empty bytes.
        jobs.push_back({job, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
    }
    struct Job {
        platform::PdfJob job;
        QByteArray document;
    };
    std::vector<Job> jobs;
    bool refuseFiles = false;

    QList<platform::PrinterInfo> installed;
    QString defaultName;
    bool readable = true;
};

} // namespace testing_support
