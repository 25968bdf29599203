/*
 * Every index-based access to a DispatchRecord goes through one table of member pointers, so
 * field(i), fields() and fromFields() share a single order. That order matches recordfield::Index
 * entry for entry.
 */
#include "core/dispatch/dispatch_record.h"

namespace
{

using Member = QString DispatchRecord::*;
constexpr std::array<Member, DispatchRecord::FieldCount> Members = {
    &DispatchRecord::No,       &DispatchRecord::DeliverTo, &DispatchRecord::Address1,
    &DispatchRecord::Address2, &DispatchRecord::Town,      &DispatchRecord::County,
    &DispatchRecord::PostCode, &DispatchRecord::Att,       &DispatchRecord::Items,
    &DispatchRecord::Kgs,      &DispatchRecord::Pack,      &DispatchRecord::ConsigNo,
    &DispatchRecord::Serv,     &DispatchRecord::Date,      &DispatchRecord::Colour,
    &DispatchRecord::COD,      &DispatchRecord::InvNo};

} // namespace

QString& DispatchRecord::field(int index)
{
    // Members.at checks the index, so an index outside 0..16 throws std::out_of_range instead of
    // reading past the table.
    return this->*Members.at(index);
}

const QString& DispatchRecord::field(int index) const
{
    return this->*Members.at(index);
}

QStringList DispatchRecord::fields() const
{
    QStringList out;
    out.reserve(FieldCount);
    for (const Member m : Members)
        out.append(this->*m);
    return out;
}

DispatchRecord DispatchRecord::fromFields(const QStringList& fields)
{
    DispatchRecord r;
    // Entries past the seventeenth are ignored, and a short list leaves the later fields empty:
    // three strings fill only No, DeliverTo and Address1.
    for (int i = 0; i < FieldCount && i < fields.size(); ++i)
        r.*Members[i] = fields[i];
    return r;
}
