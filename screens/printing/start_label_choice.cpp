#include "screens/printing/start_label_choice.h"

#include <QComboBox>

namespace
{

constexpr int A4FourStock = 0;

} // namespace

QComboBox* makeStartLabelChoice(QWidget* parent)
{
    auto* choice = new QComboBox(parent);
    choice->setObjectName(QStringLiteral("StartLabel"));
    choice->setEditable(false);
    choice->addItems({QStringLiteral("1 (top left)"), QStringLiteral("2 (top right)"),
                      QStringLiteral("3 (bottom left)"), QStringLiteral("4 (bottom right)")});
    choice->setCurrentIndex(0);
    return choice;
}

void offerStartLabel(QComboBox* choice, int stock)
{
    choice->setEnabled(stock == A4FourStock);
}

int startLabel(const QComboBox* choice, int stock)
{
    if (stock != A4FourStock || choice->currentIndex() < 0)
        return 1;
    return choice->currentIndex() + 1;
}
