#pragma once

#include "platform/Printers.h"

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

    QList<platform::PrinterInfo> installed;
    QString defaultName;
    bool readable = true;
};

} // namespace testing_support
