#pragma once

#include "formats/FileSink.h"

#include <QByteArray>
#include <QString>

#include <list>

struct zip;

namespace formats::library {

// A zip package (ODS, DOCX) with one large streamed part: the part is
// written to a scratch file beside the package as the rows come and packed
// at close, so memory does not grow with the table. The small parts are
// held in memory until close.
class ZipPackage
{
public:
    ~ZipPackage();

    // Opens the package at path and the scratch file of the large part.
    void open(const QString &path);
    FileSink &part() { return m_part; }
    // Adds a small part; stored uncompressed when store (the ODF mimetype).
    void add(const char *name, QByteArray bytes, bool store = false);
    // Packs the large part under name and closes the package.
    void close(const char *partName);

private:
    [[noreturn]] void fail(const QString &reason);

    QString m_path;
    QString m_scratch;
    FileSink m_part;
    zip *m_zip = nullptr;
    std::list<QByteArray> m_small; // libzip reads them at close
};

// Escapes &, <, > and quotes for XML text and attributes.
QByteArray XmlEscaped(const QString &text);

} // namespace formats::library
