#include "tests/support/zip_fixtures.h"

#include <memory>
#include <stdexcept>

#include <archive.h>
#include <archive_entry.h>

namespace rirazovar::testing {

void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries, const std::string& passphrase)
{
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    const auto check = [&](int status) {
        if (status < ARCHIVE_WARN)
            throw std::runtime_error(std::string("libarchive: ") + archive_error_string(writer.get()));
    };
    check(archive_write_set_format_zip(writer.get()));
    if (!passphrase.empty()) {
        check(archive_write_set_options(writer.get(), "zip:encryption=zipcrypt"));
        check(archive_write_set_passphrase(writer.get(), passphrase.c_str()));
    }
    check(archive_write_open_filename(writer.get(), path.c_str()));
    for (const ZipEntry& item : entries) {
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                                  archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.name.c_str());
        switch (item.kind) {
        case ZipEntry::Kind::file:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.content.size()));
            break;
        case ZipEntry::Kind::folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case ZipEntry::Kind::symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_set_symlink(entry.get(), item.content.c_str());
            break;
        }
        check(archive_write_header(writer.get(), entry.get()));
        if (item.kind == ZipEntry::Kind::file && !item.content.empty() &&
            archive_write_data(writer.get(), item.content.data(), item.content.size()) < 0)
            check(ARCHIVE_FATAL);
    }
    check(archive_write_close(writer.get()));
}

std::vector<std::string> zipEntryNames(const std::filesystem::path& path)
{
    const std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), 10240) != ARCHIVE_OK)
        throw std::runtime_error("cannot read " + path.string());
    std::vector<std::string> names;
    archive_entry* entry = nullptr;
    for (int status = archive_read_next_header(reader.get(), &entry); status == ARCHIVE_OK || status == ARCHIVE_WARN;
         status = archive_read_next_header(reader.get(), &entry)) {
        const char* name = archive_entry_pathname(entry);
        names.emplace_back(name == nullptr ? "(no name)" : name);
    }
    return names;
}

}  // namespace rirazovar::testing
