// A desk adding customers to the shared database, as a process of its own, for the tests of
// several desks working at once:
//     shared_desk_worker HOST PORT DATABASE USER PREFIX COUNT
// adds COUNT customers named PREFIX1 ... PREFIXn one at a time, each in its own transaction as
// the customer screen stores them; exit code 0 when every one was stored.
#include <cstdio>

#include <QCoreApplication>

#include "core/customers/shared_customer_source.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: shared_desk_worker HOST PORT DATABASE USER PREFIX COUNT\n");
        return 2;
    }
    SharedSettings settings;
    settings.shared = true;
    settings.host = args[1];
    settings.port = args[2].toInt();
    settings.database = args[3];
    settings.user = args[4];
    SharedCustomerSource source(settings);
    if (!source.Refresh()) {
        std::fprintf(stderr, "%s\n", qPrintable(source.errorString()));
        return 1;
    }
    const int count = args[6].toInt();
    for (int i = 1; i <= count; ++i) {
        source.AddNew();
        source.setNewField(CustomerRecord::Name, args[5] + QString::number(i));
        source.setNewField(CustomerRecord::Town, QStringLiteral("Town %1").arg(i));
        if (!source.storeNew()) {
            std::fprintf(stderr, "%s\n", qPrintable(source.errorString()));
            return 1;
        }
        source.MoveNext();
    }
    return 0;
}
