#pragma once

#include "printing/LabelTemplate.h"
#include "printing/PrintRun.h"

#include <QStringList>
#include <memory>

namespace printing {

class LabelDesignProgram;
class MergeRun;

// The run through the outside label-design program (PrintRunBtw): the shared outline, with
// the labels going as records into merges of the product's template instead of being drawn.
// The template places the text, so the adjustments, Fill While Printing and the vertical
// placement play no part, and only the side chosen prints.
class PrintRunBtw final : public RunOutline {
public:
    PrintRunBtw(frmLabprt &dlg, common::AppState &st);
    ~PrintRunBtw() override;

    // What must hold before anything starts: the template, the program and the template's
    // field names for the side chosen. False (its message shown) ends the run there.
    bool ready();

    std::shared_ptr<LabelDesignProgram> program;
    QString templatePath;
    LabelTemplate tmpl;
    QStringList header; // the merge fields in record order
    std::unique_ptr<MergeRun> merge;

protected:
    bool setUp() override;
    BlockPrinter &block() override;
    bool printsSecondSide() const override { return false; }

private:
    std::unique_ptr<BlockPrinter> m_block;
};

inline const QString kFieldNamesMsg = QStringLiteral("Field names are not Line1 - Line10, please change and try again.");

} // namespace printing
