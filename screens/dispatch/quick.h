#pragma once

#include <QSet>
#include <QWidget>

class MSFlexGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class Screens;

// The dispatch entry screen: one consignment is typed in and added as a row of the list.
class Quick : public QWidget
{
    Q_OBJECT
public:
    explicit Quick(Screens& screens);

    // The colour number, as decimal text, of the colour chosen in Combo2.
    QString checkColour();

    // Filled by the customer screen's hand-over.
    QLineEdit* field(const QString& name) const;

private:
    void clearFields();
    void addToDispatchList();
    bool checksPass();
    // Says once which typed characters the history will keep as "?"; the add goes on.
    bool storedAsTyped();
    // The texts of a row after its number, in the list's column order.
    QStringList rowTexts() const;
    void writeRow(MSFlexGrid* grid, int row, const QString& colour);
    // The boxes Clear Fields empties.
    QList<QLineEdit*> clearedBoxes() const;
    QList<QComboBox*> clearedCombos() const;
    bool holdsTypedText() const;

    Screens& m_screens;
    QLineEdit* m_del1;
    QLineEdit* m_del2;
    QLineEdit* m_del3;
    QLineEdit* m_del4;
    QLineEdit* m_del5;
    QLineEdit* m_postCode;
    QLineEdit* m_del6;
    QLineEdit* m_invoice;
    QLineEdit* m_noItems;
    QLineEdit* m_grossWeight;
    QComboBox* m_packageType;
    QLineEdit* m_conNumber;
    QComboBox* m_serviceType;
    QLineEdit* m_dateBox;
    QComboBox* m_cod;
    QComboBox* m_combo2;
    // What the user typed or picked into since the last add; a hand-over's text is not here.
    QSet<QObject*> m_typed;
};
