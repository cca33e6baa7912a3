/*
 * Writes a zip archive through libzip: open truncates or creates it and opens a scratch file for
 * the one large part, add queues small parts held in memory, and close packs the scratch file and
 * writes the archive. Until close succeeds, the destructor discards the libzip handle and deletes
 * the scratch file.
 */
#include "formats/library/ZipPackage.h"

#include "formats/library/LibraryValues.h"

#include <QFile>

#include <zip.h>

namespace formats::library {

ZipPackage::~ZipPackage()
{
    if (m_zip)
        zip_discard(m_zip);
    if (!m_scratch.isEmpty())
        QFile::remove(m_scratch);
}

void ZipPackage::open(const QString &path)
{
    m_path = path;
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!m_zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        FailWrite(path, reason);
    }
    m_scratch = path + QStringLiteral(".part.xml");
    m_part.open(m_scratch);
}

void ZipPackage::add(const char *name, QByteArray bytes, bool store)
{
    // A std::list keeps each buffer at a fixed address as more are added; libzip does not free it
    // (last argument 0) and reads it at zip_close.
    m_small.push_back(std::move(bytes));
    zip_source_t *source =
        zip_source_buffer(m_zip, m_small.back().constData(), zip_uint64_t(m_small.back().size()), 0);
    const zip_int64_t index = source ? zip_file_add(m_zip, name, source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        if (source)
            zip_source_free(source);
        fail(QString::fromUtf8(zip_strerror(m_zip)));
    }
    if (store)
        zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
}

void ZipPackage::close(const char *partName)
{
    // Closed first so the scratch file is complete before libzip takes all of it (start 0, length
    // -1).
    m_part.close();
    zip_source_t *source = zip_source_file(m_zip, QFile::encodeName(m_scratch).constData(), 0, -1);
    if (!source || zip_file_add(m_zip, partName, source, ZIP_FL_ENC_UTF_8) < 0) {
        if (source)
            zip_source_free(source);
        fail(QString::fromUtf8(zip_strerror(m_zip)));
    }
    // On failure m_zip stays set, which leaves the cleanup to the destructor.
    if (zip_close(m_zip) != 0)
        fail(QString::fromUtf8(zip_strerror(m_zip)));
    m_zip = nullptr;
    QFile::remove(m_scratch);
    m_scratch.clear();
}

void ZipPackage::fail(const QString &reason)
{
    FailWrite(m_path, reason);
}

QByteArray XmlEscaped(const QString &text)
{
    return XmlSafe(text).toHtmlEscaped().toUtf8();
}

} // namespace formats::library
