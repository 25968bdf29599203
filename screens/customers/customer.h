#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "core/customers/customer_source.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class NumberListModel;
class Screens;
class WorkerCustomerSource;

// The customer database screen: one customer at a time from db1.mdb, moved through, jumped
// to by number, added, deleted, searched, and handed over to the dispatch entry screen.
class Customer : public QWidget
{
    Q_OBJECT
public:
    explicit Customer(Screens& screens);
    ~Customer() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void layOut();
    void orderTabs();
    void open();
    bool storeTyped();
    bool storeAdded();
    bool settleEdit();
    bool mayLeave();
    void sayNotSaved();
    void changeLists(const CustomerRecord& before, const CustomerRecord& after);
    void showEditing();
    CustomerRecord typed() const;
    void showCurrent();
    void ShowPosition();
    void CheckButton();
    void TextOff();
    void FillBox();
    void CheckRadio();
    void showCounter();

    void firstClicked();
    void lessOneClicked();
    void addOneClicked();
    void lastClicked();
    void numberChosen(int index);
    void addClicked();
    void deleteClicked();
    void findClicked();
    void findPicked(CustomerRecord::Column column, const QString& value);
    void editClicked();
    bool saveEdit();
    void cancelEdit();
    void endEdit();
    void handOver();
    void closeScreen();

    CustomerRecordSource& pickSource();

    Screens& m_screens;
    // The shared database when this desk uses one and it can be reached; otherwise db1.mdb,
    // read-only when the shared database was chosen but cannot be reached.
    CustomerSource m_local;
    std::unique_ptr<WorkerCustomerSource> m_shared;
    bool m_readOnly = false;
    CustomerRecordSource& m_source;

    std::array<QLineEdit*, CustomerRecord::ColumnCount> m_text = {};
    std::array<QRadioButton*, 7> m_option = {};
    QComboBox* m_combo1 = nullptr;
    NumberListModel* m_numbers = nullptr;
    QComboBox* m_combo2 = nullptr;
    QComboBox* m_combo3 = nullptr;
    QLineEdit* m_text9 = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_lessOne = nullptr;
    QPushButton* m_addOne = nullptr;
    QPushButton* m_last = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_saveEdit = nullptr;
    QPushButton* m_cancelEdit = nullptr;

    // A stored customer being changed in the boxes, and its values as they were loaded: the
    // store takes the change only while the row still holds them.
    bool m_editing = false;
    CustomerRecord m_loaded;
    bool m_goneMeanwhile = false;
};
