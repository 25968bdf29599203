// Customer CSV files from any spreadsheet or program: read or refused with a reason, and
// customers read, exported and imported again come back the same, with no value of the export
// starting as a spreadsheet formula.
#include "core/customers/customer_csv.h"
#include "fuzz/fuzz_support.h"

namespace
{

bool blank(const CustomerRecord& r)
{
    return std::all_of(r.values.begin(), r.values.end(),
                       [](const QString& v) { return v.trimmed().isEmpty(); });
}

// Every field of an export is quoted; none begins as a formula would (with =, +, -, @, a tab or
// a carriage return), since such a value is written behind an apostrophe.
bool formulaFree(const QByteArray& csv)
{
    const QByteArrayView formulaStart("=+-@\t\r");
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        if (csv[i] != '"')
            continue;
        if (!quoted) {
            quoted = true;
            if (i + 1 < csv.size() && formulaStart.contains(csv[i + 1]))
                return false;
        } else if (i + 1 < csv.size() && csv[i + 1] == '"') {
            ++i;
        } else {
            quoted = false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CustomerCsv csv;
    if (!csv.read(fuzz::bytesOf(data, size))) {
        fuzz::check(!csv.errorString().isEmpty() && csv.records().isEmpty(),
                    "a refused file without a reason, or with customers");
        return 0;
    }
    fuzz::check(!csv.records().isEmpty() && csv.errorString().isEmpty(),
                "a file read without customers, or with an error");
    for (const int row : csv.rowsOutsideCodePage())
        fuzz::check(row >= 1 && row <= csv.records().size(),
                    "a row outside the code page is no row");

    // An export writes every customer that is not blank; an import finds each again.
    QList<CustomerRecord> kept;
    for (const CustomerRecord& r : csv.records())
        if (!blank(r))
            kept << r;
    if (kept.isEmpty())
        return 0;
    const QByteArray exported = CustomerCsv::write(kept);
    fuzz::check(formulaFree(exported), "an export holds a value a spreadsheet runs as a formula");
    CustomerCsv again;
    fuzz::check(again.read(exported), "an export cannot be imported");
    fuzz::check(again.records().size() == kept.size(), "an export imports other customers");
    for (qsizetype i = 0; i < kept.size(); ++i)
        fuzz::check(again.records()[i].values == kept[i].values, "an export changes a customer");
    return 0;
}
