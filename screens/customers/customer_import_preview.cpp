/*
 * Shows, before an import writes anything, a dialog built from a CustomerCsv that has already been
 * read: a count line, how each customer field maps to a file column, any file columns left unused,
 * a read-only table of the first records, and the rows holding characters outside Windows-1252.
 * The constructor does all the work from the csv object and stores no reference to it, so the csv
 * only has to live while the dialog is built. The Import and Cancel buttons end the dialog with
 * the matching QDialog result for the caller to act on.
 */
#include "screens/customers/customer_import_preview.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/common/csv_reading.h"
#include "core/customers/customer_csv.h"
#include "screens/common/screen_layout.h"

namespace
{

// "rows 3, 7, 12 and 40 more"
QString rowList(const QList<int>& rows)
{
    // Lists at most the first ten row numbers, joined by commas, and counts the rest: 12 rows give
    // the first ten followed by " and 2 more". An empty list gives an empty string.
    constexpr int Listed = 10;
    QStringList numbers;
    for (qsizetype i = 0; i < rows.size() && i < Listed; ++i)
        numbers << QString::number(rows[i]);
    QString text = numbers.join(QStringLiteral(", "));
    if (rows.size() > Listed)
        text += QStringLiteral(" and %1 more").arg(rows.size() - Listed);
    return text;
}

} // namespace

CustomerImportPreview::CustomerImportPreview(const CustomerCsv& csv, const QString& fileName,
                                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomerImportPreview"));
    setWindowTitle(QStringLiteral("Import Customers"));
    auto* layout = new QVBoxLayout(this);
    // This is the number of records in the whole file, not the number of rows shown in the table
    // below.
    const qsizetype count = csv.records().size();
    layout->addWidget(
        plainLabel(this, "CountLabel",
                   QStringLiteral("%1 customers in %2 (%3, %4 separated) will be added "
                                  "after the existing ones.")
                       .arg(count)
                       .arg(QFileInfo(fileName).fileName(), csv.encoding(),
                            csvreading::separatorName(csv.separator()))));

    // One row per field: the column of the file it is read from.
    const auto column = [&](int f) {
        // value() yields an empty string for an index past the headings. A file without a heading
        // row, or a blank heading, therefore falls back to the 1-based column number, so field 0
        // reads "column 1".
        const QString heading = csv.headings().value(f);
        return heading.trimmed().isEmpty() ? QStringLiteral("column %1").arg(f + 1)
                                           : QStringLiteral("\"%1\"").arg(heading);
    };
    QStringList mapping;
    for (int c = 0; c < CustomerRecord::ColumnCount; ++c) {
        // A negative entry means no column of the file feeds field c, and it is shown as "(none)".
        const int f = csv.mapping()[c];
        mapping << QStringLiteral("%1 \u2190 %2")
                       .arg(CustomerCsv::labels()[c], f < 0 ? QStringLiteral("(none)") : column(f));
    }
    // The lead-in says whether columns were matched by their headings or, with no heading row,
    // taken in file order.
    layout->addWidget(plainLabel(this, "MappingLabel",
                                 (csv.hasHeader() ? QStringLiteral("Columns matched by heading: ")
                                                  : QStringLiteral("No heading row; columns taken "
                                                                   "in order: ")) +
                                     mapping.join(QStringLiteral("; "))));
    // Columns the file has and no field takes, so that nothing is dropped unseen.
    QStringList unused;
    for (const int f : csv.unusedFields())
        unused << column(f);
    // The line is left out entirely when every column of the file is taken by some field.
    if (!unused.isEmpty())
        layout->addWidget(
            plainLabel(this, "UnusedLabel",
                       QStringLiteral("Not imported: %1.").arg(unused.join(QStringLiteral(", ")))));

    // Rows are capped at ShownRows: a file of 40 customers shows its first 10, while the count
    // line above still says 40.
    auto* table = new QTableWidget(int(std::min<qsizetype>(count, ShownRows)),
                                   CustomerRecord::ColumnCount, this);
    table->setObjectName(QStringLiteral("PreviewTable"));
    // Cells cannot be edited, since the preview only shows what would be imported.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Arrows move between cells; Tab goes on to the buttons.
    table->setTabKeyNavigation(false);
    table->setAccessibleName(QStringLiteral("Customers to import"));
    table->setHorizontalHeaderLabels(
        QStringList(CustomerCsv::labels().begin(), CustomerCsv::labels().end()));
    // Row r of the table is record r of the file, and column c is field c, in the same order as
    // the header labels.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
            table->setItem(r, c, new QTableWidgetItem(csv.records()[r].values[c]));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(table);

    // This line appears only when at least one row holds such characters, and rowList keeps a long
    // list of them short.
    if (!csv.rowsOutsideCodePage().isEmpty())
        layout->addWidget(plainLabel(
            this, "OutsideLabel",
            QStringLiteral("Customers with characters outside Windows-1252: %1. They are "
                           "imported unchanged, but the label and history files cannot hold "
                           "them.")
                .arg(rowList(csv.rowsOutsideCodePage()))));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
    // OK is relabelled Import, and the object names give each button a fixed name to find it by.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    // accepted and rejected end the dialog through accept or reject, and the caller reads the
    // result from exec.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 420);
}
