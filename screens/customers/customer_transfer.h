#pragma once

class CustomerRecordSource;
class QWidget;
class Screens;

// The customer screen's CSV import and export, from choosing the file to the last message.
namespace customertransfer
{

// Reads a CSV file the user chooses, shows what it holds and, once the user agrees, appends
// every customer in one transaction. True when customers were added.
bool importCustomers(QWidget* parent, Screens& screens, CustomerRecordSource& source);
// Writes every customer, in record order, to a CSV file the user chooses.
void exportCustomers(QWidget* parent, Screens& screens, const CustomerRecordSource& source);

} // namespace customertransfer
