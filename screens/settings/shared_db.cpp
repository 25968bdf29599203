#include "screens/settings/shared_db.h"

#include <atomic>
#include <memory>

#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "core/common/job_failure.h"
#include "core/common/message_service.h"
#include "core/common/sentence.h"
#include "core/history/file_history.h"
#include "core/history/history_outbox.h"
#include "core/history/shared_history.h"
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
    QPointer<SharedDb> self(this);
    if (!shared && !sendOrKeepWaiting())
        return;
    if (!self)
        return;
    QString error;
    if (!s.save(m_screens.seams().dataFolder, &error)) {
        // What was typed stays in the fields, to try again.
        say(QStringLiteral("The choice could not be saved: %1").arg(error), true);
        return;
    }
    m_settings = s;
    showMode();
    QString done = shared ? QStringLiteral("This desk now keeps its customers and history in the "
                                           "shared database. Screens opened from now on use it.")
                          : QStringLiteral("This desk now keeps its customers and history in its "
                                           "own files. Screens opened from now on use them.");
    bool problem = false;
    if (!shared) {
        // Printed here, so they belong in this desk's history; the outbox is emptied only once
        // history.txt holds them.
        const QString folder = m_screens.seams().dataFolder;
        HistoryOutbox outbox(SharedHistory::outboxPath(folder));
        std::vector<HistoryOutbox::Entry> entries;
        std::vector<HistoryOutbox::Refused> damaged;
        QString why;
        if (outbox.read(entries, damaged, &why) && !entries.empty()) {
            std::vector<DispatchRecord> records;
            for (const HistoryOutbox::Entry& e : entries)
                records.push_back(e.record);
            try {
                FileHistory(m_screens.seams().dataFile(QStringLiteral("history.txt")))
                    .append(records);
                outbox.clear();
                done += QStringLiteral(" The %1 consignments that were waiting for the shared "
                                       "database were added to this desk's history.txt.")
                            .arg(records.size());
            } catch (const JobFailure& failure) {
                problem = true;
                done += QStringLiteral(" The %1 consignments waiting for the shared database "
                                       "could not be added to this desk's history.txt (%2): they "
                                       "still wait in %3.")
                            .arg(records.size())
                            .arg(failure.message(), QDir::toNativeSeparators(outbox.path()));
            }
        } else if (!why.isEmpty()) {
            problem = true;
            done += QStringLiteral(" The consignments waiting for the shared database could not "
                                   "be read (%1): they still wait in %2.")
                        .arg(why, QDir::toNativeSeparators(outbox.path()));
        }
    }
    say(done, problem);
}

bool SharedDb::sendOrKeepWaiting()
{
    const QString outboxPath = SharedHistory::outboxPath(m_screens.seams().dataFolder);
    const qsizetype waiting = SharedHistory::waiting(outboxPath);
    if (waiting == 0 || !m_settings.shared)
        return true;
    QPointer<SharedDb> self(this);
    const QString send = QStringLiteral("&Send them now");
    const QString keep = QStringLiteral("&Add them to this desk's history");
    const QString cancel = QStringLiteral("Cancel");
    const QString count = waiting == 1 ? QStringLiteral("1 consignment printed at this desk has")
                                       : QStringLiteral("%1 consignments printed at this desk "
                                                        "have")
                                             .arg(waiting);
    const QString keeping = QStringLiteral(
        "Switched without them, they are added to this desk's history.txt, where its searches, "
        "statistics and reprints find them.");
    int answer = m_screens.messages().choose(
        QStringLiteral("%1 not yet reached the shared database. Send them now, before switching "
                       "to this desk's own files? ")
                .arg(count) +
            keeping,
        Title, MessageService::Icon::Exclamation, {send, keep, cancel}, 0, 2);
    if (!self || answer == 2)
        return false;
    if (answer == 1)
        return true;
    QString why;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        SharedHistory history(m_settings, outboxPath);
        if (history.sendOutbox())
            return true;
        why = asSentence(history.error());
    }
    answer = m_screens.messages().choose(
        why + QStringLiteral(" Switch to this desk's own files all the same? ") + keeping, Title,
        MessageService::Icon::Exclamation, {keep, cancel}, 1, 1);
    return self && answer == 0;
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
    // The copy runs on a worker with connections of its own, so that the window repaints and
    // Cancel is seen; the worker keeps nothing of this dialog, which may be gone when it ends.
    struct Work {
        DeskCopy::Counts counts[2];
        QString errors[2];
        bool done[2] = {false, false};
        std::atomic<qint64> bytesDone{0};
        std::atomic<qint64> bytesTotal{0};
        std::atomic<bool> cancel{false};
    };
    auto work = std::make_shared<Work>();
    QThread* worker = QThread::create([work, folder, s] {
        // Each part in its own transactions: one that fails leaves the other done.
        work->done[0] = DeskCopy::customers(folder, s, work->counts[0], &work->errors[0]);
        work->done[1] = DeskCopy::history(folder, s, work->counts[1], &work->errors[1],
                                          [work](qint64 done, qint64 total) {
                                              work->bytesDone = done;
                                              work->bytesTotal = total;
                                              return !work->cancel.load();
                                          });
    });
    auto* progress = new QProgressDialog(
        QStringLiteral("Copying this desk's customers and history to the shared database..."),
        QStringLiteral("Cancel"), 0, 1000, this);
    progress->setObjectName(QStringLiteral("CopyProgress"));
    progress->setWindowTitle(Title);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(1000);
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    connect(progress, &QProgressDialog::canceled, progress, [work] { work->cancel = true; });
    auto* ticks = new QTimer(progress);
    connect(ticks, &QTimer::timeout, progress, [progress, work] {
        const qint64 total = work->bytesTotal;
        if (total > 0)
            progress->setValue(int(work->bytesDone * 1000 / total));
    });
    ticks->start(100);
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QPointer<SharedDb> self(this);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    worker->start();
    loop.exec();
    QGuiApplication::restoreOverrideCursor();
    if (!self)
        return;
    delete progress;

    QStringList lines;
    bool allDone = true;
    const DeskCopy::Counts& customers = work->counts[0];
    if (work->done[0]) {
        lines << QStringLiteral("Customers: %1 of %2 added (the others were there already).")
                     .arg(customers.added)
                     .arg(customers.read);
    } else {
        allDone = false;
        lines << QStringLiteral("Customers: none copied. ") + work->errors[0];
    }
    const DeskCopy::Counts& history = work->counts[1];
    if (!work->done[1]) {
        allDone = false;
        lines << QStringLiteral("History: %1 consignments added before it stopped. ")
                         .arg(history.added) +
                     work->errors[1] + QStringLiteral(" Copying again adds only what is missing.");
    } else if (history.cancelled) {
        allDone = false;
        lines << QStringLiteral("History: cancelled after %1 consignments were added. Copying "
                                "again adds only what is missing.")
                     .arg(history.added);
    } else {
        lines << QStringLiteral("History: %1 of %2 consignments added (the others were there "
                                "already).")
                     .arg(history.added)
                     .arg(history.read);
    }
    if (history.refused > 0) {
        allDone = false;
        const QString where = QDir::toNativeSeparators(DeskCopy::refusedPath(folder));
        lines << (history.refused == 1
                      ? QStringLiteral("The shared database refused a consignment for good; it is "
                                       "kept, with its reason, in %1.")
                            .arg(where)
                      : QStringLiteral("The shared database refused %1 consignments for good; "
                                       "they are kept, with its reasons, in %2.")
                            .arg(history.refused)
                            .arg(where));
    }
    lines << QStringLiteral("This desk's own files are unchanged.");
    say(lines.join(u'\n'), !allDone);
}
