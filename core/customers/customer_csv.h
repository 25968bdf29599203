#pragma once

#include <array>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/customers/customer_source.h"

// Customers in and out of CSV, as spreadsheets and other programs write it. Reading finds the
// encoding (UTF-16 with its byte order mark, UTF-8 with or without one, else Windows-1252),
// the separator (comma, semicolon or tab) and the columns: by their headings when the first
// row names any of them, else by position. Quoted fields follow RFC 4180 (separators, doubled
// quotes, line breaks). Values a spreadsheet would take as formulas are written behind an
// apostrophe, which reading takes off again.
class CustomerCsv
{
public:
    // The customer screen's captions, which an export writes as its heading row.
    static const std::array<QString, CustomerRecord::ColumnCount>& labels();

    bool read(QByteArrayView bytes);
    bool readFile(const QString& path);
    QString errorString() const { return m_error; }

    const QList<CustomerRecord>& records() const { return m_records; }
    QString encoding() const { return m_encoding; }
    QChar separator() const { return m_separator; }
    bool hasHeader() const { return !m_headings.isEmpty(); }
    QStringList headings() const { return m_headings; } // the file's own, when it has them
    // For each of the eight columns the field of the file it is read from, -1 for none.
    const std::array<int, CustomerRecord::ColumnCount>& mapping() const { return m_mapping; }
    // The fields of the file that hold something (a heading or a value) and are not read.
    QList<int> unusedFields() const;
    // 1-based numbers of the records holding characters Windows-1252 lacks. They are kept as
    // they are, but the program's 8-bit files (labels, history) cannot hold them.
    const QList<int>& rowsOutsideCodePage() const { return m_outside; }

    static QByteArray write(const QList<CustomerRecord>& records);
    static bool writeFile(const QString& path, const QList<CustomerRecord>& records,
                          QString* error);

private:
    bool fail(const QString& message);

    QString m_error;
    QList<CustomerRecord> m_records;
    QString m_encoding;
    QChar m_separator = u',';
    QStringList m_headings;
    std::array<int, CustomerRecord::ColumnCount> m_mapping = {};
    QList<bool> m_filled; // for each field of the file, whether any row holds something there
    QList<int> m_outside;
};
