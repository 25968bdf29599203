#pragma once

#include <QSet>
#include <QWidget>

#include "core/dispatch/dispatch_record.h"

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
    // The consignment as typed; No and Colour are the list's to fill.
    DispatchRecord typedRecord() const;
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

// The label colours the entry screen offers, in its order.
QStringList labelColourNames();
// The colour number, as decimal text, of a label colour's name (compared exactly); white for
// none. "Custom" is the colour selector's, which opens it if it is not open.
QString labelColourNumber(Screens& screens, const QString& name);
