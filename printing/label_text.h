#pragma once

#include <QString>
#include <QStringList>

struct CompanyDetails;

// Texts the label layouts share: the return address run into one line, and the credit.

// The parts joined by "," with "." at the end, no spaces added: "a,b,c.".
QString commaJoined(const QStringList& parts);

// The sender's five lines as one line, commaJoined.
QString senderLine(const CompanyDetails& sender);

// "Label software by " and the maker's web address, for a credit that gives the telephone
// on a line of its own.
QString creditWebLine();

// The credit on one line: web address and telephone number.
QString creditLine();
