#include "screens/settings/shared_db.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/common/message_service.h"
#include "core/common/sentence.h"
#include "core/shared/desk_copy.h"
#include "core/shared/shared_database.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"

namespace
{
const QString Title = QStringLiteral("Shared Database");
}

SharedDb::SharedDb(Screens& screens)
    : m_screens(screens), m_settings(SharedSettings::load(screens.seams().dataFolder))
{
    setWindowTitle(Title);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    m_mode = new QLabel(this);
    m_mode->setObjectName(QStringLiteral("ModeLabel"));
    layout->addWidget(m_mode);

    auto* grid = new QGridLayout;
    auto field = [&](const char* name, const QString& caption, const QString& value) {
        const int row = grid->rowCount();
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QLineEdit(value, this);
        box->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
        box->setMinimumWidth(260);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        return box;
    };
    m_host = field("Host", QStringLiteral("Host:"), m_settings.host);
    m_port = field("Port", QStringLiteral("Port:"), QString::number(m_settings.port));
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    m_database = field("Database", QStringLiteral("Database:"), m_settings.database);
    m_user = field("User", QStringLiteral("User:"), m_settings.user);
    layout->addLayout(grid);

    auto* note = new QLabel(
        QStringLiteral("Tavrolet never keeps the password. Put it in the PostgreSQL password "
                       "file (.pgpass in your home folder), or name a service in the "
                       "PostgreSQL service file."),
        this);
    note->setObjectName(QStringLiteral("PasswordNote"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    QPushButton* buttons[] = {
        button("TestButton", QStringLiteral("&Test connection")),
        button("UseSharedButton", QStringLiteral("Use the &shared database")),
        button("UseLocalButton", QStringLiteral("Use this desk's &own files")),
        button("CopyButton",
               QStringLiteral("&Copy this desk's customers and history to the shared database")),
        button("CloseButton", QStringLiteral("C&lose"))};
    connect(buttons[0], &QPushButton::clicked, this, &SharedDb::testClicked);
    connect(buttons[1], &QPushButton::clicked, this, [this] { useShared(true); });
    connect(buttons[2], &QPushButton::clicked, this, [this] { useShared(false); });
    connect(buttons[3], &QPushButton::clicked, this, &SharedDb::copyClicked);
    connect(buttons[4], &QPushButton::clicked, this, &QDialog::reject);

    // Tab follows the dialog from top to bottom.
    QWidget* order[] = {m_host,     m_port,     m_database, m_user,    buttons[0],
                        buttons[1], buttons[2], buttons[3], buttons[4]};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    showMode();
}

void SharedDb::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        adjustSize();
        centreOnScreen(this);
        m_placed = true;
    }
    QDialog::showEvent(event);
}

SharedSettings SharedDb::typed() const
{
    SharedSettings s = m_settings;
    // The port is the one typed now, not the file's unusable one.
    s.problem.clear();
    s.host = m_host->text().trimmed();
    bool ok = false;
    const int port = m_port->text().toInt(&ok);
    s.port = ok && port > 0 ? port : SharedSettings::DefaultPort;
    s.database = m_database->text().trimmed();
    s.user = m_user->text().trimmed();
    return s;
}

void SharedDb::showMode()
{
    m_mode->setText(m_settings.shared
                        ? QStringLiteral("This desk keeps its customers and history in the "
                                         "shared database.")
                        : QStringLiteral("This desk keeps its customers and history in its own "
                                         "files."));
}

void SharedDb::say(const QString& text, bool problem)
{
    m_screens.messages().show(text, Title,
                              problem ? MessageService::Icon::Exclamation
                                      : MessageService::Icon::Information);
}

void SharedDb::testClicked()
{
    QString text;
    bool problem = true;
    {
        SharedDatabase db(typed());
        if (db.open()) {
            text = QStringLiteral("Connected to the %1. Its tables are ready (schema version %2).")
                       .arg(db.describe())
                       .arg(db.storedSchemaVersion());
            problem = false;
        } else {
            text = db.errorString();
        }
    }
    say(text, problem);
}

void SharedDb::useShared(bool shared)
{
    SharedSettings s = typed();
    s.shared = shared;
    if (shared && s.database.isEmpty()) {
        say(QStringLiteral("Type the name of the shared database first."), true);
        return;
    }
    if (shared && !switchWithoutServer(s))
        return;
    QString error;
    if (!s.save(m_screens.seams().dataFolder, &error)) {
        // What was typed stays in the fields, to try again.
        say(QStringLiteral("The choice could not be saved: %1").arg(error), true);
        return;
    }
    m_settings = s;
    showMode();
    say(shared ? QStringLiteral("This desk now keeps its customers and history in the shared "
                                "database. Screens opened from now on use it.")
               : QStringLiteral("This desk now keeps its customers and history in its own "
                                "files. Screens opened from now on use them."),
        false);
}

bool SharedDb::switchWithoutServer(const SharedSettings& s)
{
    QString why;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        SharedDatabase db(s);
        if (db.open())
            return true;
        why = db.errorString();
    }
    // The box runs the event loop: the dialog may be gone when it returns.
    QPointer<SharedDb> self(this);
    const auto answer = m_screens.messages().show(
        asSentence(why) +
            QStringLiteral(" Use the shared database anyway? Until it can be reached, the "
                           "history of each print job waits on this desk (historyoutbox.txt) "
                           "and is sent by the first job or start-up that reaches it, and the "
                           "customer list shows this desk's own customers, read-only."),
        Title, MessageService::Icon::Exclamation, MessageService::Buttons::YesNo);
    return self && answer == MessageService::Answer::Yes;
}

void SharedDb::copyClicked()
{
    SharedSettings s = typed();
    s.shared = true;
    const QString folder = m_screens.seams().dataFolder;
    // Each part in its own transaction: one that fails leaves the other done.
    using Copy = bool (*)(const QString&, const SharedSettings&, DeskCopy::Counts&, QString*);
    const std::pair<Copy, QString> parts[] = {
        {&DeskCopy::customers, QStringLiteral("Customers: %1 of %2 added")},
        {&DeskCopy::history, QStringLiteral("History: %1 of %2 consignments added")}};
    QStringList lines;
    bool allDone = true;
    for (const auto& [copy, done] : parts) {
        DeskCopy::Counts counts;
        QString error;
        if (copy(folder, s, counts, &error)) {
            lines << done.arg(counts.added).arg(counts.read) +
                         QStringLiteral(" (the others were there already).");
        } else {
            allDone = false;
            lines << done.section(u':', 0, 0) + QStringLiteral(": none copied. ") + error;
        }
    }
    lines << QStringLiteral("This desk's own files are unchanged.");
    say(lines.join(u'\n'), !allDone);
}
