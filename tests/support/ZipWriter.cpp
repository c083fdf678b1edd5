/*
 * Has libarchive write a zip through a callback that appends each chunk to a byte array, so no
 * file is involved.
 */
#include "ZipWriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace pomelet::test {
namespace {

la_ssize_t appendToBuffer(struct archive *, void *buffer, const void *data, size_t size)
{
    static_cast<QByteArray *>(buffer)->append(static_cast<const char *>(data), qsizetype(size));
    // Returning the full size tells libarchive that the whole chunk was taken.
    return la_ssize_t(size);
}

} // namespace

QByteArray zipArchive(const std::vector<ZipFile> &files)
{
    QByteArray out;
    struct archive *zip = archive_write_new();
    archive_write_set_format_zip(zip);
    // Zero turns blocking off, so output isn't gathered into fixed-size blocks.
    archive_write_set_bytes_per_block(zip, 0);
    if (archive_write_open(zip, &out, nullptr, appendToBuffer, nullptr) != ARCHIVE_OK) {
        archive_write_free(zip);
        throw std::runtime_error("zip: cannot open the archive");
    }
    for (const ZipFile &file : files) {
        struct archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, file.path.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The size belongs to the entry's header, so it is set before that is written.
        archive_entry_set_size(entry, file.data.size());
        archive_entry_set_mtime(entry, 946684800, 0);
        archive_write_header(zip, entry);
        archive_write_data(zip, file.data.constData(), size_t(file.data.size()));
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory; the buffer is complete only after it.
    archive_write_close(zip);
    archive_write_free(zip);
    return out;
}

} // namespace pomelet::test
