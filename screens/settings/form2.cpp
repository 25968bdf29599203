#include "screens/settings/form2.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/common/job_failure.h"
#include "core/common/message_service.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"

namespace
{
const char* const Captions[CompanyDetails::FieldCount] = {
    "Company Name:", "Address:", "Address:", "Address:", "Post Code / ZIP."};
}

Form2::Form2(Screens& screens) : m_screens(screens)
{
    setWindowTitle(QStringLiteral("Company Details"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QStringLiteral("Tavrolet."), this);
    product->setObjectName(QStringLiteral("Label1"));
    QFont big(QStringLiteral("Times New Roman"), 20, QFont::Bold);
    product->setFont(big);
    product->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(QStringLiteral("Version 4.0"), this);
    version->setObjectName(QStringLiteral("Label3"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(product);
    layout->addWidget(version);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    auto* grid = new QGridLayout(frame);
    for (int i = 0; i < CompanyDetails::FieldCount; ++i) {
        auto* label = new QLabel(QString::fromLatin1(Captions[i]), frame);
        label->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_text[i] = new QLineEdit(frame);
        m_text[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        m_text[i]->setMinimumWidth(300);
        label->setBuddy(m_text[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_text[i], i, 1);
    }
    layout->addWidget(frame);

    auto* save = new QPushButton(QStringLiteral("Save "), this);
    save->setObjectName(QStringLiteral("SaveDetails"));
    // Enter saves, as from the button itself.
    save->setDefault(true);
    layout->addWidget(save, 0, Qt::AlignCenter);
    connect(save, &QPushButton::clicked, this, &Form2::saveClicked);

    layout->setSizeConstraint(QLayout::SetFixedSize);

    LoadCompanyDetails();
}

// Sized and centred when it is first shown, not when it is made: start-up makes it hidden,
// and measuring its texts then would load their fonts for nothing.
void Form2::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        adjustSize();
        centreOnScreen(this);
        m_placed = true;
    }
    QDialog::showEvent(event);
}

void Form2::LoadCompanyDetails()
{
    try {
        const CompanyDetails d = addressfile::read(m_screens.seams().dataFile("Address.txt"));
        const QStringList f = d.fields();
        // A text box holds at most maxLength() characters: a longer field would be cut, and
        // start-up would write the shorter text back. Such a file counts as unreadable.
        for (int i = 0; i < CompanyDetails::FieldCount; ++i) {
            if (f[i].size() > m_text[i]->maxLength())
                throw JobFailure(QStringLiteral("Address.txt has a field too long to edit"));
        }
        for (int i = 0; i < CompanyDetails::FieldCount; ++i)
            m_text[i]->setText(f[i]);
        m_loaded = true;
    } catch (const JobFailure&) {
        m_loaded = false;
    }
}

CompanyDetails Form2::details() const
{
    QStringList f;
    for (const QLineEdit* t : m_text)
        f.append(t->text());
    return CompanyDetails::fromFields(f);
}

void Form2::saveClicked()
{
    if (details().totalLength() > 70) {
        m_screens.messages().show(QStringLiteral("Over 70 Characters in the address may result "
                                                 "in the address overhanging your label."),
                                  QStringLiteral("Warning!"), MessageService::Icon::Exclamation);
    }
    // A save that failed keeps the dialog open with what was typed, to try again. The message
    // box runs the event loop, so the dialog is looked up afresh after it.
    const QPointer<Form2> self(this);
    if (SaveCompanyDetails(m_screens) && self)
        accept();
}

bool SaveCompanyDetails(Screens& screens)
{
    const bool wasLoaded = screens.isOpen(QStringLiteral("Form2"));
    QString text = QStringLiteral("Re-Enter Company Details");
    auto* form = screens.obtain<Form2>();
    if (form && (wasLoaded || form->loaded())) {
        try {
            addressfile::write(screens.seams().dataFile("Address.txt"), form->details());
            return true;
        } catch (const JobFailure& failure) {
            // Which file, and why.
            text += QStringLiteral("\n\n") + failure.message();
        }
    }
    screens.messages().show(text, QStringLiteral("Re-Enter"), MessageService::Icon::Exclamation);
    return false;
}

CompanyDetails currentCompanyDetails(Screens& screens)
{
    if (auto* form = screens.obtain<Form2>())
        return form->details();
    return {};
}

bool senderReadyForLabels(Screens& screens)
{
    enum { Details, Anyway, Cancel };
    if (!screens.isDefined(QStringLiteral("Form2")))
        return true;
    while (currentCompanyDetails(screens).CompanyName.trimmed().isEmpty()) {
        const int answer = screens.messages().choose(
            QStringLiteral("No company name has been entered: the labels would print with an "
                           "empty return address."),
            QStringLiteral("Warning!"), MessageService::Icon::Exclamation,
            {QStringLiteral("Company Details..."), QStringLiteral("Print anyway"),
             QStringLiteral("Cancel")},
            Details, Cancel);
        if (answer == Anyway)
            return true;
        if (answer != Details)
            return false;
        screens.execDialog(QStringLiteral("Form2"));
    }
    return true;
}
