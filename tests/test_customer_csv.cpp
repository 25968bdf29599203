#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include "customers/customer_csv.h"
#include "customers/customer_source.h"
#include "ui/code_page.h"

namespace
{

using Rows = QList<QStringList>;

Rows valuesOf(const QList<CustomerRecord>& records)
{
    Rows rows;
    for (const CustomerRecord& r : records)
        rows << QStringList(r.values.begin(), r.values.end());
    return rows;
}

QList<CustomerRecord> recordsOf(const Rows& rows)
{
    QList<CustomerRecord> records;
    for (const QStringList& row : rows) {
        CustomerRecord r;
        for (int c = 0; c < row.size(); ++c)
            r.values[c] = row[c];
        records << r;
    }
    return records;
}

QByteArray encoded(const QString& text, const QByteArray& encoding)
{
    if (encoding == "Windows-1252")
        return codepage::toWindows1252(text);
    return (encoding == "UTF-8 BOM" ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

} // namespace

class TestCustomerCsv : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void encodingsAndSeparators_data();
    void encodingsAndSeparators();
    void headingsByNameOrPosition_data();
    void headingsByNameOrPosition();
    void quotedFieldsAndLineBreaks();
    void charactersOutsideCodePageAreReported();
    void unusableFilesAreRefused_data();
    void unusableFilesAreRefused();
    void exportThenImportGivesTheSameCustomers();
    void appendAllIsAllOrNothing();
};

void TestCustomerCsv::encodingsAndSeparators_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expectedEncoding");
    for (const char* e : {"UTF-8", "UTF-8 BOM", "Windows-1252"})
        for (const char* s : {",", ";", "\t"})
            QTest::addRow("%s %s", e, s[0] == '\t' ? "tab" : s)
                << QByteArray(e) << QString::fromLatin1(s)
                << (QByteArray(e) == "Windows-1252" ? "Windows-1252" : "UTF-8");
}

void TestCustomerCsv::encodingsAndSeparators()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QString, separator);
    QFETCH(QString, expectedEncoding);
    // Accented letters and the euro sign differ between the encodings; no separator inside
    // quotes splits a field.
    const QString text =
        QStringList{"Name", "Town", "Notes"}.join(separator) + "\r\n" +
        QStringList{"Café Šoa", "\"Köln, Zürich;\tGenève\"", "€ 5"}.join(separator) + "\r\n";
    CustomerCsv csv;
    QVERIFY2(csv.read(encoded(text, encoding)), qPrintable(csv.errorString()));
    QCOMPARE(csv.encoding(), expectedEncoding);
    QCOMPARE(csv.separator(), separator[0]);
    QCOMPARE(valuesOf(csv.records()),
             Rows({{"Café Šoa", "", "", "Köln, Zürich;\tGenève", "", "", "", "€ 5"}}));
}

void TestCustomerCsv::headingsByNameOrPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const QStringList all = {"Acme",  "1 High St", "Unit 2", "Leeds",
                             "Yorks", "LS1 1AA",   "Jo",     "0113 1"};
    QTest::newRow("no header: by position")
        << "Acme,1 High St,Unit 2,Leeds,Yorks,LS1 1AA,Jo,0113 1,extra\n"
        << all;
    QTest::newRow("another order") << "Notes,Country,PostCode,County,Town,Address2,Address1,Name\n"
                                      "0113 1,Jo,LS1 1AA,Yorks,Leeds,Unit 2,1 High St,Acme\n"
                                   << all;
    QTest::newRow("synonyms, case and spaces")
        << "COMPANY,Address Line 1,address line 2,City,County,Post Code,Contact,Telephone\n"
           "Acme,1 High St,Unit 2,Leeds,Yorks,LS1 1AA,Jo,0113 1\n"
        << all;
    QTest::newRow("screen labels, unknown column ignored")
        << "Name,Address 1,Address 2,Town,Email,County,Post / ZIP,Att:,Tel.\n"
           "Acme,1 High St,Unit 2,Leeds,a@b.c,Yorks,LS1 1AA,Jo,0113 1\n"
        << all;
    QTest::newRow("zip and phone, short rows")
        << "Phone;ZIP;Company\n0113 1;LS1 1AA;Acme\n;;Bee\n"
        << QStringList{"Acme", "", "", "", "", "LS1 1AA", "", "0113 1"};
}

void TestCustomerCsv::headingsByNameOrPosition()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    CustomerCsv csv;
    QVERIFY2(csv.read(text.toUtf8()), qPrintable(csv.errorString()));
    QVERIFY(!csv.records().isEmpty());
    QCOMPARE(valuesOf(csv.records()).first(), expected);
}

void TestCustomerCsv::quotedFieldsAndLineBreaks()
{
    CustomerCsv csv;
    QVERIFY(csv.read("Name,Address1,Notes\r\n"
                     "\"Smith, Jones & \"\"Co\"\"\",\"Line one\r\nLine two\",1\r\n"
                     "\r\n"
                     "Plain,\"a\nb\",\"\"\r\n"
                     "Last,,\"no line end\""));
    QCOMPARE(valuesOf(csv.records()),
             Rows({{"Smith, Jones & \"Co\"", "Line one\r\nLine two", "", "", "", "", "", "1"},
                   {"Plain", "a\nb", "", "", "", "", "", ""},
                   {"Last", "", "", "", "", "", "", "no line end"}}));
}

void TestCustomerCsv::charactersOutsideCodePageAreReported()
{
    CustomerCsv csv;
    QVERIFY(csv.read(QStringLiteral("Name,Town\nA,Gdańsk\nB,Kraków Zoë\nC,Łódź 日本\n").toUtf8()));
    QCOMPARE(csv.rowsOutsideCodePage(), QList<int>({1, 3}));
    // Kept as they are, not replaced.
    QCOMPARE(csv.records()[2][CustomerRecord::Town], QStringLiteral("Łódź 日本"));
}

void TestCustomerCsv::unusableFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only a BOM and blank lines") << QByteArray("\xEF\xBB\xBF\r\n  \r\n,,\r\n");
    QTest::newRow("headings only") << QByteArray("Name,Town\r\n");
    QTest::newRow("binary") << QByteArray("PK\x03\x04\x14\x00\x06\x00name,town", 18);
    QTest::newRow("control bytes") << QByteArray("Name\x01\x02,Town\nA,B\n");
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEN\0a\0m\0e\0", 10);
}

void TestCustomerCsv::unusableFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    CustomerCsv csv;
    QVERIFY(csv.read("Name\nstale\n"));
    QVERIFY(!csv.read(bytes));
    QVERIFY(csv.errorString().contains(QStringLiteral("Nothing was imported")));
    QVERIFY(csv.records().isEmpty());
}

void TestCustomerCsv::exportThenImportGivesTheSameCustomers()
{
    const Rows rows = {
        {"Smith, Jones & \"Co\"", "1 High St\nBack door", "", "Köln", "", "LS1 1AA", "Jo", "€5"},
        {"=SUM(A1)", " leading space ", "a;b\tc", "", "", "", "", ""},
        {"", "", "", "", "", "", "", "0113 only phone"}};
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString error;
    QVERIFY(CustomerCsv::writeFile(path, recordsOf(rows), &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"Name\",\"Address 1\",\"Address 2\",\"Town\","
                             "\"County\",\"Post / ZIP\",\"Att:\",\"Tel.\"\r\n"));
    CustomerCsv csv;
    QVERIFY2(csv.readFile(path), qPrintable(csv.errorString()));
    QVERIFY(csv.hasHeader());
    QCOMPARE(valuesOf(csv.records()), rows);
}

void TestCustomerCsv::appendAllIsAllOrNothing()
{
    const QString path = dir.filePath(QStringLiteral("db1.mdb"));
    {
        CustomerSource source;
        source.setDatabaseName(path);
        QVERIFY(source.Refresh());
        QVERIFY(source.appendAll(recordsOf({{"old"}})));
        // A row named "bad" fails in the middle of the next append.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TRIGGER refuse BEFORE INSERT ON Table1 WHEN NEW.Name = 'bad' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);

        QVERIFY(!source.appendAll(recordsOf({{"a"}, {"b"}, {"bad"}, {"c"}})));
        QCOMPARE(valuesOf(source.readAll()), valuesOf(recordsOf({{"old"}})));
        QCOMPARE(source.RecordCount(), 1);

        QVERIFY(source.appendAll(recordsOf({{"a", "x"}, {"b", "", "", "", "", "", "", "t"}})));
        QCOMPARE(source.RecordCount(), 3);
        QCOMPARE(source.AbsolutePosition(), 0);
        QCOMPARE(valuesOf(source.readAll()),
                 valuesOf(recordsOf({{"old"}, {"a", "x"}, {"b", "", "", "", "", "", "", "t"}})));
    }
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

QTEST_GUILESS_MAIN(TestCustomerCsv)
#include "test_customer_csv.moc"
