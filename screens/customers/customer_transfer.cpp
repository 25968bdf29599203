/*
 * Runs the customer screen's CSV import and export against any CustomerRecordSource, each as one
 * call. Each call chooses the file through the FileChooser from the screens' seams, then reads or
 * writes the data, and reports each failure through the screens' message service with an
 * exclamation icon.
 */
#include "screens/customers/customer_transfer.h"

#include <QDir>

#include "core/common/message_service.h"
#include "core/customers/customer_csv.h"
#include "core/customers/customer_source.h"
#include "screens/common/file_chooser.h"
#include "screens/common/screens.h"
#include "screens/customers/customer_import_preview.h"

namespace customertransfer
{
namespace
{

// The same filter serves both choosers, and its last entry lets files with other endings be
// picked.
const QString Filter = QStringLiteral("CSV files (*.csv *.txt);;All files (*)");

void warn(Screens& screens, const QString& text)
{
    screens.messages().show(text, QStringLiteral("Warning!"), MessageService::Icon::Exclamation);
}

} // namespace

bool importCustomers(QWidget* parent, Screens& screens, CustomerRecordSource& source)
{
    const QString path =
        FileChooser::of(screens.seams().files)
            .openFileName(parent, QStringLiteral("Import Customers"), QDir::homePath(), Filter);
    // An empty path means the chooser was dismissed, so nothing is read and no message is shown.
    if (path.isEmpty())
        return false;
    CustomerCsv csv;
    // A file that cannot be read is reported with the reader's own error, and the import stops
    // before the preview.
    if (!csv.readFile(path)) {
        warn(screens, csv.errorString());
        return false;
    }
    CustomerImportPreview preview(csv, path, parent);
    // Any result other than Accepted, including closing the dialog, imports nothing.
    if (preview.exec() != QDialog::Accepted)
        return false;
    // appendAll takes every record in one call, and on failure the warning tells the user that
    // nothing was imported.
    if (!source.appendAll(csv.records())) {
        warn(screens, QStringLiteral("The customers could not be added to db1.mdb (it may be in "
                                     "use). Nothing was imported."));
        return false;
    }
    screens.messages().show(QStringLiteral("%1 customers imported.").arg(csv.records().size()),
                            QStringLiteral("Import Customers"), MessageService::Icon::Information);
    return true;
}

void exportCustomers(QWidget* parent, Screens& screens, const CustomerRecordSource& source)
{
    const QString path =
        FileChooser::of(screens.seams().files)
            .saveFileName(parent, QStringLiteral("Export Customers"),
                          QDir(QDir::homePath()).filePath(QStringLiteral("customers.csv")), Filter);
    if (path.isEmpty())
        return;
    // A table read only in part would make a file of headings, or of some customers only.
    bool whole = false;
    const QList<CustomerRecord> records = source.readAll(&whole);
    // Nothing is written unless every customer was read, and the source's errorString explains the
    // failure.
    if (!whole) {
        warn(screens,
             QStringLiteral("The customers could not be exported: %1. No file was written.")
                 .arg(source.errorString()));
        return;
    }
    QString error;
    // A write failure is reported with the writer's error; a successful export shows no message.
    if (!CustomerCsv::writeFile(path, records, &error))
        warn(screens, QStringLiteral("The customers could not be exported: %1").arg(error));
}

} // namespace customertransfer
