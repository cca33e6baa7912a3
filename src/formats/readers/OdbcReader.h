#pragma once

#include "formats/TableReader.h"

namespace formats {

// One table of an ODBC data source through the unixODBC driver manager.
// open() takes a DSN name from the user's or the system's odbc.ini or a
// whole connection string ("DRIVER=...;DATABASE=..."), and the password of
// the settings, which is handed to the driver only and appears in no
// message. parts() lists the source's tables and views; the chosen one is
// read with SELECT * (its name quoted with the source's own identifier
// quote) and streamed row by row. Integers and decimals as the driver
// writes them, floating-point numbers in the shortest form that reads back
// the same, dates and timestamps as YYYY-MM-DD [HH:MM:SS[.ffffff]], bits as
// 1/0, binary values as their bytes, texts in UTF-8, NULL as NULL.
class OdbcReader : public TableReader
{
public:
    ~OdbcReader() override;
    void open(const QString &source, const ReadSettings &settings) override;
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    QString position() const override;
    QStringList parts() const override { return m_tables; }

    // The connection string for a DSN name or connection string and a
    // password (empty: none).
    static QString ConnectionString(const QString &source, const QString &password);

private:
    void close();
    QString diagnostics(short type, void *handle) const;
    [[noreturn]] void failRow(const QString &what) const;
    bool getData(unsigned short column, short cType, QByteArray &out);

    void *m_env = nullptr;
    void *m_dbc = nullptr;
    void *m_stmt = nullptr;
    QStringList m_tables;
    QStringList m_columns;
    std::vector<short> m_types;
    qint64 m_record = 0;
    std::vector<QByteArray> m_values;
    std::vector<Cell> m_cells;
};

} // namespace formats
