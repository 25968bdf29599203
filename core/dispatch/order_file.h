#pragma once

#include <array>

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// A day's orders as a shop or a spreadsheet exports them (CSV or tab-separated text), read by
// the same rules as the customer import: encoding, separator, quoting and formula apostrophes.
// Its columns are matched to the dispatch record's fields by their headings, as shops name
// them; the caller may take any field from another column.
class OrderFile
{
public:
    // What an order may give: the dispatch record's fields, and the telephone number a new
    // customer keeps. No, Colour and the date the entry screen fills are not among them.
    enum Field : int {
        DeliverTo,
        Address1,
        Address2,
        Town,
        County,
        PostCode,
        Att,
        Phone,
        Items,
        Kgs,
        Pack,
        ConsigNo,
        Serv,
        COD,
        InvNo,
    };
    static constexpr int FieldCount = InvNo + 1;
    // For each field the column of the file it is read from, -1 for none.
    using Mapping = std::array<int, FieldCount>;

    // The entry screen's captions of the fields, for the preview.
    static const std::array<QString, FieldCount>& labels();

    struct Line {
        int number = 0;     // the line of the file the order starts on
        QStringList fields; // as the file holds them, formula apostrophes taken off
    };

    bool read(QByteArrayView bytes);
    bool readFile(const QString& path);
    QString errorString() const { return m_error; }

    QString encoding() const { return m_encoding; }
    QChar separator() const { return m_separator; }
    // The heading row, when the first row names at least one field; else the columns go by
    // position, in the order of Field.
    bool hasHeader() const { return !m_headings.isEmpty(); }
    const QStringList& headings() const { return m_headings; }
    int columnCount() const { return m_columns; }
    // "Ship To Name", or "column 3" where the file has no heading.
    QString columnName(int column) const;
    const QList<Line>& lines() const { return m_lines; }
    // The columns the headings name, or by position without them.
    const Mapping& matched() const { return m_matched; }

private:
    bool fail(const QString& message);

    QString m_error;
    QString m_encoding;
    QChar m_separator = u',';
    QStringList m_headings;
    int m_columns = 0;
    QList<Line> m_lines;
    Mapping m_matched = {};
};
