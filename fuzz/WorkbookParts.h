#pragma once

// The parts of a workbook package the structure-aware workbook target takes from its input,
// in order, each but the last after a length word (fuzz::Input::part); an empty part is left
// out of the package. The seed maker cuts its workbooks into the same parts.
namespace fuzz {

struct WorkbookPart {
    const char *name;
    int maxBytes;
};

inline constexpr WorkbookPart kWorkbookParts[] = {
    {"xl/workbook.xml", 4096},
    {"xl/_rels/workbook.xml.rels", 4096},
    {"xl/sharedStrings.xml", 8192},
    {"xl/styles.xml", 8192},
    {"xl/worksheets/sheet1.xml", 16384},
    {"xl/worksheets/sheet2.xml", 16384},
};

} // namespace fuzz
