/*
 * Checks that the saved history index gives the same pick lists and dispatch statistics as a
 * reading of the whole history file, whatever happened to the file or the index since the index
 * was saved. The helpers build a history of awkward records in the record-line format and write,
 * append or cut it. compareWithScan then sets the index's answers against
 * historysearch::readPickLists and gather over three date periods. init removes the history and
 * its index before every test and data row, so no index carries over between them. The tests call
 * waitForSaves before they look for the index file and at the end of each test.
 */
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/dispatch/record_line.h"
#include "core/history/dispatch_statistics.h"
#include "core/history/file_history.h"
#include "core/history/history_index.h"
#include "core/history/history_search.h"
#include "same_statistics.h"
#include "screen_tools.h"

using namespace dispatchstatistics;

namespace
{

// Every date in these records is written dd/MM/yyyy, which this locale reads day first;
// anotherLocaleReadsAgain relies on a second locale reading the same text another way.
const QLocale British(QLocale::English, QLocale::UnitedKingdom);

// Returns the seventeen fields of one record. The consignment number goes at index 11 and the
// service at 12, after the items, weight and pack. The first field is always "1", field 14 is
// "255" and the last is "INV", so records differ only in the arguments; cod defaults to empty.
QStringList consignment(const QString& name, const QString& post, const QString& items,
                        const QString& kgs, const QString& pack, const QString& service,
                        const QString& no, const QString& date, const QString& cod = {})
{
    return {"1", name, "1 High St", "",      "Leeds", "",    post, "",   items,
            kgs, pack, no,          service, date,    "255", cod,  "INV"};
}

// Encodes each record with recordline::write into one in-memory array, in order, so a test can
// write, append or split exactly the bytes the history holds.
QByteArray lines(const QList<QStringList>& records)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    for (const QStringList& r : records)
        recordline::write(out, r);
    return out.data();
}

// Names that differ in case only, an empty Deliver to beside the text shown for one, figures
// that are not numbers, a deleted row, a date no one can read and a damaged line.
QByteArray startingHistory()
{
    // The sixth record is the deleted row: every field "---" except field 14 and the invoice
    // number. The record after it has a date that cannot be read.
    QByteArray bytes = lines({
        consignment("Acme Ltd", "LS1 1AA", "2", "2.5", "Box", "Next Day", "C1", "02/11/2026",
                    "5.00"),
        consignment("acme ltd", "LS1 1AA", "x1", "1.10", "Bag", "Same Day", "C2", "20/11/2026"),
        consignment("", "LS2 2BB", "1", "0.3", "", "Next Day", "C3", "21/11/2026", "abc"),
        consignment("------", "LS2 2BB", "3", "4", "Box", "", "C4", "01/12/2026", "12.50"),
        consignment(QStringLiteral("Café Noël"), "M1 1AA", "1", "kg", "Envelope", "48 Hours",
                    "C5", "03/12/2026"),
        {"---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---",
         "---", "16777215", "---", "INV9"},
        consignment("Beta Co", "M1 1AA", "2", "1.5", "Box", "Next Day", "C6", "sometime"),
    });
    // Three quoted fields, far short of a record's seventeen, placed between records so the
    // damaged line sits in the middle of the file and not at its end.
    bytes += "\"only\",\"three\",\"fields\"\r\n";
    bytes += lines({consignment("Acme Ltd", "LS1 1AA", "5", "5", "Box", "Next Day", "C7",
                                "31/12/2026", "0.10")});
    // Enough after them that the checksum of the file's last bytes does not reach them, with more
// services than a desk usually has.
    QList<QStringList> filler;
    // The 700 records are dated a day apart from 1 January 2025; i = 699 falls on 1 December 2026,
    // inside the mid-month period compared below. Names cycle over 97 values, and each i divisible
    // by 3 takes one of 23 numbered Same Day services.
    for (int i = 0; i < 700; ++i)
        filler.append(consignment(QStringLiteral("Filler %1").arg(i % 97), "F1 1FF",
                                  QString::number(i % 4 + 1), QStringLiteral("%1.25").arg(i % 9),
                                  "Box",
                                  i % 3 ? QStringLiteral("Next Day")
                                        : QStringLiteral("Same Day %1").arg(i % 23),
                                  QStringLiteral("F%1").arg(i),
                                  QDate(2025, 1, 1).addDays(i).toString("dd/MM/yyyy")));
    bytes += lines(filler);
    return bytes;
}

// A known name at a new postcode, a new name with a COD, and an empty Deliver to whose consignment
// number C1 repeats one already in the history, so an append brings both new and duplicate
// pick-list entries.
QList<QStringList> laterRecords()
{
    return {consignment("Acme Ltd", "LS9 9ZZ", "1", "0.7", "Box", "Next Day", "D1", "04/12/2026"),
            consignment("Zed", "LS1 1AA", "4", "9", "Tube", "Next Day", "D2", "05/12/2026", "1.00"),
            consignment("", "E1 1AA", "1", "1", "Box", "Same Day", "C1", "05/12/2026")};
}

// QVERIFY and QCOMPARE return from this helper only, so a failure here is logged but the calling
// test carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Append mode puts the bytes after the current end, as another program adding to the history
// would.
void appendFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every figure the screen shows, to the last bit, from a reading that did not fail.
void compareResults(const Result& got, const Result& scan)
{
    compareStatistics(got, scan);
    // Only the index's result must be free of error and not cancelled; the scan's is not checked.
    QVERIFY(got.error.isEmpty() && !got.cancelled);
}

// The index's answers against a reading of the whole file: pick lists, and the statistics of
// the whole history and of a period that starts and ends inside months.
void compareWithScan(const historyindex::Index& index, const QString& path,
                     const QLocale& locale = British)
{
    // The scan reads the file as it stands now, not as the index last saw it.
    const historysearch::PickLists scanned = historysearch::readPickLists(path);
    const historysearch::PickLists indexed = index.pickLists();
    QCOMPARE(screentools::items(indexed.deliverTo), screentools::items(scanned.deliverTo));
    QCOMPARE(screentools::items(indexed.postCode), screentools::items(scanned.postCode));
    QCOMPARE(screentools::items(indexed.consigNo), screentools::items(scanned.consigNo));
    QCOMPARE(indexed.damaged, scanned.damaged);
    // The first period takes in every readable date. The second, 15 November to 3 December 2026,
    // holds C2 to C5 and the filler from 15 November to 1 December but not C1 on 2 November. The
    // third, 4 December alone, matches only D1 of the later records once they are appended.
    const std::pair<QDate, QDate> periods[] = {{QDate(1900, 1, 1), QDate(2099, 12, 31)},
                                               {QDate(2026, 11, 15), QDate(2026, 12, 3)},
                                               {QDate(2026, 12, 4), QDate(2026, 12, 4)}};
    for (const auto& [from, to] : periods)
        compareResults(index.statistics(from, to), gather(path, from, to, locale));
}

} // namespace

class TestHistoryIndex : public QObject
{
    Q_OBJECT

private slots:
    // The temporary folder lasts for the whole run, so both files are removed to start each row
    // without a history or an index.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_history = m_dir.filePath(QStringLiteral("history.txt"));
        QFile::remove(m_history);
        QFile::remove(historyindex::indexPath(m_history));
    }

    // Whatever became of the file or the index since the index was saved, the answers are those
    // of a reading of the whole file; the index is read again only when it still fits the file.
    void answersAsAScan_data()
    {
        // change names the edit made between two opens, rebuilt is whether the second open must
        // read the whole file again, and recordsBeyond is what the reopened index must report from
        // recordsBeyond().
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<qint64>("recordsBeyond");
        QTest::newRow("unchanged") << "unchanged" << false << qint64(0);
        QTest::newRow("appended by the label job") << "job" << false << qint64(0);
        QTest::newRow("two jobs") << "two jobs" << false << qint64(0);
        QTest::newRow("appended by another program") << "other program" << false << qint64(3);
        QTest::newRow("cut back") << "cut back" << true << qint64(0);
        QTest::newRow("a record edited in the middle") << "edited" << true << qint64(0);
        QTest::newRow("edited in place, same length") << "same length" << true << qint64(0);
        QTest::newRow("emptied") << "emptied" << true << qint64(0);
        QTest::newRow("a torn last record") << "torn" << false << qint64(1);
        QTest::newRow("a job after a torn last record") << "torn then job" << false << qint64(0);
        QTest::newRow("index damaged") << "index damaged" << true << qint64(0);
        QTest::newRow("index cut short") << "index truncated" << true << qint64(0);
        QTest::newRow("index from a newer program") << "index newer" << true << qint64(0);
        QTest::newRow("index deleted") << "index deleted" << true << qint64(0);
        QTest::newRow("job tail damaged") << "tail damaged" << false << qint64(3);
    }
    void answersAsAScan()
    {
        QFETCH(QString, change);
        QFETCH(bool, rebuilt);
        QFETCH(qint64, recordsBeyond);
        writeFile(m_history, startingHistory());
        // Appends through this FileHistory stand for the label job, while appendFile stands for
        // another program writing to the same file.
        FileHistory history(m_history, British);
        {
            // There is no index yet, so the first open must read the whole file. The scope lets go
            // of this index before the changes below.
            const auto first = historyindex::open(m_history, British, true);
            QVERIFY(first.index && first.rebuilt);
            compareWithScan(*first.index, m_history);
            historyindex::waitForSaves();
            QVERIFY(QFile::exists(historyindex::indexPath(m_history)));
        }
        const QString indexFile = historyindex::indexPath(m_history);
        const QByteArray original = readFile(m_history);
        const QByteArray later = lines(laterRecords());
        // Appends laterRecords through FileHistory as one batch; the rows using it expect no
        // rebuild.
        auto job = [&] {
            std::vector<DispatchRecord> records;
            for (const QStringList& r : laterRecords())
                records.push_back(DispatchRecord::fromFields(r));
            history.append(records);
        };
        if (change == "job") {
            job();
        } else if (change == "two jobs") {
            job();
            job();
        } else if (change == "other program") {
            appendFile(m_history, later);
        } else if (change == "cut back") {
            // Cuts the file just after the first line ending past its middle, so it still ends on
            // a whole record but is shorter than when the index was saved.
            QVERIFY(QFile::resize(m_history, original.indexOf("\r\n", original.size() / 2) + 2));
        } else if (change == "edited") {
            QByteArray edited = original;
            // "Beta Company" is longer than "Beta Co", so the file's size changes along with a
            // record in its middle.
            edited.replace("\"Beta Co\"", "\"Beta Company\"");
            writeFile(m_history, edited);
        } else if (change == "same length") {
            QByteArray edited = original;
            // "C3" and "C9" are the same length, so the size stays the same. The modification time
            // is then set five seconds ahead, so the time differs even where times are coarse.
            edited.replace("\"C3\"", "\"C9\"");
            writeFile(m_history, edited);
            QFile f(m_history);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                  QFileDevice::FileModificationTime));
        } else if (change == "emptied") {
            writeFile(m_history, {});
        } else if (change == "torn") {
            appendFile(m_history, later.left(later.size() / 2));
        } else if (change == "torn then job") {
            // Only 40 bytes of the later records, leaving a torn first record, then a job whose
            // records are written after the torn bytes.
            appendFile(m_history, later.left(40));
            job();
        } else if (change == "index damaged") {
            QByteArray bytes = readFile(indexFile);
            // Flips one bit of the middle byte; the row expects a rebuild.
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
            writeFile(indexFile, bytes);
        } else if (change == "index truncated") {
            QVERIFY(QFile::resize(indexFile, QFileInfo(indexFile).size() / 2));
        } else if (change == "index newer") {
            QByteArray bytes = readFile(indexFile);
            // Raises byte 8 of the index file by one; the row expects the index to be refused and
            // rebuilt.
            bytes[8] = char(bytes[8] + 1);
            writeFile(indexFile, bytes);
        } else if (change == "index deleted") {
            QVERIFY(QFile::remove(indexFile));
        } else if (change == "tail damaged") {
            // A job first, then one bit flipped 20 bytes from the index's end. The row expects no
            // rebuild and 3 records beyond, as many as the job added.
            job();
            QByteArray bytes = readFile(indexFile);
            bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 0x01);
            writeFile(indexFile, bytes);
        }
        const auto opened = historyindex::open(m_history, British, true);
        // An index is expected in every row, rebuilt or not.
        QVERIFY(opened.index);
        QCOMPARE(opened.rebuilt, rebuilt);
        QCOMPARE(opened.index->recordsBeyond(), recordsBeyond);
        compareWithScan(*opened.index, m_history);
        // The screens' way in gives the same.
        QCOMPARE(screentools::items(history.pickLists().deliverTo),
                 screentools::items(historysearch::readPickLists(m_history).deliverTo));
        historyindex::waitForSaves();
    }

    // Sums read with one locale's dates are no answer for another's: read again with it.
    void anotherLocaleReadsAgain()
    {
        writeFile(m_history, startingHistory());
        QVERIFY(historyindex::open(m_history, British, true).index);
        historyindex::waitForSaves();
        const QLocale american(QLocale::English, QLocale::UnitedStates);
        // The sums were read with British dates, so an American locale must rebuild.
        const auto opened = historyindex::open(m_history, american, true);
        QVERIFY(opened.index && opened.rebuilt);
        compareWithScan(*opened.index, m_history, american);
        // The pick lists do not depend on it.
        QVERIFY(!historyindex::open(m_history, British, false).rebuilt);
        historyindex::waitForSaves();
    }

    // A missing history is an empty one, and leaves no index behind.
    void missingHistory()
    {
        // init removed the history, so there is none to read.
        const auto opened = historyindex::open(m_history, British, true);
        QVERIFY(opened.index && opened.error.isEmpty());
        QCOMPARE(opened.index->pickLists().deliverTo.size(), 0);
        QCOMPARE(opened.index->statistics(QDate(2000, 1, 1), QDate(2030, 1, 1)).total.consignments,
                 0);
        historyindex::waitForSaves();
        QVERIFY(!QFile::exists(historyindex::indexPath(m_history)));
    }

    // A reading the user cancels gives nothing and saves nothing.
    void cancelledRebuild()
    {
        QByteArray bytes;
        const QByteArray one = lines(laterRecords());
        // Repeats the three later records until the file reaches 4 << 20 bytes, 4 MiB. The
        // progress callback returns false whenever it is called, and open must then come back
        // cancelled with no index.
        while (bytes.size() < (4 << 20))
            bytes += one;
        writeFile(m_history, bytes);
        const auto opened =
            historyindex::open(m_history, British, true, [](qint64) { return false; });
        QVERIFY(opened.cancelled && !opened.index);
        historyindex::waitForSaves();
        QVERIFY(!QFile::exists(historyindex::indexPath(m_history)));
    }

private:
    // One folder for every test and row; init clears its two files.
    QTemporaryDir m_dir;
    QString m_history;
};

QTEST_MAIN(TestHistoryIndex)
#include "test_history_index.moc"
