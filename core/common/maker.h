#pragma once

#include <QString>

// The maker's web address, shown on the main window, the entry screen and in Help.
inline QString makerWebAddress()
{
    return QStringLiteral("www.tavrolet.example");
}

// The maker's telephone number, printed in the labels' credit lines.
inline QString makerTelephone()
{
    return QStringLiteral("Tel: 0113 496 0000");
}

inline QString applicationTitle()
{
    return QStringLiteral("Tavrolet");
}
