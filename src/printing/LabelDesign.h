#pragma once

#include <QString>
#include <memory>

namespace common {
struct AppState;
}

namespace printing {

// One merge of the label-design program, running until finished() says otherwise.
class MergeBatch {
public:
    virtual ~MergeBatch() = default;
    // Waits a moment for the end without letting window events run; true once ended.
    virtual bool finished() = 0;
    // Ended normally with exit code 0 (which alone proves nothing: the program also says
    // so when it printed nothing).
    virtual bool exitedCleanly() const = 0;
    virtual QString errorText() const = 0;
    // Ends it at once and waits until it is gone.
    virtual void stop() = 0;
};

// The outside label-design program: merges label records into a template's PDF and opens
// the template for editing.
class LabelDesignProgram {
public:
    virtual ~LabelDesignProgram() = default;
    virtual bool installed() const = 0;
    // Fills the template with the records of the merge file into the PDF file.
    virtual std::unique_ptr<MergeBatch> startMerge(const QString &templatePath, const QString &csvPath,
                                                   const QString &pdfPath) = 0;
    // Opens the editor on the template and returns at once; false when it did not start.
    virtual bool startEditor(const QString &templatePath) = 0;
};

// gLabels 3 (glabels-3-batch for merges, glabels-3 for editing), both found on PATH only;
// when either is missing, a program that answers "not installed".
std::unique_ptr<LabelDesignProgram> makeGlabels();
std::unique_ptr<LabelDesignProgram> makeNotInstalled();

// The program's label-design program: the one a test put in, else gLabels as PATH has it
// now (so installing it needs no restart).
std::shared_ptr<LabelDesignProgram> labelDesignProgram(common::AppState &st);

// The box of a missing program.
inline const QString kNotInstalledMsg = QStringLiteral(
    "You do not have a copy of gLabels installed on this computer, please install it and try again.");

} // namespace printing
