#pragma once

#include <array>

#include <QString>
#include <QStringList>

// One consignment: seventeen text fields, in file order. The same order makes a grid row of
// the dispatch list, a line of printlabels.txt and a line of history.txt.
struct DispatchRecord {
    static constexpr int FieldCount = 17;

    QString No;
    QString DeliverTo;
    QString Address1;
    QString Address2;
    QString Town;
    QString County;
    QString PostCode;
    QString Att;
    QString Items;
    QString Kgs;
    QString Pack;
    QString ConsigNo;
    QString Serv;
    QString Date;
    QString Colour;
    QString COD;
    QString InvNo;

    QString& field(int index);
    const QString& field(int index) const;
    QStringList fields() const;
    static DispatchRecord fromFields(const QStringList& fields);

    bool operator==(const DispatchRecord&) const = default;
};

// The fields' positions in a record line, for readers that take a record's fields by index.
namespace recordfield
{
enum Index : int {
    No,
    DeliverTo,
    Address1,
    Address2,
    Town,
    County,
    PostCode,
    Att,
    Items,
    Kgs,
    Pack,
    ConsigNo,
    Serv,
    Date,
    Colour,
    COD,
    InvNo
};
static_assert(InvNo + 1 == DispatchRecord::FieldCount);
} // namespace recordfield
