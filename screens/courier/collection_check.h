#pragma once

#include <memory>

#include <QWidget>

class CollectionTally;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class Screens;

// Each parcel scanned against the consignments printed today, as the courier collects them.
// A scanner types the consignment number and Enter (or Tab) into the scan box, which keeps
// the focus; each scan counts one package.
class CollectionCheck : public QWidget
{
    Q_OBJECT
public:
    explicit CollectionCheck(Screens& screens);
    ~CollectionCheck() override;

    // "37 of 40 parcels scanned"
    static QString totalText(int scanned, int packages);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scanEntered();
    void undoLastScan();
    void printSheet();
    void showItem(int item);
    void showTotal();
    void say(const QString& text, bool wrong);

    Screens& m_screens;
    std::unique_ptr<CollectionTally> m_tally;
    QLineEdit* m_scanBox = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_total = nullptr;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
};
