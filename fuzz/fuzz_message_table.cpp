// A language file from outside read for every message the input names.
#include "FuzzSupport.h"

#include "common/MessageTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::Scratch &s = fuzz::scratch();
    s.clear();
    fuzz::Input in(data, size);
    // The language file is one part of at most 8192 bytes; the bytes after it are message numbers.
    s.write(QStringLiteral("Language.fz"), in.part(8192));
    fuzz::FuzzUi ui;
    common::AppState st(ui);
    // The scratch folder stands in as the program folder, so the language "fz" is read from the
    // Language.fz written just above.
    st.AppDir = s.path(QString()) ;
    common::OpenLanguageFile(st, QStringLiteral("fz"));
    while (!in.empty()) {
        const int hi = in.byte(), lo = in.byte();
        // Two bytes form a big-endian number less 1000, so the range is -1000 to 64535, and a
        // missing byte counts as 0: 0x03 0xE8 gives 1000 - 1000 = 0.
        const int number = (qMax(hi, 0) << 8 | qMax(lo, 0)) - 1000;
        qint16 status = 0;
        common::GetLangMsg(st, number, status);
        (void)common::LangMsg(st, number);
    }
    return 0;
}
