/*
 * Qt Test cases that pin down the program's number parsing, its Windows-1252 conversion, the fonts
 * its screens pick, and how its saves behave when a write, sync or close fails. Each data function
 * builds a table of rows, and QTest feeds them one at a time to the slot of the same name, which
 * reads the columns back with QFETCH. The save tests run each whole-file writer through
 * writeWhole, first on a filled small disk and then with room again. After each run they compare
 * the file left behind with the bytes written before it. Helpers that fail on purpose (a device
 * that stops taking bytes, a sync or close that fails, a small mountable disk) produce the
 * failures, and a test skips itself when the small disk cannot be mounted.
 */
#include <cmath>

#include <QFontInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "core/common/checked_save.h"
#include "core/common/code_page.h"
#include "core/common/flex_grid_model.h"
#include "core/common/font_substitutes.h"
#include "core/common/job_failure.h"
#include "core/common/number_rules.h"
#include "core/courier/dispatch_sheet.h"
#include "core/customers/customer_csv.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/printer_offsets.h"
#include "core/printing/recording_surface.h"
#include "core/settings/company_details.h"
#include "core/settings/timer_settings.h"
#include "fail_device.h"
#include "failing_sync.h"
#include "file_tools.h"
#include "fixed_clock.h"
#include "screens/common/screens.h"
#include "screens/printing/save_pdf.h"
#include "scripted_files.h"
#include "scripted_messages.h"
#include "small_disk.h"

namespace
{

// Writes one of the files the program writes whole; gives the failure as the user or the
// job would see it, empty when it was written (or when that writer fails quietly).
QString writeWhole(const QString& name, const QString& path)
{
    // A JobFailure thrown by any writer is caught and returned as its message, so writers that
    // throw and writers that fill an error string both come back as one QString.
    try {
        if (name == QLatin1String("Address.txt")) {
            // This writer returns nothing, so its failure can reach the caller only as a
            // JobFailure.
            addressfile::write(path, CompanyDetails{"Acme", "1 Road", "Town", "County", "AB1"});
        } else if (name == QLatin1String("Timer.txt")) {
            TimerSettings t;
            t.DistributorName = QStringLiteral("Speedy");
            timerfile::write(path, t);
        } else if (name == QLatin1String("customers.csv")) {
            CustomerRecord r;
            r.values[CustomerRecord::Name] = QStringLiteral("Acme");
            QString error;
            if (!CustomerCsv::writeFile(path, {r}, &error))
                return error;
        } else if (name == QLatin1String("Printers.ini")) {
            QString error;
            // Stores offsets of 1.5 and -0.5 for the printer named Laser, and a false return hands
            // back the error it filled.
            if (!PrinterOffsets(path).store(QStringLiteral("Laser"), {1.5, -0.5}, &error))
                return error;
        } else if (name == QLatin1String("pdf.ini")) {
            // choosePdfFile takes its data folder from the folder holding path and its file choice
            // from the script. Any failure is read back from the messages it showed, joined by
            // newlines, so no message gives an empty string.
            ScriptedMessages messages;
            FixedClock clock;
            ScriptedFiles files;
            files.chooseNext(QStringLiteral("/elsewhere/labels.pdf"));
            Seams seams;
            seams.dataFolder = QFileInfo(path).absolutePath();
            seams.messages = &messages;
            seams.clock = &clock;
            seams.files = &files;
            Screens screens(seams);
            choosePdfFile(nullptr, screens, QStringLiteral("Labels"));
            return messages.texts().join(u'\n');
        } else if (name == QLatin1String("printFaxList.txt")) {
            // A 3 by 16 grid with "1" in row 1, column 0 is printed on a RecordingSurface, with
            // path passed as the last argument. This writer fails quietly, so an empty return here
            // does not prove the file was written.
            FlexGridModel grid;
            grid.setRows(3);
            grid.setColumns(16);
            grid.setText(1, 0, QStringLiteral("1"));
            RecordingSurface surface;
            PrintDispatchSheet(surface, {}, grid, path);
        } else if (name == QLatin1String("labels.pdf")) {
            // One filled box gives the document some content before EndDoc finishes it.
            PdfSurface pdf(path);
            pdf.FilledBox(1000, 1000, 2000, 2000, 255);
            pdf.EndDoc();
        }
    } catch (const JobFailure& failure) {
        return failure.message();
    }
    return QString();
}

} // namespace

class TestUi : public QObject
{
    Q_OBJECT
private slots:
    void roundsToInt16_data();
    void roundsToInt16();
    void leadingNumber_data();
    void leadingNumber();
    void localeNumber_data();
    void localeNumber();
    void decimalInt32_data();
    void decimalInt32();
    void codePageRoundTrip();
    void screenFontsLookAsNamed_data();
    void screenFontsLookAsNamed();
    void checkedSaveStopsAtTheFirstFailedWrite_data();
    void checkedSaveStopsAtTheFirstFailedWrite();
    void wholeFilesKeepTheOldOneOnAFullDisk_data();
    void wholeFilesKeepTheOldOneOnAFullDisk();
    void checkedSaveChecksTheSyncAndTheClose_data();
    void checkedSaveChecksTheSyncAndTheClose();
    void checkedSaveKeepsTheOldFilesPermissions();
};

// Halves round to the even neighbour (2.5 to 2, 3.5 to 4, -0.5 to 0), and other fractions round to
// the nearest integer. The result must fit qint16: 32767.4 gives 32767, but 32767.5 would round to
// 32768 and is rejected. -32768.5 rounds to even -32768 and fits.
void TestUi::roundsToInt16_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("expected");
    QTest::newRow("2.5 to even 2") << 2.5 << true << 2;
    QTest::newRow("3.5 to even 4") << 3.5 << true << 4;
    QTest::newRow("-0.5 to 0") << -0.5 << true << 0;
    QTest::newRow("-1.5 to -2") << -1.5 << true << -2;
    QTest::newRow("2.6 up") << 2.6 << true << 3;
    QTest::newRow("-2.6 down") << -2.6 << true << -3;
    QTest::newRow("32767.4 fits") << 32767.4 << true << 32767;
    QTest::newRow("32767.5 fails") << 32767.5 << false << 0;
    QTest::newRow("-32768.5 to even -32768") << -32768.5 << true << -32768;
    QTest::newRow("-32769 fails") << -32769.0 << false << 0;
    // 70000 is rejected, not wrapped to 70000 - 65536 = 4464.
    QTest::newRow("70000 fails, never wraps") << 70000.0 << false << 0;
}

void TestUi::roundsToInt16()
{
    QFETCH(double, value);
    QFETCH(bool, fits);
    QFETCH(int, expected);
    // toInt16 gives an empty optional out of range, and toInt16OrFail gives the same value or
    // throws JobFailure, so every row checks both.
    const auto n = numbers::toInt16(value);
    QCOMPARE(n.has_value(), fits);
    if (fits) {
        QCOMPARE(int(*n), expected);
        QCOMPARE(int(numbers::toInt16OrFail(value)), expected);
    } else {
        QVERIFY_THROWS_EXCEPTION(JobFailure, numbers::toInt16OrFail(value));
    }
}

// The rows show the reading: blanks anywhere are dropped, and reading stops at the first character
// that cannot continue the number, with 0 when none starts the text. So "1,000" stops at the comma
// and gives 1, "1.2.3" takes one point and gives 1.2, and "7e" keeps 7 when no exponent digits
// follow.
void TestUi::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << "3" << 3.0;
    QTest::newRow("thousands comma stops") << "1,000" << 1.0;
    QTest::newRow("deleted row") << "---" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("blanks anywhere") << " 1 2\t3\n" << 123.0;
    QTest::newRow("sign and point") << "-2.5kg" << -2.5;
    QTest::newRow("one point only") << "1.2.3" << 1.2;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("exponent") << "1.5e2x" << 150.0;
    QTest::newRow("exponent without digits") << "7e" << 7.0;
    QTest::newRow("plus sign") << "+4" << 4.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    // Values below the smallest subnormal give 0, while 1e-310 stays subnormal. "0.001e312" is
    // 1e309, beyond the largest double, so it gives HUGE_VAL, and "0e99999" stays 0 because the
    // digits are zero.
    QTest::newRow("underflow is 0") << "1e-400" << 0.0;
    QTest::newRow("signed underflow is 0") << "+5E-2000" << 0.0;
    QTest::newRow("negative underflow is 0") << "-2.5e-999" << 0.0;
    QTest::newRow("leading zeros underflow") << "0.0001e-320" << 0.0;
    QTest::newRow("huge exponent underflow") << "1e-99999999999999999999999" << 0.0;
    QTest::newRow("subnormal kept") << "1e-310" << 1e-310;
    QTest::newRow("overflow is infinite") << "1e400" << HUGE_VAL;
    QTest::newRow("negative overflow") << "-1e400" << -HUGE_VAL;
    QTest::newRow("overflow by digits") << "1" + QString(400, u'0') << HUGE_VAL;
    QTest::newRow("fraction with exponent overflows") << "0.001e312" << HUGE_VAL;
    QTest::newRow("zero with huge exponent") << "0e99999" << 0.0;
    // The word "inf" is not read as infinity, so no digits start the text and the result is 0.
    QTest::newRow("inf is a word") << "inf" << 0.0;
}

void TestUi::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(numbers::leadingNumber(text), expected);
}

// Unlike leadingNumber, the whole trimmed text must be a number in the given locale, else the
// optional is empty, so "10kg" is rejected. Grouping follows the locale: "1,000" is 1000 in en_GB,
// and "1 000" is only accepted in fr_FR.
void TestUi::localeNumber_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("empty is not a number") << "en_GB"
                                           << "" << false << 0.0;
    QTest::newRow("blanks are not a number") << "en_GB"
                                             << "  " << false << 0.0;
    QTest::newRow("whole") << "en_GB"
                           << "12" << true << 12.0;
    QTest::newRow("surrounding blanks") << "en_GB"
                                        << " 12 " << true << 12.0;
    QTest::newRow("grouping") << "en_GB"
                              << "1,000" << true << 1000.0;
    QTest::newRow("decimal") << "en_GB"
                             << "2.5" << true << 2.5;
    QTest::newRow("negative") << "en_GB"
                              << "-3" << true << -3.0;
    QTest::newRow("exponent") << "en_GB"
                              << "1e3" << true << 1000.0;
    QTest::newRow("letters") << "en_GB"
                             << "ten" << false << 0.0;
    QTest::newRow("trailing letters") << "en_GB"
                                      << "10kg" << false << 0.0;
    QTest::newRow("comma decimal locale") << "de_DE"
                                          << "2,5" << true << 2.5;
    QTest::newRow("space groups where the locale groups so") << "fr_FR"
                                                             << "1 000" << true << 1000.0;
    QTest::newRow("space does not group in en_GB") << "en_GB"
                                                   << "1 000" << false << 0.0;
    // fa_IR rows take Persian digits with U+2212 as minus, and the ASCII minus as well.
    QTest::newRow("locale digits and minus") << "fa_IR"
                                             << "\u2212\u06F1\u06F2" << true << -12.0;
    QTest::newRow("ASCII minus in any locale") << "fa_IR"
                                               << "-12" << true << -12.0;
    QTest::newRow("capital exponent with sign") << "en_GB"
                                                << "1E+3" << true << 1000.0;
    // Each spelling of infinity or NaN, in any case, with or without a sign or blanks, becomes its
    // own row in two locales and must be rejected.
    for (const char* word : {"inf", "-inf", "+inf", "INF", "nan", "NaN", "-nan", " inf "}) {
        QTest::addRow("%s is not a number", word) << "en_GB" << word << false << 0.0;
        QTest::addRow("%s is not a number in de_DE", word) << "de_DE" << word << false << 0.0;
    }
}

void TestUi::localeNumber()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    const auto n = numbers::localeNumber(text, QLocale(locale));
    QCOMPARE(n.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*n, value);
}

// Only ASCII digits are accepted, with an optional sign and blanks around them, over the whole
// 32-bit int range. Fractions, exponents, hexadecimal, grouping, a blank inside and Arabic-Indic
// digits are all rejected.
void TestUi::decimalInt32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("value");
    QTest::newRow("colour number") << "16777215" << true << 16777215;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("blanks around") << " \t255 " << true << 255;
    QTest::newRow("signs") << "-12" << true << -12;
    QTest::newRow("plus") << "+12" << true << 12;
    QTest::newRow("leading zeros") << "00255" << true << 255;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // 2147483648 does not fit an int before it is negated, so the literal is built as long long
    // and then cast.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("far too large") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "  " << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("name") << "red" << false << 0;
    QTest::newRow("trailing letters") << "255px" << false << 0;
    QTest::newRow("blank inside") << "2 55" << false << 0;
    QTest::newRow("fraction") << "255.0" << false << 0;
    QTest::newRow("exponent") << "1e3" << false << 0;
    QTest::newRow("hexadecimal") << "0xFF" << false << 0;
    QTest::newRow("grouping") << "16,777,215" << false << 0;
    QTest::newRow("other digits") << "\u0662\u0665\u0665" << false << 0;
}

void TestUi::decimalInt32()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(int, value);
    const auto n = numbers::decimalInt32(text);
    QCOMPARE(n.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*n, value);
}

void TestUi::codePageRoundTrip()
{
    const QString text = QStringLiteral("£5 café – “quoted” €");
    const QByteArray bytes = codepage::toWindows1252(text);
    // £, é, the en dash, the curly quotes and the euro each map to one byte: A3, E9, 96, 93 and
    // 94, then 80.
    QCOMPARE(bytes, QByteArray("\xA3"
                               "5 caf\xE9 \x96 \x93quoted\x94 \x80"));
    QCOMPARE(codepage::fromWindows1252(bytes), text);
    QCOMPARE(codepage::toWindows1252(u"日本"), QByteArray("??"));
    // Every byte, at every place of a text long enough for the plain-ASCII runs and the tail.
    const QByteArray ascii("Consignment GB7000000123, Leeds LS1 4AB");
    // Every byte value 0 to 255 is tried at every position, and decoding then encoding must give
    // back exactly the same bytes.
    for (int b = 0; b < 256; ++b) {
        for (qsizetype at = 0; at < ascii.size(); ++at) {
            QByteArray expected = ascii;
            expected[at] = char(b);
            const QString decoded = codepage::fromWindows1252(expected);
            QCOMPARE(codepage::toWindows1252(decoded), expected);
            // U+0080 is no character of the code page: its byte stands for the euro.
            for (const char16_t none : {u'\u0080', u'\u0101'}) {
                QString unknown = decoded;
                unknown[at] = QChar(none);
                // Changing expected in place is harmless because the loop over positions rebuilds
                // it from ascii each time.
                expected[at] = '?';
                QCOMPARE(codepage::toWindows1252(unknown), expected);
            }
        }
    }
}

// A screen's font is the one Qt would have come to for the family it names: the family itself
// when installed, else the font it stands for.
void TestUi::screenFontsLookAsNamed_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("standIn"); // registered for this case alone
    const QString none;
    QTest::newRow("stands for another") << QStringLiteral("MS Sans Serif") << none;
    QTest::newRow("stands for a serif one") << QStringLiteral("Times New Roman") << none;
    QTest::newRow("installed") << QStringLiteral("DejaVu Sans") << none;
    QTest::newRow("installed, with a stand-in")
        << QStringLiteral("DejaVu Serif") << QStringLiteral("Liberation Mono");
    QTest::newRow("neither installed nor standing for one") << QStringLiteral("No Such") << none;
}

void TestUi::screenFontsLookAsNamed()
{
    QFETCH(QString, family);
    QFETCH(QString, standIn);
    // Both fonts are resolved with the same substitutions in force, so the check is that
    // screenFont lands on the family a plain QFont of that name resolves to.
    registerFontSubstitutes();
    if (!standIn.isEmpty())
        QFont::insertSubstitution(family, standIn);
    // QCOMPARE returns from the slot on failure, and the guard still removes the extra
    // substitution then, so it cannot carry into later rows.
    const auto forget = qScopeGuard([&] {
        if (!standIn.isEmpty())
            QFont::removeSubstitutions(family);
    });
    const QFont named(family, 12);
    const QFont screen = screenFont(family, 12);
    // The requested size must stay 12 points whatever family is used.
    QCOMPARE(screen.pointSizeF(), 12.0);
    QCOMPARE(QFontInfo(screen).family(), QFontInfo(named).family());
    QCOMPARE(QFontInfo(screen).pointSizeF(), QFontInfo(named).pointSizeF());
}

// QTEST_MAIN supplies main, and the moc include is needed because TestUi, a Q_OBJECT class, is
// declared in this file.
QTEST_MAIN(TestUi)
#include "test_ui.moc"

void TestUi::checkedSaveStopsAtTheFirstFailedWrite_data()
{
    // Two ways of writing times six limits gives 12 rows, from a device that takes nothing to one
    // that takes exactly the 10,000 bytes.
    QTest::addColumn<qint64>("failAfter");
    QTest::addColumn<int>("pieces");
    // 10,000 bytes written in one piece or in 100-byte lines, on a device that takes N.
    for (const int pieces : {1, 100}) {
        for (const qint64 n : {0, 1, 100, 4096, 9999, 10000}) {
            QTest::addRow("fails after %lld, %d writes", n, pieces) << n << pieces;
        }
    }
}

void TestUi::checkedSaveStopsAtTheFirstFailedWrite()
{
    QFETCH(qint64, failAfter);
    QFETCH(int, pieces);
    const QByteArray bytes(10000, 'x');
    FailDevice device(failAfter);
    CheckedSave save(device, QStringLiteral("/data/Address.txt"));
    QVERIFY(save.open(QIODevice::WriteOnly));
    // 10000 divides evenly by 1 and by 100, so the pieces of 10000 or 100 bytes offer every byte.
    const qsizetype piece = bytes.size() / pieces;
    bool allWritten = true;
    for (int i = 0; i < pieces; ++i)
        allWritten = save.write(bytes.constData() + i * piece, piece) == piece && allWritten;
    // Only a limit of at least 10000 lets everything through, so 9999 fails on the last byte.
    const bool whole = failAfter >= bytes.size();
    QCOMPARE(allWritten, whole);
    if (!whole) {
        // The first failure ends the save: nothing more reaches the device.
        const qint64 calls = device.writeCalls();
        QCOMPARE(save.write("more"), qint64(-1));
        QCOMPARE(device.writeCalls(), calls);
    }
    QCOMPARE(save.commit(), whole);
    // The device keeps min(failAfter, 10000) bytes, for example 4096 for the 4096 row, and no
    // later write adds to them.
    QCOMPARE(device.data().size(), std::min<qint64>(failAfter, bytes.size()));
    if (!whole)
        QCOMPARE(save.errorString(),
                 QStringLiteral("Cannot write /data/Address.txt: No space left on device"));
}

void TestUi::wholeFilesKeepTheOldOneOnAFullDisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("told");
    // The job files end their job quietly; the rest tell the user.
    QTest::newRow("Address.txt") << "Address.txt" << true;
    QTest::newRow("Timer.txt") << "Timer.txt" << true;
    QTest::newRow("customer export") << "customers.csv" << true;
    QTest::newRow("Printers.ini") << "Printers.ini" << true;
    QTest::newRow("pdf.ini") << "pdf.ini" << true;
    QTest::newRow("printFaxList.txt") << "printFaxList.txt" << false;
    QTest::newRow("PDF") << "labels.pdf" << true;
}

// On a real disk that is full, with the old file there: a write small enough to sit in a
// buffer until the end fails there, and must not leave an empty file in the old one's place.
void TestUi::wholeFilesKeepTheOldOneOnAFullDisk()
{
    QFETCH(QString, name);
    QFETCH(bool, told);
    QTemporaryDir dir;
    // The small disk is mounted on the temporary folder, and the test is skipped with its stated
    // reason when that fails.
    SmallDisk disk(dir.path());
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    const QString path = dir.filePath(name);
    const QByteArray old = "[Pdf]\nLastFolder=/old\n";
    {
        writeFile(path, old);
    }
    // Filling the disk leaves a file named filler in the folder, which is why it is expected in
    // the listing below.
    disk.fill();
    const QString failure = writeWhole(name, path);
    if (told) {
        // A told failure must name the path in native separators and carry the system's full-disk
        // text, and the message is printed if not.
        QVERIFY2(failure.contains(QDir::toNativeSeparators(path)), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("No space left on device")), qPrintable(failure));
    }
    QCOMPARE(readFile(path), old);
    // No save file left beside it either.
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    QStringList expected{name, "filler"};
    // Sorting both lists makes the comparison independent of listing order.
    left.sort();
    expected.sort();
    QCOMPARE(left, expected);

    // With room again the same save goes through.
    disk.makeRoom();
    // With room again every writer must report nothing, and the size check covers the quiet
    // writer, whose empty result alone proves nothing.
    QCOMPARE(writeWhole(name, path), QString());
    QVERIFY(QFileInfo(path).size() > 0);
}

void TestUi::checkedSaveChecksTheSyncAndTheClose_data()
{
    using failingsync::Call;
    // letThrough counts matching calls allowed before one fails. With 0 the new file's own fsync
    // fails, and with 1 that one passes and the next fsync, on the folder after the rename, fails
    // while the new file counts as saved.
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("letThrough");
    QTest::addColumn<bool>("saved");
    QTest::newRow("the new file's sync fails") << int(Call::Fsync) << 0 << false;
    QTest::newRow("its close fails") << int(Call::Close) << 0 << false;
    // The new file is whole and in place by then.
    QTest::newRow("the folder's sync fails, after the rename") << int(Call::Fsync) << 1 << true;
}

// A disk that takes every write and fails only when the file is synced or closed: the save
// says so and the old file stays, with no save file left beside it.
void TestUi::checkedSaveChecksTheSyncAndTheClose()
{
    QFETCH(int, call);
    QFETCH(int, letThrough);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Address.txt"));
    writeFile(path, "old\r\n");
    QString error;
    bool result = false;
    {
        // The injected failure is scoped to this block, so it is lifted before the file is read
        // back.
        const failingsync::FailNext failure(failingsync::Call(call), dir.path(), letThrough);
        result = CheckedSave::save(path, "new\r\n", &error);
    }
    QCOMPARE(result, saved);
    QCOMPARE(readFile(path), saved ? QByteArray("new\r\n") : QByteArray("old\r\n"));
    if (!saved)
        QCOMPARE(error, QStringLiteral("Cannot write %1: Input/output error")
                            .arg(QDir::toNativeSeparators(path)));
    // Hidden is included so that a dot-named save file left behind would also show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Address.txt")});
}

void TestUi::checkedSaveKeepsTheOldFilesPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Printers.ini"));
    writeFile(path, "old");
    // The old file is made readable and writable by its owner only, and the saved file must carry
    // the same bits.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(path, ownerOnly));
    QString error;
    // On failure QVERIFY2 prints the save's error text.
    QVERIFY2(CheckedSave::save(path, "new", &error), qPrintable(error));
    QCOMPARE(readFile(path), QByteArray("new"));
    // The user bits are those of the user running the test, the owner.
    QCOMPARE(QFile::permissions(path), ownerOnly | QFile::ReadUser | QFile::WriteUser);
}
