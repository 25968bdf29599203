#pragma once

#include <QDialog>

class CustomerCsv;

// What an import would add, shown before anything is written: which column of the file goes
// into which field, the first customers, how many there are, and the rows holding characters
// the program's 8-bit files cannot keep.
class CustomerImportPreview : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ShownRows = 10;

    CustomerImportPreview(const CustomerCsv& csv, const QString& fileName, QWidget* parent);
};
