#include <cstdio>

#include <QApplication>
#include <QTest>

#include "screen_tools.h"
#include "screens/dispatch/flex.h"
#include "screens/dispatch/quick.h"
#include "screens/shell/mdi_form1.h"
#include "test_desk.h"

using namespace screentools;

// Makes the picture of the main window that the README shows: the program started in a
// scratch folder, three consignments typed in on the entry screen as a user types them, the
// first row of the dispatch list clicked so that its details show, and the main window grabbed
// into the PNG file named by the one argument. Run it under Xvfb (scripts/main_window_picture.sh).
int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: main_window_picture PICTURE.png\n");
        return 2;
    }
    TestDesk desk;
    desk.write("Address.txt", "\"Hexham Hardware Ltd\",\"12 Station Road\",\"Hexham\","
                              "\"Northumberland\",\"NE46 1AB\"\r\n");
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    main->showNormal();
    main->resize(1024, 768);
    // Without a window manager the window may never become active; shown is enough.
    main->activateWindow();
    if (!QTest::qWaitForWindowExposed(main))
        qFatal("the main window does not come up");

    struct Consignment {
        const char *to, *address, *town, *postCode, *items, *kgs, *pack, *number, *cod, *colour;
    };
    const Consignment list[] = {
        {"Acme Parcels", "1 Mill Lane", "Leeds", "LS1 4AB", "2", "12.5", "Box", "C4711", "25.00",
         "Red"},
        {"Beta Builders", "7 Quay Street", "York", "YO1 7AA", "1", "3", "Envelope", "C4712", "5.00",
         "Blue"},
        {"Crane & Sons", "22 Forge Road", "Durham", "DH1 3RS", "4", "40", "Pallet", "C4713",
         "120.00", "Green"},
    };
    for (const Consignment& c : list) {
        desk.screens().openMaximized("Quick");
        auto* quick = desk.screens().ifOpen<Quick>();
        type(quick, "del1", c.to);
        type(quick, "Del2", c.address);
        type(quick, "Del4", c.town);
        type(quick, "PostCode", c.postCode);
        type(quick, "NoItems", c.items);
        type(quick, "grossWeight", c.kgs);
        type(quick, "PackageType", c.pack);
        type(quick, "ConNumber", c.number);
        type(quick, "COD", c.cod);
        type(quick, "Invoice", QStringLiteral("INV-") + c.number);
        type(quick, "Combo2", c.colour);
        click(quick, "FlexButton");
    }
    auto* flex = desk.screens().ifOpen<Flex>();
    if (!flex || !desk.messages.shown().isEmpty())
        qFatal("the consignments did not reach the dispatch list");
    clickCell(flex->grid(), 1, 1);
    QTest::qWait(200);
    if (!main->grab().save(QString::fromLocal8Bit(argv[1]), "PNG"))
        qFatal("cannot write %s", argv[1]);
    return 0;
}
