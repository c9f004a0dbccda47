// A workbook package made from the input's parts (WorkbookParts.h) behind fixed package
// relationships, zipped in memory, so that mutations land in the XML the reader parses. The
// package is read as the byte-level target reads any bytes.
#include "FuzzSupport.h"
#include "ReadWorkbook.h"
#include "WorkbookParts.h"

#include <zip.h>

#include <memory>

namespace {

const QByteArray kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

struct SourceFree {
    void operator()(zip_source_t *s) const { zip_source_free(s); }
};

void add(zip_t *zip, const char *name, const QByteArray &bytes)
{
    // The source copies nothing: bytes outlives zip_close.
    zip_source_t *s = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    const zip_int64_t at = s ? zip_file_add(zip, name, s, ZIP_FL_ENC_UTF_8) : -1;
    if (at < 0) {
        zip_source_free(s);
        fuzz::fail("libzip refused a part");
    }
    // Stored, not deflated: a deflater's state for every part costs most of a run under
    // AddressSanitizer, and the byte-level target's seeds hold deflated parts.
    zip_set_file_compression(zip, zip_uint64_t(at), ZIP_CM_STORE, 0);
}

QByteArray zipped(const std::vector<std::pair<const char *, QByteArray>> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> out(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_t *zip = out ? zip_open_from_source(out.get(), ZIP_TRUNCATE, &error) : nullptr;
    if (!zip)
        fuzz::fail("libzip cannot make a package in memory");
    zip_source_keep(out.get()); // the package's bytes stay after zip_close
    for (const auto &[name, bytes] : parts)
        add(zip, name, bytes);
    if (zip_close(zip) != 0)
        fuzz::fail("libzip cannot write the package");
    zip_stat_t st;
    if (zip_source_stat(out.get(), &st) != 0 || zip_source_open(out.get()) != 0)
        fuzz::fail("libzip cannot read back the package");
    QByteArray package(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_source_read(out.get(), package.data(), st.size);
    zip_source_close(out.get());
    if (n != zip_int64_t(st.size))
        fuzz::fail("libzip cannot read back the package");
    return package;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    std::vector<std::pair<const char *, QByteArray>> parts{{"_rels/.rels", kPackageRels}};
    const int last = int(std::size(fuzz::kWorkbookParts)) - 1;
    for (int i = 0; i <= last; ++i) {
        const fuzz::WorkbookPart &p = fuzz::kWorkbookParts[i];
        QByteArray bytes = i < last ? in.part(p.maxBytes) : in.rest().left(p.maxBytes);
        if (!bytes.isEmpty())
            parts.emplace_back(p.name, std::move(bytes));
    }
    fuzz::readWorkbook(zipped(parts));
    return 0;
}
