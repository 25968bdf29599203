#pragma once

#include <QDialog>

#include "core/settings/company_details.h"

class QLineEdit;
class Screens;

// The company details dialog. While it is loaded (hidden or shown) its five text boxes are
// the one copy of the details in memory.
class Form2 : public QDialog
{
    Q_OBJECT
public:
    explicit Form2(Screens& screens);

    CompanyDetails details() const;
    // False when the file could not be read while the dialog was loading.
    bool loaded() const { return m_loaded; }

    // Reads Address.txt into the five text boxes; on a failure they are left as they are.
    void LoadCompanyDetails();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void saveClicked();

    Screens& m_screens;
    QLineEdit* m_text[CompanyDetails::FieldCount] = {};
    bool m_loaded = false;
    bool m_placed = false;
};

// Makes sure the details are loaded, then writes them to Address.txt; any failure shows
// "Re-Enter Company Details" (with the file and the cause when the write failed) and gives
// false.
bool SaveCompanyDetails(Screens& screens);

// The details as the label layouts and the courier sheet read them (loading them if needed).
CompanyDetails currentCompanyDetails(Screens& screens);

// Before labels go to the printer choice: with no company name the return address would print
// empty, so the user is told and offered the company details (asked again while the name
// stays empty), printing anyway, or cancelling. False when the user cancels.
bool senderReadyForLabels(Screens& screens);
