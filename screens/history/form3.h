#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "core/history/history_search.h"

class DetailsPanel;
class MSFlexGrid;
class PickCombo;
class QLabel;
class QLineEdit;
class Screens;

// The history screen: looks past consignments up in history.txt. It opens with pick lists
// built from the file and an empty grid; a search lists every consignment that matches any
// one of five inputs, and clicking a row shows its details below. The rows selected can be
// printed as labels again.
class Form3 : public QWidget
{
    Q_OBJECT
public:
    explicit Form3(Screens& screens);

    void SetTheGrid();

private:
    void search();
    void clearSearch();
    void reprint();
    void showDetails();
    void emptyDetails();
    void showDamaged(qsizetype damaged);
    void showUnreachable(const QString& error);

    Screens& m_screens;
    QLabel* m_title = nullptr;
    MSFlexGrid* m_grid = nullptr;
    PickCombo* m_combo1 = nullptr; // deliver to
    PickCombo* m_combo2 = nullptr; // post code
    PickCombo* m_combo4 = nullptr; // consignment number
    QLineEdit* m_text1 = nullptr;  // items
    QLineEdit* m_text2 = nullptr;  // date
    QLabel* m_searchBx = nullptr;
    QLabel* m_damagedBx = nullptr; // records of the file skipped as damaged
    // What the grid lists, for reprints; the grid's rows read it too.
    std::shared_ptr<const historysearch::Matches> m_found;
    DetailsPanel* m_details = nullptr;
};
