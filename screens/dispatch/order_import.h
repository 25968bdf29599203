#pragma once

#include <array>

#include <QDialog>

#include "core/dispatch/order_check.h"
#include "core/dispatch/order_file.h"

class OrderImportModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class Screens;

// The preview of an order file before anything is written: the column each field is read
// from (changeable, and remembered for files with the same headings), every row with its
// state and reason, the ticks, the label colour and whether new names become customers.
class OrderImport : public QDialog
{
    Q_OBJECT
public:
    OrderImport(Screens& screens, const OrderFile& file, const QString& fileName,
                ordercheck::Context context, QWidget* parent);

    const OrderFile::Mapping& mapping() const { return m_mapping; }
    // The ticked orders, in file order.
    QList<DispatchRecord> tickedRecords() const;
    QList<const ordercheck::Order*> tickedOrders() const;
    QString colourName() const;
    bool addsCustomers() const;

private:
    void chooseColumn(int field, int column);
    void recheck();
    void showCounts();
    void saveProblems();

    Screens& m_screens;
    const OrderFile& m_file;
    ordercheck::Context m_context;
    OrderFile::Mapping m_mapping;
    OrderImportModel* m_model = nullptr;
    std::array<QComboBox*, OrderFile::FieldCount> m_columns = {};
    QLabel* m_counts = nullptr;
    QTableView* m_table = nullptr;
    QComboBox* m_colour = nullptr;
    QCheckBox* m_customers = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_saveProblems = nullptr;
    QString m_fileName;
};

// "Import Orders.": the file chosen, read, previewed and, once the user agrees, its ticked
// orders added to the dispatch list (and new names to the customers). True when orders were
// added.
bool importOrders(QWidget* parent, Screens& screens);
