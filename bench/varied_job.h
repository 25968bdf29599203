#pragma once

#include <cstdint>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "core/dispatch/dispatch_record.h"
#include "core/dispatch/record_line.h"

// A label job of varied addresses, the same on every run: names and streets of every length,
// letters from the whole of Windows-1252 (é ü ß Œ š ...), one to four packages to a
// consignment, optional fields now filled and now empty. The label benchmarks print it, and
// the tests pin the layouts' output on its first labels.
namespace variedjob
{

// A fixed-seed generator of its own, so that the series does not depend on the standard
// library's distributions.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint32_t next()
    {
        // splitmix64
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return std::uint32_t((z ^ (z >> 31)) >> 32);
    }
    int below(int n) { return int(next() % std::uint32_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    const char16_t* pick(std::initializer_list<const char16_t*> from)
    {
        return from.begin()[below(int(from.size()))];
    }

private:
    std::uint64_t m_state;
};

inline QString word(Random& r)
{
    return QString::fromUtf16(r.pick(
        {u"Brindle",  u"Müller",       u"Straße", u"Œuvre",  u"Šárka",  u"Café",   u"Noël",
         u"Ångström", u"Peña",         u"Søren",  u"Ólafur", u"Garçon", u"Hexham", u"O'Brien",
         u"Ÿves",     u"Bø",           u"Žižek",  u"Zoë",    u"Fußweg", u"Crème",  u"Lee",
         u"Ng",       u"Thistlewaite", u"€uro",   u"Ñandú",  u"Þór"}));
}

// One to `most` words.
inline QString words(Random& r, int most)
{
    QStringList out;
    const int n = 1 + r.below(most);
    for (int i = 0; i < n; ++i)
        out << word(r);
    return out.join(QLatin1Char(' '));
}

// Consignment number `no` of the series, with `packages` packages.
inline DispatchRecord consignment(Random& r, int no, int packages)
{
    DispatchRecord c;
    c.No = QString::number(no);
    // The draws in a fixed order, one a statement: the operands of + are evaluated in no set
    // order, and the job must be the same whichever compiler built it.
    const QString company =
        QString::fromUtf16(r.pick({u"", u" Ltd", u" & Söhne GmbH", u" S.à r.l."}));
    c.DeliverTo = words(r, 5) + company;
    const QString street = QString::fromUtf16(r.pick({u" Road", u" Straße", u" Lane", u" Rue"}));
    const QString streetName = words(r, 3);
    const int houseNo = 1 + r.below(300);
    c.Address1 = QString::number(houseNo) + QLatin1Char(' ') + streetName + street;
    c.Address2 = r.chance(60) ? words(r, 4) : QString();
    c.Town = words(r, 2);
    c.County = r.chance(70) ? words(r, 3) : QString();
    c.PostCode = QStringLiteral("NE%1 %2AB").arg(1 + r.below(99)).arg(r.below(10));
    c.Att = QString::fromUtf16(r.pick({u"", u"n/a", u"Ann Lee", u"Goods In", u"Zoë Ångström",
                                       u"Mr Šárka Žižek, Accounts Payable Department"}));
    c.Items = QString::number(packages);
    c.Kgs = r.chance(80) ? QString::number(1 + r.below(400)) + QStringLiteral(".5") : QString();
    c.Pack = QString::fromUtf16(r.pick({u"Box", u"Carton", u"Pallet", u"Crate", u"Envelope"}));
    c.ConsigNo = r.chance(70) ? QStringLiteral("C%1").arg(10000 + no) : QString();
    c.Serv = QString::fromUtf16(r.pick({u"Next Day", u"48 Hour", u"Économie", u"Sat"}));
    c.Date = QStringLiteral("%1/12/2026").arg(1 + r.below(28), 2, 10, QLatin1Char('0'));
    c.Colour = QString::number(r.below(0x1000000));
    c.COD = r.chance(35) ? QStringLiteral("%1.%2").arg(1 + r.below(500)).arg(r.below(90) + 10)
                         : QString();
    c.InvNo = r.chance(60) ? QStringLiteral("INV%1").arg(r.below(100000)) : QString();
    return c;
}

// The job file's bytes for `labels` labels: one line per package. The last consignment is cut
// to the labels left, its Items along with it.
inline QByteArray jobBytes(int labels)
{
    Random r(20261214);
    QByteArray bytes;
    for (int no = 1, written = 0; written < labels; ++no) {
        const int packages = qMin(1 + r.below(4), labels - written);
        const QByteArray line = recordline::encode(consignment(r, no, packages).fields());
        for (int p = 0; p < packages; ++p)
            bytes += line;
        written += packages;
    }
    return bytes;
}

// Writes the job to path; false when it cannot.
inline bool write(const QString& path, int labels)
{
    QFile file(path);
    const QByteArray bytes = jobBytes(labels);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace variedjob
