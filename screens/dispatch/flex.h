#pragma once

#include <array>
#include <functional>

#include <QSet>

#include <QWidget>

#include "core/dispatch/dispatch_record.h"

class DetailsPanel;
class MSFlexGrid;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class Screens;

// The dispatch list: the consignments added on the entry screen, one grid row each, until
// they are printed. The list lives only in this screen's grid.
class Flex : public QWidget
{
    Q_OBJECT
public:
    explicit Flex(Screens& screens);

    MSFlexGrid* grid() const { return m_grid; }
    // The chosen label stock: 0 A4 four per sheet, 1 4 x 5 thermal, 2 A4 / Letter single,
    // 3 4 x 6 thermal.
    int labelStock() const;
    // Hides the delete panel, bringing the stock choice back in its place.
    void hideDeletePanel();

    void SetFlexGrid();

    // Adds consignments in order as the entry screen adds one: each numbered on from the row
    // counter (started again on an empty list), with the label colour's name in column 14 on
    // its colour, the odd rows striped, an empty row kept below the last. Gives how many were
    // added: none once the counter can count no further.
    int addConsignments(const QList<DispatchRecord>& records, const QString& colourName,
                        int colour);
    // The consignment numbers in the list, deleted rows aside.
    QSet<QString> consignmentNumbers() const;

    // Consignments in the list whose labels no label job has printed since they were added.
    int unprintedConsignments() const;

private:
    // The rows holding a consignment (not deleted), from row 1 down to the first empty row.
    QList<int> consignmentRows() const;
    void showDetails();
    // The consignment shown in the details panel, as the single-label job prints it.
    DispatchRecord detailsRecord() const;
    void deleteItem();
    void confirmDelete();
    void cancelDelete();
    void clearList();
    void printLabels();
    void printThisLabel();
    Screens& m_screens;
    QLabel* m_title = nullptr;
    MSFlexGrid* m_grid = nullptr;
    QFrame* m_frame1 = nullptr; // delete panel
    QFrame* m_frame2 = nullptr; // buttons
    QFrame* m_frame3 = nullptr; // label stock
    QListWidget* m_list1 = nullptr;
    QPushButton* m_deleteButton = nullptr;
    std::array<QRadioButton*, 4> m_stock = {};
    DetailsPanel* m_details = nullptr;
    int m_detailsRow = 0; // the grid row the details panel shows
    QSet<int> m_printed;  // rows whose labels went out whole
};
