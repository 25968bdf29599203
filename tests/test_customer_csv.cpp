/*
 * Tests the customer CSV reader and writer and the database append that stores imported customers.
 * Each `_data` function builds named rows that QTest runs one at a time through its test. Most
 * tests feed raw bytes to `CustomerCsv::read` and check the encoding and separator it detected,
 * the records, the columns it left unread, the rows it reported or the refusal state. Records are
 * compared as string lists through `customerRows`. The export tests write records and read the
 * bytes back. The last test alters the database file through `sqlite3` directly, so that a
 * `CustomerSource` append fails part way, and then checks that none of that append remains.
 */
#include <QFile>
#include <QSqlDatabase>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include "core/common/code_page.h"
#include "core/customers/customer_csv.h"
#include "core/customers/customer_source.h"
#include "customer_rows.h"
#include "file_tools.h"

namespace
{

using Rows = QList<QStringList>;

// Gives the bytes a file saved in the named encoding would hold. "Windows-1252" goes through the
// code page helper. Any name starting "UTF-16" picks its byte order from an "LE" suffix. "UTF-8
// BOM" adds EF BB BF in front of UTF-8. Every other name, including "UTF-8", gives plain UTF-8.
QByteArray encoded(const QString& text, const QByteArray& encoding)
{
    if (encoding == "Windows-1252")
        return codepage::toWindows1252(text);
    if (encoding.startsWith("UTF-16")) {
        // WriteBom puts the byte order mark first; the reader is expected to refuse UTF-16 without
        // one, as the "UTF-16 without byte order mark" row of `unusableFilesAreRefused` shows.
        QStringEncoder encoder(encoding.endsWith("LE") ? QStringEncoder::Utf16LE
                                                       : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
        return encoder.encode(text);
    }
    return (encoding == "UTF-8 BOM" ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

} // namespace

// `dir` holds the files the export and database tests write; a `QTemporaryDir` removes itself by
// default when the test object goes.
class TestCustomerCsv : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void encodingsAndSeparators_data();
    void encodingsAndSeparators();
    void headingsByNameOrPosition_data();
    void headingsByNameOrPosition();
    void columnsNotReadAreListed_data();
    void columnsNotReadAreListed();
    void quotedFieldsAndLineBreaks();
    void quoteInsideAFieldIsPlain_data();
    void quoteInsideAFieldIsPlain();
    void charactersOutsideCodePageAreReported();
    void unusableFilesAreRefused_data();
    void unusableFilesAreRefused();
    void exportThenImportGivesTheSameCustomers();
    void formulasAreExportedAsText_data();
    void formulasAreExportedAsText();
    void appendAllIsAllOrNothing();
};

// Builds 15 rows, five encodings by three separators. The tab is named "tab" in the row name.
// "UTF-8 BOM" is expected to be reported as plain "UTF-8", and each other encoding under its own
// name.
void TestCustomerCsv::encodingsAndSeparators_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expectedEncoding");
    // UTF-16 with its byte order mark is what spreadsheets save as "Unicode Text".
    for (const char* e : {"UTF-8", "UTF-8 BOM", "Windows-1252", "UTF-16 LE", "UTF-16 BE"})
        for (const char* s : {",", ";", "\t"})
            QTest::addRow("%s %s", e, s[0] == '\t' ? "tab" : s)
                << QByteArray(e) << QString::fromLatin1(s)
                << QString::fromLatin1(QByteArray(e) == "UTF-8 BOM" ? "UTF-8" : e);
}

// The second field is quoted and holds all three separators, so whichever separator the row uses
// must not split it. Records have eight slots, and "Town" and "Notes" land in slots 3 and 7, so
// the expected row has empty Address1, Address2, County, PostCode and FAO.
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
    QCOMPARE(customerRows(csv.records()),
             Rows({{"Café Šoa", "", "", "Köln, Zürich;\tGenève", "", "", "", "€ 5"}}));
}

// Each expected list is the first record's eight slots. The "another order" row shows their order:
// Name, Address1, Address2, Town, County, PostCode, FAO, Notes, with Telephone and "Tel." going to
// Notes. With no recognised headings, the values go in by position and a ninth value is dropped.
void TestCustomerCsv::headingsByNameOrPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const QStringList all = {"Acme",  "1 High St", "Unit 2", "Leeds",
                             "Yorks", "LS1 1AA",   "Jo",     "0113 1"};
    QTest::newRow("no header: by position")
        << "Acme,1 High St,Unit 2,Leeds,Yorks,LS1 1AA,Jo,0113 1,extra\n"
        << all;
    QTest::newRow("another order") << "Notes,FAO,PostCode,County,Town,Address2,Address1,Name\n"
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
    // A country is no contact: a shop's export would print "Att: United Kingdom".
    QTest::newRow("country is not the contact")
        << "Name,Country,Attention\nAcme,United Kingdom,Jo\n"
        << QStringList{"Acme", "", "", "", "", "", "Jo", ""};
    QTest::newRow("country alone") << "Company,Country\nAcme,United Kingdom\n"
                                   << QStringList{"Acme", "", "", "", "", "", "", ""};
    // Phone, ZIP and Company map to slots 7, 5 and 0 whatever their order; only the first record
    // is checked, so the second row just has to be accepted.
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
    // Only the first record is compared; the other rows only have to read without error.
    QCOMPARE(customerRows(csv.records()).first(), expected);
}

// Doubled quotes inside a quoted field become one quote. CRLF or LF inside quotes stays in the
// field. The empty line yields no record, and the final record is read although no line end
// follows it.
void TestCustomerCsv::quotedFieldsAndLineBreaks()
{
    CustomerCsv csv;
    QVERIFY(csv.read("Name,Address1,Notes\r\n"
                     "\"Smith, Jones & \"\"Co\"\"\",\"Line one\r\nLine two\",1\r\n"
                     "\r\n"
                     "Plain,\"a\nb\",\"\"\r\n"
                     "Last,,\"no line end\""));
    QCOMPARE(customerRows(csv.records()),
             Rows({{"Smith, Jones & \"Co\"", "Line one\r\nLine two", "", "", "", "", "", "1"},
                   {"Plain", "a\nb", "", "", "", "", "", ""},
                   {"Last", "", "", "", "", "", "", "no line end"}}));
}

// `unused` holds the zero-based indexes of columns whose values go into no slot. Country and Email
// are columns 1 and 2. An empty column under an empty heading is not listed. Without headings, the
// ninth value's column, index 8, is listed.
void TestCustomerCsv::columnsNotReadAreListed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("unused");
    QTest::newRow("country and email")
        << "Name,Country,Email,Contact Name\nAcme,United Kingdom,a@b.c,Jo\n"
        << QList<int>{1, 2};
    QTest::newRow("export's own headings") << "Name,Address 1,Att:\nAcme,1 High St,Jo\n"
                                           << QList<int>{};
    // Empty under an empty heading: nothing is left out.
    QTest::newRow("empty column") << "Name,,Town\nAcme,,Leeds\n" << QList<int>{};
    QTest::newRow("no headings, a ninth value")
        << "Acme,1 High St,,Leeds,,LS1,Jo,0113,extra\nB,,,,,,,,\n"
        << QList<int>{8};
}

void TestCustomerCsv::columnsNotReadAreListed()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, unused);
    CustomerCsv csv;
    QVERIFY2(csv.read(text.toUtf8()), qPrintable(csv.errorString()));
    QCOMPARE(csv.unusedFields(), unused);
}

// A quote inside an unquoted field is a plain character, as spreadsheets read it; it does not
// start a quoted section that swallows the separators and line ends after it.
void TestCustomerCsv::quoteInsideAFieldIsPlain_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<Rows>("expected");
    // Only the first four slots are compared, because the test trims each row to the width of the
    // first expected row; Town is slot 3.
    const Rows pipes = {{"12\" pipe", "", "", "Leeds"}, {"Bolt 3\"", "", "", "York"}};
    QTest::newRow("comma") << QByteArray("Name,Town\n12\" pipe,Leeds\nBolt 3\",York\n") << ","
                           << pipes;
    QTest::newRow("semicolon") << QByteArray("Name;Town\r\n12\" pipe;Leeds\r\nBolt 3\";York\r\n")
                               << ";" << pipes;
    QTest::newRow("tab") << QByteArray("Name\tTown\n12\" pipe\tLeeds\nBolt 3\"\tYork\n") << "\t"
                         << pipes;
    // The separator is found in a first row holding the quote.
    QTest::newRow("no headings") << QByteArray("12\" pipe;a;Leeds\n\"q;x\";b;York\n") << ";"
                                 << Rows{{"12\" pipe", "a", "Leeds"}, {"q;x", "b", "York"}};
    // After the closing quote of "A, B", the rest of the field up to the comma is kept as plain
    // text, giving one value "A, B 2\" wide".
    QTest::newRow("after a closing quote")
        << QByteArray("Name,Town\n\"A, B\" 2\" wide,Leeds\nC,York\n") << ","
        << Rows{{"A, B 2\" wide", "", "", "Leeds"}, {"C", "", "", "York"}};
}

void TestCustomerCsv::quoteInsideAFieldIsPlain()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(Rows, expected);
    CustomerCsv csv;
    QVERIFY2(csv.read(bytes), qPrintable(csv.errorString()));
    QCOMPARE(csv.separator(), separator[0]);
    Rows rows = customerRows(csv.records());
    for (QStringList& row : rows)
        row = row.mid(0, expected.first().size());
    QCOMPARE(rows, expected);
}

void TestCustomerCsv::charactersOutsideCodePageAreReported()
{
    CustomerCsv csv;
    // Gdańsk and "Łódź 日本" hold characters that are not in Windows-1252, while Kraków Zoë's ó and
    // ë are, so only A's and C's rows are reported, as 1 and 3.
    QVERIFY(csv.read(QStringLiteral("Name,Town\nA,Gdańsk\nB,Kraków Zoë\nC,Łódź 日本\n").toUtf8()));
    QCOMPARE(csv.rowsOutsideCodePage(), QList<int>({1, 3}));
    // Kept as they are, not replaced.
    QCOMPARE(csv.records()[2][CustomerRecord::Town], QStringLiteral("Łódź 日本"));
}

// Each row must be refused. Literals with zero bytes give an explicit length, because a zero would
// otherwise end the literal. FF FE and FE FF are the little- and big-endian UTF-16 byte order
// marks; an odd byte count cuts a character in half.
void TestCustomerCsv::unusableFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only a BOM and blank lines") << QByteArray("\xEF\xBB\xBF\r\n  \r\n,,\r\n");
    QTest::newRow("headings only") << QByteArray("Name,Town\r\n");
    QTest::newRow("binary") << QByteArray("PK\x03\x04\x14\x00\x06\x00name,town", 18);
    QTest::newRow("control bytes") << QByteArray("Name\x01\x02,Town\nA,B\n");
    QTest::newRow("UTF-16, headings only") << QByteArray("\xFF\xFEN\0a\0m\0e\0", 10);
    QTest::newRow("UTF-16 cut inside a character")
        << QByteArray("\xFF\xFEN\0a\0m\0e\0\n\0A\0B", 15);
    QTest::newRow("UTF-16 lone surrogate")
        << QByteArray("\xFF\xFEN\0a\0m\0e\0\n\0A\0\x00\xD8\n\0", 18);
    QTest::newRow("UTF-16 control characters")
        << QByteArray("\xFE\xFF\0N\0a\0m\0e\0\n\0\1\0\2", 16);
    QTest::newRow("UTF-16 without byte order mark") << QByteArray("N\0a\0m\0e\0\n\0A\0", 12);
}

void TestCustomerCsv::unusableFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    CustomerCsv csv;
    // A successful read first leaves one record, so the refusal must also clear the earlier
    // records rather than keep "stale".
    QVERIFY(csv.read("Name\nstale\n"));
    QVERIFY(!csv.read(bytes));
    QVERIFY(csv.errorString().contains(QStringLiteral("Nothing was imported")));
    QVERIFY(csv.records().isEmpty());
}

void TestCustomerCsv::exportThenImportGivesTheSameCustomers()
{
    // The rows hold quotes, commas, a line break, a formula, leading and trailing spaces,
    // semicolons and tabs, and a row with only Notes set. All of them must come back unchanged.
    const Rows rows = {
        {"Smith, Jones & \"Co\"", "1 High St\nBack door", "", "Köln", "", "LS1 1AA", "Jo", "€5"},
        {"=SUM(A1)", " leading space ", "a;b\tc", "", "", "", "", ""},
        {"", "", "", "", "", "", "", "0113 only phone"}};
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString error;
    QVERIFY(CustomerCsv::writeFile(path, customerRecords(rows), &error));
    QVERIFY(QFile::exists(path));
    const QByteArray bytes = readFile(path);
    // The file starts with the UTF-8 BOM, then every heading quoted and a CRLF. The reader
    // recognises these headings, so `hasHeader` holds on the way back.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"Name\",\"Address 1\",\"Address 2\",\"Town\","
                             "\"County\",\"Post / ZIP\",\"Att:\",\"Tel.\"\r\n"));
    CustomerCsv csv;
    QVERIFY2(csv.readFile(path), qPrintable(csv.errorString()));
    QVERIFY(csv.hasHeader());
    QCOMPARE(customerRows(csv.records()), rows);
}

// A value a spreadsheet would run as a formula is written behind an apostrophe, so that it
// shows as text; reading takes exactly that apostrophe off.
void TestCustomerCsv::formulasAreExportedAsText_data()
{
    // A value starting with -, =, +, @, tab or CR gets one extra apostrophe. So does a run of
    // leading apostrophes followed by one of those, for example "'=1+1" becomes "''=1+1". An
    // apostrophe with nothing dangerous after it, or a trigger that is not first, leaves the value
    // as it is.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("minus") << "-5 Mill Lane"
                           << "'-5 Mill Lane";
    QTest::newRow("equals") << "=SUM(A1)"
                            << "'=SUM(A1)";
    QTest::newRow("plus") << "+44 113 496 0000"
                          << "'+44 113 496 0000";
    QTest::newRow("at") << "@home"
                        << "'@home";
    QTest::newRow("tab") << "\tindented"
                         << "'\tindented";
    QTest::newRow("carriage return") << "\rback"
                                     << "'\rback";
    QTest::newRow("quoted") << "'quoted"
                            << "'quoted";
    QTest::newRow("apostrophe then formula") << "'=1+1"
                                             << "''=1+1";
    QTest::newRow("two apostrophes then minus") << "''-1"
                                                << "'''-1";
    QTest::newRow("apostrophe alone") << "'"
                                      << "'";
    QTest::newRow("inside") << "Unit 2-4 = A@B"
                            << "Unit 2-4 = A@B";
    QTest::newRow("space first") << " =1"
                                 << " =1";
}

void TestCustomerCsv::formulasAreExportedAsText()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    CustomerRecord record;
    record[CustomerRecord::Name] = QStringLiteral("Acme");
    // The value goes into both Address1 and Notes, slots 1 and 7, so that the first slot after
    // Name and the last slot are both checked.
    record[CustomerRecord::Address1] = value;
    record[CustomerRecord::Notes] = value;
    const QByteArray bytes = CustomerCsv::write({record});
    const QByteArray field = '"' + written.toUtf8() + '"';
    // Every field is written quoted, even empty ones. So the data line is "Acme", the value, five
    // empty fields, the value again, and CRLF.
    QVERIFY2(
        bytes.endsWith("\r\n\"Acme\"," + field + ",\"\",\"\",\"\",\"\",\"\"," + field + "\r\n"),
        bytes.constData());

    CustomerCsv csv;
    QVERIFY2(csv.read(bytes), qPrintable(csv.errorString()));
    QCOMPARE(csv.records().size(), 1);
    QCOMPARE(csv.records()[0][CustomerRecord::Address1], value);
    QCOMPARE(csv.records()[0][CustomerRecord::Notes], value);
}

void TestCustomerCsv::appendAllIsAllOrNothing()
{
    // The path names the file that `CustomerSource` keeps in SQLite; `sqlite3_open` on the same
    // path sees its "Table1".
    const QString path = dir.filePath(QStringLiteral("db1.mdb"));
    {
        CustomerSource source;
        source.setDatabaseName(path);
        // `Refresh` comes before any append, and the first append stores the one row that must
        // survive the failed append.
        QVERIFY(source.Refresh());
        QVERIFY(source.appendAll(customerRecords({{"old"}})));
        // A row named "bad" fails in the middle of the next append.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // The trigger is stored in the file's schema, so the source's own connection meets it on
        // its next insert. It aborts only the row named "bad".
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TRIGGER refuse BEFORE INSERT ON Table1 WHEN NEW.Name = 'bad' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);

        // "bad" is the third of four rows; afterwards only "old" is left, so "a" and "b", already
        // inserted before it, must have been undone too.
        QVERIFY(!source.appendAll(customerRecords({{"a"}, {"b"}, {"bad"}, {"c"}})));
        QCOMPARE(customerRows(source.readAll()), customerRows(customerRecords({{"old"}})));
        QCOMPARE(source.RecordCount(), 1);

        QVERIFY(
            source.appendAll(customerRecords({{"a", "x"}, {"b", "", "", "", "", "", "", "t"}})));
        QCOMPARE(source.RecordCount(), 3);
        // After a successful append the record count covers all three rows, and the position is
        // expected back at the first row.
        QCOMPARE(source.AbsolutePosition(), 0);
        QCOMPARE(customerRows(source.readAll()),
                 customerRows(
                     customerRecords({{"old"}, {"a", "x"}, {"b", "", "", "", "", "", "", "t"}})));
    }
    // The source is destroyed at the closing brace; no named connection may be left behind once it
    // is gone.
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

// Runs the tests with a QCoreApplication and no GUI. The moc include is needed because the
// `Q_OBJECT` class is declared in this `.cpp` file.
QTEST_GUILESS_MAIN(TestCustomerCsv)
#include "test_customer_csv.moc"
