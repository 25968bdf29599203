/*
 * Checks that dispatch records encode to quoted, comma-separated CRLF lines, that RecordLineReader
 * parses lines by its rules, and that recordline::append creates, grows and repairs a history
 * file. The helpers build a 17-field sample record and drain a device through a reader until it
 * reports the end. Data-driven slots run each byte string twice: once whole and once through
 * ShortReads. main runs these slots, then the label-job and screen suites, and adds up their
 * failure counts.
 */
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "core/common/job_failure.h"
#include "core/dispatch/record_line.h"
#include "file_size_limit.h"
#include "file_tools.h"
#include "short_reads.h"

namespace
{

// The sample has a comma inside a field, an empty field and a pound sign, so one record exercises
// quoting, empty fields and the single-byte encoding.
DispatchRecord sample()
{
    return DispatchRecord::fromFields({"1", "Acme, Ltd", "1 High St", "", "Leeds", "W Yorks",
                                       "LS1 1AA", "Jo", "2", "3.5", "Box", "C123", "Next Day",
                                       "14/12/2026", "255", "£5.00", "INV9"});
}

// readFields may take fields from several physical lines, so each list in the result holds exactly
// the requested number of fields and is not tied to one line.
QList<QStringList> readAll(QIODevice& device, int fields)
{
    RecordLineReader reader(device, fields);
    QList<QStringList> out;
    while (!reader.atEnd())
        out.append(reader.readFields(fields));
    return out;
}

// A read-only QBuffer over the bytes lets the same reading loop run on in-memory data.
QList<QStringList> readAll(const QByteArray& bytes, int fields)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readAll(buffer, fields);
}

} // namespace

class TestDispatch : public QObject
{
    Q_OBJECT
private slots:
    void writesQuotedLine();
    void roundTripsRecords();
    void readsByTheRules_data();
    void readsByTheRules();
    void readingPastTheEndFails();
    void typedDoubleQuoteNeverShiftsFields();
    void appendCreatesThenGrows();
    void appendToUnwritableFileFails();
    void appendCutsOffATornLine_data();
    void appendCutsOffATornLine();
};

void TestDispatch::writesQuotedLine()
{
    // Every field is quoted, even empty ones. An embedded comma stays inside its quotes, and each
    // line ends in CRLF.
    QCOMPARE(recordline::encode({"a", "", "b,c"}), QByteArray("\"a\",\"\",\"b,c\"\r\n"));
    // The literal is split after \xA3 because "\xA35" would be read as a single longer hex escape.
    // The pound sign is written as the one byte 0xA3.
    QCOMPARE(recordline::encode(sample().fields()),
             QByteArray("\"1\",\"Acme, Ltd\",\"1 High St\",\"\",\"Leeds\",\"W Yorks\",\"LS1 1AA\","
                        "\"Jo\",\"2\",\"3.5\",\"Box\",\"C123\",\"Next Day\",\"14/12/2026\",\"255\","
                        "\"\xA3"
                        "5.00\",\"INV9\"\r\n"));
}

void TestDispatch::roundTripsRecords()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    DispatchRecord empty;
    recordline::write(buffer, sample());
    // A default record writes a line of empty fields, which must read back equal to the default
    // record.
    recordline::write(buffer, empty);
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    RecordLineReader reader(buffer);
    QCOMPARE(reader.readRecord(), sample());
    // After the first record the second line is still unread, so atEnd must stay false until it is
    // consumed.
    QVERIFY(!reader.atEnd());
    QCOMPARE(reader.readRecord(), empty);
    QVERIFY(reader.atEnd());
}

void TestDispatch::readsByTheRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QList<QStringList>>("expected");
    using L = QList<QStringList>;
    QTest::newRow("comma inside quotes") << QByteArray("\"a,b\",\"c\"\r\n") << 2 << L{{"a,b", "c"}};
    QTest::newRow("empty fields") << QByteArray("\"\",\"\"\r\n") << 2 << L{{"", ""}};
    // Spaces and tabs before a field are dropped, whether the field is quoted or bare.
    QTest::newRow("leading blanks skipped") << QByteArray("  \"a\",\t b\r\n") << 2 << L{{"a", "b"}};
    QTest::newRow("text after closing quote skipped")
        << QByteArray("\"a\"xyz,\"b\"\r\n") << 2 << L{{"a", "b"}};
    QTest::newRow("unquoted fields") << QByteArray("1,two,3\r\n") << 3 << L{{"1", "two", "3"}};
    // With three fields wanted, the two-field line takes "c" from the next line, and the third
    // line then forms its own record.
    QTest::newRow("short line continues on the next")
        << QByteArray("\"a\",\"b\"\r\n\"c\"\r\n\"d\",\"e\",\"f\"\r\n") << 3
        << L{{"a", "b", "c"}, {"d", "e", "f"}};
    QTest::newRow("bare LF and CR end lines")
        << QByteArray("\"a\",\"b\"\n\"c\",\"d\"\r") << 2 << L{{"a", "b"}, {"c", "d"}};
    QTest::newRow("no line end at the end") << QByteArray("\"a\",\"b\"") << 2 << L{{"a", "b"}};
    QTest::newRow("pound sign in Windows-1252") << QByteArray("\"\xA3"
                                                              "10\",\"x\"\r\n")
                                                << 2 << L{{QStringLiteral("£10"), "x"}};
    // Without a closing quote, the rest of the input, commas included, becomes one field.
    QTest::newRow("unclosed quote runs to the end")
        << QByteArray("\"a\",\"b,c") << 2 << L{{"a", "b,c"}};
    // An empty input is at its end at once, so no rows are produced.
    QTest::newRow("empty file") << QByteArray() << 2 << L{};
    const QString longText(100'000, u'x');
    // A 100,000-character field is longer than one read, so the reader must join several reads
    // into one field.
    QTest::newRow("field longer than a read")
        << "\"a\",\"" + longText.toLatin1() + "\"\r\n\"b\",\"c\"\r\n"
        << 2 << L{{"a", longText}, {"b", "c"}};
}

void TestDispatch::readsByTheRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, fields);
    QFETCH(QList<QStringList>, expected);
    QCOMPARE(readAll(bytes, fields), expected);
    // From a device that hands over a byte at a time, fields and line ends are cut everywhere.
    ShortReads pieces(bytes, 1);
    QCOMPARE(readAll(pieces, fields), expected);
}

void TestDispatch::readingPastTheEndFails()
{
    QBuffer buffer;
    buffer.setData("\"a\",\"b\"\r\n");
    buffer.open(QIODevice::ReadOnly);
    RecordLineReader reader(buffer);
    // The input holds only two fields, so asking for three runs past the end and throws
    // JobFailure.
    QVERIFY_THROWS_EXCEPTION(JobFailure, reader.readFields(3));
}

void TestDispatch::typedDoubleQuoteNeverShiftsFields()
{
    DispatchRecord r = sample();
    r.DeliverTo = QStringLiteral("The \"Red\" Lion");
    r.Att = QStringLiteral("\"");
    const QByteArray line = recordline::encode(r.fields());
    // Seventeen fields with two quotes each give 34, so the quotes typed into the text are not
    // written as double quotes.
    QCOMPARE(line.count('"'), 34);
    const auto back = readAll(line, DispatchRecord::FieldCount);
    QCOMPARE(back.size(), 1);
    const DispatchRecord read = DispatchRecord::fromFields(back.first());
    // Each typed double quote comes back as an apostrophe, and the later fields keep their places.
    QCOMPARE(read.DeliverTo, QStringLiteral("The 'Red' Lion"));
    QCOMPARE(read.Att, QStringLiteral("'"));
    QCOMPARE(read.Items, r.Items);
    QCOMPARE(read.InvNo, r.InvNo);
}

void TestDispatch::appendCreatesThenGrows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history.txt");
    recordline::append(path, sample());
    recordline::append(path, DispatchRecord{});
    QVERIFY(QFile::exists(path));
    const QByteArray bytes = readFile(path);
    // Each append adds exactly one CRLF-ended line, and the first append creates the file.
    QCOMPARE(bytes.count("\r\n"), 2);
    QCOMPARE(readAll(bytes, 17).size(), 2);
}

void TestDispatch::appendToUnwritableFileFails()
{
    QTemporaryDir dir;
    // A directory path cannot be opened as a file, so append throws.
    QVERIFY_THROWS_EXCEPTION(JobFailure, recordline::append(dir.path(), sample()));

    // A disk that fills up part-way through the line: the part written is cut off again, so
    // the next line starts a record of its own.
    const QString path = dir.filePath("history.txt");
    recordline::append(path, sample());
    const qint64 whole = QFileInfo(path).size();
    {
        // The limit allows only ten bytes past the first line, so the second append fails part-way
        // through.
        FileSizeLimit limit(whole + 10);
        QVERIFY_THROWS_EXCEPTION(JobFailure, recordline::append(path, sample()));
    }
    // The file is back to its one-line size, so the partial bytes were removed.
    QCOMPARE(QFileInfo(path).size(), whole);
    recordline::append(path, DispatchRecord{});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(readAll(file.readAll(), 17),
             (QList<QStringList>{sample().fields(), DispatchRecord{}.fields()}));
}

void TestDispatch::appendCutsOffATornLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("kept");
    const QByteArray whole = recordline::encode(sample().fields());
    // The 40-byte fragment of a third line is cut away before the new line is appended.
    QTest::newRow("torn after whole lines") << whole + whole + whole.left(40) << whole + whole;
    QTest::newRow("torn first line") << whole.left(40) << QByteArray();
    // A line missing only its LF already ends at its CR, so it counts as whole and is kept.
    QTest::newRow("torn before its LF: the line is whole")
        << whole + whole.chopped(1) << whole + whole.chopped(1);
    QTest::newRow("bare LF and CR line ends") << whole.chopped(2) + "\n" + whole.chopped(2) + "\r"
                                              << whole.chopped(2) + "\n" + whole.chopped(2) + "\r";
    // A long record torn far from the previous line end, as a kill leaves it.
    DispatchRecord big = sample();
    big.Address1 = QString(200'000, u'x');
    // The last line end lies 150,000 bytes before the torn end, so the search for it must reach
    // far back.
    QTest::newRow("torn 200 KB record")
        << whole + recordline::encode(big.fields()).left(150'000) << whole;
}

// A kill in the middle of an append leaves part of a line; the next line must not join it,
// or every record after it is read shifted.
void TestDispatch::appendCutsOffATornLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("history.txt");
    writeFile(path, before);

    DispatchRecord next = sample();
    // Changing No makes the appended line differ from the sample lines already in the file.
    next.No = QStringLiteral("2");
    recordline::append(path, next);
    // The file must hold exactly the kept prefix followed by the new line.
    QCOMPARE(readFile(path), kept + recordline::encode(next.fields()));
}

int runLabelJobTests(int argc, char** argv);
int runDispatchScreenTests(int argc, char** argv);

// The dispatch subsystem's tests: records and files, the label job, and the two screens.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestDispatch records;
    // qExec returns the number of failed tests. The counts are summed so that any failure in any
    // suite gives a nonzero exit.
    int failed = QTest::qExec(&records, argc, argv);
    failed += runLabelJobTests(argc, argv);
    failed += runDispatchScreenTests(argc, argv);
    return failed;
}

#include "test_dispatch.moc"
