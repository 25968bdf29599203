/*
 * Runs labeljob::runListJob and runSingleLabelJob over a FlexGridModel filled like the dispatch
 * list, then reads back two files with recordsIn: the job file, one line per package, and the
 * history, one line per row. reset removes both files before each test, so any file found
 * afterwards was written by the job under test. Failures arrive as JobFailure or LabelJobFailure,
 * including a disk that FileSizeLimit fills part-way. Whenever a job does not finish, the tests
 * require the history to be left as it was.
 */
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "core/common/flex_grid_model.h"
#include "core/common/job_failure.h"
#include "core/dispatch/label_job.h"
#include "core/dispatch/record_line.h"
#include "file_size_limit.h"
#include "file_tools.h"

namespace
{

// One grid row: consignment number, package count text, the back colour for column 14 (set only
// when not negative), and a name that gets the number appended for Deliver to.
struct Row {
    QString no;
    QString items;
    int colour = -1; // never set
    QString name = QStringLiteral("Name");
};

// A dispatch grid of ten rows (or more) holding the given rows from row 1.
void fill(FlexGridModel& grid, const QList<Row>& rows)
{
    // Seventeen columns, as in a record. There are always at least two spare rows and never fewer
    // than ten: 3 rows give 10, 9 rows give 11.
    grid.setColumns(17);
    grid.setRows(std::max<int>(10, rows.size() + 2));
    for (int i = 0; i < rows.size(); ++i) {
        const int r = i + 1;
        const Row& row = rows[i];
        grid.setText(r, 0, row.no);
        grid.setText(r, 1, row.name + row.no);
        grid.setText(r, 8, row.items);
        // Column 14 always holds the text "Red", yet the tests expect each record's field 14 to be
        // the cell's back colour as a number.
        grid.setText(r, 14, QStringLiteral("Red"));
        if (row.colour >= 0)
            grid.setBackColour(r, 14, row.colour);
        // The invoice number is INV plus the consignment number, INV1 for row "1".
        grid.setText(r, 16, QStringLiteral("INV") + row.no);
    }
}

// One field's values across records, in order, so a whole column can be compared at once.
QStringList column(const QList<DispatchRecord>& records, int field)
{
    QStringList out;
    for (const DispatchRecord& r : records)
        out.append(r.field(field));
    return out;
}

} // namespace

class TestLabelJob : public QObject
{
    Q_OBJECT
private slots:
    void packageCounts_data();
    void packageCounts();
    void oneLinePerPackageOneHistoryLinePerRow();
    void deletedRowPrintsNothingButIsHistory();
    void emptyListRecordsNothing();
    void outOfRangeCountEndsTheJob();
    void unwritableJobFileLeavesHistoryAndNextJobWorks();
    void historyTakesTheWholeJobOrNothing();
    void singleLabelUsesTheLocale();

private:
    QTemporaryDir m_dir;
    QString job() const { return m_dir.filePath("printlabels.txt"); }
    QString history() const { return m_dir.filePath("history.txt"); }
    // Removes both files so each test starts with neither.
    void reset() { QFile::remove(job()), QFile::remove(history()); }
};

void TestLabelJob::packageCounts_data()
{
    // items is row 1's count text and lines the job lines it must give. Halves round to even, so
    // 2.5 gives 2 and 3.5 gives 4. "1,000" gives 1 here, while runSingleLabelJob under a British
    // locale reads it as 1000. Words and values too small for a double give none.
    QTest::addColumn<QString>("items");
    QTest::addColumn<int>("lines");
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("0 prints nothing") << "0" << 0;
    QTest::newRow("negative prints nothing") << "-3" << 0;
    QTest::newRow("2.5 to even") << "2.5" << 2;
    QTest::newRow("3.5 to even") << "3.5" << 4;
    QTest::newRow("1,000 reads as 1") << "1,000" << 1;
    QTest::newRow("letters") << "two" << 0;
    QTest::newRow("inf is a word") << "inf" << 0;
    QTest::newRow("too small for a double is 0") << "1e-400" << 0;
    QTest::newRow("signed, capital E, too small") << "+5E-2000" << 0;
}

// Each count, then a row of one package: the job goes on past the count.
void TestLabelJob::packageCounts()
{
    QFETCH(QString, items);
    QFETCH(int, lines);
    reset();
    FlexGridModel grid;
    // Row 2 has one package, so the job file holds lines + 1 records with row 2's last. A count of
    // zero or one that cannot be read does not stop the job.
    fill(grid, {{"1", items, 255}, {"2", "1", 255}});
    labeljob::runListJob(grid, job(), history());
    const auto printed = recordsIn(job());
    QCOMPARE(printed.size(), lines + 1);
    QCOMPARE(printed.last().No, QStringLiteral("2"));
    // One history line per row, with the count kept as typed, such as "-3" or "two".
    const auto h = recordsIn(history());
    QCOMPARE(h.size(), 2);
    QCOMPARE(h.first().Items, items);
}

void TestLabelJob::oneLinePerPackageOneHistoryLinePerRow()
{
    reset();
    FlexGridModel grid;
    // Row 1 prints two lines and row 2 three, each carrying its own row's back colour in field 14.
    fill(grid, {{"1", "2", 255}, {"2", "3", 4194304}});
    labeljob::runListJob(grid, job(), history());
    const auto lines = recordsIn(job());
    QCOMPARE(column(lines, 0), (QStringList{"1", "1", "2", "2", "2"}));
    QCOMPARE(column(lines, 14), (QStringList{"255", "255", "4194304", "4194304", "4194304"}));
    QCOMPARE(lines.first().DeliverTo, QStringLiteral("Name1"));
    QCOMPARE(column(recordsIn(history()), 0), (QStringList{"1", "2"}));

    // Printing again rewrites the job and appends the history again.
    labeljob::runListJob(grid, job(), history());
    QCOMPARE(recordsIn(job()).size(), 5);
    QCOMPARE(column(recordsIn(history()), 0), (QStringList{"1", "2", "1", "2"}));
}

void TestLabelJob::deletedRowPrintsNothingButIsHistory()
{
    reset();
    FlexGridModel grid;
    fill(grid, {{"1", "1", 255}, {"2", "2", 255}});
    // Marked deleted as the list screen does.
    for (int c = 0; c <= 15; ++c)
        grid.setText(1, c, QStringLiteral("---"));
    // Column 14 is emptied and given a back colour. The history then expects "16777215" in the
    // colour field, while fields 0 to 13 and COD hold "---".
    grid.setText(1, 14, QString());
    grid.setBackColour(1, 14, 16777215);
    labeljob::runListJob(grid, job(), history());
    // Only row 2's two packages print, yet row 1 still comes first in the history, its invoice
    // number kept.
    QCOMPARE(column(recordsIn(job()), 0), (QStringList{"2", "2"}));
    const DispatchRecord deleted = recordsIn(history()).first();
    for (int f = 0; f <= 13; ++f)
        QCOMPARE(deleted.field(f), QStringLiteral("---"));
    QCOMPARE(deleted.COD, QStringLiteral("---"));
    QCOMPARE(deleted.Colour, QStringLiteral("16777215"));
    QCOMPARE(deleted.InvNo, QStringLiteral("INV1"));
}

// An empty list prints nothing, so it records nothing: no blank consignment in the history.
void TestLabelJob::emptyListRecordsNothing()
{
    reset();
    FlexGridModel grid;
    fill(grid, {});
    // The job must throw before either file exists.
    QVERIFY_THROWS_EXCEPTION(JobFailure, labeljob::runListJob(grid, job(), history()));
    QVERIFY(!QFile::exists(job()));
    QVERIFY(!QFile::exists(history()));
}

// A count out of range stops the job before anything is written: no consignment of it goes
// to the history, as none was printed.
void TestLabelJob::outOfRangeCountEndsTheJob()
{
    reset();
    FlexGridModel grid;
    // Row 1 takes label 1, so the out-of-range count of row 2 stops the job at label 2. The
    // history is never created.
    fill(grid, {{"1", "1", 255}, {"2", "40000", 255}, {"3", "1", 255}});
    try {
        labeljob::runListJob(grid, job(), history());
        QFAIL("the job ran");
    } catch (const LabelJobFailure& failure) {
        QCOMPARE(failure.stop().label, 2);
        QVERIFY2(failure.stop().message().startsWith(
                     "Printing stopped at label 2: the package count of row 2, \"40000\""),
                 qPrintable(failure.stop().message()));
    }
    QVERIFY(!QFile::exists(history()));
}

void TestLabelJob::unwritableJobFileLeavesHistoryAndNextJobWorks()
{
    reset();
    FlexGridModel grid;
    fill(grid, {{"1", "3", 255}});
    // A folder at the job file's path cannot be opened as a file, so the job fails before the
    // history is written. The folder is removed so later runs can write the file.
    QVERIFY(QDir().mkpath(job()));
    QVERIFY_THROWS_EXCEPTION(JobFailure, labeljob::runListJob(grid, job(), history()));
    QVERIFY(!QFile::exists(history()));
    QVERIFY(QDir(job()).removeRecursively());

    // A disk that fills up part-way through the job file: the job says at which label.
    fill(grid, {{"1", "30", 255}});
    // Bytes in one encoded line of row 1; all 30 lines are copies of it. With a 300-byte limit,
    // 300 / line whole lines fit and the stop is at the next label: for a 100-byte line, 3 fit and
    // it stops at label 4 of 30.
    const qsizetype line = recordline::encode(labeljob::readFlexGrid(grid, 1).fields()).size();
    try {
        FileSizeLimit limit(300);
        labeljob::runListJob(grid, job(), history());
        QFAIL("the job ran");
    } catch (const LabelJobFailure& failure) {
        QCOMPARE(failure.stop().label, int(300 / line) + 1);
        QCOMPARE(failure.stop().total, 30);
        QVERIFY(failure.stop().message().startsWith(
            QStringLiteral("Printing stopped at label %1 of 30: Cannot write ")
                .arg(300 / line + 1)));
    }
    QVERIFY(!QFile::exists(history()));

    // After both failures the next job writes 3 job lines and a one-line history, as if nothing
    // had gone before.
    fill(grid, {{"1", "3", 255}});
    labeljob::runListJob(grid, job(), history());
    QCOMPARE(recordsIn(job()).size(), 3);
    QCOMPARE(recordsIn(history()).size(), 1);
}

// The job file is whole before the history is touched, and a history that cannot take the
// whole job takes none of it: a retry would otherwise add the same consignments twice.
void TestLabelJob::historyTakesTheWholeJobOrNothing()
{
    reset();
    FlexGridModel grid;
    fill(grid, {{"1", "2", 255}, {"2", "1", 255}, {"3", "1", 255}});
    // The size of one encoded line of row 1; the old history is copies of row 2's line until it
    // passes 4000 bytes.
    const qsizetype line = recordline::encode(labeljob::readFlexGrid(grid, 1).fields()).size();
    // A history of many records, with room for one more of this job's but not three.
    QByteArray old;
    while (old.size() < 4000)
        old += recordline::encode(labeljob::readFlexGrid(grid, 2).fields());
    writeFile(history(), old);
    try {
        // The limit leaves room for the old history plus one and a half lines: one of the three
        // rows fits, all three do not. The job file, 2 + 1 + 1 = 4 lines, is far below the limit.
        FileSizeLimit limit(old.size() + line + line / 2);
        labeljob::runListJob(grid, job(), history());
        QFAIL("the job ran");
    } catch (const LabelJobFailure& failure) {
        // The stop reports label 1 of 4 with the failure's own message, which must name the
        // history file.
        QCOMPARE(failure.stop(), (LabelJobStop{1, 4, failure.message()}));
        QVERIFY(failure.message().contains(history()));
    }
    // The history is byte for byte as before, while the job file holds all 4 lines.
    QCOMPARE(readFile(history()), old);
    QCOMPARE(recordsIn(job()).size(), 4);

    QCOMPARE((LabelJobStop{7, 40, "The disk is full."}.message()),
             QStringLiteral("Printing stopped at label 7 of 40: The disk is full."));
}

void TestLabelJob::singleLabelUsesTheLocale()
{
    reset();
    DispatchRecord r;
    r.No = "1";
    r.Colour = "16777215";
    r.DeliverTo = "Acme";
    r.Items = "1,000";
    // The locale reads "1,000" as a thousand.
    labeljob::runSingleLabelJob(r, QLocale(QLocale::English, QLocale::UnitedKingdom), job(),
                                history());
    QCOMPARE(recordsIn(job()).size(), 1000);
    // The history takes the one record unchanged, its Items still "1,000".
    QCOMPARE(recordsIn(history()), QList<DispatchRecord>{r});

    reset();
    // An empty count under the C locale must fail and leave no history.
    r.Items = QString();
    QVERIFY_THROWS_EXCEPTION(JobFailure,
                             labeljob::runSingleLabelJob(r, QLocale::c(), job(), history()));
    QVERIFY(!QFile::exists(history()));
}

// Runs every TestLabelJob test with the given arguments and returns QTest::qExec's result, nonzero
// when any test failed.
int runLabelJobTests(int argc, char** argv)
{
    TestLabelJob t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_label_job.moc"
