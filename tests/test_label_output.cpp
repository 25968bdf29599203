// What the four label stocks print for a fixed job of varied addresses, pinned: every drawing
// call as recorded, and the text of the PDF file. Work on the speed of the label path must
// leave both as they are.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "bench/varied_job.h"
#include "printing/pdf_surface.h"
#include "printing/print_a4_four.h"
#include "printing/print_a4_single.h"
#include "printing/print_thermal_4x5.h"
#include "printing/print_thermal_4x6.h"
#include "printing/recording_surface.h"
#include "settings/company_details.h"
#include "support/pdf_tools.h"
#include "support/recording_tools.h"
#include "ui/font_substitutes.h"

using Layout = std::optional<LabelJobStop> (*)(PrintSurface&, const QString&,
                                               const CompanyDetails&);
Q_DECLARE_METATYPE(Layout)

namespace
{

// Three A4 four sheets, the last one part-filled; the last consignment cut short.
constexpr int Labels = 11;

const CompanyDetails Sender{"Crème Brûlée Ltd", "1 High St", "Morpeth", "Northumberland",
                            "NE61 1AA"};

QString recording(const QList<RecordedDocument>& documents)
{
    QStringList out;
    for (const RecordedDocument& d : documents) {
        out << QStringLiteral("document paper %1 orientation %2 quality %3 end %4")
                   .arg(d.paperSize)
                   .arg(d.orientation)
                   .arg(d.printQuality)
                   .arg(int(d.end));
        for (qsizetype p = 0; p < d.pages.size(); ++p) {
            out << QStringLiteral("page %1").arg(p + 1);
            out << describe(d.pages[p]);
        }
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Compares with the fixture of that name. On a difference the output is left in the temporary
// folder, to be compared by eye, or copied over the fixture when the change is meant.
void compareWithFixture(const QString& actual, const QString& name)
{
    // A fixture that is missing reads as empty, so that the output is still left to look at.
    QFile file(QStringLiteral(TAVROLET_FIXTURES "/labels/") + name);
    const QString expected =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    if (actual == expected)
        return;
    const QString kept = QDir::temp().filePath(QStringLiteral("tavrolet-") + name);
    QFile out(kept);
    if (out.open(QIODevice::WriteOnly))
        out.write(actual.toUtf8());
    const QStringList a = actual.split(QLatin1Char('\n'));
    const QStringList e = expected.split(QLatin1Char('\n'));
    qsizetype line = 0;
    while (line < a.size() && line < e.size() && a[line] == e[line])
        ++line;
    QFAIL(qPrintable(QStringLiteral("%1 differs from line %2:\n  got:  %3\n  want: %4\n(all of it "
                                    "in %5)")
                         .arg(name)
                         .arg(line + 1)
                         .arg(a.value(line), e.value(line), kept)));
}

} // namespace

class TestLabelOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerFontSubstitutes(); }
    void stocks_data();
    void stocks();
};

void TestLabelOutput::stocks_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<double>("inchesLong"); // the thermal stock's paper; 0 for A4

    QTest::newRow("a4-four") << &PrintA4Four << 0.0;
    QTest::newRow("a4-single") << &PrintA4Single << 0.0;
    QTest::newRow("thermal-4x5") << &PrintThermal4x5 << 5.0;
    QTest::newRow("thermal-4x6") << &PrintThermal4x6 << 6.0;
}

void TestLabelOutput::stocks()
{
    QFETCH(Layout, layout);
    QFETCH(double, inchesLong);

    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    QVERIFY(variedjob::write(job, Labels));
    SurfaceDevice device;
    if (inchesLong > 0)
        device.paper = QPageSize(QSizeF(4, inchesLong), QPageSize::Inch);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    RecordingSurface recorder(device);
    layout(recorder, job, Sender);
    compareWithFixture(recording(recorder.documents()), name + QStringLiteral(".txt"));

    PdfSurface pdf(dir.filePath(QStringLiteral("labels.pdf")), device);
    layout(pdf, job, Sender);
    compareWithFixture(pdftools::text(pdf.filePath()), name + QStringLiteral(".pdf.txt"));
}

QTEST_MAIN(TestLabelOutput)
#include "test_label_output.moc"
