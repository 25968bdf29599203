#pragma once

#include <QString>
#include <QStringList>

// The sender's five lines: the return address on every label and the courier sheet.
struct CompanyDetails {
    static constexpr int FieldCount = 5;

    QString CompanyName;
    QString CompanyAddress1;
    QString CompanyAddress2;
    QString CompanyAddress3;
    QString CompanyPostCode;

    QStringList fields() const;
    static CompanyDetails fromFields(const QStringList& fields);
    // Length of the five texts joined with nothing between them.
    qsizetype totalLength() const;

    bool operator==(const CompanyDetails&) const = default;
};

// Address.txt: one record line of five fields.
namespace addressfile
{

// The first five fields wherever they stand; anything after them is ignored. A missing
// file or fewer than five fields is a failure (JobFailure).
CompanyDetails read(const QString& path);

// Written whole through CheckedSave, so a failed save leaves the previous file as it was. A
// file that already holds exactly this line is not written again.
void write(const QString& path, const CompanyDetails& details);

} // namespace addressfile
